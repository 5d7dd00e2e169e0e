// Secondary frames: kinds, modality, closing, the key router and the video
// editors' lists.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"

#include "pages/panel_media.h"
#include "services/panel_update.h"
#include "ui/button.h"
#include "ui/message_panel.h"
#include "ui/placeholder_panel.h"
#include "pages/page_globals.h"
#include "pages/media_frames.h"

#include <wx/iconbndl.h>
#include <wx/uiaction.h>

using namespace guitest;

namespace {

// Tests the secondary frames as windows: what a frame holds when made, which windows it disables
// while open, and what its closing gives back. Most tests make the main window first, open a frame
// through the program's own calls, then pump the event loop before looking at the result. The
// editors' lists are the shared state: a row gives the window id of an editor's panel, and the
// panel's top-level parent is its frame. Other globals, such as the active editor and the current
// movie, are set or read directly.
class FrameTest : public ShellTest {
protected:
    // The frame of the only editor in the list, shown and settled.
    static CFrame* EditorFrame(int list)
    {
        // With no editor or several there is no single answer, so callers must assert on the
        // result before using it.
        if (OpenEditorLists[list].GetSize() != 1)
            return nullptr;
        auto* frame = dynamic_cast<CFrame*>(
            wxGetTopLevelParent(wxWindow::FindWindowById(col::WindowId(OpenEditorLists[list][0]))));
        Pump();
        return frame;
    }

