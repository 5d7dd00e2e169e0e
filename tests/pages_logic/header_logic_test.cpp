// The page header's layout: the title's greedy wrap, its "..." cut and its
// balancing, the attribute lines, the vertical layout and the icons' places.
// Text is measured at 10 pixels a character.
#include "pages/header_logic.h"

#include "tests/pages_logic/wx_print.h"

#include <gtest/gtest.h>

namespace {

int Measure(const wxString& s) { return 10 * static_cast<int>(s.length()); }

TEST(HeaderTitle, wraps_greedily_at_blanks)
{
    // 108 pixels: a line of up to 10 characters fits inside the line, 9 at its end.
    EXPECT_EQ(WrapHeaderTitle("Short one", 108, 5, Measure), Lines({"Short one"}));
    EXPECT_EQ(WrapHeaderTitle("aaaa bbbb cccc dd", 108, 5, Measure), Lines({"aaaa bbbb", "cccc dd"}));
    // At the end of the rest a word fits only strictly inside the width.
    EXPECT_EQ(WrapHeaderTitle("aaaa bbbbb", 108, 5, Measure), Lines({"aaaa", "bbbbb"}));
    EXPECT_EQ(WrapHeaderTitle("aaaa bbbb", 108, 5, Measure), Lines({"aaaa bbbb"}));
    // A single word wider than the header fills its own line.
    EXPECT_EQ(WrapHeaderTitle("Supercalifragilistic is long", 108, 5, Measure),
              Lines({"Supercalifragilistic", "is long"}));
}

TEST(HeaderTitle, a_title_beyond_the_line_limit_ends_in_dots)
{
    const std::vector<wxString> lines = WrapHeaderTitle("aaaa bbbb cccc dddd eeee ffff", 108, 2, Measure);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "aaaa bbbb");
    EXPECT_EQ(lines[1], "cccc ddd...") << "one character short of the break";
    std::vector<wxString> balanced = lines;
    BalanceHeaderTitle(balanced, Measure);
    EXPECT_EQ(balanced, lines) << "a cut title is not balanced";
    // With no limit (a huge skin font) the title wraps in full, past 20 lines.
    wxString many;
    for (int i = 0; i < 30; ++i)
        many += "wordy ";
    many += "end";
    const std::vector<wxString> all = WrapHeaderTitle(many, 60, 0, Measure);
    EXPECT_EQ(all.size(), 31u);
    EXPECT_EQ(all.back(), "end");
}

TEST(HeaderTitle, balancing_moves_words_down_until_each_lower_line_is_narrower)
{
    // Greedy: "aaa bbb ccc" / "ddd eee fff" / "g".
    std::vector<wxString> lines = WrapHeaderTitle("aaa bbb ccc ddd eee fff g", 118, 5, Measure);
    ASSERT_EQ(lines, Lines({"aaa bbb ccc", "ddd eee fff", "g"}));
    BalanceHeaderTitle(lines, Measure);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_LT(Measure(lines[i]), Measure(lines[i - 1]) + 1) << "line " << i << " is wider than the one above";
    EXPECT_EQ(lines, Lines({"aaa bbb ccc", "ddd eee", "fff g"}));
    // The words keep their order.
    wxString joined;
    for (const wxString& l : lines)
        joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, "aaa bbb ccc ddd eee fff g");
    // One line, or an upper line of a single word, stays as it is.
    std::vector<wxString> one = Lines({"alone"});
    BalanceHeaderTitle(one, Measure);
    EXPECT_EQ(one, Lines({"alone"}));
    std::vector<wxString> single = Lines({"Supercalifragilistic", "x"});
    BalanceHeaderTitle(single, Measure);
    EXPECT_EQ(single, Lines({"Supercalifragilistic", "x"}));
}

