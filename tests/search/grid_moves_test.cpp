// What keys, the wheel, the scroll bar and clicks do to a grid's selection
// and first line.
#include "search/grid_moves.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

GridMoveInput In(int code, int columns, int n, int first, int perPage, int selection, bool byPointer = false)
{
    GridMoveInput in;
    in.m_Code = code;
    in.m_Columns = columns;
    in.m_RowCount = n;
    in.m_FirstRow = first;
    in.m_RowsPerPage = perPage;
    in.m_Selection = selection;
    in.m_ByPointer = byPointer;
    in.m_ScrollMaximum = 1000;
    in.m_ScrollPosition = 100;
    return in;
}

TEST(GridMoveTest, keys_move_the_selection_or_do_nothing_at_the_ends)
{
    // 3 columns, 4 lines a page: the centring first line is the
    // selection's line less 1 (line + 1 - 4 / 2 - 4 % 2), never below 0.
    struct Row {
        const char* tag;
        GridMoveInput in;
        bool done;
        int selection;
        int line;
    } rows[] = {
        {"Right", In(GridRight, 3, 30, 0, 4, 4), false, 5, 0},
        {"Right on the last cell does nothing", In(GridRight, 3, 30, 8, 4, 29), true, -1, 0},
        {"Left", In(GridLeft, 3, 30, 0, 4, 4), false, 3, 0},
        {"Left on cell 0 does nothing", In(GridLeft, 3, 30, 0, 4, 0), true, -1, 0},
        {"Down", In(GridLineDown, 3, 30, 0, 4, 4), false, 7, 1},
        {"Down on the last line of 3 columns does nothing", In(GridLineDown, 3, 30, 7, 4, 27), true, -1, 0},
        {"Up", In(GridLineUp, 3, 30, 0, 4, 4), false, 1, 0},
        {"Up on the first line does nothing", In(GridLineUp, 3, 30, 0, 4, 2), true, -1, 0},
        {"Home", In(GridHome, 3, 30, 5, 4, 20), false, 0, 0},
        {"End", In(GridEnd, 3, 30, 0, 4, 2), false, 29, 8},
        {"a click selects its cell", In(12, 3, 30, 0, 4, 2), false, 12, 3},
        // a selection scrolled off the page lands on the page's first cell
        {"Down with the selection off the page", In(GridLineDown, 3, 30, 5, 4, 2), false, 15, 4},
        {"Left with no selection", In(GridLeft, 3, 30, 5, 4, -1), false, 15, 4},
        {"Right with the selection below the page", In(GridRight, 3, 30, 0, 4, 25), false, 0, 0},
    };
    for (const Row& r : rows) {
        GridMove m = PlanGridMove(r.in);
        EXPECT_EQ(m.m_Done, r.done) << r.tag;
        if (!r.done) {
            EXPECT_TRUE(m.m_SelectionMoved) << r.tag;
            EXPECT_EQ(m.m_Selection, r.selection) << r.tag;
            EXPECT_TRUE(m.m_HasTarget) << r.tag;
            EXPECT_EQ(m.m_TargetLine, r.line) << r.tag;
        }
    }
}

TEST(GridMoveTest, the_centring_line_puts_the_selection_in_the_middle_of_the_page)
{
    // first line = line + 1 - P / 2 - P % 2, at least 0: the selection's line
    // is the (P + 1) / 2-th of the page
    struct Row {
        int selection, columns, perPage, line;
    } rows[] = {
        {50, 1, 6, 48}, {50, 1, 5, 48}, {50, 1, 1, 50}, {50, 1, 2, 50}, {50, 1, 3, 49},
        {10, 4, 3, 1},  {49, 5, 7, 6},  {1, 1, 6, 0},   {0, 3, 4, 0},   {5, 3, 4, 0},
        {6, 3, 4, 1},   {499999, 9, 8, 55552},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CentringFirstLine(r.selection, r.columns, r.perPage), r.line)
            << r.selection << " in " << r.columns << " columns, " << r.perPage << " lines a page";
}

