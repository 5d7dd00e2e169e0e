// The video editor's keys on real windows: the navigation keys walk a pack's
// elements grid and show the element they reach framed, a released key ends
// its walk, Tab redraws the buttons it passes and keypad Enter presses the
// highlighted one as Enter does; the wheel scrolls the elements grid, whose
// row buttons then take the elements they stand beside. And the movie page's
// owned box that opens the editor: lit under the pointer, its "ADD" drawn
// pressed while held; and the page header's title, underlined once the
// movie is owned; and the bar of an editor too tall for the screen, whole
// on it; and the menu of the movie's many video files, parted from its bar
// and scrolled by it.
#include "editor_controls.h"
#include "gui_fixture.h"
#include "scrollbar_pixels.h"

#include "app/collection.h"
#include "app/collection_state.h"
#include "app/owned_media.h"
#include "app/prices.h"
#include "pages/header.h"
#include "pages/icon.h"
#include "pages/item_description.h"
#include "pages/item_medias.h"
#include "pages/media_frames.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/panel_media.h"
#include "search/cell_texts.h"
#include "search/grid.h"
#include "shell/collection_links.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/context_menu.h"
#include "ui/menu_layout.h"
#include "ui/menu_rows.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"

#include <string>
#include <vector>

namespace {

using namespace guitest;

class MediaEditorKeysTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Seven movies, more than a pack editor's elements grid shows at
        // once, in title order 3, 4, 5, 6, 7, 1, 2.
        const char* const more[] = {"Marnie", "Notorious", "Psycho", "Rope"};
        MovieTable.SetSize(8);
        for (int r = 4; r <= 7; ++r) {
            col::Title(MovieTable[r]) = more[r - 4];
            col::Year(MovieTable[r]) = 1940 + r;
        }
        MovieOrderChains.SetSize(8);
        const int order[] = {0, 3, 4, 5, 6, 7, 1, 2, 0};
        for (c4_IntProp* link : {&col::Next, &col::RatingNext, &col::PopularityNext})
            for (int i = 0; i < 8; ++i)
                (*link)(MovieOrderChains[order[i]]) = order[i + 1];
        DatabaseMovieCount = MovieTable.GetSize();
        ASSERT_NO_FATAL_FAILURE(OpenNewCollectionWithSeams(m_Dir));
        MediaTypeTable.SetSize(2);
        col::Text(MediaTypeTable[1]) = "DVD";
        ExistingVideoTable.SetSize(2);
        col::Ref(ExistingVideoTable[1]) = 2;
        col::MediaType(ExistingVideoTable[1]) = 0;
        MediaEditorOpenAddress = [](const wxString&) { return true; };
        MakeMain(1000, 760);
        ASSERT_NE(ItemPanel, nullptr);
        ItemPanel->ShowMovie(2);
        Pump(5);
    }

    void TearDown() override
    {
        MediaEditorOpenAddress = [](const wxString&) { return false; };
        ShellTest::TearDown();
        ResetPrices();
        DisconnectCollectionSeams();
    }

    static CPanelMedia* Editor()
    {
        CPanelMedia* last = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = dynamic_cast<CFrame*>(w))
                if (f->m_Kind == FrameMediaEditor && !f->IsBeingDeleted() && f->m_Panel)
                    last = static_cast<CPanelMedia*>(f->m_Panel);
        return last;
    }
    // The editor's window painted at least once, as the screen shows it.
    static bool Painted(CPanelMedia* editor)
    {
        return RunUntil([editor] { return editor->IsShownOnScreen() && editor->m_Frame->IsShownOnScreen(); });
    }

    // A new video of the shown movie, typed a DVD and saved: its editor,
    // showing it stored.
    void SaveNewDvd(CPanelMedia*& editor)
    {
        OpenItemVideo();
        ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
        editor = Editor();
        CCombo* type = ComboOf(editor, 212);
        ASSERT_NE(type, nullptr);
        type->StartEdit();
        for (const char* p = "DVD"; *p; ++p)
            editor->OnChar(static_cast<unsigned char>(*p));
        type->EndEdit();
        editor->PressButton(10);
        ASSERT_EQ(editor->m_Mode, ViewOwnedVideo);
    }
    // A DVD of the shown movie stored through its editor, and movie 2's
    // page shown again.
    void StoreOwnedDvd()
    {
        CPanelMedia* editor = nullptr;
        ASSERT_NO_FATAL_FAILURE(SaveNewDvd(editor));
        editor->m_Frame->Close(true);
        ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));
        ItemPanel->ShowMovie(2);
    }

    // A pack "Trio" of the seven, stored through the editors, opened in its
    // editor from that movie's page (by default movie 3's, its first
    // element) and painted.
    void OpenSevenPack(int fromMovie = 3)
    {
        // A pack of the seven, stored through the editors.
        for (int movie : {1, 2, 3, 4, 5, 6, 7}) {
            ItemPanel->ShowMovie(movie);
            Pump(3);
            OpenItemVideo();
            ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
            CPanelMedia* e = Editor();
            CCombo* chooser = ComboOf(e, 211);
            ASSERT_NE(chooser, nullptr);
            const int pack = PackRowNamed("Trio");
            chooser->SetChoice(pack > 0 ? pack : -1, "Trio", true);
            e->ComboChanged(*chooser);
            // The pack's choice lays the editor out anew, its boxes too.
            CCombo* type = ComboOf(e, 212);
            ASSERT_NE(type, nullptr);
            type->StartEdit();
            for (const char* p = "DVD"; *p; ++p)
                e->OnChar(static_cast<unsigned char>(*p));
            type->EndEdit();
            e->PressButton(10);
            ASSERT_EQ(e->m_Mode, ViewOwnedPack) << "movie " << movie;
            e->m_Frame->Close(true);
            ASSERT_TRUE(RunUntil([] { return Editor() == nullptr; }));
        }
        const int pack = PackRowNamed("Trio");
        ASSERT_GT(pack, 0);
        ItemPanel->ShowMovie(fromMovie);
        OpenMediaFrame("7-pack   Trio", ViewOwnedPack, 0, pack);
        ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
        ASSERT_TRUE(Painted(Editor()));
    }

    testsupport::TempDir m_Dir;
};

