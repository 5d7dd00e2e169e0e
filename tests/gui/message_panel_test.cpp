// The message panel: sizes, lines, buttons, keys and what the buttons do.
#include "tests/gui/cut_ink.h"
#include "tests/gui/gui_fixture.h"

#include "app/paths.h"
#include "platform/fake_platform.h"
#include "tests/support/test_support.h"
#include "app/collection_seams.h"
#include "ui/button.h"
#include "shell/collection_links.h"
#include "ui/globals.h"
#include "ui/message_panel.h"

#include <wx/arrstr.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

using namespace guitest;

namespace {

// Fixture for message panels opened over a main window. Keys go straight to OnChar and paint goes
// into a bitmap through Draw, so the tests drive the panel's own methods rather than real input or
// screen pixels.
class MessagePanelTest : public ShellTest {
protected:
    // Opens a message by kind and remembers its frame for FrameGone. The result is null if the
    // frame holds another sort of panel. Each call overwrites m_Frame, so a test that opens a
    // second message waits for the first to go beforehand.
    CPanelMessage* Open(int kind, const wxString& title = "t")
    {
        m_Frame = ShowMessage(title, kind);
        Pump(2);
        return dynamic_cast<CPanelMessage*>(m_Frame->m_Panel);
    }
    bool FrameGone()
    {
        // The frame may already be deleted, so m_Frame is only compared as an address with the
        // windows still listed and is not dereferenced. A frame that is listed but already being
        // deleted counts as gone.
        return PumpUntil([this] {
            for (wxWindow* w : wxTopLevelWindows)
                if (w == m_Frame && !w->IsBeingDeleted())
                    return false;
            return true;
        });
    }
    // Not owned: once the message closes this pointer dangles until the next message is opened.
    CFrame* m_Frame = nullptr;
    // The main window's close requests that a test vetoed.
    int m_MainCloses = 0;
};

TEST_F(MessagePanelTest, kind_zero_takes_the_callers_lines_and_size)
{
    MakeMain();
    m_Frame = ShowMessageLines("You can't do that", "One line only");
    auto* one = dynamic_cast<CPanelMessage*>(m_Frame->m_Panel);
    ASSERT_NE(one, nullptr);
    // One line gives a height of 72; the second line further down adds 10, giving 82 at the same
    // width of 293.
    EXPECT_EQ(m_Frame->GetClientSize(), wxSize(293, 72));
    EXPECT_EQ(one->m_Lines[0], "One line only");
    EXPECT_EQ(m_Frame->GetTitle(), "You can't do that");
    EXPECT_EQ(m_Frame->m_WindowWidth, m_Frame->GetSize().GetWidth());
    {
        // The line stands where Tahoma's stood.
        wxBitmap bitmap(one->m_Width, one->m_Height);
        {
            // The inner scope ends the DC before the bitmap is converted, because a bitmap must
            // not be read while it is still selected into a wxMemoryDC.
            wxMemoryDC memory(bitmap);
            one->Draw(memory);
        }
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(TextBaseline(image, wxRect(0, kMessageTextTop - 4, one->m_Width, 20)),
                  TahomaBaseline(kMessageTextTop, 10));
    }
    // A closed frame is deleted later, from the event loop, so the pump lets that happen before
    // m_Frame is pointed at the next message.
    m_Frame->Close(true);
    Pump();
    m_Frame = ShowMessageLines("You can't do that", "First", "Second");
    EXPECT_EQ(m_Frame->GetClientSize(), wxSize(293, 82));
    // Centred on the work area.
    wxPoint p = m_Frame->GetPosition();
    // The centring uses the outer frame size, title bar and borders included, not the client size
    // checked above. Integer division rounds an odd remainder down.
    EXPECT_EQ(p.x, (WorkAreaWidth - m_Frame->GetSize().GetWidth()) / 2);
    EXPECT_EQ(p.y, (WorkAreaHeight - m_Frame->GetSize().GetHeight()) / 2);
}

TEST_F(MessagePanelTest, a_save_failure_shows_its_whole_text_wrapped_with_the_file_and_the_reason)
{
    MakeMain();
    ConnectCollectionSeams();
    const wxString path = "/home/somebody/Documents/My Movie Collection/Reelkeeper/Shared/MyReelkeeping.reel";
    // Four paragraphs with a blank line between each make seven lines before any wrapping. The
    // path is long, so its paragraphs have to wrap or widen the panel.
    const wxString text = "Your reelkeeping\n\n" + path +
                          "\n\ncould not be replaced; it is as it was before this change, which is kept in the "
                          "working copy.\n\n" + path + ": No space left on device";
    ASSERT_TRUE(Seams().ShowSaveFailure);
    Seams().ShowSaveFailure("Changes could not be saved", text);
    Pump(3);
    CPanelMessage* panel = nullptr;
    // The seam hands back no frame, so the message is found by looking through the top-level
    // windows for a CFrame that holds a message panel.
    for (wxWindow* w : wxTopLevelWindows) {
        auto* frame = dynamic_cast<CFrame*>(w);
        auto* p = frame ? dynamic_cast<CPanelMessage*>(frame->m_Panel) : nullptr;
        if (p) {
            panel = p;
            m_Frame = frame;
        }
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_Frame->GetTitle(), "Changes could not be saved");

    // Every word of the text is laid out, in its order, and each line fits
    // between the margins in the font it is drawn in.
    const std::vector<wxString>& lines = panel->m_TextLines;
    ASSERT_GT(lines.size(), 4u);
    wxClientDC dc(panel);
    dc.SetFont(ProgramFont(10));
    wxString all;
    for (const wxString& line : lines) {
        EXPECT_LE(dc.GetTextExtent(line).GetWidth(), panel->m_Width - 2 * kMessageTextMargin) << line;
        all += line + " ";
    }
    // Reduces text to its words with one space after each, so that line breaks and blank lines do
    // not count in the comparison: "a\n\nb" becomes "a b ". The '\0' turns off wxSplit's escape
    // character.
    auto words = [](wxString t) {
        t.Replace("\n", " ");
        wxString out;
        for (const wxString& w : wxSplit(t, ' ', '\0'))
            if (!w.empty())
                out += w + " ";
        return out;
    };
    // The lines were joined with a space after each, so a word broken in the middle by wrapping
    // would turn into two words and fail here, just as a lost or reordered one would.
    EXPECT_EQ(words(all), words(text));
    // The text's own line breaks stay: the file stands on its own line.
    EXPECT_EQ(lines[0], "Your reelkeeping");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].Find("/home/somebody/"), 0) << lines[2];
    EXPECT_NE(all.Find("No space left on device"), wxNOT_FOUND);

    // The frame is as large as the lines, and the button stands below them.
    const int lastBottom = kMessageTextTop + kMessageLineHeight * (int)lines.size();
    EXPECT_EQ(m_Frame->GetClientSize(), wxSize(panel->m_Width, panel->m_Height));
    // 293 is the width of the short caller's-lines message in the first test; this longer text
    // must get a wider panel.
    EXPECT_GT(panel->m_Width, 293);
    ASSERT_NE(panel->m_Button10, nullptr);
    EXPECT_GE(panel->m_Button10->GetPosition().y, lastBottom);
    EXPECT_LE(panel->m_Button10->GetPosition().y + panel->m_Button10->GetSize().GetHeight(), panel->m_Height);

    // Painted: the last line, the reason, has its dark pixels in its row.
    wxBitmap bitmap(panel->m_Width, panel->m_Height);
    {
        wxMemoryDC memory(bitmap);
        panel->Draw(memory);
    }
    wxImage image = bitmap.ConvertToImage();
    bool dark = false;
    // Only the last line's row is searched, and the loops stop at the first pixel with all three
    // channels below 90.
    for (int y = lastBottom - kMessageLineHeight; y < lastBottom && !dark; ++y)
        for (int x = 0; x < panel->m_Width && !dark; ++x)
            dark = image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90;
    EXPECT_TRUE(dark) << "the last line is painted";
}