TEST(GridMoveTest, down_and_up_at_the_edges_of_a_three_column_grid)
{
    // The last line full (30 cells), holding two cells (29) and one (28).
    struct Row {
        int cells, selection, code;
        bool done;
        int selection2;
    } rows[] = {
        {30, 26, GridLineDown, false, 29}, {30, 27, GridLineDown, true, 0}, {30, 28, GridLineDown, true, 0},
        {30, 29, GridLineDown, true, 0},   {29, 25, GridLineDown, false, 28}, {29, 26, GridLineDown, true, 0},
        {29, 27, GridLineDown, true, 0},   {28, 24, GridLineDown, false, 27}, {28, 25, GridLineDown, true, 0},
        {28, 26, GridLineDown, true, 0},   {28, 27, GridLineDown, true, 0},
        {30, 2, GridLineUp, true, 0},      {30, 3, GridLineUp, false, 0},    {30, 0, GridLineUp, true, 0},
        {30, 29, GridRight, true, 0},      {29, 28, GridRight, true, 0},     {29, 27, GridRight, false, 28},
    };
    for (const Row& r : rows) {
        const int first = r.selection >= 12 ? 6 : 0; // the selection on the page
        GridMove m = PlanGridMove(In(r.code, 3, r.cells, first, 4, r.selection));
        EXPECT_EQ(m.m_Done, r.done) << "code " << r.code << " from " << r.selection << " of " << r.cells;
        if (!r.done) {
            EXPECT_EQ(m.m_Selection, r.selection2) << "code " << r.code << " from " << r.selection << " of " << r.cells;
        }
    }
}

TEST(GridMoveTest, home_and_end_where_the_selection_already_is_move_nothing)
{
    struct Row {
        const char* tag;
        GridMoveInput in;
        int line;
    } rows[] = {
        {"End on the last cell", In(GridEnd, 3, 30, 6, 4, 29), 8},
        {"Home on the first cell", In(GridHome, 3, 30, 0, 4, 0), 0},
        {"End on the last cell of one column", In(GridEnd, 1, 8, 4, 4, 7), 6},
        {"Home on cell 0 scrolled off the page", In(GridHome, 3, 30, 5, 4, 0), 0},
        {"End on the only cell", In(GridEnd, 5, 1, 0, 1, 0), 0},
    };
    for (const Row& r : rows) {
        GridMove m = PlanGridMove(r.in);
        EXPECT_FALSE(m.m_Done) << r.tag << ": the page still brings the cell into view";
        EXPECT_FALSE(m.m_SelectionMoved) << r.tag;
        EXPECT_EQ(m.m_Selection, r.in.m_Selection) << r.tag;
        EXPECT_FALSE(m.m_Pause) << r.tag;
        EXPECT_EQ(m.m_TargetLine, r.line) << r.tag;
    }
    // A click on the selected cell opens it again: the page may show
    // another item since.
    GridMove click = PlanGridMove(In(29, 3, 30, 6, 4, 29));
    EXPECT_TRUE(click.m_SelectionMoved);
    EXPECT_EQ(click.m_Selection, 29);
    // Moved or not, a skip from the cell onto itself stays there (the
    // item there is the old item by definition).
    const std::vector<int> items = {1, 2, 3, 3};
    auto at = [&](int i) { return items[i]; };
    EXPECT_EQ(SkipSameItem(3, 3, 4, 3, at), 3) << "End on the last cell";
    EXPECT_EQ(SkipSameItem(0, 0, 4, 1, at), 0) << "Home on the first cell";
}