TEST_F(MediaEditorKeysTest, the_navigation_keys_walk_the_elements_and_the_reached_one_is_framed)
{
    ASSERT_NO_FATAL_FAILURE(OpenSevenPack());
    CPanelMedia* editor = Editor();
    CGrid* grid = editor->m_ElementGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_RowCount, 7);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_PagesDrawn > 0; }));
    ASSERT_EQ(editor->m_Content.m_CurrentElement, 1);
    ASSERT_LT(grid->m_RowsPerPage, 7);
    editor->m_Frame->Raise();

    // Each key from where the one before left the walk.
    struct Step {
        int key;
        int element;
    };
    const std::vector<Step> steps = {
        {WXK_END, 7}, {WXK_UP, 6}, {WXK_HOME, 1}, {WXK_PAGEDOWN, 3}, {WXK_PAGEUP, 1}, {WXK_DOWN, 2},
    };
    for (const Step& step : steps) {
        editor->OnChar(step.key);
        editor->OnChar(step.key); // the auto-repeat of the held key
        ASSERT_TRUE(RunUntil([editor, step] { return editor->m_Content.m_CurrentElement == step.element; }))
            << "key " << step.key << " left element " << editor->m_Content.m_CurrentElement;
        editor->OnKeyUp(step.key);
        ASSERT_TRUE(RunUntil([] { return ScrollRequestQueue.CurrentRequest() == nullptr; }))
            << "the released key " << step.key << " goes on scrolling";
        EXPECT_TRUE(editor->HeldKeys().empty()) << step.key;
        // The editor shows the element once it is rebuilt from the event loop.
        ASSERT_TRUE(RunUntil([step] {
            CPanelMedia* e = Editor();
            return e && e->m_ElementGrid && e->m_ElementGrid->m_Selection == step.element - 1 &&
                   e->m_ElementGrid->IsShownOnScreen();
        })) << step.key;
        editor = Editor();
        grid = editor->m_ElementGrid;
        // The reached element is framed on the screen, the others not.
        // One element a line: the framed line is the reached element's.
        ASSERT_EQ(grid->m_Columns, 1);
        const auto framedPixels = [grid](const wxImage& shown, int line) { return FramedPixels(grid, shown, line); };
        // The rebuilt editor's grid shows once the toolkit has put it on the
        // screen over the one it replaced, which a loaded machine delays:
        // the picture is judged once the reached line shows its frame (or
        // at the end of the wait).
        wxImage shown;
        RunUntil([&] {
            shown = ScreenImage(grid);
            const int line = step.element - 1 - grid->m_FirstRow;
            return line >= 0 && line < grid->m_RowsPerPage && framedPixels(shown, line) >= grid->m_ClientWidth / 2;
        });
        for (int line = 0; line < grid->m_RowsPerPage; ++line) {
            const int framed = framedPixels(shown, line);
            const int element = grid->m_FirstRow + line + 1;
            if (element == step.element)
                EXPECT_GE(framed, grid->m_ClientWidth / 2)
                    << "key " << step.key << ": element " << element << " unframed";
            else
                EXPECT_EQ(framed, 0) << "key " << step.key << ": element " << element << " framed";
        }
        // The rest of the rebuilt editor as a fresh paint draws it: the
        // form of the element reached, not of the one left.
        const wxImage whole = ScreenImage(editor->m_Frame, false);
        const wxImage fresh = ScreenImage(editor->m_Frame);
        ASSERT_EQ(whole.GetSize(), fresh.GetSize()) << step.key;
        EXPECT_EQ(DifferingPixels(whole, fresh), 0) << "key " << step.key << ": the editor shows the form before";
    }
}

