// The result grid in the main window's left half on the sample database:
// cells, texts and the selection frame on screen, scrolling by keys, wheel,
// scroll bar and drag, clicks that open the movie page, the control bar and
// the result sentence.
#include "grid_fixture.h"
#include "tests/gui/cut_ink.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/row_list.h"
#include "app/textkeys.h"
#include "pages/panel_item.h"
#include "search/cell_texts.h"
#include "search/grid.h"
#include "search/grid_controls.h"
#include "search/nb_results.h"
#include "search/result_sentence.h"
#include "services/list_passes.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "ui/button.h"
#include "ui/globals.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"
#include "tests/support/test_support.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/log.h>
#include <wx/time.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <climits>
#include <string>
#include <unistd.h>

namespace {

using namespace guitest;

TEST_F(GridTest, the_encyclopedia_fills_the_left_half_with_every_movie)
{
    CGrid* grid = ShowEncyclopedia();
    EXPECT_EQ(grid->m_RowCount, MovieTable.GetSize() - 1);
    EXPECT_EQ(MoviesByTitle.Count(), MovieTable.GetSize() - 1) << "the title list holds every movie";
    EXPECT_TRUE(grid->m_Scrollbar->IsShown());
    EXPECT_EQ(grid->m_Style, 2) << "an automatic movie grid uses pictures above the texts";
    EXPECT_GE(grid->m_Columns, 1);
    EXPECT_LE(grid->GetSize().GetHeight(), grid->m_MaxHeight);
    // The cells hold the movies in title order.
    // The movie filter grid's sort box shows IMDb Popularity at first.
    ASSERT_NE(grid->m_Controls->m_OrderBox, nullptr);
    EXPECT_EQ(grid->m_Controls->m_OrderBox->m_SortOrder, SortPopularity);
    EXPECT_EQ(grid->m_BoundList, &MoviesByPopularity);
    EXPECT_EQ(grid->ItemAt(0), MoviesByPopularity.At(0));
    // The control bar sits right below the grid.
    ASSERT_NE(grid->m_Controls, nullptr);
    EXPECT_EQ(grid->m_Controls->GetPosition().y, grid->GetPosition().y + grid->m_ClientHeight);
    // The sentence counts the movies.
    CSearchPanelBase* panel = ItemFilteredSearchPanel;
    ASSERT_NE(panel->m_Sentence, nullptr);
    EXPECT_EQ(panel->m_Sentence->m_Sentence,
              "The encyclopedia has " + FormatResultCount(MovieTable.GetSize() - 1) + " movies and series");
}

TEST_F(GridTest, the_screen_shows_cells_texts_pictures_and_the_selection_frame)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    // Select the movie of the second cell.
    const int movie = grid->ItemAt(1);
    grid->SelectItem(movie);
    EXPECT_EQ(grid->m_Selection, 1);
    wxBitmap shot = Screenshot(grid);
    shot.SaveFile(TestOutputPath("reelkeeper-grid.png"), wxBITMAP_TYPE_PNG);
    const wxImage image = shot.ConvertToImage();
    grid->CellRect(0);
    const wxRect first(1 + grid->m_CellX, 1 + grid->m_CellY, grid->m_CellWidth, grid->m_RowHeight);
    grid->CellRect(1);
    const wxRect second(1 + grid->m_CellX, 1 + grid->m_CellY, grid->m_CellWidth, grid->m_RowHeight);
    // Style 2: the plain background, a title in title blue, the no-picture image.
    EXPECT_GT(CountColour(image, first, gridcolours::Plain), first.width * 10);
    EXPECT_GT(CountColour(image, first, gridcolours::TitleBlue), 10) << "no title text in the first cell";
    int pictureLike = 0;
    for (int y = first.y + 7; y < first.y + 7 + grid->m_ThumbHeight; ++y)
        for (int x = first.x + 10; x < first.GetRight() - 10; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            if (!(r == 203 && g == 221 && b == 243))
                ++pictureLike;
        }
    EXPECT_GT(pictureLike, grid->m_ThumbWidth * grid->m_ThumbHeight / 2) << "no picture in the first cell";
    // The selected cell is framed in the highlighted colours, the other not.
    EXPECT_GE(CountColour(image, second, gridcolours::SelectedOuter), 2 * second.width);
    EXPECT_GE(CountColour(image, second, gridcolours::SelectedInner), 2 * second.width - 4);
    EXPECT_EQ(CountColour(image, first, gridcolours::SelectedOuter), 0);
    // Without the highlight the frame takes the other colours.
    grid->ToggleAndRefresh();
    wxBitmap dimShot = Screenshot(grid);
    dimShot.SaveFile(TestOutputPath("reelkeeper-grid-dim.png"), wxBITMAP_TYPE_PNG);
    const wxImage dim = dimShot.ConvertToImage();
    EXPECT_GE(CountColour(dim, second, gridcolours::SelectedOuterDim), 2 * second.width);
    EXPECT_EQ(CountColour(dim, second, gridcolours::SelectedOuter), 0);
    grid->ToggleAndRefresh();
}