    void TearDown() override
    {
        // The lists are globals and outlast a test, while the tests count their rows exactly, so
        // rows still there would spoil the next count.
        for (c4_View& list : OpenEditorLists)
            list.SetSize(0);
        ShellTest::TearDown();
    }
};

TEST_F(FrameTest, every_kind_hosts_its_panel_and_all_but_the_editor_are_modal)
{
    CFrameMain* main = MakeMain();
    struct Case {
        int kind;
        // Only kind 1 is not modal. Kind 42 is expected to behave like the modal kinds, panel
        // included.
        bool modal;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {7, true}, {8, true}, {6, true}, {42, true}};
    for (const Case& c : cases) {
        // Kind 1 is made without a parent and with 2 as its fourth argument; the other kinds
        // belong to the main window.
        CFrame* frame = new CFrame(c.kind == 1 ? nullptr : main, "t", c.kind, c.kind == 1 ? 2 : 0, 0, 0);
        ASSERT_NE(frame->m_Panel, nullptr) << c.kind;
        EXPECT_EQ(frame->m_Kind, c.kind);
        EXPECT_EQ(frame->m_Disabler != nullptr, c.modal) << c.kind;
        EXPECT_EQ(main->IsEnabled(), !c.modal) << c.kind;
        EXPECT_FALSE(frame->IsShown()) << "the caller shows the frame";
        if (c.kind == 1) {
            EXPECT_NE(frame->m_HostWindow, nullptr);
        }
        // A forced close cannot be vetoed. wxWidgets deletes a top-level window later, from the
        // event loop, so the pumping comes before the main window is checked and the next kind is
        // made.
        frame->Close(true);
        Pump(2);
        EXPECT_TRUE(main->IsEnabled()) << c.kind;
    }
}

TEST_F(FrameTest, a_message_over_an_editor_disables_both_until_closed)
{
    CFrameMain* main = MakeMain();
    OpenMediaFrame("Vertigo (1958)", 2, 5, 0);
    ASSERT_EQ(OpenEditorLists[2].GetSize(), 1);
    wxWindow* editor = wxGetTopLevelParent(wxWindow::FindWindowById(col::WindowId(OpenEditorLists[2][0])));
    ASSERT_NE(editor, nullptr);
    // An open editor leaves the main window usable, so the disabling checked below can only come
    // from the message.
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_TRUE(editor->IsEnabled());

    CFrame* message = ShowMessageLines("You can't do that", "One line");
    Pump();
    EXPECT_FALSE(main->IsEnabled());
    EXPECT_FALSE(editor->IsEnabled());
    EXPECT_TRUE(message->IsEnabled());
    message->Close(false);
    Pump();
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_TRUE(editor->IsEnabled());
}

TEST_F(FrameTest, an_open_editor_is_raised_instead_of_opened_twice)
{
    MakeMain();
    OpenMediaFrame("a", 2, 7, 0);
    OpenMediaFrame("a", 2, 7, 0);
    // The second call had the same numbers, 2 and 7, and added no row; the 8 that follows makes
    // the count 2.
    EXPECT_EQ(OpenEditorLists[2].GetSize(), 1);
    OpenMediaFrame("b", 2, 8, 0);
    EXPECT_EQ(OpenEditorLists[2].GetSize(), 2);

    // "Add from scratch" keys on the shown movie.
    CurrentMovie = 1;
    OpenItemVideo();
    OpenItemVideo();
    EXPECT_EQ(OpenEditorLists[4].GetSize(), 1);
    CurrentMovie = 2;
    OpenItemVideo();
    EXPECT_EQ(OpenEditorLists[4].GetSize(), 2);

    // Closing the editor takes it off its list; the same call then opens
    // a new one.
    wxWindow* panel = wxWindow::FindWindowById(col::WindowId(OpenEditorLists[2][0]));
    ASSERT_NE(panel, nullptr);
    wxGetTopLevelParent(panel)->Close(false);
    Pump();
    // Reopening 7 proves which row went: had the editor of 8 been closed instead, the call below
    // would only raise 7 and the count would stay 1.
    EXPECT_EQ(OpenEditorLists[2].GetSize(), 1);
    OpenMediaFrame("a", 2, 7, 0);
    EXPECT_EQ(OpenEditorLists[2].GetSize(), 2);
}

TEST_F(FrameTest, activating_an_editor_makes_it_the_active_one)
{
    MakeMain();
    OpenMediaFrame("a", 3, 4, 0);
    CFrame* frame = EditorFrame(3);
    ASSERT_NE(frame, nullptr);
    // Cleared first, so that the check below proves the activation event set it and not the
    // opening.
    ActiveMediaEditor = nullptr;
    wxActivateEvent on(wxEVT_ACTIVATE, true, frame->GetId());
    frame->GetEventHandler()->ProcessEvent(on);
    EXPECT_EQ(ActiveMediaEditor, frame->m_Panel);
    EXPECT_TRUE(frame->m_Panel->IsEnabled());
    // Deactivation is the reverse: the frame notes that it is inactive and its panel is disabled.
    wxActivateEvent off(wxEVT_ACTIVATE, false, frame->GetId());
    frame->GetEventHandler()->ProcessEvent(off);
    EXPECT_FALSE(frame->m_Active);
    EXPECT_FALSE(frame->m_Panel->IsEnabled());
}

TEST_F(FrameTest, the_active_editor_loses_its_hover_when_left_and_is_forgotten_when_closed)
{
    MakeMain();
    OpenMediaFrame("a", 0, 4, 0);
    CFrame* frame = EditorFrame(0);
    ASSERT_NE(frame, nullptr);
    wxActivateEvent on(wxEVT_ACTIVATE, true, frame->GetId());
    frame->GetEventHandler()->ProcessEvent(on);
    auto* editor = dynamic_cast<CPanelMedia*>(frame->m_Panel);
    ASSERT_EQ(ActiveMediaEditor, editor);

    // Leaving an editor that shows pack elements takes the hover off the
    // elements grid.
    auto* elements = new CGrid(editor, true, false, false, true);
    // The grid is a child of the editor, so wxWidgets deletes it with the editor and the test must
    // not.
    elements->m_HoverCell = 3;
    editor->m_ShowsPackElements = true;
    editor->m_ElementGrid = elements;
    wxActivateEvent off(wxEVT_ACTIVATE, false, frame->GetId());
    frame->GetEventHandler()->ProcessEvent(off);
    // -999 stands for no hovered cell.
    EXPECT_EQ(elements->m_HoverCell, -999);
    // The pointer is taken back before the editor is activated and closed below, so those steps
    // run without the test's grid.
    editor->m_ElementGrid = nullptr;

    // Closing it: no message can act on the editor any more.
    frame->GetEventHandler()->ProcessEvent(on);
    frame->Close(false);
    // Checked before any pumping: the pointer must be cleared during the close itself, not when
    // the window is deleted later. The list is checked only after the pump.
    EXPECT_EQ(ActiveMediaEditor, nullptr);
    Pump();
    EXPECT_EQ(OpenEditorLists[0].GetSize(), 0);
}

TEST_F(FrameTest, every_frame_carries_the_program_icon)
{
    CFrameMain* main = MakeMain();
    CFrame* message = ShowMessage("Automatic Backups", 10);
    OpenMediaFrame("a", 2, 7, 0);
    CFrame* editor = EditorFrame(2);
    ASSERT_NE(editor, nullptr);
    for (CFrame* frame : {static_cast<CFrame*>(main), message, editor}) {
        const wxIconBundle& icons = frame->GetIcons();
        ASSERT_EQ(icons.GetIconCount(), 3u) << frame->GetTitle();
        for (int size : {16, 32, 48}) {
            // Gives an invalid icon when the bundle lacks exactly this size, so a scaled neighbour
            // cannot pass.
            wxIcon icon = icons.GetIconOfExactSize(wxSize(size, size));
            ASSERT_TRUE(icon.IsOk()) << size;
            // The drawn artwork: the red bookmark at the top right, the
            // blue tile at the bottom left.
            wxImage image = icon.ConvertToImage();
            // The point is set on a 48 pixel icon and scaled down in whole numbers: (38, 6) at 48,
            // (25, 4) at 32, (12, 2) at 16.
            int x = size * 38 / 48, y = size * 6 / 48;
            EXPECT_GT(image.GetRed(x, y), 180) << size;
            EXPECT_LT(image.GetGreen(x, y), 100) << size;
            EXPECT_GT(image.GetBlue(size / 8, size * 7 / 8), image.GetRed(size / 8, size * 7 / 8)) << size;
        }
    }
}

TEST_F(FrameTest, closing_a_frame_after_an_install_or_restart_request_closes_the_main_window)
{
    for (bool install : {true, false}) {
        CFrameMain* main = MakeMain();
        bool closed = false;
        // A handler bound here runs before those of the class's event table, and as it does not
        // skip the event, they do not run.
        main->Bind(wxEVT_CLOSE_WINDOW, [&closed](wxCloseEvent& e) {
            closed = true;
            e.Veto(); // the test keeps its window
        });
        CFrame* message = ShowMessage("Automatic Backups", 10);
        // The first message is the control: closing it with neither flag set must leave the main
        // window alone.
        message->Close(false);
        Pump();
        EXPECT_FALSE(closed) << "nothing requested yet";
        if (install)
            main->m_InstallOnExit = true;
        else
            main->m_RestartOnExit = true;
        message = ShowMessage("Automatic Backups", 10);
        message->Close(false);
        Pump();
        EXPECT_TRUE(closed) << (install ? "install" : "restart");
        main->m_InstallOnExit = main->m_RestartOnExit = false;
        // Each round gets a fresh fixture. The last SetUp is matched by the TearDown that the test
        // framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(FrameTest, keys_given_to_a_child_reach_the_frame_and_its_panel)
{
    MakeMain();
    CFrame* frame = ShowMessage("Remove element from pack", 5);
    Pump();
    auto* panel = dynamic_cast<CPanelMessage*>(frame->m_Panel);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->HighlightedButton(), 10);
    // GTK gives key events to the focused child (here a button); the router
    // hands them to the frame.
    wxKeyEvent tab(wxEVT_CHAR);
    tab.m_keyCode = WXK_TAB;
    // The event names the button as its source, as a real key on a focused child would; the second
    // Tab goes to the panel, so both routes are covered.
    tab.SetEventObject(panel->m_Button11);
    panel->m_Button11->GetEventHandler()->ProcessEvent(tab);
    EXPECT_EQ(panel->HighlightedButton(), 11);
    wxKeyEvent again(wxEVT_CHAR);
    again.m_keyCode = WXK_TAB;
    again.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(panel->HighlightedButton(), 12);
    frame->Close(true);
}

TEST_F(FrameTest, real_keys_from_the_x_server_reach_the_active_frame)
{
    MakeMain();
    CFrame* frame = ShowMessage("Remove element from pack", 5);
    // The frame must be on the screen before its rectangle is used to place the pointer.
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }));
    Pump(10);
    auto* panel = dynamic_cast<CPanelMessage*>(frame->m_Panel);
    ASSERT_NE(panel, nullptr);
    // Without a window manager the keyboard follows the pointer.
    wxUIActionSimulator sim;
    wxRect r = frame->GetScreenRect();
    guitest::MovePointer(r.GetX() + r.GetWidth() / 2, r.GetY() + 20);
    sim.Char(WXK_TAB);
    EXPECT_TRUE(PumpUntil([panel] { return panel->HighlightedButton() == 11; }))
        << "a Tab typed on the X server did not move the highlight";
    sim.Char(WXK_ESCAPE);
    // Looks through the open windows and not at the frame pointer, which may be dangling once
    // Escape has closed it. A window already being deleted counts as closed.
    EXPECT_TRUE(PumpUntil([] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<CFrame*>(w) && static_cast<CFrame*>(w)->m_Kind == FrameMessage && !w->IsBeingDeleted())
                return false;
        return true;
    })) << "Escape did not close the message";
}