// A navigation key pressed while another window still scrolls waits its
// turn; released before its turn came, it moves nothing. The press and the
// release come from the X server, through the editor window's key routing.
TEST_F(MediaEditorKeysTest, a_key_released_before_its_turn_to_scroll_moves_no_element)
{
    ASSERT_NO_FATAL_FAILURE(OpenSevenPack());
    ASSERT_EQ(Editor()->m_ElementGrid->m_RowCount, 7);
    ASSERT_EQ(Editor()->m_Content.m_CurrentElement, 1);
    // The page's description, far too long to reach its end in the test,
    // scrolls by pages while Page Down is held.
    CItemDescription* box = ItemPanel->m_Description;
    ASSERT_NE(box, nullptr);
    box->m_Text.clear();
    for (int i = 0; i < 400; ++i)
        box->m_Text += wxString::Format("Paragraph %d of a long account of the film.\n", i);
    ItemPanel->LayoutMedias();
    ASSERT_TRUE(RunUntil([box] { return box->IsShownOnScreen() && box->IsScrollbarShown(); }));
    ASSERT_EQ(RequestKeyScroll(box, ScrollPageDown), ScrollRequestResult::Started);
    // Without a window manager the keyboard follows the pointer.
    wxUIActionSimulator sim;
    const wxRect r = Editor()->m_Frame->GetScreenRect();
    const wxPoint over(r.GetX() + 10, r.GetY() + 10);
    sim.MouseMove(over);
    ASSERT_TRUE(RunUntil([over] { return wxGetMousePosition() == over; }));
    sim.KeyDown(WXK_DOWN);
    ASSERT_TRUE(RunUntil([] { return Editor()->HeldKeys().count(WXK_DOWN) == 1; })) << "the key never came";
    sim.KeyUp(WXK_DOWN);
    ASSERT_TRUE(RunUntil([] { return Editor()->HeldKeys().empty(); })) << "the release never came";
    ASSERT_EQ(ScrollRequestQueue.CurrentRequest()->window, box) << "the description ended its scroll early";
    ReleaseKeyScroll(ScrollPageDown);
    ASSERT_TRUE(RunUntil([] { return ScrollRequestQueue.IsIdle(); }));
    EXPECT_EQ(Editor()->m_Content.m_CurrentElement, 1) << "the released key moved the walk after all";
    EXPECT_EQ(Editor()->m_ElementGrid->m_Selection, 0) << "the released key moved the frame after all";
}