TEST_F(GridTest, style_zero_cells_alternate_shades_and_end_with_empty_cells)
{
    CGrid* grid = ShowEncyclopedia();
    grid->m_Style = 0;
    grid->m_ThumbHeight = 25;
    grid->m_Columns = 3;
    grid->UpdateLayout(true);
    Pump(5);
    ASSERT_EQ(grid->m_Columns, 1) << "size 25 in style 0 is a list";
    grid->m_ThumbHeight = 52;
    grid->m_Columns = 2;
    grid->UpdateLayout(true);
    Pump(5);
    const int C = grid->m_Columns;
    ASSERT_EQ(C, 2);
    const wxImage image = Screenshot(grid).ConvertToImage();
    for (int i = 0; i < 3 * C; ++i) {
        grid->CellRect(i);
        const wxRect cell(1 + grid->m_CellX + 2, 1 + grid->m_CellY + 2, grid->m_CellWidth - 4, grid->m_RowHeight - 4);
        const bool shaded = (i / C) % 2 != (i % C) % 2;
        EXPECT_GT(CountColour(image, cell, shaded ? gridcolours::Shaded : gridcolours::Plain), 50)
            << "cell " << i << (shaded ? " should be shaded" : " should be plain");
    }
    // The last line of a list of 7 in 3 columns: two empty cells, no texts.
    grid->m_Style = 2;
    grid->m_Columns = 3;
    c4_View seven;
    for (int i = 1; i <= 7; ++i) {
        c4_Row row;
        col::RowId(row) = i;
        seven.Add(row);
    }
    grid->BindRows(seven, 7);
    grid->UpdateLayout(true);
    Pump(5);
    EXPECT_FALSE(grid->m_Scrollbar->IsShown());
    EXPECT_EQ(grid->m_ClientHeight, 3 * grid->m_RowHeight + 2);
    const wxImage short7 = Screenshot(grid).ConvertToImage();
    ASSERT_EQ(grid->m_Columns, 3);
    grid->CellRect(8);
    const wxRect empty(1 + grid->m_CellX, 1 + grid->m_CellY, grid->m_CellWidth, grid->m_RowHeight);
    EXPECT_EQ(CountColour(short7, empty, gridcolours::TitleBlue), 0);
    EXPECT_GT(CountColour(short7, empty, gridcolours::Plain), empty.width * empty.height / 2)
        << "empty cells keep their background and frame";
}

