// The result grid's keys on real windows: one arrow press scrolls in a few
// frames and paints a bounded number of times, Page Down moves also on a page
// of one line, and End or Home where the selection already is keeps the
// selection and the movie it opened.
#include "grid_fixture.h"
#include "test_clock.h"

#include "pages/panel_item.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using namespace guitest;

class GridKeysTest : public GridTest {
protected:
    CGrid* Show(int width, int height) { return ShowEncyclopediaWithKeys(width, height); }

    // Selects the cell and shows it centred (the page's first line as a
    // key move leaves it), all drawn and painted.
    static void SelectCentred(CGrid* grid, int cell, int firstLine)
    {
        grid->SelectItem(grid->ItemAt(cell));
        grid->m_Selection = cell;
        grid->ScrollToRow(firstLine);
        Settle();
    }

    // A key pressed and released, handed to the program.
    static void Press(int key) { PressKey(key); }
};

TEST_F(GridKeysTest, one_down_arrow_scrolls_one_line_in_one_frame_with_few_paints)
{
    CGrid* grid = Show(1000, 760);
    const int C = grid->m_Columns;
    const int P = grid->m_RowsPerPage;
    ASSERT_GE(P, 2);
    ASSERT_GT(grid->m_RowCount, C * (P + 10));
    // The selection on line 5 of the list, in the second column, centred:
    // first line = line + 1 - P / 2 - P % 2.
    const int line = P + 2;
    const int cell = line * C + (C > 1 ? 1 : 0);
    const int centred = std::max(0, line + 1 - P / 2 - P % 2);
    SelectCentred(grid, cell, centred);
    ASSERT_EQ(grid->m_FirstRow, centred);
    const int movie = grid->ItemAt(cell + C);
    const int paints = grid->m_Paints;
    const int frames = grid->m_ScrollFramesShown;
    Press(WXK_DOWN);
    ASSERT_TRUE(RunUntil([grid, cell, C] { return grid->m_Selection == cell + C && Idle(); })) << grid->m_Selection;
    Settle();
    EXPECT_EQ(CurrentMovie, movie);
    EXPECT_EQ(grid->m_FirstRow, std::max(0, line + 2 - P / 2 - P % 2)) << "the selection is centred again";
    EXPECT_EQ(grid->m_PixelOffset, 0) << "the scroll ends on a whole line";
    EXPECT_EQ(grid->m_ScrollFramesShown - frames, 1) << "one line takes 10 ms: one frame";
    // The frame, the selection moving and the page opening it: a handful of
    // paints, not one for every pixel of the line.
    EXPECT_LE(grid->m_Paints - paints, 6);
    EXPECT_GE(grid->m_Paints - paints, 1);
    // Up brings it back, as few frames again.
    const int framesBefore = grid->m_ScrollFramesShown;
    Press(WXK_UP);
    ASSERT_TRUE(RunUntil([grid, cell] { return grid->m_Selection == cell && Idle(); })) << grid->m_Selection;
    EXPECT_EQ(grid->m_FirstRow, centred);
    EXPECT_EQ(grid->m_ScrollFramesShown - framesBefore, 1);
}

// The smooth scroll on the test's clock: 10 ms for every line it crosses
// (at most 2 s), shown in frames no closer than 16 ms, evenly spaced, the
// last exactly at the end.
TEST_F(GridKeysTest, a_smooth_scroll_takes_ten_ms_a_line_in_frames_sixteen_ms_apart)
{
    CGrid* grid = Show(1000, 760);
    const int H = grid->m_RowHeight;
    SelectCentred(grid, 0, 0);
    ManualTimerClock clock;
    for (int key : {WXK_PAGEDOWN, WXK_END}) {
        const int start = grid->m_Scrollbar->ThumbPosition();
        const int frames = grid->m_ScrollFramesShown;
        Press(key);
        ASSERT_FALSE(Idle()) << "key " << key << ": the scroll waits for its first frame";
        const auto trace = ClockTrace(clock, [grid] { return grid->m_Scrollbar->ThumbPosition(); }, [] { return Idle(); }, 5000);
        ASSERT_FALSE(trace.empty()) << "key " << key;
        EXPECT_TRUE(Idle()) << "key " << key;
        const int lines = std::min((trace.back().second - start + H - 1) / H, 200);
        // The frames begin at the loop's turn after the key's (a millisecond
        // of the clock), and the last lies exactly at the end.
        EXPECT_EQ(trace.back().first, 1 + 10 * lines) << "key " << key << ": the last frame";
        EXPECT_EQ(static_cast<int>(trace.size()), std::max(1, 10 * lines / 16)) << "key " << key;
        EXPECT_EQ(grid->m_ScrollFramesShown - frames, static_cast<int>(trace.size())) << "key " << key;
        for (size_t i = 1; i < trace.size(); ++i) {
            const int64_t gap = trace[i].first - trace[i - 1].first;
            EXPECT_TRUE(gap >= 16 && gap < 32) << "key " << key << ": frame " << i << " " << gap << " ms after the one before";
            EXPECT_GT(trace[i].second, trace[i - 1].second) << "key " << key << ": frame " << i;
        }
    }
}