// The wheel rolled over a pack's elements grid scrolls the grid, even in an
// editor, whose frame hands the wheel on through the hook it shares with the
// whole program; a row's remove button then takes the element that row
// shows, not the one the row showed before the scroll.
TEST_F(MediaEditorKeysTest, the_wheel_scrolls_the_elements_grid_and_a_rows_remove_button_takes_the_element_it_shows)
{
    ASSERT_NO_FATAL_FAILURE(OpenSevenPack());
    CPanelMedia* editor = Editor();
    ASSERT_EQ(editor->m_Mode, ViewOwnedPack);
    CGrid* grid = editor->m_ElementGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_RowCount, 7);
    ASSERT_EQ(grid->m_Columns, 1);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_PagesDrawn > 0 && grid->IsShownOnScreen() && IsPlaced(grid); }));
    ASSERT_EQ(grid->m_FirstRow, 0);
    ASSERT_EQ(grid->m_Selection, 0);
    editor->m_Frame->Raise();
    MovePointer(OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, grid->m_RowHeight + grid->m_RowHeight / 2)));
    EXPECT_GE(FramedPixels(grid, ScreenImage(grid), 0), grid->m_ClientWidth / 2) << "the first element unframed";

    // X button 5 rolls the wheel one notch towards the user.
    InputCounter& input = InputCounter::Armed();
    const long wheels = input.m_Wheels;
    Xdotool("click 5");
    AwaitInput([&input, wheels] { return input.m_Wheels > wheels; });
    ASSERT_TRUE(RunUntil([grid] { return grid->m_FirstRow == 1 && ScrollRequestQueue.IsIdle(); }))
        << "the wheel left the grid at row " << grid->m_FirstRow;
    EXPECT_EQ(grid->m_PixelOffset, 0) << "a notch scrolls a whole row";
    EXPECT_EQ(grid->m_Selection, 0) << "the wheel moves no selection";
    EXPECT_EQ(editor->m_Content.m_CurrentElement, 1);
    // The screen shows the page scrolled: the selected first element is off it.
    EXPECT_TRUE(RunUntil([grid] {
        const wxImage shown = ScreenImage(grid);
        for (int line = 0; line < grid->m_RowsPerPage; ++line)
            if (FramedPixels(grid, shown, line) > 0)
                return false;
        return true;
    })) << "the grid is drawn unscrolled";

    // The second row's button now stands beside element 3.
    const int pack = editor->m_Content.m_EditedPackRow;
    const int removed = editor->m_Content.m_EditView[3].m_LinkedRow;
    ASSERT_EQ(removed, grid->ItemAt(2));
    CButton* second = ButtonOf(editor, 301);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(RunUntil([second] { return second->IsShownOnScreen(); }));
    ClickAt(second, 6, 6);
    ASSERT_TRUE(RunUntil([] { return Message() != nullptr; })) << "the removal does not ask first";
    EXPECT_EQ(Message()->m_Kind, 5);
    Message()->OnYes();
    ASSERT_TRUE(RunUntil([editor] { return editor->m_Content.m_ElementCount == 6; }));
    // The pack saved without that element, and with every other one.
    std::vector<int> left;
    for (int e = col::Ref(OwnedPackTable[pack]); e > 0; e = col::Next(OwnedPackElementTable[e]))
        left.push_back(col::Ref(OwnedPackElementTable[e]));
    EXPECT_EQ(left.size(), 6u);
    const int removedRecord = col::RowId(MovieRecordIndex[removed]);
    EXPECT_EQ(std::count(left.begin(), left.end(), removedRecord), 0) << "movie " << removed << " stays in the pack";
    for (int e = 1; e <= editor->m_Content.m_ElementCount; ++e)
        EXPECT_NE(editor->m_Content.m_EditView[e].m_LinkedRow, removed) << "element " << e;
    EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 6);
    const std::vector<wxString> faults = CheckOwnedMediaRecords();
    for (const wxString& f : faults)
        ADD_FAILURE() << f.utf8_str().data();
}

TEST_F(MediaEditorKeysTest, tab_redraws_the_buttons_it_passes_and_keypad_enter_presses_the_highlighted_one)
{
    // No shop offers the video: "Add as Owned" (10) and the store's
    // button 11 take turns.
    OpenMediaFrame("Vertigo (1958)", ViewStoreVideo, 1, 0);
    ASSERT_TRUE(RunUntil([] { return Editor() != nullptr; }));
    CPanelMedia* editor = Editor();
    ASSERT_TRUE(Painted(editor));
    CButton* add = ButtonOf(editor, 10);
    CButton* other = ButtonOf(editor, 11);
    ASSERT_TRUE(add && other);
    ASSERT_EQ(editor->HighlightedButton(), 11);
    ASSERT_TRUE(RunUntil([add, other] { return add->IsShownOnScreen() && other->IsShownOnScreen(); }));
    // The buttons' caption ink as the screen shows them, repainted by
    // nothing but the editor's own redraws: the highlighted caption is
    // bold, with more dark pixels than the plain one.
    auto ink = [](CButton* button, bool repaint = false) {
        const wxImage shot = ScreenImage(button, repaint);
        int n = 0;
        for (int y = 2; y < shot.GetHeight() - 2; ++y)
            for (int x = 3; x < shot.GetWidth() - 3; ++x)
                n += shot.GetRed(x, y) < 80 && shot.GetGreen(x, y) < 80 && shot.GetBlue(x, y) < 80;
        return n;
    };
    // Both captions on the screen first: a window drawn late reads as none.
    ASSERT_TRUE(RunUntil([&] { return ink(add, true) > 0 && ink(other, true) > 0; }))
        << "the buttons' captions never showed: " << ink(add, true) << " and " << ink(other, true) << " dark pixels";
    const int addBefore = ink(add, true), otherBefore = ink(other, true);
    editor->OnChar(WXK_TAB);
    ASSERT_EQ(editor->HighlightedButton(), 10);
    EXPECT_TRUE(RunUntil([&] { return ink(add) > addBefore; }, 5))
        << "the button Tab reached is not drawn bold: " << ink(add) << " dark pixels, " << addBefore << " before";
    EXPECT_TRUE(RunUntil([&] { return ink(other) < otherBefore; }, 5))
        << "the button Tab left is still drawn bold: " << ink(other) << " dark pixels, " << otherBefore
        << " before";
    editor->OnChar(WXK_TAB);
    editor->OnChar(WXK_TAB);
    ASSERT_EQ(editor->HighlightedButton(), 10);
    editor->OnChar(WXK_NUMPAD_ENTER);
    EXPECT_TRUE(RunUntil([editor] { return editor->m_Mode == AddStoreVideo; }, 5))
        << "keypad Enter did not press \"Add as Owned\"";
}

