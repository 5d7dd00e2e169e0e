// The result grid's geometry: automatic layout, size limits, buttons, page,
// cell rectangles, hit test, page plan, state letters and offer groups.
#include "search/grid_layout.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

GridShape Shape(bool movies, int width, int style, int columns, int size, bool search = true, bool videos = false)
{
    GridShape s;
    s.m_ListsMovies = movies;
    s.m_SearchGrid = search;
    s.m_VideosMode = videos;
    s.m_ClientWidth = width;
    s.m_Style = style;
    s.m_Columns = columns;
    s.m_ThumbHeight = size;
    ComputeGridShape(s);
    return s;
}

TEST(GridShapeTest, automatic_layout_chooses_columns_style_and_size_from_the_width)
{
    struct Row {
        const char* tag;
        bool movies, videos;
        int width;
        int columns, style, size, rowHeight;
    } rows[] = {
        {"movies 700: a = 682, 682 / 131 = 5 columns, style 2, size 133", true, false, 700, 5, 2, 133, 205},
        {"persons 700: 682 / 144 = 4 columns, style 0, size 52", false, false, 700, 4, 0, 52, 54},
        {"videos: one column, style 1, size 52", true, true, 700, 1, 1, 52, 54},
        // narrower than one cell: a / 131 is 0, yet a column stays
        {"movies 100 wide still one column", true, false, 100, 1, 2, 133, 205},
        {"persons 20 wide still one column", false, false, 20, 1, 0, 52, 54},
    };
    for (const Row& r : rows) {
        GridShape s = Shape(r.movies, r.width, GridStyleAuto, 5, 52, true, r.videos);
        EXPECT_EQ(s.m_Columns, r.columns) << r.tag;
        EXPECT_EQ(s.m_Style, r.style) << r.tag;
        EXPECT_EQ(s.m_ThumbHeight, r.size) << r.tag;
        EXPECT_EQ(s.m_ThumbWidth, r.size * 20 / 25) << r.tag;
        EXPECT_EQ(s.m_RowHeight, r.rowHeight) << r.tag;
    }
}

TEST(GridShapeTest, columns_shrink_until_a_cell_is_wide_enough_and_never_below_one)
{
    struct Row {
        const char* tag;
        bool movies;
        int width, style, columns, size;
        int expectColumns;
    } rows[] = {
        {"size 25 style 0 always one column", true, 900, 0, 5, 25, 1},
        {"size 25 style 1 always one column", false, 900, 1, 4, 25, 1},
        {"size 25 style 2: the width test decides", true, 900, 2, 6, 25, 6},
        {"movies style 2: 882 / 7 = 126 fails, / 6 = 147 passes", true, 900, 2, 7, 52, 6},
        {"movies style 0: f - 41 > 130 needs f >= 172: 882 / 5 = 176", true, 900, 0, 8, 52, 5},
        {"persons style 0: f - 41 > 100", false, 900, 0, 8, 52, 6},
        {"far too narrow stops at one column", true, 60, 0, 5, 187, 1},
    };
    for (const Row& r : rows) {
        GridShape s = Shape(r.movies, r.width, r.style, r.columns, r.size);
        EXPECT_EQ(s.m_Columns, r.expectColumns) << r.tag;
    }
}

TEST(GridShapeTest, fewer_columns_keep_the_first_visible_items_in_view)
{
    GridShape s;
    s.m_ListsMovies = true;
    s.m_SearchGrid = true;
    s.m_ClientWidth = 18 + 3 * 150; // room for three style-2 cells
    s.m_Style = 2;
    s.m_Columns = 4;
    s.m_ThumbHeight = 52;
    s.m_FirstRow = 9;
    ComputeGridShape(s);
    EXPECT_EQ(s.m_Columns, 3);
    EXPECT_EQ(s.m_FirstRow, 9 * 4 / 3);
}