TEST_F(MessagePanelTest, buttons_stand_on_their_line_in_the_kinds_order)
{
    MakeMain();
    CPanelMessage* five = Open(5, "Remove element from pack");
    ASSERT_NE(five, nullptr);
    ASSERT_TRUE(five->m_Button10 && five->m_Button11 && five->m_Button12);
    int x10 = five->m_Button10->GetPosition().x, x11 = five->m_Button11->GetPosition().x,
        x12 = five->m_Button12->GetPosition().x;
    EXPECT_LT(x12, x10);
    EXPECT_LT(x10, x11);
    // Left to right the order is 12, 10, 11, with a gap of 10 pixels between the first two.
    EXPECT_EQ(x10, x12 + five->m_Button12->m_Width + 10);
    EXPECT_EQ(five->m_Button10->GetPosition().y, 97 - 30);
    EXPECT_TRUE(five->m_Button10->m_Bold);
    EXPECT_FALSE(five->m_Button11->m_Bold);
    EXPECT_EQ(five->m_Button12->m_Caption, "Extract from this pack");
}

TEST_F(MessagePanelTest, tab_cycles_the_highlight_through_all_buttons)
{
    MakeMain();
    CPanelMessage* five = Open(5);
    // Four samples for three buttons, each taken before its Tab, so the last one shows the
    // highlight coming back round to 10. The Tab order 10, 11, 12 is not the left-to-right order
    // on the panel.
    int seen[4];
    for (int& s : seen) {
        s = five->HighlightedButton();
        five->OnChar(9);
    }
    EXPECT_EQ(seen[0], 10);
    EXPECT_EQ(seen[1], 11);
    EXPECT_EQ(seen[2], 12);
    EXPECT_EQ(seen[3], 10);
    // One bold button at a time.
    int bold = five->m_Button10->m_Bold + five->m_Button11->m_Bold + five->m_Button12->m_Bold;
    EXPECT_EQ(bold, 1);
}

