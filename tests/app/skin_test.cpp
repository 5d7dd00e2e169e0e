// The built-in page-header skin.
#include "app/skin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grey is expected in the shadow colour columns, while the text colour is white. Rows 1, 50
// and 99 stand for the 99 other rows: the first, a middle one and the last.
TEST(DefaultSkin, row_zero_is_tahoma_16_white_on_grey_60_and_the_rest_is_empty)
{
    BuildDefaultSkin();
    ASSERT_EQ(ActiveSkin.GetSize(), 100);
    const c4_RowRef row = ActiveSkin[0];
    EXPECT_EQ(std::string(col::Text(row)), "Tahoma");
    // Both arrays pair by index, so a new column must go at the same place in each.
    const int expected[] = {16, 90, 255, 255, 255, 60, 60, 60};
    const int read[] = {col::SkinFontSize(row),  col::SkinFontWeight(row),  col::SkinTextRed(row),
                        col::SkinTextGreen(row), col::SkinTextBlue(row),    col::SkinShadowRed(row),
                        col::SkinShadowGreen(row), col::SkinShadowBlue(row)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read[i], expected[i]) << "column " << i + 1;
    for (int r : {1, 50, 99}) {
        EXPECT_EQ(std::string(col::Text(ActiveSkin[r])), "") << r;
        EXPECT_EQ(int(col::SkinFontSize(ActiveSkin[r])), 0) << r;
        EXPECT_EQ(int(col::SkinShadowBlue(ActiveSkin[r])), 0) << r;
    }
    EXPECT_EQ(CurrentSkinName, "- default skin -");
}

TEST(DefaultSkin, active_skin_is_the_same_view_not_a_copy)
{
    BuildDefaultSkin();
    // The write goes in through one view and is read through the other; a copy would still give
    // 16.
    col::SkinFontSize(DefaultSkin[0]) = 20;
    EXPECT_EQ(int(col::SkinFontSize(ActiveSkin[0])), 20);
    // Building again restores the default, seen through ActiveSkin too.
    BuildDefaultSkin();
    EXPECT_EQ(int(col::SkinFontSize(ActiveSkin[0])), 16);
    EXPECT_EQ(ActiveSkin.GetSize(), 100);
}

} // namespace