TEST(GridShapeTest, line_height_follows_style_and_grid_kind)
{
    EXPECT_EQ(Shape(true, 900, 2, 3, 52, true).m_RowHeight, 52 + 72);
    EXPECT_EQ(Shape(true, 900, 2, 3, 52, false).m_RowHeight, 52 + 82);
    EXPECT_EQ(Shape(false, 900, 2, 3, 52, true).m_RowHeight, 52 + 47);
    EXPECT_EQ(Shape(false, 900, 2, 3, 52, false).m_RowHeight, 52 + 57);
    EXPECT_EQ(Shape(true, 900, 0, 3, 25, true).m_RowHeight, 27);
}

TEST(GridShapeTest, videos_mode_limits_the_size_and_disables_buttons)
{
    // grid width 400: a = 382 forces size 52 and disables the bigger button
    GridShape s = Shape(true, 400, 1, 1, 106, true, true);
    EXPECT_EQ(s.m_ThumbHeight, 52);
    EXPECT_FALSE(s.ButtonEnabled(GridButtonBigger));
    EXPECT_FALSE(s.ButtonEnabled(GridButtonSmaller)) << "size 52 cannot shrink in videos mode";
    // grid width 500: a = 482 makes 106 into 79
    s = Shape(true, 500, 1, 1, 106, true, true);
    EXPECT_EQ(s.m_ThumbHeight, 79);
    EXPECT_FALSE(s.ButtonEnabled(GridButtonBigger));
    EXPECT_TRUE(s.ButtonEnabled(GridButtonSmaller));
    for (int id : {GridButtonMoreColumns, GridButtonFewerColumns, GridButtonNextStyle, GridButtonPreviousStyle})
        EXPECT_FALSE(s.ButtonEnabled(id)) << id;
    // the price column starts two fifths in, at least 165 past the cover
    s = Shape(true, 900, 1, 1, 52, true, true);
    EXPECT_EQ(s.m_PriceColumnX, (2 * 900 - 36) / 5);
    s = Shape(true, 300, 1, 1, 52, true, true);
    EXPECT_EQ(s.m_PriceColumnX, 41 + 165);
}

TEST(GridShapeTest, buttons_follow_the_limits)
{
    GridShape s = Shape(true, 900, 0, 1, 25);
    EXPECT_FALSE(s.ButtonEnabled(GridButtonSmaller)) << "25 is the smallest size";
    EXPECT_FALSE(s.ButtonEnabled(GridButtonFewerColumns)) << "one column is the least";
    EXPECT_TRUE(s.ButtonEnabled(GridButtonNextStyle));
    s = Shape(true, 900, 2, 6, 52);
    EXPECT_FALSE(s.ButtonEnabled(GridButtonMoreColumns)) << "882 / 7 = 126 is too narrow";
    EXPECT_TRUE(s.ButtonEnabled(GridButtonFewerColumns));
    s = Shape(true, 900, 2, 5, 187);
    EXPECT_FALSE(s.ButtonEnabled(GridButtonBigger)) << "187 is the largest size";
    GridShape mini;
    mini.m_Mini = true;
    mini.m_Style = 0;
    mini.m_Columns = 1;
    mini.m_ThumbHeight = 25;
    mini.m_ClientWidth = 300;
    ComputeGridShape(mini);
    EXPECT_FALSE(mini.ButtonEnabled(GridButtonBigger));
}

TEST(GridPageTest, a_short_list_makes_the_grid_shorter_and_hides_the_bar)
{
    // 7 items in 3 columns: 3 lines
    GridPage p = ComputeGridPage(7, 3, 54, 600, 500, -1, 0);
    EXPECT_EQ(p.m_Lines, 3);
    EXPECT_EQ(p.m_RowsPerPage, 3);
    EXPECT_EQ(p.m_ClientHeight, 3 * 54 + 2);
    EXPECT_FALSE(p.m_ScrollbarShown);
    EXPECT_EQ(p.m_ContentWidth, 498);
    // an empty list still lays out one line
    p = ComputeGridPage(0, 3, 54, 600, 500, -1, 0);
    EXPECT_EQ(p.m_Lines, 1);
}