TEST_F(GridKeysTest, page_down_moves_one_line_on_a_page_of_one_line)
{
    // The program's first window: one line of cells fits.
    CGrid* grid = Show(795, 550);
    if (grid->m_RowsPerPage != 1) {
        // A page counts the line that shows in part: a grid one line high.
        grid->m_MaxHeight = grid->m_RowHeight + 2;
        grid->UpdateLayout(false);
        Pump(10);
    }
    ASSERT_EQ(grid->m_RowsPerPage, 1);
    const int C = grid->m_Columns;
    SelectCentred(grid, 0, 0);
    ASSERT_EQ(grid->m_FirstRow, 0);
    Press(WXK_PAGEDOWN);
    // The new page is line 1; the selection its middle cell.
    ASSERT_TRUE(RunUntil([grid, C] { return grid->m_Selection == C + C / 2 && Idle(); })) << grid->m_Selection;
    EXPECT_EQ(grid->m_FirstRow, 1);
    EXPECT_EQ(grid->m_PixelOffset, 0);
    EXPECT_EQ(CurrentMovie, grid->ItemAt(C + C / 2));
    Press(WXK_PAGEDOWN);
    ASSERT_TRUE(RunUntil([grid, C] { return grid->m_Selection == 2 * C + C / 2 && Idle(); })) << grid->m_Selection;
    EXPECT_EQ(grid->m_FirstRow, 2);
    Press(WXK_PAGEUP);
    ASSERT_TRUE(RunUntil([grid, C] { return grid->m_Selection == C + C / 2 && Idle(); })) << grid->m_Selection;
    EXPECT_EQ(grid->m_FirstRow, 1);
}

TEST_F(GridKeysTest, end_on_the_last_cell_and_home_on_the_first_keep_the_selection_and_its_movie)
{
    CGrid* grid = Show(1000, 760);
    const int n = grid->m_RowCount;
    Press(WXK_END);
    ASSERT_TRUE(RunUntil([grid, n] { return grid->m_Selection == n - 1 && Idle(); })) << grid->m_Selection;
    Pump(5);
    const int last = grid->ItemAt(n - 1);
    ASSERT_EQ(CurrentMovie, last);
    const int first = grid->m_FirstRow;
    const int paints = grid->m_Paints;
    Press(WXK_END);
    ASSERT_TRUE(RunUntil([] { return Idle(); }));
    EXPECT_EQ(grid->m_Selection, n - 1) << "nothing moved: no step back";
    EXPECT_EQ(CurrentMovie, last);
    EXPECT_EQ(grid->m_SelectedItem, last);
    EXPECT_EQ(grid->m_FirstRow, first);
    EXPECT_LE(grid->m_Paints - paints, 1) << "nothing to scroll or redraw";
    Press(WXK_HOME);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == 0 && grid->m_FirstRow == 0 && Idle(); }));
    const int top = grid->ItemAt(0);
    EXPECT_EQ(CurrentMovie, top);
    Press(WXK_HOME);
    ASSERT_TRUE(RunUntil([] { return Idle(); }));
    EXPECT_EQ(grid->m_Selection, 0);
    EXPECT_EQ(CurrentMovie, top);
    EXPECT_EQ(grid->m_FirstRow, 0);
    // End on the last cell scrolled out of view brings it back into view
    // without moving it.
    Press(WXK_END);
    ASSERT_TRUE(RunUntil([grid, n] { return grid->m_Selection == n - 1 && Idle(); }));
    grid->ScrollToRow(0);
    Pump(5);
    Press(WXK_END);
    ASSERT_TRUE(RunUntil([grid, first] { return grid->m_FirstRow == first && Idle(); })) << grid->m_FirstRow;
    EXPECT_EQ(grid->m_Selection, n - 1);
    EXPECT_EQ(CurrentMovie, last);
    // The movie page shows another movie meanwhile: End opens the last one
    // again, still without a step back.
    ItemPanel->ShowMovie(grid->ItemAt(0));
    Pump(5);
    ASSERT_EQ(CurrentMovie, grid->ItemAt(0));
    Press(WXK_END);
    ASSERT_TRUE(RunUntil([last] { return CurrentMovie == last && Idle(); })) << CurrentMovie;
    EXPECT_EQ(grid->m_Selection, n - 1);
}