TEST_F(FrameTest, the_update_window_of_start_up_gives_the_main_window_back)
{
    CFrameMain* main = MakeMain();
    // The mirrors and the public page point at the local machine, so the check does not go out to
    // the network.
    for (wxString& mirror : UpdateMirrors)
        mirror = "http://127.0.0.1:1/";
    UpdatePublicPage = "http://127.0.0.1:1/";
    CFrame* update = new CFrame(main, "Checking for updates", FrameUpdate, 0, 0, 0);
    EXPECT_EQ(UpdatePanel, update->m_Panel);
    update->Show();
    EXPECT_FALSE(main->IsEnabled());
    // 27 is the code of Escape.
    UpdatePanel->OnChar(27);
    // The two effects are awaited separately, the main window being enabled and the global panel
    // pointer cleared; the frame pointer is not used again.
    EXPECT_TRUE(PumpUntil([main] { return main->IsEnabled(); }));
    EXPECT_TRUE(PumpUntil([] { return UpdatePanel == nullptr; })) << "the update window stayed";
}

TEST_F(FrameTest, placeholder_dialogs_close_on_their_button_and_escape)
{
    CFrameMain* main = MakeMain();
    // Every frame kind has its own panel now: the placeholder is put into a
    // frame made without one.
    const FrameLinks links = TheFrameLinks;
    TheFrameLinks.m_MakePanel = nullptr;
    CFrame* settings = new CFrame(main, "Scan", FrameScanHDD, 0, 0, 0);
    // Restored before the assertion, since a failing ASSERT leaves the test at once and would
    // leave the global without its panel maker.
    TheFrameLinks = links;
    ASSERT_EQ(settings->m_Panel, nullptr);
    auto* panel = new CPlaceholderPanel(settings, "Scan preview ? or real scan ?", 300, 90);
    settings->m_Panel = panel;
    settings->Show();
    EXPECT_EQ(settings->GetClientSize(), wxSize(300, 90));
    EXPECT_TRUE(PumpUntil([panel] { return panel->IsShownOnScreen(); }));
    guitest::ExpectTahomaBaselines(panel, {{"the placeholder's text", wxRect(0, 6, 300, 22), 10, 10}});
    panel->OnChar(27);
    Pump();
    EXPECT_TRUE(main->IsEnabled());
}

} // namespace