TEST(GridPageTest, a_long_list_shows_the_bar_and_centres_the_selection)
{
    // 100 items in 1 column of 54: page = (300 - 3) / 54 = 5 lines, 6 buffered
    GridPage p = ComputeGridPage(100, 1, 54, 300, 500, 50, 45);
    EXPECT_TRUE(p.m_ScrollbarShown);
    EXPECT_EQ(p.m_ClientHeight, 300);
    EXPECT_EQ(p.m_RowsPerPage, 6);
    EXPECT_EQ(p.m_ContentWidth, 480);
    EXPECT_EQ(p.m_TrackLength, 262);
    EXPECT_EQ(p.m_FirstRow, 50 - 5 / 2);
    EXPECT_EQ(p.m_Total, 100 * 54);
    EXPECT_EQ(p.m_Visible, 298);
    EXPECT_EQ(p.m_Position, p.m_FirstRow * 54);
    // a selection near the end keeps the last page full
    p = ComputeGridPage(100, 1, 54, 300, 500, 99, 95);
    EXPECT_EQ(p.m_FirstRow, 100 - 6);
    // a selection below the page leaves the first line alone
    p = ComputeGridPage(100, 1, 54, 300, 500, 90, 10);
    EXPECT_EQ(p.m_FirstRow, 10);
}

TEST(GridCellTest, cells_fill_the_width_exactly)
{
    // 502 pixels in 5 columns: the first two columns are one pixel wider
    std::vector<int> xs, widths;
    for (int i = 0; i < 5; ++i) {
        GridCellRect r = ComputeCellRect(i, 502, 5, 54);
        xs.push_back(r.x);
        widths.push_back(r.width);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 101, 202, 302, 402}));
    EXPECT_EQ(widths, (std::vector<int>{101, 101, 100, 100, 100}));
    GridCellRect r = ComputeCellRect(7, 502, 5, 54);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.y, 54);
    EXPECT_EQ(r.x, 202);
}

TEST(GridCellTest, the_hit_test_finds_the_cell_and_its_picture)
{
    // 3 columns of 100, style 0, thumbnail 41 x 52, line height 54
    GridHit h = GridHitTest(150, 10, 300, 300, 3, 54, 0, 0, 41, 52);
    EXPECT_EQ(h.cell, 1);
    EXPECT_FALSE(h.overPicture);
    h = GridHitTest(120, 10, 300, 300, 3, 54, 0, 0, 41, 52);
    EXPECT_EQ(h.cell, 1);
    EXPECT_TRUE(h.overPicture);
    h = GridHitTest(50, 60, 300, 300, 3, 54, 0, 0, 41, 52);
    EXPECT_EQ(h.cell, 3);
    // a scrolled page: the pixel offset moves the lines up
    h = GridHitTest(50, 40, 300, 300, 3, 54, -20, 0, 41, 52);
    EXPECT_EQ(h.cell, 3);
    // outside the content
    EXPECT_EQ(GridHitTest(299, 10, 300, 300, 3, 54, 0, 0, 41, 52).cell, -999);
    EXPECT_EQ(GridHitTest(10, -1, 300, 300, 3, 54, 0, 0, 41, 52).cell, -999);
    // style 1: the picture at the right of the cell
    h = GridHitTest(90, 10, 300, 300, 3, 54, 0, 1, 41, 52);
    EXPECT_TRUE(h.overPicture);
    // style 2: the picture centred at the top
    h = GridHitTest(50, 20, 300, 300, 3, 124, 0, 2, 41, 52);
    EXPECT_TRUE(h.overPicture);
    h = GridHitTest(50, 100, 300, 300, 3, 124, 0, 2, 41, 52);
    EXPECT_FALSE(h.overPicture);
}