TEST_F(GridKeysTest, a_held_down_arrow_moves_line_after_line_through_the_key_router_until_released)
{
    CGrid* grid = Show(1000, 760);
    const int C = grid->m_Columns;
    ASSERT_GT(grid->m_RowCount, C * 100);
    SelectCentred(grid, 0, 0);
    // The X server repeats a held key; the program's key router turns the
    // repeats into one held scroll, which stops at the release.
    const auto start = std::chrono::steady_clock::now();
    KeyDown(WXK_DOWN);
    RunUntil([] { return false; }, 0.5);
    KeyUp(WXK_DOWN);
    const auto held =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(RunUntil([] { return Idle(); }));
    const int lines = grid->m_Selection / C;
    EXPECT_GE(lines, 4) << "a held key moves line after line";
    EXPECT_LE(lines, held / 10 + 1) << "at most a line per 10 ms";
    EXPECT_EQ(grid->m_Selection % C, 0) << "straight down";
    EXPECT_EQ(CurrentMovie, grid->ItemAt(grid->m_Selection));
    const int selection = grid->m_Selection;
    RunUntil([] { return false; }, 0.2);
    EXPECT_EQ(grid->m_Selection, selection) << "the moving stops at the release";
}

} // namespace

// A scroll moves the rows still on the page by one copy and draws only the
// rows that come in; what the window then shows must be what a repaint of
// the whole page at that place shows, down and up, by whole lines and by
// pixels (the frames of a smooth scroll stop between lines).
TEST_F(GridKeysTest, a_scroll_that_copies_the_kept_rows_shows_what_a_full_repaint_shows)
{
    CGrid* grid = Show(1000, 760);
    const int H = grid->m_RowHeight, P = grid->m_RowsPerPage;
    ASSERT_GE(P, 3);
    ASSERT_GT(grid->m_RowCount, grid->m_Columns * (P + 40));
    grid->ScrollToRow(20);
    Pump(10);
    struct Move {
        const char* tag;
        int position;   // the thumb's pixel position
    };
    const Move moves[] = {
        {"one line down", 21 * H},
        {"two lines down", 23 * H},
        {"half a line down", 23 * H + H / 2},
        {"a few pixels down", 23 * H + H / 2 + 3},
        {"one line and some pixels up", 22 * H + 5},
        {"two lines up", 20 * H + 5},
        {"back on a whole line", 20 * H},
    };
    const wxRect content(0, 0, grid->m_ContentWidth + 2, grid->m_ClientHeight);
    for (const Move& m : moves) {
        const int drawnBefore = grid->m_PagesDrawn;
        grid->m_Scrollbar->SetThumbPosition(m.position);
        grid->Update();
        Pump(10);
        ASSERT_EQ(grid->m_FirstRow * H - grid->m_PixelOffset, m.position) << m.tag;
        // A move within the first line shows the same buffer further up.
        if (grid->m_PagesDrawn != drawnBefore) {
            EXPECT_LT(grid->m_LinesDrawnLast, P) << m.tag << ": the kept rows are copied, not drawn";
        }
        const int drawnByMove = grid->m_PagesDrawn;
        const wxImage copied = ScreenImage(grid).GetSubImage(content);
        ASSERT_TRUE(copied.IsOk()) << m.tag;
        // The whole page drawn again at the same place.
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        grid->Update();
        Pump(10);
        EXPECT_GT(grid->m_PagesDrawn, drawnByMove) << m.tag;
        const wxImage repainted = ScreenImage(grid).GetSubImage(content);
        ASSERT_TRUE(repainted.IsOk()) << m.tag;
        EXPECT_EQ(DifferingPixels(copied, repainted), 0) << m.tag;
    }
}

