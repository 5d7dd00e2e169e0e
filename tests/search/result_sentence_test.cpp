// The result-count sentence: counts, nouns, the three branches and the fit
// into one or two lines.
#include "search/result_sentence.h"

#include "tests/search/wx_print.h"

#include <gtest/gtest.h>

namespace {

// An empty entry falls back to the text, so a filter built from a value and a text carries the
// same words in both fields. With the value alone, both stay empty.
SentenceFilter F(int value, const wxString& text = wxString(), const wxString& entry = wxString())
{
    SentenceFilter f;
    f.m_Value = value;
    f.m_Text = text;
    f.m_Entry = entry.empty() ? text : entry;
    return f;
}

// The callback answers that the collection owns something, so a count of 0 under the "owned"
// filter leads to the ordinary empty sentence. A test that wants the sentence for an empty
// collection must replace it.
SentenceInput Movies(int n)
{
    SentenceInput in;
    in.m_ListsMovies = true;
    in.m_RowCount = n;
    in.m_CollectionOwnsAnything = [] { return true; };
    return in;
}

TEST(ResultSentenceTest, counts_group_every_three_digits)
{
    // 999 and 1000 stand on either side of the first comma. 1001 shows that a group keeps its
    // leading zeros, since the remainder 1 must be written as "001". 2,000,000,000 is close to the
    // largest 32-bit int and has three commas.
    struct Row {
        int n;
        const char* text;
    } rows[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1001, "1,001"}, {1500, "1,500"},
                {1234567, "1,234,567"}, {2000000000, "2,000,000,000"}};
    for (const Row& r : rows)
        EXPECT_EQ(FormatResultCount(r.n), r.text) << r.n;
}

TEST(ResultSentenceTest, text_search_sentences)
{
    // The flag for chosen words decides between "There are" and "contain the string". The number
    // agrees in different ways: 1 takes a singular noun and "contains", while 0 takes a singular
    // noun but keeps "contain".
    struct Row {
        const char* tag;
        bool chosen;
        int n, kind;
        const char* sentence;
    } rows[] = {
        {"whole list", false, 1234, 0, "There are 1,234 movies and series"},
        {"one", false, 1, 0, "There is 1 movie and series"},
        {"none", false, 0, 0, "There is no movie and series at all"},
        {"chosen, none: singular", true, 0, 0, "0 movie and series contain the string"},
        {"chosen, one", true, 1, 1, "1 movie contains the string"},
        {"chosen, three", true, 3, 1, "3 movies contain the string"},
        {"series filter names the noun", false, 12, 2, "There are 12 series"},
        {"a million", true, 1234567, 1, "1,234,567 movies contain the string"},
    };
    for (const Row& r : rows) {
        SentenceInput in = Movies(r.n);
        in.m_TextSearch = true;
        in.m_ChosenWords = r.chosen;
        // The entry is set even when its value is 0, so the first rows also show that a filter
        // present with value 0 counts as not set. Value 1 narrows the noun to movies and value 2
        // to series.
        in.m_MovieFilters[8] = F(r.kind);
        EXPECT_EQ(BuildResultSentence(in).m_Sentence, r.sentence) << r.tag;
    }
    SentenceInput persons;
    persons.m_ListsMovies = false;
    persons.m_TextSearch = true;
    persons.m_RowCount = 2;
    EXPECT_EQ(BuildResultSentence(persons).m_Sentence, "There are 2 persons");
}

