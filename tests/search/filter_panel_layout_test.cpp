// The movie filter panel's optional filters, its layout and its list mode.
#include "search/filter_panel_layout.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

namespace {

// Checks the filter panel's arithmetic on plain numbers, with no window created. A ShownFilters
// records which optional filters are on; LayOutFilterPanel turns it, a panel size and these button
// widths into rectangles and points, and FilterSummary uses it to decide which optional selections
// count. Every test starts from its own ShownFilters, so the tests can run in any order.
const FilterButtonWidths kButtons{90, 86, 70};

TEST(FilterPanelLayoutTest, columns_rows_and_the_grid_follow_the_width_and_the_shown_filters)
{
    ShownFilters none;
    FilterPanelPlaces p = LayOutFilterPanel(795, 900, none, kButtons);
    // Two columns share the width less three gaps of 10: 795 - 30 = 765, halved to 382, and the
    // right column takes the odd pixel.
    EXPECT_EQ(p.m_Fixed[0], wxRect(10, 32, 382, 22));
    EXPECT_EQ(p.m_Fixed[1], wxRect(402, 32, 383, 22));
    EXPECT_EQ(p.m_Fixed[4], wxRect(10, 96, 382, 22));
    EXPECT_EQ(p.m_Fixed[5], wxRect(402, 96, 383, 22));
    EXPECT_EQ(p.m_MoreFilters, wxPoint(795 / 2 - 90 - 5, 148));
    EXPECT_EQ(p.m_PrintList, wxPoint(795 / 2 + 5, 148));
    // The height is what remains below y 211 after a 32 pixel strip at the bottom: 657 here.
    EXPECT_EQ(p.m_Grid, wxRect(10, 211, 775, 900 - 211 - 32));
    EXPECT_EQ(p.m_BarWidth, 778);

    // Filters fill the left column, then the right, row by row, in the
    // order they were added.
    ShownFilters three;
    ASSERT_TRUE(three.Add("studio"));
    ASSERT_TRUE(three.Add("b&w or color"));
    ASSERT_TRUE(three.Add("running time"));
    p = LayOutFilterPanel(795, 900, three, kButtons);
    // m_Optional is indexed by the filter's own number, not by its place on screen: studio, added
    // first, is entry 14 yet gets the first slot.
    EXPECT_EQ(p.m_Optional[14], wxRect(10, 128, 382, 22));  // studio
    EXPECT_EQ(p.m_Optional[0], wxRect(402, 128, 383, 22)); // b&w or color
    EXPECT_EQ(p.m_Optional[11], wxRect(10, 160, 382, 22)); // running time
    // Three filters need two rows of 32, and everything below them moves down by 64.
    const int y = 148 + 32 * 2;
    EXPECT_EQ(p.m_LessFilters, wxPoint((795 - 86) / 2, y));
    EXPECT_EQ(p.m_MoreFilters, wxPoint((795 - 86) / 2 - 90 - 5, y));
    EXPECT_EQ(p.m_PrintList, wxPoint((795 + 86) / 2 + 5, y));
    EXPECT_EQ(p.m_Grid.y, 211 + 64);
    EXPECT_EQ(p.m_HeadingY, 190 + 64);
}

TEST(FilterPanelLayoutTest, the_buttons_follow_how_many_filters_are_shown)
{
    ShownFilters shown;
    EXPECT_TRUE(shown.MoreFiltersShown());
    EXPECT_FALSE(shown.LessFiltersShown());
    for (const FilterSpec& f : OptionalFilters)
        ASSERT_TRUE(shown.Add(f.m_Label));
    EXPECT_FALSE(shown.MoreFiltersShown()) << "all sixteen shown";
    EXPECT_TRUE(shown.HiddenLabels().empty());
    FilterPanelPlaces p = LayOutFilterPanel(800, 900, shown, kButtons);
    // Sixteen filters fill eight rows. With the More button gone, Less and Print sit 5 pixels
    // either side of the middle, 400.
    EXPECT_EQ(p.m_PrintList, wxPoint(405, 148 + 32 * 8));
    EXPECT_EQ(p.m_LessFilters, wxPoint(400 - 86 - 5, 148 + 32 * 8));

    ASSERT_TRUE(shown.Remove("detail"));
    EXPECT_TRUE(shown.MoreFiltersShown());
    EXPECT_EQ(shown.HiddenLabels(), std::vector<wxString>{"detail"});
    EXPECT_FALSE(shown.Remove("detail")) << "not shown any more";
    EXPECT_FALSE(shown.Add("no such filter"));
    EXPECT_FALSE(shown.Add("studio")) << "shown already";

    ShownFilters one;
    one.Add("sound");
    EXPECT_TRUE(one.LessFiltersShown());
    one.Remove("sound");
    EXPECT_FALSE(one.LessFiltersShown());
}

TEST(FilterPanelLayoutTest, removing_a_filter_closes_its_gap)
{
    ShownFilters shown;
    shown.Add("edition");
    shown.Add("image");
    shown.Add("sound");
    shown.Remove("edition");
    // Order keeps filter numbers in the order added, so image moves into the left slot that
    // edition held.
    EXPECT_EQ(shown.Order(), (std::vector<int>{3, 13}));
    FilterPanelPlaces p = LayOutFilterPanel(795, 900, shown, kButtons);
    EXPECT_EQ(p.m_Optional[3].GetPosition(), wxPoint(10, 128));
    EXPECT_EQ(p.m_Optional[13].GetPosition(), wxPoint(402, 128));
    EXPECT_EQ(shown.ShownLabels(), (std::vector<wxString>{"image", "sound"})) << "label order";
}

TEST(FilterPanelLayoutTest, the_list_mode_of_the_filters)
{
    // The braces zero the selections; without them the arrays would hold indeterminate values.
    std::array<int, kFixedFilterCount> fixed{};
    std::array<int, kOptionalFilterCount> optional{};
    ShownFilters shown;
    EXPECT_EQ(FilterSummary(fixed, optional, shown), 0);
    fixed[0] = 1;
    EXPECT_EQ(FilterSummary(fixed, optional, shown), 1);
    fixed[0] = 5;
    // The mode is not a copy of the selection: 5 gives 2, while 2 gives -1.
    EXPECT_EQ(FilterSummary(fixed, optional, shown), 2);
    fixed[0] = 2;
    EXPECT_EQ(FilterSummary(fixed, optional, shown), -1);
    fixed[0] = 1;
    optional[9] = 3; // packed, but hidden: not looked at
    EXPECT_EQ(FilterSummary(fixed, optional, shown), 1);
    shown.Add("packed");
    EXPECT_EQ(FilterSummary(fixed, optional, shown), -1);
    // Both earlier selections are cleared so that the -1 below can come only from the year.
    fixed[0] = 0;
    optional[9] = 0;
    fixed[3] = 1; // a year
    EXPECT_EQ(FilterSummary(fixed, optional, shown), -1);
}

} // namespace