// The frames a long scroll passes through draw their titles straight onto
// the page: they must look as the stamped titles do (a pixel where shadow
// and text meet may be a step apart), and no page the scroll ends on keeps
// such lines: it shows exactly what a full repaint shows.
TEST_F(GridKeysTest, the_pages_a_long_scroll_passes_look_as_drawn_and_the_page_it_ends_on_is_exact)
{
    CGrid* grid = Show(1000, 760);
    const int H = grid->m_RowHeight, P = grid->m_RowsPerPage, C = grid->m_Columns;
    ASSERT_GT(grid->m_RowCount, C * (P * 12));
    const wxRect content(0, 0, grid->m_ContentWidth + 2, grid->m_ClientHeight);
    auto shown = [&] {
        grid->Update();
        Pump(10);
        return ScreenImage(grid).GetSubImage(content);
    };
    auto repainted = [&] {
        grid->m_DrawnBase = grid->m_DrawnFirstRow = -999;
        grid->Draw();
        return shown();
    };
    struct Compared {
        int differing = 0, widest = 0;
    };
    auto compare = [](const wxImage& a, const wxImage& b) {
        Compared c;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x) {
                const int d = std::max({std::abs(a.GetRed(x, y) - b.GetRed(x, y)),
                                        std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)),
                                        std::abs(a.GetBlue(x, y) - b.GetBlue(x, y))});
                c.differing += d != 0;
                c.widest = std::max(c.widest, d);
            }
        return c;
    };

    // A passing frame many pages further on.
    grid->m_PassingFrame = true;
    grid->m_Scrollbar->SetThumbPosition(P * 4 * H);
    grid->m_PassingFrame = false;
    EXPECT_TRUE(grid->m_DirectLinesInBuffer);
    const wxImage passing = shown();
    const int drawnAfterPassing = grid->m_PagesDrawn;
    const wxImage stamped = repainted();
    EXPECT_FALSE(grid->m_DirectLinesInBuffer);
    ASSERT_EQ(passing.GetSize(), stamped.GetSize());
    const Compared looks = compare(passing, stamped);
    EXPECT_LE(looks.widest, 2) << looks.differing << " pixels differ";

    // Another passing frame, then the frame the scroll ends on, one line
    // further: its page would keep most lines of the passing one.
    grid->m_PassingFrame = true;
    grid->m_Scrollbar->SetThumbPosition(P * 9 * H);
    grid->m_PassingFrame = false;
    grid->Update();
    grid->m_Scrollbar->SetThumbPosition(P * 9 * H + H);
    EXPECT_EQ(grid->m_LinesDrawnLast, grid->m_BufferRows) << "drawn whole";
    const wxImage ended = shown();
    const Compared exact = compare(ended, repainted());
    EXPECT_EQ(exact.differing, 0);
    EXPECT_GT(grid->m_PagesDrawn, drawnAfterPassing);

    // End pressed: its frames pass many pages each, and the page it ends
    // on holds no line drawn in them.
    const int passingPages = grid->m_PassingPagesDrawn;
    Press(WXK_END);
    ASSERT_TRUE(RunUntil([grid] { return grid->m_Selection == grid->m_RowCount - 1 && Idle(); }));
    EXPECT_GT(grid->m_PassingPagesDrawn, passingPages);
    EXPECT_FALSE(grid->m_DirectLinesInBuffer);
}

// A pointer held still over the grid hovers whatever cell a scroll brings
// under it, frame after frame, from the grid's own pointer events; one
// outside the grid hovers nothing however the page moves.
TEST_F(GridKeysTest, a_still_pointer_hovers_the_cell_a_scroll_brings_under_it)
{
    CGrid* grid = Show(1000, 760);
    const int C = grid->m_Columns, P = grid->m_RowsPerPage;
    ASSERT_GE(P, 3);
    const int line = P + 2;
    SelectCentred(grid, line * C, std::max(0, line + 1 - P / 2 - P % 2));
    // The pointer over the first cell of the page's second line, where no
    // text lies (a corner of the cell's ground).
    const int k = C;
    grid->CellRect(k);
    const wxPoint inCell(grid->m_CellX + 3, grid->m_CellY + grid->m_PixelOffset + grid->m_RowHeight - 4);
    MovePointer(guitest::OnScreen(grid, inCell));
    ASSERT_TRUE(RunUntil([grid, k] { return grid->m_HoverRow == k; })) << grid->m_HoverRow;
    auto hoverShown = [grid, inCell] {
        const wxImage screen = ScreenImage(grid);
        const GridRgb& h = gridcolours::Hover;
        return screen.GetRed(inCell.x, inCell.y) == h.r && screen.GetGreen(inCell.x, inCell.y) == h.g &&
               screen.GetBlue(inCell.x, inCell.y) == h.b;
    };
    EXPECT_TRUE(hoverShown());
    for (int key : {WXK_DOWN, WXK_DOWN, WXK_UP}) {
        const int first = grid->m_FirstRow;
        Press(key);
        ASSERT_TRUE(RunUntil([grid, first] { return grid->m_FirstRow != first && Idle(); })) << key;
        Pump(10);
        // The hover moved with the page, and the motion handler placed it
        // on the cell under the pointer.
        EXPECT_EQ(grid->m_MotionFirstRow, grid->m_FirstRow) << key;
        EXPECT_EQ(grid->m_HoverRow, k) << key;
        EXPECT_TRUE(hoverShown()) << key;
    }
    // Above the grid: nothing is hovered, before or after a scroll.
    MovePointer(guitest::OnScreen(grid, wxPoint(grid->m_ClientWidth / 2, -20)));
    ASSERT_TRUE(RunUntil([grid] { return grid->m_HoverRow == -999; })) << grid->m_HoverRow;
    const int first = grid->m_FirstRow;
    Press(WXK_DOWN);
    ASSERT_TRUE(RunUntil([grid, first] { return grid->m_FirstRow != first && Idle(); }));
    Pump(10);
    EXPECT_EQ(grid->m_HoverRow, -999);
    EXPECT_FALSE(hoverShown());
}