TEST_F(MessagePanelTest, enter_presses_the_highlighted_button)
{
    CFrameMain* main = MakeMain();
    // The restart closes the main window as the message goes; the test
    // keeps it, or the lines below would reach a deleted window.
    main->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        ++m_MainCloses;
        e.Veto();
    });
    // Kind 11's OK asks for the restart; after one Tab Enter would cancel,
    // but a one-button message keeps its highlight.
    CPanelMessage* eleven = Open(11, "Changes could not be saved");
    eleven->OnChar(9);
    EXPECT_EQ(eleven->HighlightedButton(), 10);
    eleven->OnChar(13);
    EXPECT_TRUE(main->m_RestartOnExit);
    EXPECT_TRUE(FrameGone());
    EXPECT_EQ(m_MainCloses, 1) << "the restart closes the main window";
    // Cleared so that the check at the end tells only about the second message.
    main->m_RestartOnExit = false;

    // A fresh two-button message: one Tab, then Enter cancels.
    CPanelMessage* two = Open(8, "Confirmation Needed");
    two->OnChar(9);
    two->OnChar(13);
    EXPECT_TRUE(FrameGone());
    EXPECT_FALSE(main->m_RestartOnExit);
}

TEST_F(MessagePanelTest, escape_closes_without_acting)
{
    CFrameMain* main = MakeMain();
    // Kind 11 is used because its OK sets m_RestartOnExit, so a flag still false shows that Escape
    // did not run the button's action.
    CPanelMessage* eleven = Open(11);
    eleven->OnChar(27);
    EXPECT_TRUE(FrameGone());
    EXPECT_FALSE(main->m_RestartOnExit);
    // The main window must accept input again once the message is gone.
    EXPECT_TRUE(main->IsEnabled());
}

TEST_F(MessagePanelTest, go_to_backups_makes_the_folder_and_opens_it)
{
    testsupport::TempDir dir;
    // Points the user folder into the temporary directory, before the main window is made, so the
    // backups folder is created there.
    ProgramPaths::Init(dir.path() + "/shared/", dir.path() + "/user/");
    CFakePlatformScope fake;
    MakeMain();
    wxString backups = wxString(dir.path()) + "/user/Backups";
    // The folder must be missing at first, or its existence after Enter would prove nothing.
    ASSERT_FALSE(wxFileName::DirExists(backups));
    CPanelMessage* ten = Open(10, "Automatic Backups");
    ten->OnChar(13);
    EXPECT_TRUE(wxFileName::DirExists(backups));
    ASSERT_EQ(fake->m_Opened.size(), 1u);
    EXPECT_EQ(fake->m_Opened[0], backups);
    EXPECT_TRUE(FrameGone());
}