TEST(GridPagePlanTest, scrolling_keeps_the_lines_still_in_view)
{
    // one column, 6 buffered lines; scrolled one line down from 10
    GridPagePlan p = PlanGridPage(false, 11, 6, 1, 100, 10, 10, 7);
    EXPECT_FALSE(p.m_Reset);
    EXPECT_TRUE(p.m_Down);
    EXPECT_EQ(p.m_BufferRows, 7);
    EXPECT_EQ(p.m_Keep, 6);
    EXPECT_EQ(p.m_Fresh, 1);
    EXPECT_EQ(p.m_CopyFrom, 1);
    EXPECT_EQ(p.m_CopyTo, 0);
    EXPECT_EQ(p.m_DrawFrom, 6);
    EXPECT_EQ(p.m_DrawTo, 7);
    // one line up: one new line at the top
    p = PlanGridPage(false, 9, 6, 1, 100, 10, 10, 7);
    EXPECT_FALSE(p.m_Down);
    EXPECT_EQ(p.m_Fresh, 1);
    EXPECT_EQ(p.m_CopyTo, 1);
    EXPECT_EQ(p.m_DrawFrom, 0);
    EXPECT_EQ(p.m_DrawTo, 1);
    // a jump that shares no line redraws everything
    p = PlanGridPage(false, 50, 6, 1, 100, 10, 10, 7);
    EXPECT_TRUE(p.m_Reset);
    EXPECT_EQ(p.m_DrawTo, p.m_BufferRows);
    // nothing buffered yet
    p = PlanGridPage(false, 10, 6, 1, 100, -999, -999, 0);
    EXPECT_TRUE(p.m_Reset);
    // a list that fits is drawn whole
    p = PlanGridPage(true, 3, 4, 3, 10, 0, 0, 4);
    EXPECT_EQ(p.m_First, 0);
    EXPECT_EQ(p.m_DrawTo, 4);
}

TEST(GridPagePlanTest, state_letters_travel_with_their_lines)
{
    GridPagePlan down = PlanGridPage(false, 11, 3, 2, 100, 10, 10, 4); // keep 3 lines of 2
    std::string states = "sbnnsd??";
    ShiftGridStates(states, down, 2, '?');
    EXPECT_EQ(states, "nnsd????");
    GridPagePlan up = PlanGridPage(false, 9, 3, 2, 100, 10, 10, 4);
    states = "sbnnsd??";
    ShiftGridStates(states, up, 2, '?');
    EXPECT_EQ(states, "??sbnnsd");
    GridPagePlan jump = PlanGridPage(false, 40, 3, 2, 100, 10, 10, 4);
    ShiftGridStates(states, jump, 2, 'n');
    EXPECT_EQ(states, "nnnnnnnn");
}

TEST(OfferGroupsTest, group_starts_come_from_the_covers_between_two_bound_offers)
{
    // offers 0..9; covers at rows 0, 3 and 7 start groups
    const std::vector<int> covers = {11, 0, 0, 12, 0, 0, 0, 13, 0, 0};
    OfferGroups g;
    g.Build(static_cast<int>(covers.size()), [&](int r) { return covers[r]; });
    EXPECT_FALSE(g.StartsGroup(1, 2)) << "2 continues the group of 0";
    EXPECT_TRUE(g.StartsGroup(2, 3));
    EXPECT_TRUE(g.StartsGroup(1, 5)) << "a bound list may skip the group's first offer";
    EXPECT_FALSE(g.StartsGroup(4, 6));
    EXPECT_EQ(g.GroupCover(5), 12);
    EXPECT_EQ(g.GroupCover(9), 13);
    EXPECT_EQ(g.GroupFirstRow(6), 3);
    EXPECT_FALSE(g.StartsGroup(8, 50)) << "rows past the list read as the last";
    // Offers listed best rated first come back to earlier rows.
    EXPECT_TRUE(g.StartsGroup(7, 1)) << "the group of 0 after the group of 7";
    EXPECT_TRUE(g.StartsGroup(3, 2));
    EXPECT_FALSE(g.StartsGroup(2, 1)) << "an offer's rows out of order are still one group";
}

TEST(OfferGroupsTest, shades_alternate_by_group_both_ways)
{
    // lines 0..5 with groups starting at lines 0, 2 and 3
    const std::vector<bool> start = {true, false, true, true, false, false};
    auto isStart = [&](int line) { return start[line]; };
    auto isEnd = [&](int line) { return line + 1 < 6 && start[line + 1]; };
    std::string down = "y?????";
    FillGroupShades(down, isStart, isEnd);
    EXPECT_EQ(down, "yynyyy");
    // the page grew upwards: the known last lines give the letters above
    std::string up = "???yyy";
    FillGroupShades(up, isStart, isEnd);
    EXPECT_EQ(up, "yynyyy");
}

} // namespace