// The owned box under the pointer is lit (a frame three pixels wide), and
// its "ADD" shows the pressed picture only while the button is held over it;
// a press taken out of the box opens nothing.
TEST_F(MediaEditorKeysTest, the_owned_box_lights_under_the_pointer_and_its_add_shows_pressed_while_held)
{
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    ASSERT_NE(owned, nullptr);
    ASSERT_TRUE(owned->m_Lines.empty());
    ASSERT_TRUE(RunUntil([owned] { return owned->IsShownOnScreen(); }));
    const int W = owned->m_BoxWidth, H = owned->m_BoxHeight;
    const wxRect add(W - 34, (H - 36) / 2, 24, 24);
    const wxRect frame(W / 2 - 20, 0, 40, 3); // the middle of the top edge
    wxUIActionSimulator sim;
    auto moveTo = [&sim, owned](int x, int y) { sim.MouseMove(OnScreen(owned, wxPoint(x, y))); };
    // Away: over the main window's left half. (Not over the poster above
    // the box: its window goes on taking the motion after the pointer left
    // it for the box.)
    auto moveAway = [&sim] { sim.MouseMove(wxPoint(200, 600)); };
    // As the screen shows it, repainted only by the box's own refreshes.
    auto shown = [owned](const wxRect& r) { return ScreenImage(owned, false).GetSubImage(r); };

    moveAway();
    ASSERT_TRUE(RunUntil([owned] { return !owned->m_Hovered; }));
    const wxImage idleFrame = ScreenImage(owned).GetSubImage(frame);
    const wxImage idleAdd = ScreenImage(owned).GetSubImage(add);

    moveTo(30, H / 2);
    ASSERT_TRUE(RunUntil([owned] { return owned->m_Hovered; }));
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(shown(frame), idleFrame) > 0; }, 5)) << "the box is not lit";
    const wxImage litFrame = shown(frame);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(ColourText(PixelAt(wxBitmap(litFrame), 20, y)), "243,243,243") << "row " << y << " of the lit frame";

    moveTo(W - 22, H / 2);
    ASSERT_TRUE(RunUntil([owned] { return owned->m_OverAdd; }));
    EXPECT_EQ(DifferingPixels(shown(add), idleAdd), 0) << "ADD drawn pressed before any press";
    sim.MouseDown();
    ASSERT_TRUE(RunUntil([owned] { return owned->m_Pressed; }));
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(shown(add), idleAdd) > 0; }, 5)) << "ADD is not drawn pressed";
    // Held, off the ADD but in the box: the normal picture again.
    moveTo(30, H / 2);
    ASSERT_TRUE(RunUntil([owned] { return !owned->m_OverAdd; }));
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(shown(add), idleAdd) == 0; }, 5))
        << "ADD stays pressed with the pointer off it";
    // Out of the box, the press is forgotten and the box drawn as before.
    moveAway();
    ASSERT_TRUE(RunUntil([owned] { return !owned->m_Hovered && !owned->m_Pressed; }));
    sim.MouseUp();
    EXPECT_TRUE(RunUntil([&] { return DifferingPixels(shown(frame), idleFrame) == 0; }, 5)) << "the box stays lit";
    EXPECT_EQ(Editor(), nullptr) << "a press released out of the box opened the editor";
}