TEST_F(GridTest, a_movie_whose_video_is_a_file_on_disk_shows_the_linked_file_mark)
{
    testsupport::TempDir dir;
    ProgramPaths::Init(wxString::FromUTF8(dir.path() + "/"), wxString::FromUTF8(dir.path() + "/"));
    ASSERT_EQ(OpenCollectionFiles(dir.file("MyReelkeeping.reel"), dir.file("work.reel")),
              CollectionOpenResult::Created);
    struct CloseCollection {
        ~CloseCollection() { WorkingCopy = c4_Storage(); }
    } closing;
    const int movie = MoviesByPopularity.At(0);
    const int record = AddCollectionItemRow(movie);
    ASSERT_GT(record, 0);
    if (OwnedVideoTable.GetSize() == 0)
        OwnedVideoTable.SetSize(1); // row 0 is no video
    c4_Row video;
    col::Location(video) = "Shelf 3";
    const int v = OwnedVideoTable.Add(video);
    col::FirstVideo(MovieRecord(record)) = v;

    CGrid* grid = ShowEncyclopedia();
    ASSERT_EQ(grid->ItemAt(0), movie);
    // The first cell as drawn for a location.
    auto cellWith = [grid, v](const char* location) {
        col::Location(OwnedVideoTable[v]) = location;
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        grid->CellRect(0);
        return grid->m_BackBuffer.GetSubBitmap(wxRect(grid->m_CellX, grid->m_CellY, grid->m_CellWidth, grid->m_RowHeight))
            .ConvertToImage();
    };
    auto differing = [](const wxImage& a, const wxImage& b) {
        int n = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                n += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                     a.GetBlue(x, y) != b.GetBlue(x, y);
        return n;
    };
    cellWith("Shelf 3"); // the first page of that location settles the selection frame
    const wxImage shelf = cellWith("Shelf 3");
    EXPECT_EQ(differing(shelf, cellWith("Shelf 3")), 0) << "the drawing is stable";
    EXPECT_GT(differing(shelf, cellWith("/home/me/Videos/Vertigo.mkv")), 40) << "a Linux path is a linked file";
    EXPECT_GT(differing(shelf, cellWith("C:\\Movies\\Vertigo.avi")), 40) << "so is a Windows path";
    EXPECT_EQ(differing(shelf, cellWith("Videos/Vertigo.mkv")), 0) << "a relative path is a location";
}

TEST_F(GridTest, the_texts_of_a_list_row_stand_on_the_baseline_tahoma_gave_them)
{
    CGrid* grid = ShowEncyclopedia();
    grid->m_Style = 0;
    grid->m_ThumbHeight = 25;
    grid->UpdateLayout(true);
    ASSERT_TRUE(RunUntil([] { return Idle(); })) << "the grid's scroll request never ended";
    ASSERT_EQ(grid->m_RowHeight, 27) << "size 25 in style 0 is a list of one-line rows";
    // A row's texts are placed 6 below its top: the popularity and rating
    // from the left, the year and the title from 150 on.
    std::vector<guitest::PlacedText> texts;
    for (int i = 0; i < 3; ++i) {
        grid->CellRect(i);
        const int top = 1 + grid->m_CellY, left = 1 + grid->m_CellX;
        const std::string row = "row " + std::to_string(i);
        texts.push_back({row + "'s scores", wxRect(left + grid->m_ThumbWidth, top, 100, 27), top + 6, 8});
        texts.push_back({row + "'s year and title", wxRect(left + 150, top, 200, 27), top + 6, 8});
    }
    guitest::ExpectTahomaBaselines(grid, texts);
}

TEST_F(GridTest, arrow_keys_move_the_selection_and_open_the_movie_page)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    grid->SelectItem(grid->ItemAt(0));
    ASSERT_EQ(grid->m_Selection, 0);
    wxUIActionSimulator sim;
    // Without a window manager the keyboard follows the pointer.
    sim.MouseMove(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, grid->m_ClientHeight / 2)));
    // Without a window manager no focus-in event comes, so GTK has given
    // the focus to no child; a window manager's activation would.
    ItemFilteredSearchPanel->SetFocus();
    Pump(5);
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == 1 && Idle(); })) << grid->m_Selection;
    EXPECT_EQ(CurrentMovie, grid->ItemAt(1));
    EXPECT_EQ(ItemPanel->m_TitleLine.BeforeLast('(').Trim(),
              DisplayTitle(latin1::ToWx(col::Title(MovieTable[grid->ItemAt(1)]))));
    sim.Char(WXK_DOWN);
    const int C = grid->m_Columns;
    ASSERT_TRUE(RunUntil([grid, C] { return grid->m_Selection == 1 + C && Idle(); })) << grid->m_Selection;
    EXPECT_EQ(CurrentMovie, grid->ItemAt(1 + C));
    // End goes to the last movie and scrolls it into view.
    sim.Char(WXK_END);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == grid->m_RowCount - 1 && Idle(); }));
    const int lastLine = (grid->m_RowCount - 1) / C;
    EXPECT_GE(lastLine, grid->m_FirstRow);
    EXPECT_LT(lastLine, grid->m_FirstRow + grid->m_RowsPerPage);
    // Down on the last line does nothing; Home comes back to the top.
    guitest::PressKey(WXK_DOWN);
    EXPECT_EQ(grid->m_Selection, grid->m_RowCount - 1);
    sim.Char(WXK_HOME);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == 0 && grid->m_FirstRow == 0 && Idle(); }));
}

