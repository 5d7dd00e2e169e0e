// The grid control bar: label compaction, placement and button commands.
#include "search/grid_controls_layout.h"
#include "search/grid_layout.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

namespace {

// Checks the grid control bar on plain numbers. Labels are measured here at 6 pixels a character
// instead of from a font, so the widths at which they shorten are the same on every machine. Those
// widths feed ComputeGridControlsLayout, which returns label texts and positions, while
// ApplyGridButton is tested apart from it, changing a GridSettingsChange in place.
GridLabelWidths FixedWidths()
{
    auto w = [](const char* s) { return 6 * static_cast<int>(wxString(s).length()); };
    GridLabelWidths l;
    l.m_OrderedBy = w("Ordered by:");
    l.m_Order = w("Order:");
    l.m_ThumbSize = w("Thumb size:");
    l.m_Size = w("Size:");
    l.m_NbColumns = w("Nb columns:");
    l.m_Nb = w("Nb:");
    l.m_Style = w("Style:");
    return l;
}

TEST(GridControlsTest, labels_shorten_in_four_steps_as_the_bar_narrows)
{
    // Each step's limit follows from the pixels the previous one saved: \"Order:\" saves 66 - 36 =
    // 30, taking 502 to 472, and \"Size:\" saves 66 - 30 = 36, taking 472 to 436. Below that
    // nothing shortens further, so 200 stays at level 3.
    struct Row {
        int width;
        int level;
        const char* labels[4];
    } rows[] = {
        {700, 0, {"Ordered by:", "Thumb size:", "Nb columns:", "Style:"}},
        {503, 0, {"Ordered by:", "Thumb size:", "Nb columns:", "Style:"}},
        {502, 1, {"Order:", "Thumb size:", "Nb columns:", "Style:"}},
        {472, 2, {"Order:", "Size:", "Nb columns:", "Style:"}},
        {436, 3, {"Order:", "Size:", "Nb:", "Style:"}},
        {200, 3, {"Order:", "Size:", "Nb:", "Style:"}},
    };
    for (const Row& r : rows) {
        GridControlsLayout l = ComputeGridControlsLayout(r.width, FixedWidths(), "");
        EXPECT_EQ(l.m_Compaction, r.level) << r.width;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(l.m_Labels[i], r.labels[i]) << r.width << " label " << i;
    }
}

TEST(GridControlsTest, each_label_ends_three_pixels_before_its_minus_button)
{
    const GridLabelWidths w = FixedWidths();
    // One width for each compaction level, 0 to 3.
    for (int width : {700, 502, 472, 436}) {
        GridControlsLayout l = ComputeGridControlsLayout(width, w, "");
        // The expected width must be that of the text in use: the size label is short from level
        // 2, the columns label only from level 3.
        const int sizeLabel = l.m_Compaction >= 2 ? w.m_Size : w.m_ThumbSize;
        const int columnsLabel = l.m_Compaction >= 3 ? w.m_Nb : w.m_NbColumns;
        EXPECT_EQ(l.m_LabelX[1] + sizeLabel + 3, l.m_ButtonX[0]) << width;
        // Buttons come in pairs, so the label's minus button has an even index.
        EXPECT_EQ(l.m_LabelX[2] + columnsLabel + 3, l.m_ButtonX[2]) << width;
        EXPECT_EQ(l.m_LabelX[3] + w.m_Style + 3, l.m_ButtonX[4]) << width;
        EXPECT_EQ(l.m_ButtonX[1], l.m_ButtonX[0] + 20);
        EXPECT_EQ(l.m_IconX, width - 23);
    }
}

TEST(GridControlsTest, the_order_label_names_a_fixed_order_without_a_sort_box)
{
    EXPECT_EQ(GridOrderSuffix(false, true, false), "   Title");
    EXPECT_EQ(GridOrderSuffix(false, false, false), "   Name");
    EXPECT_EQ(GridOrderSuffix(true, false, true), "");
    EXPECT_EQ(GridOrderSuffix(true, false, false), "");
    // Over the offers of videos mode, which have no order, no order is named.
    EXPECT_FALSE(GridOrderLabelShown(true, true));
    EXPECT_TRUE(GridOrderLabelShown(true, false));
    EXPECT_TRUE(GridOrderLabelShown(false, false));
    // At 700 the label is uncompacted, and the suffix brings its own three spaces as the
    // separator.
    GridControlsLayout l = ComputeGridControlsLayout(700, FixedWidths(), GridOrderSuffix(false, true, false));
    EXPECT_EQ(l.m_Labels[0], "Ordered by:   Title");
}

TEST(GridControlsTest, picture_buttons_change_size_columns_and_style)
{
    GridSettingsChange s;
    s.m_ThumbHeight = 25;
    s.m_Style = 0;
    s.m_Columns = 1;
    ApplyGridButton(GridButtonMoreColumns, s);
    EXPECT_EQ(s.m_Columns, 2);
    // At size 25 style 0 allows just one column, so the size must grow for the second to last.
    EXPECT_EQ(s.m_ThumbHeight, 52) << "size 25 in style 0 grows with the second column";

    // A fresh value keeps the size and style set above out of this case.
    s = GridSettingsChange{};
    s.m_Columns = 4;
    s.m_FirstRow = 10;
    ApplyGridButton(GridButtonFewerColumns, s);
    EXPECT_EQ(s.m_Columns, 3);
    // Row 10 of four columns starts at cell 40; 40 / 3 = 13, and row 13 holds cells 39 to 41.
    EXPECT_EQ(s.m_FirstRow, 13) << "cell 40 stays in view";

    s = GridSettingsChange{};
    s.m_Style = 0;
    ApplyGridButton(GridButtonPreviousStyle, s);
    // Styles run from 0 to 2 and wrap round in both directions.
    EXPECT_EQ(s.m_Style, 2);
    ApplyGridButton(GridButtonNextStyle, s);
    EXPECT_EQ(s.m_Style, 0);
    s.m_ThumbHeight = 52;
    ApplyGridButton(GridButtonBigger, s);
    EXPECT_EQ(s.m_ThumbHeight, 79);
    ApplyGridButton(GridButtonSmaller, s);
    ApplyGridButton(GridButtonSmaller, s);
    // Sizes here move in steps of 27, so two steps down from 79 pass 52 and reach 25.
    EXPECT_EQ(s.m_ThumbHeight, 25);
}

} // namespace