TEST(ResultSentenceTest, movie_filter_sentences)
{
    // The filters sit in a map, so the order in which a row writes them has no effect. The place
    // in the sentence does not follow the key either: the genre under 53 comes before the noun and
    // the year under 7 after it. Filter 6 chooses the verb, with 1 for own, 2 for loaned and 3 for
    // wish. Filters 51, 57, 58 and 61 describe a video and turn "The encyclopedia has" into "There
    // are videos of".
    struct Row {
        const char* tag;
        int n;
        std::map<int, SentenceFilter> filters;
        const char* sentence;
    } rows[] = {
        {"nothing set", 1234, {}, "The encyclopedia has 1,234 movies and series"},
        {"nothing set, empty", 0, {}, "The encyclopedia has no movie and series"},
        {"owned comedy from 1999", 12, {{6, F(1, "owned")}, {53, F(3, "comedy")}, {7, F(4, "1999")}},
         "You own videos of 12 comedy movies and series from 1999"},
        {"owned video files", 3, {{6, F(1, "owned")}, {56, F(2, "{ video file }")}},
         "You own video files of 3 movies and series"},
        {"owned, empty", 0, {{6, F(1, "owned")}}, "You don't own any videos of movie and series"},
        {"positively rated", 5, {{5, F(3, "positively rated")}}, "You've positively rated 5 movies and series"},
        {"loaned", 3, {{6, F(2, "loaned")}}, "You loaned videos of 3 movies and series"},
        {"wished", 2, {{6, F(3, "wished")}}, "You wish 2 movies and series"},
        {"same genre twice named once", 4, {{53, F(3, "drama")}, {54, F(3, "drama")}},
         "The encyclopedia has 4 drama movies and series"},
        {"two genres", 4, {{53, F(3, "comedy")}, {54, F(5, "drama")}},
         "The encyclopedia has 4 comedy/drama movies and series"},
        {"edition not repeated, braces dropped", 2,
         {{61, F(1, "director's cut edition")}, {51, F(2, "{ widescreen }")}},
         "There are videos of 2 movies and series with widescreen image, director's cut edition"},
        {"details in reverse filter order", 7,
         {{8, F(1)}, {57, F(1, "English")}, {58, F(2, "French")}},
         "There are videos of 7 movies with French subtitle, English language"},
        {"MPAA and country", 2, {{12, F(3, "PG")}, {55, F(4, "France")}},
         "The encyclopedia has 2 PG movies and series from France"},
    };
    for (const Row& r : rows) {
        // A new input for each row keeps the filters of one sentence out of the next.
        SentenceInput in = Movies(r.n);
        in.m_MovieFilters = r.filters;
        EXPECT_EQ(BuildResultSentence(in).m_Sentence, r.sentence) << r.tag;
    }
}

TEST(ResultSentenceTest, videos_mode_counts_videos)
{
    // The row count of 40 and the video count of 12 differ so that a sentence built from the wrong
    // one is noticed.
    SentenceInput in = Movies(40);
    in.m_VideosMode = true;
    in.m_VideoCount = 12;
    in.m_MovieFilters[6] = F(6, "wished and available");
    EXPECT_EQ(BuildResultSentence(in).m_Sentence,
              "There are 12 videos available in stores of movies and series that you wish");
    // Value 5 drops the wish and, with it, the words about movies. The comparison is exact, so the
    // space at the end of the expected sentence belongs to it. With no videos the noun comes back
    // in the singular.
    in.m_MovieFilters[6] = F(5, "available");
    EXPECT_EQ(BuildResultSentence(in).m_Sentence, "There are 12 videos available in stores ");
    in.m_VideoCount = 0;
    EXPECT_EQ(BuildResultSentence(in).m_Sentence, "There isn't any videos available in stores of movie and series");
    EXPECT_EQ(BuildResultSentence(in).m_Count, 0);
}

TEST(ResultSentenceTest, an_empty_collection_says_it_owns_nothing)
{
    // Three things come together here: no rows, the "owned" filter, and a callback that says
    // nothing is owned. The count is then -1 and not 0, which lets a caller tell this case from a
    // search that found nothing.
    SentenceInput in = Movies(0);
    in.m_MovieFilters[6] = F(1, "owned");
    in.m_CollectionOwnsAnything = [] { return false; };
    ResultSentence s = BuildResultSentence(in);
    EXPECT_EQ(s.m_Sentence, "You don't own any video at all");
    EXPECT_EQ(s.m_Count, -1);
    EXPECT_TRUE(s.m_NothingOwned);
    // Just the callback's answer changes, so the flag must come from it and not from the empty
    // result.
    in.m_CollectionOwnsAnything = [] { return true; };
    EXPECT_FALSE(BuildResultSentence(in).m_NothingOwned);
}