TEST_F(GridTest, the_wheel_scrolls_without_moving_the_selection)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    grid->SelectItem(grid->ItemAt(0));
    wxUIActionSimulator sim;
    guitest::MovePointer(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, grid->m_ClientHeight / 2)));
    // X buttons 4 and 5 are the wheel; button 5 rolls towards the user.
    for (int i = 0; i < 3; ++i)
        if (system("xdotool click 5 >/dev/null 2>&1") != 0)
            ADD_FAILURE() << "xdotool could not roll the wheel";
    ASSERT_TRUE(RunUntil([grid] { return grid->ScrollPosition() > 0 && Idle(); }));
    Pump(20);
    EXPECT_EQ(grid->ScrollPosition() % 27, 0) << "27 pixels a notch";
    EXPECT_EQ(grid->m_Selection, 0);
    EXPECT_EQ(CurrentMovie, 0) << "the wheel opens nothing";
}

TEST_F(GridTest, the_scroll_bar_pages_and_its_thumb_drags_the_page)
{
    CGrid* grid = ShowEncyclopedia();
    CScrollbar* bar = grid->m_Scrollbar;
    ASSERT_TRUE(bar->IsShown());
    wxUIActionSimulator sim;
    // A press on the down button scrolls one line.
    const wxPoint down = guitest::OnScreen(bar, wxPoint(8, bar->GetSize().GetHeight() - 8));
    guitest::MovePointer(down);
    sim.MouseDown();
    wxMilliSleep(30); // paces the input only: a press held as a hand holds it
    sim.MouseUp();
    ASSERT_TRUE(RunUntil([grid] { return grid->m_FirstRow >= 1 && Idle(); }));
    const int afterButton = grid->m_FirstRow;
    // Dragging the thumb to the bottom shows the last line.
    const int thumbTop = bar->m_ThumbTop;
    guitest::MovePointer(guitest::OnScreen(bar, wxPoint(8, thumbTop + 3)));
    guitest::PressButton();
    for (int y = thumbTop + 3; y < bar->GetSize().GetHeight() + 40; y += 20) {
        guitest::MovePointer(guitest::OnScreen(bar, wxPoint(8, y)));
    }
    guitest::ReleaseButton();
    EXPECT_GT(grid->m_FirstRow, afterButton);
    EXPECT_EQ(bar->ThumbPosition(), bar->MaxPosition());
    const int lastLine = (grid->m_RowCount - 1) / grid->m_Columns;
    EXPECT_LE(lastLine, grid->m_FirstRow + grid->m_RowsPerPage);
    EXPECT_TRUE(Idle());
}

TEST_F(GridTest, a_click_selects_the_cell_and_opens_its_movie)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    wxUIActionSimulator sim;
    sim.MouseMove(CellCentre(grid, 2));
    EXPECT_TRUE(RunUntil([grid] { return grid->m_HoverRow == 2; })) << "the pointer hovers the third cell";
    sim.MouseClick();
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == 2 && Idle(); }));
    EXPECT_EQ(CurrentMovie, grid->ItemAt(2));
    EXPECT_EQ(grid->m_SelectedItem, grid->ItemAt(2));
    EXPECT_FALSE(ItemPanel->m_TitleLine.empty());
    // Leaving the grid clears the hover.
    sim.MouseMove(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, -30)));
    EXPECT_TRUE(RunUntil([grid] { return grid->m_HoverRow == -999; }));
}