// The pointer moved from the poster straight into the owned box lights the
// box: the poster holds the mouse until the pointer has left it, so the box
// is told of no entry, only of the motion that follows.
TEST_F(MediaEditorKeysTest, the_owned_box_lights_when_the_pointer_comes_from_the_poster)
{
    CItemMedias* owned = ItemPanel->m_OwnedBox;
    CPicture* poster = ItemPanel->m_Poster;
    ASSERT_TRUE(owned && poster);
    ASSERT_TRUE(RunUntil([owned, poster] { return owned->IsShownOnScreen() && poster->IsShownOnScreen(); }));
    const int W = owned->m_BoxWidth, H = owned->m_BoxHeight;
    const wxRect frame(W / 2 - 20, 0, 40, 3); // the middle of the top edge
    wxUIActionSimulator sim;
    sim.MouseMove(wxPoint(200, 600));
    ASSERT_TRUE(RunUntil([owned] { return !owned->m_Hovered; }));
    const wxImage idleFrame = ScreenImage(owned).GetSubImage(frame);
    const wxSize size = poster->GetClientSize();
    sim.MouseMove(OnScreen(poster, wxPoint(size.GetWidth() / 2, size.GetHeight() / 2)));
    ASSERT_TRUE(RunUntil([poster] { return poster->HasCapture(); }));
    sim.MouseMove(OnScreen(owned, wxPoint(30, H / 2)));
    ASSERT_TRUE(RunUntil([poster] { return !poster->HasCapture(); }));
    sim.MouseMove(OnScreen(owned, wxPoint(34, H / 2)));
    EXPECT_TRUE(RunUntil([owned] { return owned->m_Hovered; })) << "the box is not told the pointer is over it";
    EXPECT_TRUE(RunUntil([&] {
        const wxImage lit = ScreenImage(owned, false).GetSubImage(frame);
        return DifferingPixels(lit, idleFrame) > 0 && ColourText(PixelAt(wxBitmap(lit), 20, 1)) == "243,243,243";
    }, 5)) << "the box is not lit";
    sim.MouseMove(wxPoint(200, 600));
    ASSERT_TRUE(RunUntil([owned] { return !owned->m_Hovered; }));
}

// The title of an owned movie is underlined: after a video of it is stored,
// the header above its icons differs from the unowned one by a line.
TEST_F(MediaEditorKeysTest, the_title_of_a_movie_stored_as_owned_is_underlined)
{
    CHeader* header = ItemPanel->m_Header;
    ASSERT_NE(header, nullptr);
    ASSERT_FALSE(header->m_Owned);
    ASSERT_TRUE(RunUntil([header] { return header->IsShownOnScreen(); }));
    int iconsTop = header->GetSize().GetHeight();
    for (CIcon* icon : header->m_Icons)
        if (icon->IsShown())
            iconsTop = std::min(iconsTop, icon->GetPosition().y);
    ASSERT_GT(iconsTop, 10);
    const wxRect titles(0, 0, header->GetSize().GetWidth(), iconsTop);
    const wxImage plain = ScreenImage(header).GetSubImage(titles);

    ASSERT_NO_FATAL_FAILURE(StoreOwnedDvd());
    ASSERT_TRUE(header->m_Owned);
    // The widest row of changed pixels: an underline, not a few glyph pixels.
    auto widestChange = [header, &titles, &plain] {
        const wxImage owned = ScreenImage(header).GetSubImage(titles);
        int widest = 0;
        for (int y = 0; y < owned.GetHeight(); ++y) {
            int row = 0;
            for (int x = 0; x < owned.GetWidth(); ++x)
                row += owned.GetRed(x, y) != plain.GetRed(x, y) || owned.GetGreen(x, y) != plain.GetGreen(x, y) ||
                       owned.GetBlue(x, y) != plain.GetBlue(x, y);
            widest = std::max(widest, row);
        }
        return widest;
    };
    EXPECT_TRUE(RunUntil([&widestChange] { return widestChange() >= 30; }, 5))
        << "the owned title is not underlined: at most " << widestChange() << " pixels of a row changed";
}