TEST_F(MessagePanelTest, the_collection_folder_message_opens_the_users_data_folder)
{
    testsupport::TempDir dir;
    ProgramPaths::Init(dir.path() + "/shared/", dir.path() + "/user/");
    CFakePlatformScope fake;
    MakeMain();
    CPanelMessage* nine = Open(9);
    nine->OnYes();
    ASSERT_EQ(fake->m_Opened.size(), 1u);
    EXPECT_EQ(fake->m_Opened[0], ProgramPaths::GetUserData());
    EXPECT_TRUE(FrameGone());
    // Escape opens nothing.
    nine = Open(9);
    nine->OnChar(27);
    EXPECT_TRUE(FrameGone());
    // The count still includes the folder opened by the first message, so 1 means that Escape
    // added none.
    EXPECT_EQ(fake->m_Opened.size(), 1u);
}

TEST_F(MessagePanelTest, unknown_kinds_are_the_pack_removal_and_paint_their_lines)
{
    MakeMain();
    CPanelMessage* odd = Open(77, "No regrets ?");
    EXPECT_EQ(odd->m_Lines[1], "to remove this pack");
    EXPECT_EQ(m_Frame->GetClientSize(), wxSize(192, 97));
    EXPECT_EQ(odd->m_Button10->m_Caption, "Yes, remove");

    wxBitmap bitmap(192, 97);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        odd->Draw(dc);
    }
    // The background tile covers the panel; the text lines are dark pixels
    // around the middle of their rows.
    wxImage tile = BackgroundTile.ConvertToImage();
    // The tile repeats downwards, so panel row 95 is compared with tile row 95 modulo the tile
    // height. Column 1, near the bottom, lies clear of the text.
    EXPECT_TRUE(SameColour(PixelAt(bitmap, 1, 95), wxColour(tile.GetRed(1, 95 % BackgroundTileHeight),
                                                             tile.GetGreen(1, 95 % BackgroundTileHeight),
                                                             tile.GetBlue(1, 95 % BackgroundTileHeight))));
    // Searches rows top to bottom - 1 and columns 20 to 171, leaving out 20 pixels at either side
    // of the 192-wide panel. The three bands below start 15 rows apart, one for each text line.
    auto darkInRows = [&](int top, int bottom) {
        wxImage image = bitmap.ConvertToImage();
        for (int y = top; y < bottom; ++y)
            for (int x = 20; x < 172; ++x)
                if (image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkInRows(10, 24)) << "line 1";
    EXPECT_TRUE(darkInRows(25, 39)) << "line 2";
    EXPECT_TRUE(darkInRows(40, 54)) << "line 3";
}

TEST_F(MessagePanelTest, the_character_question_adds_two_grey_lines)
{
    MakeMain();
    CPanelMessage* eight = Open(8, "Confirmation Needed");
    wxBitmap bitmap(400, 120);
    {
        wxMemoryDC dc(bitmap);
        eight->Draw(dc);
    }
    wxImage image = bitmap.ConvertToImage();
    bool grey = false;
    // The match is exactly (100, 100, 100), so black text and the blended edges of letters do not
    // count; one fully covered pixel of a grey line is enough.
    for (int y = 40; y < 70 && !grey; ++y)
        for (int x = 30; x < 370 && !grey; ++x)
            grey = image.GetRed(x, y) == 100 && image.GetGreen(x, y) == 100 && image.GetBlue(x, y) == 100;
    EXPECT_TRUE(grey);
}

TEST_F(MessagePanelTest, how_to_add_a_video_shows_its_illustration)
{
    MakeMain();
    CPanelMessage* twelve = Open(12, "Here's how to add an owned video");
    EXPECT_EQ(m_Frame->GetClientSize(), wxSize(450, 170));
    EXPECT_EQ(MessageIllustration().GetWidth(), 336);
    EXPECT_EQ(MessageIllustration().GetHeight(), 43);
    wxBitmap bitmap(450, 170);
    {
        wxMemoryDC dc(bitmap);
        twelve->Draw(dc);
    }
    // The illustration's frame at (57, 50).
    EXPECT_TRUE(SameColour(PixelAt(bitmap, 57, 70), wxColour(179, 200, 236)))
        << ColourText(PixelAt(bitmap, 57, 70));
}

} // namespace