TEST_F(GridTest, a_second_click_frames_its_cell_and_takes_the_frame_from_the_first)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    const auto cellRect = [grid](int cell) {
        grid->CellRect(cell);
        return wxRect(1 + grid->m_CellX, 1 + grid->m_CellY, grid->m_CellWidth, grid->m_RowHeight);
    };
    const auto framed = [&](const wxImage& image, int cell) {
        return CountColour(image, cellRect(cell), gridcolours::SelectedOuter) >= 2 * cellRect(cell).width;
    };
    wxUIActionSimulator sim;
    for (const int cell : {1, 3}) {
        sim.MouseMove(CellCentre(grid, cell));
        ASSERT_TRUE(RunUntil([grid, cell] { return grid->m_HoverRow == cell; }));
        sim.MouseClick();
        ASSERT_TRUE(RunUntil([grid, cell] { return grid->m_Selection == cell && Idle(); }));
    }
    // The pointer away, so that no hover look is judged with the frames.
    sim.MouseMove(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, -30)));
    ASSERT_TRUE(RunUntil([grid] { return grid->m_HoverRow == -999; }));
    // What the clicks left on the screen, without a repaint of the grid.
    const auto shown = [grid] { return ScreenImage(grid, false); };
    EXPECT_TRUE(RunUntil([&] { return framed(shown(), 3); }, 5)) << "the cell clicked last is framed";
    EXPECT_TRUE(RunUntil([&] { return CountColour(shown(), cellRect(1), gridcolours::SelectedOuter) == 0; }, 5))
        << "the first cell kept its frame";
}

TEST_F(GridTest, the_cell_under_the_pointer_is_lit_and_unlit_when_the_pointer_leaves)
{
    CurrentMovie = 0;
    CGrid* grid = ShowEncyclopedia();
    grid->CellRect(2);
    const wxRect cell(1 + grid->m_CellX, 1 + grid->m_CellY, grid->m_CellWidth, grid->m_RowHeight);
    // The hover colour's pixels in the cell, as the pointer's moves left the
    // screen (no repaint of the grid before the shot): the lit cell's
    // ground, beside its picture and under its texts, is of that colour.
    const auto hoverPixels = [&] { return CountColour(ScreenImage(grid, false), cell, gridcolours::Hover); };
    const int ground = cell.width * cell.height - grid->m_ThumbWidth * grid->m_ThumbHeight;
    wxUIActionSimulator sim;
    const wxPoint away = guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, -30));
    sim.MouseMove(away);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_HoverRow == -999; }));
    EXPECT_TRUE(RunUntil([&] { return hoverPixels() == 0; }, 5)) << "a cell is lit before the pointer came";
    sim.MouseMove(CellCentre(grid, 2));
    ASSERT_TRUE(RunUntil([grid] { return grid->m_HoverRow == 2; }));
    EXPECT_TRUE(RunUntil([&] { return hoverPixels() >= ground / 2; }, 5))
        << hoverPixels() << " pixels of the hover colour in the cell under the pointer, of " << ground;
    sim.MouseMove(away);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_HoverRow == -999; }));
    EXPECT_TRUE(RunUntil([&] { return hoverPixels() == 0; }, 5)) << "the lit look stayed after the pointer left";
}

TEST_F(GridTest, the_control_bar_changes_columns_size_and_style)
{
    CGrid* grid = ShowEncyclopedia();
    CGridControls* bar = grid->m_Controls;
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->m_OrderBox, nullptr) << "the movie filter bar has its sort box";
    const int columns = grid->m_Columns;
    wxUIActionSimulator sim;
    auto press = [&](int id) {
        CButton* b = bar->Button(id);
        guitest::MovePointer(guitest::OnScreen(b, wxPoint(8, 8)));
        guitest::Click();
    };
    press(GridButtonFewerColumns);
    EXPECT_EQ(grid->m_Columns, columns - 1);
    EXPECT_EQ(GridSettings[GridSettingsSet::ItemFiltered].m_Columns, columns - 1) << "written back";
    press(GridButtonNextStyle);
    EXPECT_EQ(grid->m_Style, 0) << "style 2 goes round to 0";
    const int size = grid->m_ThumbHeight;
    press(GridButtonSmaller);
    EXPECT_EQ(grid->m_ThumbHeight, size - 27);
    EXPECT_EQ(bar->GetPosition().y, grid->GetPosition().y + grid->m_ClientHeight);
    // A narrow bar shortens its labels.
    bar->Layout(380);
    EXPECT_GT(bar->m_Compaction, 0);
    bar->Layout(900);
    EXPECT_EQ(bar->m_Compaction, 0);
}