// An editor taller than the work area gets a scroll bar as tall as its
// window: both arrow buttons show whole on the screen, the down one at the
// window's bottom edge.
TEST_F(MediaEditorKeysTest, the_bar_of_an_editor_taller_than_the_screen_shows_both_arrows_whole)
{
    CPanelMedia* editor = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveNewDvd(editor));
    editor->PressButton(10);
    ASSERT_EQ(editor->m_Mode, EditOwnedVideo);
    // Thirty language and subtitle lines.
    for (int i = 0; i < 30; ++i) {
        editor->PressButton(101);
        editor->PressButton(102);
    }
    CScrollbar* bar = editor->m_Scrollbar;
    ASSERT_TRUE(RunUntil([bar] { return bar->IsShownOnScreen(); }));
    // The window takes its height as it is laid out: the bar then ends at
    // its bottom edge.
    CFrame* frame = editor->m_Frame;
    auto clientHeight = [frame] { return frame->GetClientSize().GetHeight(); };
    EXPECT_TRUE(RunUntil([&] { return bar->GetRect().GetBottom() == clientHeight() - 1; }))
        << "the bar ends at " << bar->GetRect().GetBottom() << " in a window " << clientHeight() << " high";
    // The frame's client area on the screen, the bar's column of it.
    auto arrowShown = [&](int y, const wxBitmap& arrow) {
        const wxImage shot = ScreenImage(frame, false);
        const wxPoint at = OnScreen(frame, wxPoint(0, 0)) - frame->GetScreenPosition() +
                           wxPoint(bar->GetPosition().x, y);
        if (at.x < 0 || at.y < 0 || at.x + 17 > shot.GetWidth() || at.y + 18 > shot.GetHeight())
            return false;
        return DifferingPixels(shot.GetSubImage(wxRect(at, wxSize(17, 18))), arrow.ConvertToImage()) == 0;
    };
    EXPECT_TRUE(RunUntil([&] { return arrowShown(0, ScrollUpBitmap); }, 5)) << "the up arrow is not whole at the top";
    EXPECT_TRUE(RunUntil([&] { return arrowShown(clientHeight() - 18, ScrollDownBitmap); }, 5))
        << "the down arrow is not whole at the bottom";

    // The wheel over the bar itself moves the editor under it, ten pixels a
    // notch, and the bar shows its thumb where it now stands.
    ASSERT_EQ(bar->ThumbPosition(), 0);
    frame->Raise();
    MovePointer(OnScreen(bar, wxPoint(bar->GetSize().GetWidth() / 2, bar->GetSize().GetHeight() / 2)));
    InputCounter& input = InputCounter::Armed();
    const long wheels = input.m_Wheels;
    Xdotool("click 5");
    AwaitInput([&input, wheels] { return input.m_Wheels > wheels; });
    EXPECT_TRUE(RunUntil([bar, editor] { return bar->ThumbPosition() > 0 && editor->GetPosition().y < 0; }, 5))
        << "the wheel over the bar left the editor at " << bar->ThumbPosition();
    EXPECT_EQ(editor->GetPosition().y, -bar->ThumbPosition());
    const wxImage shown = ScreenImage(bar, false);
    EXPECT_EQ(DifferingPixels(shown, ScreenImage(bar)), 0) << "the bar shows its thumb elsewhere";

    // The thumb dragged down and held: the bar shows the track where the
    // thumb was, and the editor moved under it.
    const int thumbTop = bar->m_ThumbTop;
    ASSERT_TRUE(HoldThumbDragged(bar, 60));
    ASSERT_GE(bar->m_ThumbTop - thumbTop, 50);
    EXPECT_TRUE(RunUntil([bar] { return ScrollbarMisdrawn(bar) == 0; }, 5))
        << ScrollbarMisdrawn(bar) << " pixels of the bar misdrawn with its thumb dragged";
    EXPECT_EQ(editor->GetPosition().y, -bar->ThumbPosition());
    ReleaseButton();
    ASSERT_TRUE(RunUntil([bar] { return bar->m_Action == ScrollNoAction; }));
}

// A pack editor opened from a later element's page shows that element
// framed in its elements grid, scrolled to it, and the grid's bar shows its
// thumb where the grid stands.
TEST_F(MediaEditorKeysTest, a_pack_editor_opened_on_a_later_element_shows_its_grid_and_bar_scrolled_to_it)
{
    ASSERT_NO_FATAL_FAILURE(OpenSevenPack(2));
    CPanelMedia* editor = Editor();
    CGrid* grid = editor->m_ElementGrid;
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->m_RowCount, 7);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_PagesDrawn > 0 && grid->IsShownOnScreen() && IsPlaced(grid); }));
    EXPECT_EQ(grid->m_Selection, 6) << "movie 2 is the pack's last element";
    ASSERT_GT(grid->m_FirstRow, 0);
    EXPECT_LE(grid->m_FirstRow, 6);
    EXPECT_GT(grid->m_FirstRow + grid->m_RowsPerPage, 6);
    CScrollbar* bar = grid->m_Scrollbar;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(RunUntil([bar] { return bar->IsShownOnScreen(); }));
    EXPECT_EQ(bar->ThumbPosition(), grid->m_FirstRow * grid->m_RowHeight) << "the bar stands elsewhere than the grid";
    EXPECT_TRUE(RunUntil([grid] {
        return FramedPixels(grid, ScreenImage(grid, false), grid->m_Selection - grid->m_FirstRow) >=
               grid->m_ClientWidth / 2;
    }, 5)) << "the element is not framed where it shows";
    const wxImage shown = ScreenImage(bar, false);
    EXPECT_EQ(DifferingPixels(shown, ScreenImage(bar)), 0);
}