TEST(GridMoveTest, page_keys_move_at_least_one_line_on_a_page_of_one_line)
{
    struct Row {
        const char* tag;
        GridMoveInput in;
        bool done;
        int line, selection;
    } rows[] = {
        // 5 columns, 100 cells (20 lines)
        {"Page Down, one line a page", In(GridPageDown, 5, 100, 3, 1, 17), false, 4, 22},
        {"Page Up, one line a page", In(GridPageUp, 5, 100, 3, 1, 17), false, 2, 12},
        {"Page Down on the last line", In(GridPageDown, 5, 100, 19, 1, 97), true, 0, 0},
        {"Page Up on the first line", In(GridPageUp, 5, 100, 0, 1, 2), true, 0, 0},
        {"Page Down, two lines a page", In(GridPageDown, 5, 100, 0, 2, 2), false, 1, 7},
        {"Page Up, two lines a page", In(GridPageUp, 5, 100, 4, 2, 22), false, 3, 17},
        // 102 cells: 21 lines, the last holding two; the last page of 4
        // lines begins at line 17
        {"Page Down onto the last page", In(GridPageDown, 5, 102, 16, 4, 82), false, 17, 92},
        {"Page Down on the last page", In(GridPageDown, 5, 102, 17, 4, 92), true, 0, 0},
        // one column, one row a page
        {"Page Down in a list", In(GridPageDown, 1, 10, 0, 1, 0), false, 1, 1},
    };
    for (const Row& r : rows) {
        GridMove m = PlanGridMove(r.in);
        EXPECT_EQ(m.m_Done, r.done) << r.tag;
        if (r.done)
            continue;
        EXPECT_EQ(m.m_TargetLine, r.line) << r.tag;
        EXPECT_EQ(m.m_Selection, r.selection) << r.tag;
        EXPECT_TRUE(m.m_SelectionMoved) << r.tag;
        const int line = m.m_Selection / r.in.m_Columns;
        EXPECT_GE(line, m.m_TargetLine) << r.tag << ": the selection is on the new page";
        EXPECT_LT(line, m.m_TargetLine + r.in.m_RowsPerPage) << r.tag;
    }
}

TEST(GridMoveTest, a_held_arrow_waits_before_each_further_move_outside_the_first_column)
{
    EXPECT_TRUE(HeldMovePauses(GridLineDown, false, 4, 2));
    EXPECT_TRUE(HeldMovePauses(GridRight, false, 4, 5));
    EXPECT_FALSE(HeldMovePauses(GridLineDown, false, 4, 4)) << "first column";
    EXPECT_FALSE(HeldMovePauses(GridLineDown, false, 1, 3)) << "one column";
    EXPECT_FALSE(HeldMovePauses(GridLineDown, true, 4, 2)) << "the scroll bar";
    EXPECT_FALSE(HeldMovePauses(GridWheel, true, 4, 2)) << "the wheel";
    EXPECT_FALSE(HeldMovePauses(6, false, 4, 2)) << "a click";
}

TEST(GridMoveTest, page_keys_put_the_selection_in_the_middle_of_the_new_page)
{
    // 5 columns, 100 cells (20 lines), 4 lines a page
    GridMove m = PlanGridMove(In(GridPageDown, 5, 100, 0, 4, 2));
    ASSERT_FALSE(m.m_Done);
    EXPECT_EQ(m.m_TargetLine, 3);
    EXPECT_EQ(m.m_Selection, 5 * (4 / 2 + 3 - 1) + 5 / 2);
    // on the last page: nothing
    EXPECT_TRUE(PlanGridMove(In(GridPageDown, 5, 100, 100 / 5 - 4, 4, 90)).m_Done);
    // Page Up on the first page: nothing
    EXPECT_TRUE(PlanGridMove(In(GridPageUp, 5, 100, 0, 4, 2)).m_Done);
    m = PlanGridMove(In(GridPageUp, 5, 100, 10, 4, 52));
    EXPECT_EQ(m.m_TargetLine, 7);
    EXPECT_EQ(m.m_Selection, 5 * (2 + 7 - 1) + 2);
    // by the scroll bar: scroll only
    m = PlanGridMove(In(GridPageDown, 5, 100, 0, 4, 2, true));
    EXPECT_FALSE(m.m_SelectionMoved);
    EXPECT_EQ(m.m_TargetLine, 3);
}