// While the main window holds a size only for a moment, the grid shows
// that size, but its settings keep the shape from before: the automatic
// choice is made at the next real size, and the columns a user chose are
// not cut for good by a narrow passing width.
TEST_F(GridTest, a_layout_for_a_passing_width_decides_nothing_stored)
{
    CGrid* grid = ShowEncyclopedia();
    struct Settled {
        ~Settled() { MainLayoutSettled = true; }
    } settledAgain;
    struct Case {
        const char* tag;
        GridSettingsEntry before;
        int wideColumns; // at the real width, 605 pixels: (605 - 18) / 131
    } const cases[] = {
        {"automatic", {52, 5, -1}, 4},
        {"four columns of the user's", {52, 4, 2}, 4},
        {"three columns of the user's", {52, 3, 2}, 3},
    };
    LastMovieSearch = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        grid->TakeSettings(c.before);
        GridSettings[GridSettingsSet::ItemFiltered] = c.before;
        MainLayoutSettled = false;
        for (int width : {362, 400}) {
            grid->m_ClientWidth = width;
            grid->UpdateLayout(true);
            EXPECT_EQ(grid->m_Columns, std::min(c.before.m_Columns, (width - 18) / 131)) << "shows the passing width";
            EXPECT_EQ(grid->m_Style, 2);
            const GridSettingsEntry& stored = GridSettings[GridSettingsSet::ItemFiltered];
            EXPECT_EQ(stored.m_Columns, c.before.m_Columns);
            EXPECT_EQ(stored.m_Style, c.before.m_Style);
        }
        MainLayoutSettled = true;
        grid->m_ClientWidth = 605;
        grid->UpdateLayout(true);
        EXPECT_EQ(grid->m_Columns, c.wideColumns);
        EXPECT_EQ(GridSettings[GridSettingsSet::ItemFiltered].m_Columns, c.wideColumns);
        EXPECT_EQ(GridSettings[GridSettingsSet::ItemFiltered].m_Style, 2);
    }

    // A real narrower width (a restore before the window is maximized
    // again) shows fewer columns while it lasts; the choice stays stored and
    // comes back with the width.
    grid->TakeSettings({52, 4, 2});
    for (const auto& [width, shown] : {std::pair{362, 2}, std::pair{605, 4}}) {
        grid->m_ClientWidth = width;
        grid->UpdateLayout(true);
        EXPECT_EQ(grid->m_Columns, shown) << width;
        EXPECT_EQ(GridSettings[GridSettingsSet::ItemFiltered].m_Columns, 4) << width;
    }
}

TEST_F(GridTest, the_title_search_binds_the_title_list_and_counts_in_its_sentence)
{
    CGrid* grid = ShowEncyclopedia();
    (void)grid;
    ItemStringSearchPanel->StartSearch('\n');
    CGrid* titles = TitleSearchGrid;
    ASSERT_TRUE(PumpUntil([titles] { return titles->IsShownOnScreen() && titles->m_PagesDrawn > 0; }));
    EXPECT_EQ(titles->m_BoundList, &MoviesByTitle);
    EXPECT_EQ(titles->m_Controls->m_OrderBox, nullptr) << "the title grid has no sort box";
    CSearchPanelBase* panel = ItemStringSearchPanel;
    EXPECT_EQ(panel->m_Sentence->m_Sentence,
              "There are " + FormatResultCount(MovieTable.GetSize() - 1) + " movies and series");
}

TEST_F(GridTest, an_empty_owned_list_says_so_and_opens_its_message_once)
{
    CFrameMain* main = MakeMain();
    CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
    panel->SetStatusFilter(StatusOwned, "owned", true);
    panel->Search(true);
    Pump(5);
    EXPECT_EQ(panel->m_Sentence->m_Sentence, "You don't own any video at all");
    EXPECT_EQ(panel->m_Sentence->m_Count, -1);
    EXPECT_EQ(panel->m_Sentence->m_NothingOwnedMessages, 1);
    CloseAllFrames();
    main->Raise();
    panel->m_Sentence->Update();
    panel->m_Sentence->Update();
    EXPECT_EQ(panel->m_Sentence->m_NothingOwnedMessages, 1) << "no new message while the status stays";
    CloseAllFrames();
}

} // namespace