// A menu of 17 rows or more has a scroll bar, parted from the rows by a grey
// line; scrolled, the rows move up on the screen.
TEST_F(MediaEditorKeysTest, a_menu_with_a_scroll_bar_is_parted_from_it_and_its_rows_move_as_it_scrolls)
{
    ASSERT_NO_FATAL_FAILURE(StoreOwnedDvd());
    ASSERT_GT(CurrentMovieRecord, 0);
    // Twenty-four more videos of the movie, each with a file of its own.
    c4_RowRef record = MovieRecord(CurrentMovieRecord);
    for (int i = 0; i < 24; ++i) {
        const int v = OwnedVideoTable.GetSize();
        OwnedVideoTable.SetSize(v + 1);
        col::Location(OwnedVideoTable[v]) = wxString::Format("/videos/part %02d.mkv", i).utf8_str().data();
        col::Next(OwnedVideoTable[v]) = col::FirstVideo(record);
        col::FirstVideo(record) = v;
    }
    CContextMenu* menu = ContextMenu;
    ASSERT_NE(menu, nullptr);
    // Popped up under the pointer, as a click pops it.
    wxUIActionSimulator sim;
    sim.MouseMove(wxPoint(300, 100));
    ASSERT_TRUE(RunUntil([] { return wxGetMousePosition() == wxPoint(300, 100); }));
    menu->m_Kind = MenuVideoFiles;
    menu->Popup(300, 100);
    ASSERT_TRUE(RunUntil([menu] { return menu->IsShownOnScreen(); }));
    ASSERT_TRUE(menu->m_HasScrollbar) << menu->m_RowCount << " rows";
    // The pointer rests over the bar's column: the menu stays, no row lit.
    sim.MouseMove(OnScreen(menu, wxPoint(menu->m_Width - 10, menu->m_Height / 2)));
    ASSERT_TRUE(RunUntil([menu] { return menu->m_Selection == MenuOverScrollbar; }));
    const int w = menu->GetClientSize().GetWidth(), h = menu->GetClientSize().GetHeight();
    auto lineShown = [menu, w, h] {
        const wxImage shot = ScreenImage(menu, false);
        for (int y = 1; y < h - 3; ++y) // between the border's top and bottom lines
            if (!(shot.GetRed(w - 21, y) == 167 && shot.GetGreen(w - 21, y) == 167 && shot.GetBlue(w - 21, y) == 167))
                return false;
        return true;
    };
    EXPECT_TRUE(RunUntil(lineShown, 5)) << "no grey line parts the rows from the bar";
    const wxRect rows(1, 1, w - 22, h - 4);
    const wxImage before = ScreenImage(menu, false).GetSubImage(rows);
    menu->m_Scrollbar->MenuWheel(-2);
    ASSERT_TRUE(RunUntil([menu] { return menu->m_ScrollOffset == -18 && CurrentScrollRequest == -1; }));
    const wxImage moved = before.GetSubImage(wxRect(0, 18, rows.width, rows.height - 18));
    EXPECT_TRUE(RunUntil([&] {
        const wxImage after = ScreenImage(menu, false).GetSubImage(rows);
        return DifferingPixels(after.GetSubImage(wxRect(0, 0, rows.width, rows.height - 18)), moved) == 0;
    }, 5)) << "the rows did not move up by the 18 pixels scrolled";
    // Its thumb dragged down and held: the bar shows the track where the
    // thumb was.
    CScrollbar* bar = menu->m_Scrollbar;
    const int thumbTop = bar->m_ThumbTop;
    ASSERT_TRUE(HoldThumbDragged(bar, 30));
    ASSERT_GT(bar->m_ThumbTop - thumbTop, 20);
    EXPECT_TRUE(RunUntil([bar] { return ScrollbarMisdrawn(bar) == 0; }, 5))
        << ScrollbarMisdrawn(bar) << " pixels of the menu's bar misdrawn with its thumb dragged";
    ReleaseButton();
    ASSERT_TRUE(RunUntil([bar] { return bar->m_Action == ScrollNoAction; }));
    HideContextMenu();
    ASSERT_TRUE(RunUntil([menu] { return !menu->IsShown(); }));
}

} // namespace