TEST(HeaderAttributes, split_into_one_or_two_lines)
{
    struct Row {
        const char* tag;
        const char* text;
        int width, tag_;
        bool movieForm;
        std::vector<wxString> lines;
    };
    const Row rows[] = {
        {"empty", "", 300, 0, true, {}},
        {"a series alone shows its tag", "", 300, 46, true, {""}},
        {"the person form has no tag", "", 300, 46, false, {}},
        {"fits", "drama, USA", 300, 0, true, {"drama, USA"}},
        {"fits beside the tag", "drama, USA", 147, 46, true, {"drama, USA"}},
        {"not beside the tag", "drama, USA", 146, 46, true, {"drama,", "USA"}},
        {"before the first paren", "born 1920 (Paris) (France)", 100, 0, true, {"born 1920", "(Paris) (France)"}},
        {"at the first comma after the middle", "aa, bb, cc, dd, ee", 100, 0, true, {"aa, bb, cc,", "dd, ee"}},
        // No split point after the middle: the comma before it, else a blank.
        {"comma before the middle", "aa, bbbbbbbbbbbbbbbb", 100, 0, true, {"aa,", "bbbbbbbbbbbbbbbb"}},
        {"a blank", "aaaa bbbbbbbbbbbbbbbb", 100, 0, true, {"aaaa", "bbbbbbbbbbbbbbbb"}},
        {"no split point at all", "abcdefghijklmnopqrstuvwxyz", 100, 0, true, {"abcdefghijklmnopqrstuvwxyz"}},
        {"a comma at the very end", "aaaaaaaaaaaaaaaaaaaa,", 100, 0, true, {"aaaaaaaaaaaaaaaaaaaa,", ""}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SplitAttributeText(r.text, r.width, r.tag_, r.movieForm, Measure), r.lines) << r.tag;
}

TEST(HeaderLayout, places_the_block_and_the_icons_of_each_form)
{
    HeaderInput in;
    in.m_Width = 400;
    in.m_Height = 214;
    in.m_LineHeight = 20;
    in.m_Title = "Rear Window (1954)";
    in.m_Attributes = "drama, USA";
    HeaderLayout l = ComputeHeaderLayout(in, Measure, Measure);
    EXPECT_EQ(l.m_MaxLines, (214 - 70) / 25);
    ASSERT_EQ(l.m_TitleLines.size(), 1u);
    ASSERT_EQ(l.m_AttributeLines.size(), 1u);
    EXPECT_EQ(l.m_TopY, ((214 - 12 - 20 - 50) / 2 * 4) / 5);
    EXPECT_EQ(l.m_IconRowY, l.m_TopY + 12 + 20 + 10);
    const int cx = 200, y0 = l.m_IconRowY;
    auto at = [&l](int kind) {
        for (const HeaderIconSpot& s : l.m_Icons)
            if (s.m_Kind == kind)
                return std::make_pair(s.m_X, s.m_Y);
        return std::make_pair(-9999, -9999);
    };
    EXPECT_EQ(l.m_Icons.size(), 7u);
    EXPECT_EQ(at(IconKindMovieRating), std::make_pair(cx - 72, y0 + 32));
    EXPECT_EQ(at(IconKindBestPrice), std::make_pair(cx + 82, y0 + 34));
    EXPECT_EQ(at(IconKindTrailers), std::make_pair(cx - 115, y0 + 1));
    EXPECT_EQ(at(IconKindLoan), std::make_pair(cx - 60, y0 + 1));
    EXPECT_EQ(at(IconKindImdb), std::make_pair(cx - 29, y0 - 5));
    EXPECT_EQ(at(IconKindMark), std::make_pair(cx + 32, y0 + 1));
    EXPECT_EQ(at(IconKindVideoFile), std::make_pair(cx + 86, y0 + 1));
    EXPECT_EQ(at(IconKindEpisodeGuide).first, -9999) << "only a series places the episode guide";

    // A series: the episode guide first at the left, the video file last.
    in.m_Series = true;
    in.m_SeriesTagWidth = 46;
    l = ComputeHeaderLayout(in, Measure, Measure);
    EXPECT_EQ(at(IconKindEpisodeGuide), std::make_pair(cx - 143, y0 + 2));
    EXPECT_EQ(at(IconKindTrailers), std::make_pair(cx - 85, y0 + 1));
    EXPECT_EQ(at(IconKindLoan), std::make_pair(cx + 37, y0 + 1));
    EXPECT_EQ(at(IconKindMark), std::make_pair(cx + 64, y0 + 1));
    EXPECT_EQ(at(IconKindVideoFile), std::make_pair(cx + 118, y0 + 1));

    // A narrow header keeps the best price 3 pixels inside its right edge.
    in.m_Width = 250;
    in.m_BestPriceWidth = 60;
    l = ComputeHeaderLayout(in, Measure, Measure);
    EXPECT_EQ(at(IconKindBestPrice).first, 250 - 60 - 3);

    // The person form: rating, interviews and IMDb.
    HeaderInput person;
    person.m_PersonForm = true;
    person.m_Width = 300;
    person.m_Height = 214;
    person.m_LineHeight = 20;
    person.m_Title = "Kelly, Grace";
    person.m_SeriesTagWidth = 46; // ignored
    l = ComputeHeaderLayout(person, Measure, Measure);
    EXPECT_TRUE(l.m_AttributeLines.empty());
    ASSERT_EQ(l.m_Icons.size(), 3u);
    EXPECT_EQ(at(IconKindPersonRating), std::make_pair(150 - 72, l.m_IconRowY + 32));
    EXPECT_EQ(at(IconKindInterviews), std::make_pair(150 - 60, l.m_IconRowY + 2));
    EXPECT_EQ(at(IconKindImdb), std::make_pair(150 + 4, l.m_IconRowY - 4));
}

} // namespace
