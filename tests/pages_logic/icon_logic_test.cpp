// The action icons' hover parts, tool tips, paint plans and texts.
#include "pages/icon_logic.h"

#include <gtest/gtest.h>

namespace {

// Copies the text out as UTF-8 so that a failed comparison prints readable characters. The buffer
// from utf8_str() need not outlive the expression, so the bytes go into a std::string.
std::string S(const wxString& s) { return std::string(s.utf8_str()); }

// Builds one icon state. A hover of -1 stands for a pointer elsewhere, a value of -1 for nothing
// chosen. Dimmed defaults to true, so a row that wants the muted look of a lit icon has to pass
// false.
IconState State(int kind, int value, int hover, bool dimmed = true, bool pressed = false)
{
    IconState s;
    s.m_Kind = kind;
    s.m_Value = value;
    s.m_Hover = hover;
    s.m_Dimmed = dimmed;
    s.m_Pressed = pressed;
    return s;
}

TEST(IconLogicTest, hover_parts_split_the_rating_and_mark_icons)
{
    // The samples lie on both sides of each boundary. The rating rows fit parts 21 pixels wide: 20
    // / 21 is 0, 21 / 21 is 1, and both 126 / 21 and 143 / 21 give 6. The mark icon changes part
    // at 27.
    struct Row {
        int kind, x, part;
    } rows[] = {
        {IconKindMovieRating, 0, 0},   {IconKindMovieRating, 20, 0},  {IconKindMovieRating, 21, 1},
        {IconKindPersonRating, 126, 6}, {IconKindPersonRating, 143, 6}, {IconKindMark, 26, 0},
        {IconKindMark, 27, 1},         {IconKindMark, 0, 0},          {IconKindLoan, 20, 0},
        {IconKindImdb, 50, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IconHoverPart(r.kind, r.x), r.part) << r.kind << " at " << r.x;
    EXPECT_EQ(S(IconRatingWord(0)), "awful");
    EXPECT_EQ(S(IconRatingWord(6)), "excellent");
}

TEST(IconLogicTest, tool_tips_follow_kind_value_and_hover)
{
    // Hovering the chosen part offers to undo the choice (value 3, hover 3); hovering another part
    // offers that one instead (value 2, hover 0). For a loan the value decides: -2 impossible, -1
    // not loaned, 0 loaned. Only the loaned tip contains the name and date passed in.
    struct Row {
        const char* tag;
        IconState state;
        const char* tip;
    } rows[] = {
        {"rate", State(0, -1, 6), "click to rate \"excellent\""},
        {"un-rate", State(1, 3, 3), "\"neutral\" (click to un-rate)"},
        {"re-rate", State(0, 2, 0), "click to rate \"awful\""},
        {"wish", State(2, -1, 0), "click to mark as \"wished\""},
        {"order", State(2, 0, 1), "click to mark as \"ordered\""},
        {"un-mark", State(2, 0, 0), "click again to un-mark"},
        {"loan impossible", State(4, -2, 0), "loan (impossible if you don't own)"},
        {"loan", State(4, -1, 0), "click to loan"},
        {"loaned", State(4, 0, 0), "Loaned to Ann\r\nsince DEC 31, 2010\r\n(click to un-loan)"},
        {"no file", State(5, -1, 0), "click to associate\n     a video file\n   to this movie"},
        {"file", State(5, 0, 0), "click to play a video file\nor associate a new video file"},
        {"fixed kinds keep theirs", State(7, -1, 0), ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(S(IconToolTip(r.state, "Ann", "DEC 31, 2010")), r.tip) << r.tag;
    EXPECT_EQ(S(IconFixedToolTip(IconKindWallMovies)), "click to Cooliris 3D wall");
    EXPECT_EQ(S(IconFixedToolTip(IconKindEpisodeGuide)), "click for episode guide");
}

TEST(IconLogicTest, rating_paint_plans)
{
    // Unrated: seven faint small pictures, worst at the left.
    auto plan = IconPaintPlan(State(0, -1, -1));
    ASSERT_EQ(plan.size(), 7u);
    // Pictures are numbered against the parts: part p shows picture 6 - p. Unrated they stand 20
    // pixels apart from x 4, so part 6 shows picture 0 at 4 + 6 x 20 = 124.
    EXPECT_EQ(plan[0], (IconDraw{6, IconForm::Faint, 4, 7}));
    EXPECT_EQ(plan[6], (IconDraw{0, IconForm::Faint, 124, 7}));

    // Rated "neutral" (value 3), lit: the big picture at 60, the others
    // muted, shifted 8 to the right after it.
    plan = IconPaintPlan(State(0, 3, -1, false));
    ASSERT_EQ(plan.size(), 7u);
    // The big picture comes first in the plan whatever its part, then the small ones from left to
    // right. Part 3 stands at 3 x 20 = 60; part 4 shows picture 2 at 4 x 20 + 8 = 88.
    EXPECT_EQ(plan[0], (IconDraw{3, IconForm::Big, 60, 0}));
    EXPECT_EQ(plan[1], (IconDraw{6, IconForm::Muted, 0, 7}));
    EXPECT_EQ(plan[4], (IconDraw{2, IconForm::Muted, 88, 7}));

    // Hovered at 6 while pressed: pressed big, the others plain small.
    plan = IconPaintPlan(State(1, 3, 6, false, true));
    // The hovered part wins over the rating: value 3 is passed over and part 6 is the large one,
    // at 6 x 20 = 120.
    EXPECT_EQ(plan[0], (IconDraw{0, IconForm::Pressed, 120, 0}));
    EXPECT_EQ(plan[1], (IconDraw{6, IconForm::Small, 0, 7}));
}

TEST(IconLogicTest, other_kinds_paint_plans)
{
    // Whole plans are compared, so the order of the entries counts too. In the mark icon the
    // chosen or hovered picture is Big at y 0 and the other one moves aside; hovering also lifts
    // the other from Faint to Small.
    struct Row {
        const char* tag;
        IconState state;
        std::vector<IconDraw> plan;
    } rows[] = {
        {"no mark", State(2, -1, -1), {{7, IconForm::Faint, 8, 4}, {8, IconForm::Faint, 28, 4}}},
        {"wished", State(2, 0, -1, false), {{7, IconForm::Big, 0, 0}, {8, IconForm::Muted, 30, 4}}},
        {"ordered", State(2, 1, -1), {{7, IconForm::Faint, 3, 4}, {8, IconForm::Big, 26, 0}}},
        {"mark hovered at 1", State(2, -1, 1), {{7, IconForm::Small, 3, 4}, {8, IconForm::Big, 26, 0}}},
        {"loan impossible hovered", State(4, -2, 0), {{9, IconForm::Big, 0, 0}}},
        {"not loaned", State(4, -1, -1), {{9, IconForm::Faint, 3, 4}}},
        {"file linked", State(5, 0, -1), {{10, IconForm::Big, 0, 0}}},
        {"episode guide", State(6, -1, -1, false), {{11, IconForm::Muted, 5, 2}}},
        {"imdb hovered", State(7, -1, 0), {{13, IconForm::Big, 6, 6}}},
        {"interviews", State(9, -1, -1), {{12, IconForm::Faint, 6, 2}}},
        {"picture wall is never faint", State(12, -1, -1, true), {{14, IconForm::Muted, 2, 3}}},
        {"best price draws no picture", State(3, -1, 0), {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IconPaintPlan(r.state), r.plan) << r.tag;
}

TEST(IconLogicTest, background_is_clipped_to_the_bitmap)
{
    auto c = ClipIconBackground(10, 3, 144, 24, 400, 300);
    EXPECT_EQ(c.m_Width, 144);
    EXPECT_EQ(c.m_DestX, 0);
    // Beyond the right and bottom edge: only the overlap is copied.
    c = ClipIconBackground(380, 290, 50, 24, 400, 300);
    // 380 + 50 passes the right edge 400 by 30, which leaves 20 columns; 290 + 24 passes 300 by
    // 14, which leaves 10 rows.
    EXPECT_EQ(c.m_Width, 20);
    EXPECT_EQ(c.m_Height, 10);
    // Left of and above the bitmap.
    c = ClipIconBackground(-5, -2, 23, 24, 400, 300);
    // What is cut off at the left becomes an offset in the icon: from x -5 the copy reads column
    // 0, lands at 5 and is 23 - 5 = 18 wide.
    EXPECT_EQ(c.m_SourceX, 0);
    EXPECT_EQ(c.m_DestX, 5);
    EXPECT_EQ(c.m_DestY, 2);
    EXPECT_EQ(c.m_Width, 18);
    // Wholly outside: nothing.
    c = ClipIconBackground(500, 0, 23, 24, 400, 300);
    EXPECT_EQ(c.m_Width, 0);
}

TEST(IconLogicTest, popularity_and_rating_texts)
{
    // Each digit fewer moves the start 4 pixels to the right: x 0 for 100, 4 for two digits, 8 for
    // one.
    struct Row {
        int p;
        const char* text;
        int x;
        int colour[3];
    } pops[] = {
        {5, "5% pop", 8, {255, 0, 0}},
        {29, "29% pop", 4, {255, 191, 191}},
        {69, "69% pop", 4, {177, 248, 177}},
        {100, "100% pop", 0, {10, 100, 10}},
    };
    for (const Row& r : pops) {
        const IconScoreText t = PopularityText(r.p);
        EXPECT_EQ(S(t.m_Text), r.text);
        EXPECT_EQ(t.m_X, r.x) << r.p;
        EXPECT_EQ(t.m_Y, -2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(t.m_Colour[i], r.colour[i]) << r.p;
    }
    EXPECT_EQ(PopularityText(15).m_Outline[0], 150);
    EXPECT_EQ(PopularityText(70).m_Outline[0], 240);

    EXPECT_EQ(S(ImdbRatingText(0).m_Text), ". . . / 10");
    // Ratings are held in tenths, so 73 reads 7.3. Zero means no rating and shows dots, not 0.0.
    EXPECT_EQ(S(ImdbRatingText(73).m_Text), "7.3 / 10");
    EXPECT_EQ(ImdbRatingText(73).m_X, 8);
    EXPECT_EQ(ImdbRatingText(100).m_X, 4);
    EXPECT_EQ(ImdbRatingText(100).m_Y, 23);
    EXPECT_EQ(ImdbRatingText(35).m_Colour[1], 106);
    EXPECT_EQ(ImdbRatingText(75).m_Colour[0], 38);
    EXPECT_EQ(ImdbRatingText(45).m_Outline[0], 150);
}

TEST(IconLogicTest, best_price_lines)
{
    EXPECT_TRUE(BestPriceLines(60, false, "", "").empty());
    const wxString price = "$12.99";
    // Six characters of 6 pixels make 36, and 10 more give 46. The price line below is centred in
    // that width, at (46 - 36) / 2 = 5.
    EXPECT_EQ(BestPriceIconWidth(price), 46);
    EXPECT_EQ(BestPriceIconHeight(""), 20);
    EXPECT_EQ(BestPriceIconHeight("3-pack"), 30);
    auto one = BestPriceLines(46, false, price, "");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].m_Points, 10);
    EXPECT_EQ(one[0].m_X, (46 - 36) / 2);
    EXPECT_EQ(one[0].m_Y, 4);
    auto two = BestPriceLines(46, true, price, "3-pack");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].m_Points, 11);
    EXPECT_EQ(two[0].m_Y, 0);
    EXPECT_EQ(two[1].m_X, (46 - 30) / 2);
    EXPECT_EQ(two[1].m_Y, 16);
    EXPECT_EQ(two[1].m_Colour[2], 255);
}

} // namespace
