// Where the search box draws and where its suggestion list lies.
#include "search/search_box_layout.h"

#include <gtest/gtest.h>

namespace {

// Every character 7 pixels wide in the normal font, 8 in bold.
int Normal(const wxString& t) { return static_cast<int>(t.length()) * 7; }
// The two fonts differ in width so that measuring a text in the wrong one changes the numbers:
// "the" is 24 pixels in bold and would be 21 in the normal font.
int Bold(const wxString& t) { return static_cast<int>(t.length()) * 8; }

SearchBoxPlan Plan(const char* chosen, const char* typed, const char* completion)
{
    // The width is fixed at 300 for these plans, so the eraser at 282 lies 18 pixels from the
    // right edge.
    SearchBoxTexts texts;
    texts.m_Chosen = chosen;
    texts.m_Typed = typed;
    texts.m_Completion = completion;
    return PlanSearchBox(texts, 300, Normal, Bold);
}

TEST(SearchBoxLayout, the_caret_and_completion_follow_the_texts)
{
    SearchBoxPlan empty = Plan("", "", "");
    EXPECT_TRUE(empty.m_Placeholder);
    EXPECT_EQ(empty.m_CaretX, 4);
    EXPECT_FALSE(empty.m_ColouredEraser);
    EXPECT_EQ(empty.m_EraserX, 282);

    // "mat" is 21 pixels wide and starts at 4, so it ends at 25, where the band of the completion
    // begins. The band is one pixel wider than the 21 pixels of "rix".
    SearchBoxPlan typed = Plan("", "mat", "rix");
    EXPECT_EQ(typed.m_TypedX, 4);
    EXPECT_EQ(typed.m_CaretX, 21 + 5) << "one pixel right of the typed text";
    EXPECT_EQ(typed.m_CompletionBandX, 25);
    EXPECT_EQ(typed.m_CompletionBandWidth, 22);
    EXPECT_EQ(typed.m_CompletionTextX, 25);
    EXPECT_TRUE(typed.m_ColouredEraser);

    // A chosen word and nothing typed: the caret where typed text begins.
    SearchBoxPlan chosen = Plan("the", "", "matrix");
    // "the" is measured in bold, 24 pixels. The band begins at 34, one pixel before the typed text
    // at 35, and is therefore 44 wide for the 42 pixels of "matrix", one more than the margin
    // after typed letters.
    EXPECT_EQ(chosen.m_SeparatorX, 24 + 7);
    EXPECT_EQ(chosen.m_TypedX, 24 + 11);
    EXPECT_EQ(chosen.m_CaretX, 24 + 11);
    EXPECT_EQ(chosen.m_CompletionBandX, 24 + 7 + 3);
    EXPECT_EQ(chosen.m_CompletionBandWidth, 42 + 2);
    EXPECT_TRUE(chosen.m_ColouredEraser);

    EXPECT_EQ(SearchBoxPlaceholder(true), "type in title to search");
    EXPECT_EQ(SearchBoxPlaceholder(false), "type in name to search");
}

TEST(SearchBoxLayout, the_eraser_zone_begins_twenty_pixels_from_the_right)
{
    EXPECT_TRUE(PointerOverText(true, 280, 300));
    EXPECT_FALSE(PointerOverText(true, 281, 300));
    EXPECT_FALSE(PointerOverText(false, 281, 300)) << "the band between keeps the hand";
    EXPECT_TRUE(PointerOverText(false, 280, 300));
}

TEST(SearchBoxLayout, the_list_is_five_rows_high_and_scrolls_from_six_entries)
{
    PopdownPlan five = PlanPopdown(5, 300, 0);
    EXPECT_FALSE(five.m_Hidden);
    // The heights follow 18 pixels a row plus 3: five rows give 93 and two give 39. Six entries
    // still give 93, because the height stops growing at five rows.
    EXPECT_EQ(five.m_Height, 93);
    EXPECT_FALSE(five.m_Scrollbar);
    EXPECT_EQ(five.m_ContentWidth, 298);
    EXPECT_EQ(five.m_X, 10);
    EXPECT_EQ(five.m_Y, 54);

    PopdownPlan two = PlanPopdown(2, 300, 40);
    EXPECT_EQ(two.m_Height, 39);
    // Chosen words push the list to the right and take the same amount from its width: 10 + 40 =
    // 50 and 300 - 40 = 260, so the right edge stays where it was.
    EXPECT_EQ(two.m_X, 50);
    EXPECT_EQ(two.m_Width, 260);

    PopdownPlan many = PlanPopdown(6, 300, 0);
    EXPECT_EQ(many.m_Height, 93);
    EXPECT_TRUE(many.m_Scrollbar);
    EXPECT_EQ(many.m_RowsPerPage, 5);
    // The content loses 17 pixels to the scrollbar, from 298 to 281.
    EXPECT_EQ(many.m_ContentWidth, 281);
    EXPECT_EQ(many.m_ScrollbarX, 282);
    EXPECT_EQ(many.m_BufferRows, 6);

    EXPECT_TRUE(PlanPopdown(0, 300, 0).m_Hidden);
    // Chosen words that leave no room hide the list.
    EXPECT_TRUE(PlanPopdown(3, 300, 293).m_Hidden);
    // With three entries the list is still shown when 300 - 292 = 8 pixels are left and hidden at
    // 7. With eight entries the scrollbar needs room as well, so the limit rises to 300 - 271 =
    // 29.
    EXPECT_FALSE(PlanPopdown(3, 300, 292).m_Hidden);
    EXPECT_TRUE(PlanPopdown(8, 300, 272).m_Hidden);
    EXPECT_FALSE(PlanPopdown(8, 300, 271).m_Hidden);
}

TEST(SearchBoxLayout, the_pointer_is_over_a_row_only_inside_the_content)
{
    // Rows of 18 pixels start below a border of one: at y 40, (40 - 1) / 18 gives row 2. At y 91
    // the same sum gives 5, which is past the last of five rows and is held at 4.
    EXPECT_EQ(PopdownRowAt(10, 0, 281, 93, 5), 0);
    EXPECT_EQ(PopdownRowAt(10, 40, 281, 93, 5), 2);
    EXPECT_EQ(PopdownRowAt(10, 91, 281, 93, 5), 4) << "the bottom border's row is the last";
    EXPECT_EQ(PopdownRowAt(1, 40, 281, 93, 5), -1);
    EXPECT_EQ(PopdownRowAt(284, 40, 281, 93, 5), -1);
    EXPECT_EQ(PopdownRowAt(10, 92, 281, 93, 5), -1);
    EXPECT_EQ(PopdownRowAt(10, -1, 281, 93, 5), -1);
}

} // namespace