TEST(ResultSentenceTest, person_filter_sentences)
{
    // The text of an age filter holds the upper limit alone, so "< 40 years old" with value 5
    // needs its lower limit of 30 added, while value 2 has none. A detail under filter 3 replaces
    // the profession of filter 2, and its plural goes on the head word: "directors of
    // photography". Under filter 4, values 1 and 2 become a verb, "You've rated", but value 4
    // becomes an adjective before the noun.
    struct Row {
        const char* tag;
        int n;
        std::map<int, SentenceFilter> filters;
        const char* sentence;
    } rows[] = {
        {"nothing", 0, {}, "There isn't any person"},
        {"younger than 10", 3, {{1, F(2, "< 10 years old")}}, "There are 3 persons younger than 10"},
        {"between 30 and 40", 3, {{1, F(5, "< 40 years old")}}, "There are 3 persons between 30 and 40 years old"},
        {"deceased directors", 4, {{1, F(1, "deceased")}, {2, F(1, "director")}}, "There are 4 deceased directors"},
        {"profession plural", 2, {{2, F(1, "actor")}}, "There are 2 actors"},
        {"the second profession", 56240, {{2, F(2, "actor")}}, "There are 56,240 actors"},
        {"a later profession", 10104, {{2, F(1, "director")}}, "There are 10,104 directors"},
        {"one of a later profession", 1, {{2, F(3, "writer")}}, "There is 1 writer"},
        {"a profession's detail", 7, {{2, F(6, "cinematographer")}, {3, F(1, "director of photography")}},
         "There are 7 directors of photography"},
        {"rated", 12, {{4, F(1, "rated")}}, "You've rated 12 persons"},
        {"positively rated none", 0, {{4, F(2, "positively rated")}}, "You haven't positively rated any person"},
        {"rating word", 1, {{4, F(4, "excellent")}}, "There is 1 excellent person"},
    };
    for (const Row& r : rows) {
        // The input is built without the Movies helper, so the ownership callback keeps its
        // default; these sentences about persons are formed without setting it.
        SentenceInput in;
        in.m_ListsMovies = false;
        in.m_RowCount = r.n;
        in.m_PersonFilters = r.filters;
        EXPECT_EQ(BuildResultSentence(in).m_Sentence, r.sentence) << r.tag;
    }
}

TEST(ResultSentenceTest, the_sentence_fits_at_10_then_8_points_then_on_two_lines)
{
    // Fixed widths of 7 and 5 pixels a character make the limits easy to compute. The 30
    // characters need 210 pixels at 10 points and 150 at 8, and the first two calls offer 4 pixels
    // more than that.
    auto at10 = [](const wxString& s) { return 7 * static_cast<int>(s.length()); };
    auto at8 = [](const wxString& s) { return 5 * static_cast<int>(s.length()); };
    const wxString s = "There are 12 movies and series"; // 30 characters
    SentenceLines l = FitSentence(s, 30 * 7 + 4, at10, at8);
    EXPECT_EQ(l.m_Points, 10);
    EXPECT_EQ(l.m_Line1, s);
    l = FitSentence(s, 30 * 5 + 4, at10, at8);
    EXPECT_EQ(l.m_Points, 8);
    EXPECT_TRUE(l.m_Line2.empty()) << "fits at 8 points: one line";
    // In 104 pixels at 8 points, "There are 12 movies" takes 95, and adding " and" would take 115.
    // The break therefore falls at the space after "movies", and that space is on neither line.
    l = FitSentence(s, 20 * 5 + 4, at10, at8);
    EXPECT_EQ(l.m_Points, 8);
    EXPECT_EQ(l.m_Line1, "There are 12 movies");
    EXPECT_EQ(l.m_Line2, "and series");
    // The first word alone needs 32 * 5 = 160 pixels, far more than the 20 offered, so there is no
    // space at which a first line would fit. The sentence then stays whole on line one instead of
    // being cut inside a word.
    l = FitSentence("Unbreakablesentencewithoutspaces at", 20, at10, at8);
    EXPECT_EQ(l.m_Points, 8);
    EXPECT_EQ(l.m_Line1, "Unbreakablesentencewithoutspaces at");
    EXPECT_TRUE(l.m_Line2.empty());
}

} // namespace