TEST(GridMoveTest, page_down_in_a_list_shorter_than_one_line_stays_on_the_list)
{
    // 3 results in a 5-column grid: one line that fits
    GridMove m = PlanGridMove(In(GridPageDown, 5, 3, 0, 1, 1));
    if (!m.m_Done) {
        EXPECT_GE(m.m_Selection, 0);
        EXPECT_LE(m.m_Selection, 2);
    }
    m = PlanGridMove(In(GridPageUp, 5, 3, 1, 1, 1));
    if (!m.m_Done) {
        EXPECT_GE(m.m_Selection, 0);
        EXPECT_LE(m.m_Selection, 2);
    }
}

TEST(GridMoveTest, scroll_bar_and_wheel_scroll_without_selecting)
{
    GridMove m = PlanGridMove(In(GridLineDown, 1, 100, 10, 6, 12, true));
    EXPECT_FALSE(m.m_SelectionMoved);
    EXPECT_EQ(m.m_TargetLine, 11);
    GridMoveInput top = In(GridLineUp, 1, 100, 0, 6, 12, true);
    top.m_ScrollPosition = 0;
    EXPECT_TRUE(PlanGridMove(top).m_Done) << "the bar is at the top";
    GridMoveInput end = In(GridLineDown, 1, 100, 94, 6, 12, true);
    end.m_ScrollPosition = end.m_ScrollMaximum;
    EXPECT_TRUE(PlanGridMove(end).m_Done) << "the bar is at its end";
    m = PlanGridMove(In(GridWheel, 1, 100, 10, 6, 12, true));
    EXPECT_FALSE(m.m_Done);
    EXPECT_FALSE(m.m_SelectionMoved);
}

TEST(GridMoveTest, held_arrows_pause_outside_the_first_column)
{
    EXPECT_TRUE(PlanGridMove(In(GridLineDown, 4, 100, 0, 5, 2)).m_Pause) << "third column";
    EXPECT_FALSE(PlanGridMove(In(GridLineDown, 4, 100, 0, 5, 4)).m_Pause) << "first column";
    EXPECT_FALSE(PlanGridMove(In(6, 4, 100, 0, 5, 2)).m_Pause) << "a click never pauses";
    EXPECT_FALSE(PlanGridMove(In(GridLineDown, 1, 100, 0, 5, 2)).m_Pause) << "one column";
}

TEST(GridMoveTest, consecutive_rows_of_one_item_move_as_one)
{
    // one column; rows 4 and 5 hold the same movie 40
    const std::vector<int> items = {10, 20, 30, 35, 40, 40, 60, 70};
    auto at = [&](int i) { return items[i]; };
    const int n = static_cast<int>(items.size());
    // Down from row 3 to row 4 opens 40; Down again from 4 lands on 5 = 40: skip to 6
    EXPECT_EQ(SkipSameItem(5, 4, n, 40, at), 6);
    // Up from 6 lands on 5, the movie 40 is new: no skip
    EXPECT_EQ(SkipSameItem(5, 6, n, 60, at), 5);
    // the skip that runs off the end restores the selection
    const std::vector<int> tail = {1, 2, 3, 3};
    auto tailAt = [&](int i) { return tail[i]; };
    EXPECT_EQ(SkipSameItem(3, 2, 4, 3, tailAt), -1);
    // a click on row 5 selects the run 4..5
    GridRun run = ItemRun(5, 0, n, at);
    EXPECT_EQ(run.m_First, 4);
    EXPECT_EQ(run.m_Last, 5);
    run = ItemRun(5, 5, n, at);
    EXPECT_EQ(run.m_First, 5) << "not before the drawn page";
    EXPECT_EQ(ItemRun(9, 0, n, at).m_Last, -1);
}

TEST(GridMoveTest, the_smooth_scroll_ends_exactly_on_its_target)
{
    EXPECT_EQ(SmoothScrollPosition(100, 54, 0), 100);
    EXPECT_EQ(SmoothScrollPosition(100, 54, 100), 127);
    EXPECT_EQ(SmoothScrollPosition(100, 54, 199), 154);
    EXPECT_EQ(SmoothScrollPosition(100, -81, 199), 19);
    EXPECT_EQ(CentringFirstLine(50, 1, 6), 50 + 1 - 3 - 0);
    EXPECT_EQ(CentringFirstLine(1, 1, 6), 0);
}

} // namespace
