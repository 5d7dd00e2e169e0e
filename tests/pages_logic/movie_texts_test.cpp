// The movie page's texts: the IMDb tooltip's pieces, the title line, the
// attribute line, the description with its awards and the row it shows.
#include "pages/movie_texts_logic.h"

#include "tests/pages_logic/wx_print.h"

#include <gtest/gtest.h>

namespace {

// The rating comes in tenths, so 73 reads 7.3 / 10, while popularity is a percentage printed as it
// stands. Each number also selects a word in parentheses.
TEST(MovieTexts, imdb_pieces_name_the_rating_votes_and_popularity)
{
    struct Row {
        const char* tag;
        // The largest vote count below, 2,000,000,000, still fits a 32-bit int, whose limit is
        // 2,147,483,647.
        int rating, votes, popularity;
        // The rating and popularity pieces end without their closing parenthesis; the full tooltip
        // checked after the loop has it.
        const char* ratingText;
        const char* votesText;
        const char* popularityText;
    };
    // Several rows sit on either side of a band's edge: ratings 29 and 30 part awful from very
    // bad, 79 and 80 very good from excellent; popularity 14 and 15 part obscure from little
    // known, 54 and 55 fairly from very popular.
    const Row rows[] = {
        {"73 is very good: below 80", 73, 12345, 64, "7.3 / 10 (very good", "12,345", "64% popular (very popular"},
        {"69 is good", 69, 12, 3, "6.9 / 10 (good", "12", "3% popular (obscure"},
        {"80 is excellent", 80, 999, 14, "8.0 / 10 (excellent", "999", "14% popular (obscure"},
        {"79 is very good", 79, 1000, 15, "7.9 / 10 (very good", "1,000", "15% popular (little known"},
        {"29 is awful", 29, 5, 1, "2.9 / 10 (awful", "5", "1% popular (obscure"},
        // Every three digits are grouped, not only the last three.
        {"seven digits", 55, 1234567, 55, "5.5 / 10 (neutral", "1,234,567", "55% popular (very popular"},
        {"blockbuster", 100, 2000000000, 70, "10.0 / 10 (excellent", "2,000,000,000", "70% popular (blockbuster"},
        {"fairly popular", 45, 20, 54, "4.5 / 10 (bad", "20", "54% popular (fairly popular"},
        {"very bad", 30, 7, 29, "3.0 / 10 (very bad", "7", "29% popular (little known"},
    };
    for (const Row& r : rows) {
        const ImdbTexts t = MakeImdbTexts(r.rating, r.votes, r.popularity);
        EXPECT_EQ(t.m_Rating, r.ratingText) << r.tag;
        EXPECT_EQ(t.m_Votes, r.votesText) << r.tag;
        EXPECT_EQ(t.m_Popularity, r.popularityText) << r.tag;
    }
    EXPECT_EQ(MakeImdbTexts(73, 12345, 64).m_ToolTip,
              "12,345 votes = 64% popular (very popular)\r\naverage rating = 7.3 / 10 (very good)\r\n"
              "(click to view the IMDb page)");
    // A rating of 0 counts as no rating: the votes piece stays empty although 5000 votes are
    // passed, and the tooltip is the click hint alone, without parentheses.
    const ImdbTexts none = MakeImdbTexts(0, 5000, 40);
    EXPECT_EQ(none.m_ToolTip, "click to view the IMDb page");
    EXPECT_TRUE(none.m_Votes.empty());
}

TEST(MovieTexts, title_line_adds_the_second_title_and_the_years)
{
    EXPECT_EQ(MovieTitleLine("Rear Window", "", false, 1954, 0), "Rear Window (1954)");
    EXPECT_EQ(MovieTitleLine("Matrix, (The)", "", false, 1999, 0), "The Matrix (1999)");
    EXPECT_EQ(MovieTitleLine("Untitled", "", false, 0, 0), "Untitled (\?\?\?\?)");
    // With the flag set the years form a range, and an end year of 0 leaves it open; with the flag
    // clear only the first year shows.
    EXPECT_EQ(MovieTitleLine("X-Files, (The)", "", true, 1998, 0), "The X-Files (1998-\?\?\?\?)");
    EXPECT_EQ(MovieTitleLine("Sopranos, (The)", "", true, 1999, 2007), "The Sopranos (1999-2007)");
    EXPECT_EQ(MovieTitleLine("Seven Samurai", "Shichinin no samurai", false, 1954, 0),
              "Seven Samurai <Shichinin no samurai> (1954)");
}

TEST(MovieTexts, attribute_line_joins_its_pieces)
{
    // Echoes the row number it is asked for, so the expected lines show which row each genre bit
    // maps to.
    const auto genre = [](int row) { return wxString::Format("g%d", row); };
    struct Row {
        const char* tag;
        int silentBw, mpaa, genres;
        std::vector<wxString> countries;
        const char* line;
    };
    // Genre bit n asks for row n + 1: 16 is bit 4 and gives g5, 1 << 17 gives g18. Bits 2 and 3
    // together give one fixed text in place of g3 and g4. In the first number 1 is silent and 2 is
    // b&w, so 3 gives both.
    const Row rows[] = {
        {"nothing", 0, 0, 0, {}, ""},
        {"silent", 1, 0, 0, {}, "silent"},
        {"b&w", 2, 0, 0, {}, "b&w"},
        {"both marks", 3, 0, 0, {}, "silent | b&w"},
        {"mpaa only", 0, 3, 0, {}, "PG-13"},
        {"genres in bit order", 0, 0, 1 | 16 | (1 << 17), {}, "g1, g5, g18"},
        {"bits 2 and 3 are one family text", 0, 0, 4 | 8 | 1, {}, "g1, children/family audience"},
        {"bit 2 alone is row 3", 0, 0, 4, {}, "g3"},
        {"countries", 0, 0, 0, {"USA", "France"}, "USA, France"},
        {"every piece", 2, 5, 2, {"Italy"}, "b&w | R-rated | g2 | Italy"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AttributeLine(r.silentBw, r.mpaa, r.genres, genre, r.countries), r.line) << r.tag;
}

// The dashed separator appears only when both texts are present; without awards the description
// comes back with no heading.
TEST(MovieTexts, awards_come_before_the_description)
{
    EXPECT_EQ(DescriptionWithAwards("A story.", ""), "A story.");
    EXPECT_EQ(DescriptionWithAwards("", "Oscar"), "- AWARDS -\n\nOscar");
    EXPECT_EQ(DescriptionWithAwards("A story.", "Oscar"), "- AWARDS -\n\nOscar\n\n- - - - - - -\n\nA story.");
    EXPECT_EQ(DescriptionWithAwards("", ""), "");
}

TEST(MovieTexts, rows_outside_the_database_fall_back_within_it)
{
    struct Row {
        const char* tag;
        int row, count, shown;
    };
    // Row 0 is a placeholder that the count includes, so 100 means rows 1 to 99. Each fallback
    // must itself lie below the count: 150 of 100 cannot use 17191 and gets 1, and with a count of
    // 1 even row 1 is beyond, which leaves 0.
    const Row rows[] = {
        {"a row of the database", 5, 100, 5},
        {"the last row", 99, 100, 99},
        {"beyond a large database: the fixed row", 30000, 20000, 17191},
        {"beyond a small database: the fixed row is beyond too", 150, 100, 1},
        {"negative", -4, 100, 1},
        {"the placeholder row", 0, 100, 1},
        {"an empty database", 3, 1, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MovieRowToShow(r.row, r.count), r.shown) << r.tag;
}

} // namespace
