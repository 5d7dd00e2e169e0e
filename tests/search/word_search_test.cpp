// The title and name word search on a small database written by the
// builder: a dozen titles and names with accents, hyphens, articles, second
// titles and repeated words, and its word index as the program stores it.
#include "search/word_search.h"

#include "app/schema.h"
#include "app/storage_rules.h"
#include "app/textkeys.h"
#include "services/thread.h"
#include "tests/search/wx_print.h"
#include "tests/support/small_database.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Title = testsupport::SmallMovie;

// The stored forms: the article behind the title.
const Title kTitles[] = {
    {"Matrix, (The)", "", 1999},
    {"Matrix Reloaded, (The)", "", 2003},
    {"Matrix Revolutions, (The)", "", 2003},
    {"Spider-Man", "", 2002},
    {"Spider-Man 2", "", 2004},
    {"Am\xe9lie", "Le fabuleux destin d'Am\xe9lie Poulain", 2001},
    {"\xc9" "cole des femmes, (L')", "", 1936},
    {"Ecole de la chair, (L')", "", 1998},
    {"Gone with the Wind", "", 1939},
    {"Wind Rises, (The)", "", 2013},
    {"New York, New York", "", 1977},
    {"Voyage de Chihiro, (Le)", "Spirited Away", 2001},
    {"Night at the Museum", "", 2006},
    {"Night at the Museumland", "", 2009},
    {"Edge of Tomorrow", "", 2014},
    {"Eden", "", 2012},
    {"Eel", "", 1997},
    {"Emma", "", 1996},
    {"Encanto", "", 2021},
    {"Enemy", "", 2013},
    // "in rome" stands first inside "Latin Rome", then as words of their own.
    {"Latin Rome in Rome", "", 2011},
};

// The names are Latin-1 bytes, as in the titles. Grace Kelly stands before Gene Kelly here, while
// the search for "kelly" expects Gene first, so that test does not simply repeat the order of this
// array.
const char* const kNames[] = {
    "Grace Kelly", "Gene Kelly", "Jean-Luc Godard", "Fran\xe7ois Truffaut", "Alfred Hitchcock", "Kim Novak",
};

// The database is written and opened once for the whole suite, as the tests just read it. The
// search object is a plain member, and since the framework builds a new fixture for each test, no
// chosen words or result lists carry over.
class WordSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        storage_rules::Install();
        ms_Dir = new testsupport::TempDir();
        std::string error;
        ASSERT_TRUE(testsupport::WriteSmallMovieDatabase(ms_Dir->file("english.movies.dat"),
                                                         {std::begin(kTitles), std::end(kTitles)},
                                                         {std::begin(kNames), std::end(kNames)}, &error))
            << error;
        // The database is opened from the file written just above. If that step failed, the ASSERT
        // has already returned and this pointer is still null, which the deletes in the teardown
        // accept.
        ms_Database = new testsupport::BoundDatabase(ms_Dir->file("english.movies.dat"));
    }
    static void TearDownTestSuite()
    {
        // The order matters here. The workers read the tables in the background, so they get up to
        // five seconds to end before the database goes, and the folder that holds its file is
        // removed last.
        WaitForWorkers(std::chrono::seconds(5));
        delete ms_Database;
        ms_Database = nullptr;
        delete ms_Dir;
        ms_Dir = nullptr;
    }

    // The movie row of a stored title.
    static int Movie(const char* title)
    {
        // The search starts at row 1, so row 0 is never reported as a movie. The title must be
        // given in its stored form, with the article behind it.
        for (int r = 1; r < MovieTable.GetSize(); ++r)
            if (std::string(col::Title(MovieTable[r])) == title)
                return r;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and -1 returned; as no row has that number, the comparison in the test fails too.
        ADD_FAILURE() << "no movie " << title;
        return -1;
    }
    static int Person(const char* name)
    {
        for (int r = 1; r < PersonTable.GetSize(); ++r)
            if (std::string(col::Text(PersonTable[r])) == name)
                return r;
        ADD_FAILURE() << "no person " << name;
        return -1;
    }

    // Waits until the level-0 pass has published everything.
    static void WaitForLevel0(WordSearch& s)
    {
        // This polls every 2 milliseconds for at most 500 rounds, about a second, and leaves as
        // soon as all rows are ready. The check after the loop tells a finished pass from a wait
        // that ran out.
        for (int i = 0; i < 500 && !s.RowsReady(s.RowCount()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(s.RowsReady(s.RowCount()));
    }

    // This copies the rows published so far and not the full count. At level 0 a test must
    // therefore call WaitForLevel0 first, or it may see just the beginning of the list.
    static std::vector<wxString> Entries(const WordSearch& s)
    {
        std::vector<wxString> out;
        for (int i = 0; i < s.AvailableRows(); ++i)
            out.push_back(s.EntryText(i));
        return out;
    }
    // The level equals the number of chosen words. The lists of earlier levels are kept, so a test
    // may ask for any level it has reached.
    static std::vector<int> Results(WordSearch& s, int level)
    {
        std::vector<int> out;
        RowList& list = s.Results(level);
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.At(i));
        return out;
    }

    // Types t letter by letter as the type-ahead does, then chooses the
    // selected suggestion.
    static void TypeAndChoose(WordSearch& s, SearchBoxTexts& box, const wxString& t)
    {
        // Level 0 is started by the first letter of the first word alone; the suggestions for
        // later words come from the Choose before. The text must not be empty, since its first
        // character picks the bucket.
        if (box.m_WordCount == 0 && box.m_Typed.empty()) {
            s.StartSearch(t[0]);
            WaitForLevel0(s);
        }
        ASSERT_EQ(s.ShowSuggestions(t, box), MatchResult::Matched) << t;
        // Choose works on the selected row, so the match above has to succeed first. The word
        // chosen is the first entry that begins with the text, which need not be the text itself.
        // A failed ASSERT ends this helper and not the test that called it.
        ASSERT_FALSE(s.Choose(s.m_Selected, box).m_Refused) << t;
    }

    WordSearch& Titles() { return m_Titles; }

    static inline testsupport::TempDir* ms_Dir = nullptr;
    static inline testsupport::BoundDatabase* ms_Database = nullptr;

    // The first argument selects titles; the test on names passes false with its own level-0
    // function. One test replaces the pass with a lambda so as to control when words arrive.
    WordSearch m_Titles{true, TitleSuggestionLevel0, StartSuggestions};
};

using W = std::vector<wxString>;

TEST_F(WordSearchTest, a_bucket_of_more_than_six_words_shows_six_at_once_and_the_pass_brings_the_rest)
{
    WordSearch& s = Titles();
    // Eight words of the titles begin with e, two more than the six that are read at once. The
    // check on available rows asks for at least six because the background pass may already have
    // added the others.
    s.StartSearch('e');
    EXPECT_EQ(s.m_SearchBucket, 14);
    EXPECT_EQ(s.RowCount(), 8);
    EXPECT_GE(s.AvailableRows(), 6) << "the first six words are read at once";
    WaitForLevel0(s);
    // Alphabetical, accents folded, the plain letter first.
    EXPECT_EQ(Entries(s), (W{"ecole", latin1::ToWx("\xe9" "cole"), "eden", "edge", "eel", "emma", "encanto", "enemy"}));
}

TEST_F(WordSearchTest, typed_text_selects_the_first_entry_it_begins_and_refuses_what_none_continues)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    s.StartSearch('e');
    WaitForLevel0(s);
    ASSERT_EQ(s.ShowSuggestions("e", box), MatchResult::Matched);
    EXPECT_EQ(s.m_Selected, 0);
    EXPECT_EQ(box.m_Typed, "e");
    EXPECT_EQ(box.m_Completion, "cole");

    // The selection moves forward past "ecole", its accented twin, "eden" and "edge" to "eel".
    // Because the place of this match is remembered, the next check with "ed" fails although two
    // such words exist further up.
    ASSERT_EQ(s.ShowSuggestions("ee", box), MatchResult::Matched);
    EXPECT_EQ(s.EntryText(s.m_Selected), "eel");
    EXPECT_EQ(box.m_Completion, "l");
    // Matching resumes where the last match stood: no entry from "eel" on
    // begins with "ed".
    EXPECT_EQ(s.ShowSuggestions("ed", box), MatchResult::NoMatch);
    EXPECT_EQ(box.m_Typed, "ee") << "a refused character is not taken";
    EXPECT_EQ(s.ShowSuggestions("eex", box), MatchResult::NoMatch);
    EXPECT_EQ(box.m_Typed, "ee");
}

TEST_F(WordSearchTest, an_accented_entry_matches_its_base_letter_but_not_the_other_way)
{
    // Folding works in one direction: an accent in the entry may be ignored, but an accent that
    // was typed is a demand the entry must meet. Someone without the key can reach every accented
    // word, and someone who types it gets a narrower match.
    struct Row {
        const char* entry;
        const char* typed;
        bool matches;
    } rows[] = {
        {"\xe9" "cole", "e", true},     // é matches e
        {"\xe9" "cole", "\xe9", true},  // and itself
        {"ecole", "\xe9", false},       // e never matches é
        {"Ecole", "e", false},          // no case folding
        {"fran\xe7ois", "franc", true}, // ç as c
        {"eel", "", true},              // empty text matches the first entry
        {"ee", "eel", false},           // the entry is too short
    };
    for (const Row& r : rows)
        EXPECT_EQ(EntryBeginsWith(latin1::ToWx(r.entry), latin1::ToWx(r.typed)), r.matches)
            << r.entry << " / " << r.typed;
}

TEST_F(WordSearchTest, a_match_beyond_the_published_words_waits_for_them_and_ends_when_the_pass_ends)
{
    // A pass that the test runs by hand: the first six at once, the rest
    // when the test says.
    RowList list;
    // The ticket ties Append and Finish to one pass. It is declared before the search, like the
    // list and the vector of remaining words, because the lambda refers to all three and they must
    // outlive it.
    RowList::Ticket ticket;
    std::vector<int> rest;
    WordSearch s(true, list, [&](bool, int bucket) {
        // StartSearch is called twice in this test, so the words left from the first pass must go
        // before the second fills the vector again.
        rest.clear();
        c4_View index = col::Block(TitleWordIndex[bucket]);
        // Row 0 is the head of the chain and not a word, so it is left out of the count. The same
        // row serves below as the start of the walk, and a link of 0 marks the end.
        const int count = index.GetSize() - 1;
        ticket = list.Restart(count);
        int r = col::Next(index[0]);
        // Six rows go into the list and the other two, "encanto" and "enemy", wait in the vector.
        // The cast to void gives both branches of the conditional the same type.
        for (int i = 0; r != 0; ++i, r = col::Next(index[r]))
            i < 6 ? (void)list.Append(ticket, r) : rest.push_back(r);
        return count;
    });
    SearchBoxTexts box;
    s.StartSearch('e');
    ASSERT_EQ(s.ShowSuggestions("e", box), MatchResult::Matched);
    EXPECT_EQ(s.ShowSuggestions("en", box), MatchResult::Pending) << "no word of the first six begins with en";
    EXPECT_EQ(box.m_Typed, "e");
    EXPECT_EQ(s.ContinueMatch(box), MatchResult::Pending) << "nothing came yet";
    // With the seventh word published, the waiting text "en" is tried again and found, without the
    // user typing anything more.
    list.Append(ticket, rest[0]);
    EXPECT_EQ(s.ContinueMatch(box), MatchResult::Matched);
    EXPECT_EQ(s.EntryText(s.m_Selected), "encanto");
    EXPECT_EQ(s.ShowSuggestions("ene", box), MatchResult::Pending) << "\"enemy\" is the eighth word";
    EXPECT_EQ(box.m_Typed, "en");
    list.Append(ticket, rest[1]);
    list.Finish(ticket);
    EXPECT_EQ(s.ContinueMatch(box), MatchResult::Matched);
    // "enemy" is the eighth word, so its row is 7. Five rows are visible, and the first of them
    // must be 8 - 5 = 3 to bring it into view.
    EXPECT_EQ(s.m_Selected, 7);
    EXPECT_EQ(box.m_Typed, "ene");
    EXPECT_EQ(box.m_Completion, "my");
    EXPECT_EQ(s.m_FirstRow, 3) << "eight entries: the last one shown at the bottom of five";

    // A pass that ends early (stopped, or made stale) ends the wait: the ding.
    s.StartSearch('e');
    ASSERT_EQ(s.ShowSuggestions("e", box), MatchResult::Matched);
    // "enem" would match the eighth word, but this pass has published six. Once it is finished
    // nothing more can come, so the wait must end in a refusal instead of staying open.
    ASSERT_EQ(s.ShowSuggestions("enem", box), MatchResult::Pending);
    list.Finish(ticket);
    EXPECT_EQ(s.ContinueMatch(box), MatchResult::NoMatch);
    EXPECT_FALSE(s.HasPendingMatch());
}

TEST_F(WordSearchTest, the_first_word_lists_its_titles_in_order_and_its_followers_in_chain_order)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    // Seven titles hold "the", counting an article stored behind its title. Three of them continue
    // with "matrix" and two with "wind", yet each follower is listed once, because the repeats
    // stand next to each other in the chain.
    TypeAndChoose(s, box, "the");
    EXPECT_EQ(box.m_WordCount, 1);
    EXPECT_EQ(box.m_Chosen, "the");
    EXPECT_EQ(box.m_Typed, "");
    // Title order ignores the article: Gone..., Matrix..., Night..., Wind.
    EXPECT_EQ(Results(s, 1),
              (std::vector<int>{Movie("Gone with the Wind"), Movie("Matrix, (The)"), Movie("Matrix Reloaded, (The)"),
                                Movie("Matrix Revolutions, (The)"), Movie("Night at the Museum"),
                                Movie("Night at the Museumland"), Movie("Wind Rises, (The)")}));
    // Level 1 keeps the chain's order, only adjacent repeats dropped.
    EXPECT_EQ(Entries(s), (W{"matrix", "museum", "museumland", "wind"}));
    EXPECT_EQ(s.m_Selected, 0);
    EXPECT_EQ(box.m_Completion, "matrix");
}

TEST_F(WordSearchTest, further_words_narrow_the_titles_and_suggest_what_follows_sorted_once)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    TypeAndChoose(s, box, "the");
    TypeAndChoose(s, box, "matrix");
    EXPECT_EQ(box.m_Chosen, "the matrix");
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Movie("Matrix, (The)"), Movie("Matrix Reloaded, (The)"),
                                                Movie("Matrix Revolutions, (The)")}));
    // "The Matrix" itself is among the results but adds no suggestion, as it ends with the chosen
    // words.
    EXPECT_EQ(Entries(s), (W{"reloaded", "revolutions"}));
    // A row can be chosen by number without typing first. Row 1 is "revolutions", the third chosen
    // word, which makes the level 3 and leaves one title.
    ChooseResult r = s.Choose(1, box);
    EXPECT_EQ(r.m_Level, 3);
    EXPECT_EQ(r.m_FirstResult, Movie("Matrix Revolutions, (The)"));
    EXPECT_FALSE(r.m_HasSuggestions) << "nothing follows the end of the title";
    EXPECT_EQ(box.m_Completion, "");
    EXPECT_EQ(s.ResultCount(3), 1);
}

TEST_F(WordSearchTest, a_word_repeated_in_a_title_counts_the_title_once)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    // The title reads as "new york new york". "new" occurs twice and is followed by "york" both
    // times, which gives one title and one suggestion. Each further choice extends the phrase, so
    // the suggestions alternate until three words are chosen.
    TypeAndChoose(s, box, "new");
    EXPECT_EQ(Results(s, 1), (std::vector<int>{Movie("New York, New York")}));
    EXPECT_EQ(Entries(s), (W{"york"}));
    TypeAndChoose(s, box, "york");
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Movie("New York, New York")}));
    EXPECT_EQ(Entries(s), (W{"new"}));
    TypeAndChoose(s, box, "new");
    EXPECT_EQ(box.m_Chosen, "new york new");
    EXPECT_EQ(Entries(s), (W{"york"}));
}

TEST_F(WordSearchTest, hyphens_split_words_and_second_titles_are_searched_too)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    TypeAndChoose(s, box, "spider");
    EXPECT_EQ(Entries(s), (W{"man"}));
    TypeAndChoose(s, box, "man");
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Movie("Spider-Man"), Movie("Spider-Man 2")}));
    // The "2" comes from the second film alone; the first ends with "man" and has nothing to
    // suggest.
    EXPECT_EQ(Entries(s), (W{"2"}));

    SearchBoxTexts second;
    TypeAndChoose(s, second, "spirited");
    EXPECT_EQ(Results(s, 1), (std::vector<int>{Movie("Voyage de Chihiro, (Le)")}));
    TypeAndChoose(s, second, "away");
    // The exact search of "spirited away" in the title's key fails; the
    // second title's key holds it.
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Movie("Voyage de Chihiro, (Le)")}));
    std::string key;
    // FindChosen also hands back the key it searched. Here that key holds the title, with its
    // article moved to the front, followed by the second title, so words from both are found in
    // one string.
    EXPECT_NE(s.FindChosen(Movie("Voyage de Chihiro, (Le)"), "spirited away", key), std::string::npos);
    EXPECT_EQ(key, "le voyage de chihiro spirited away");
}

TEST_F(WordSearchTest, from_the_third_word_a_title_holding_the_text_inside_a_longer_word_is_dropped)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    TypeAndChoose(s, box, "night");
    TypeAndChoose(s, box, "at");
    TypeAndChoose(s, box, "the");
    EXPECT_EQ(Entries(s), (W{"museum", "museumland"}));
    // The text "museum" is a full word and also the beginning of "museumland". It selects row 0,
    // and choosing that row makes it a whole word, which drops the title with the longer one.
    ASSERT_EQ(s.ShowSuggestions("museum", box), MatchResult::Matched);
    ASSERT_FALSE(s.Choose(0, box).m_Refused);
    EXPECT_EQ(Results(s, 4), (std::vector<int>{Movie("Night at the Museum")}));
}

TEST_F(WordSearchTest, the_chosen_words_are_found_as_whole_words_past_an_earlier_occurrence_inside_a_word)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    TypeAndChoose(s, box, "in");
    TypeAndChoose(s, box, "rome");
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Movie("Latin Rome in Rome")}));
    EXPECT_EQ(Entries(s), W{}) << "nothing follows the whole words; \"in\" follows \"latin rome\"";
    std::string key;
    // In "latin rome in rome" the letters "in rome" first occur at 3, inside "latin", and as whole
    // words at 11. Stopping at the first place would wrongly suggest "in". "rome" alone is a whole
    // word at 6, so there the first occurrence counts.
    EXPECT_EQ(s.FindChosen(Movie("Latin Rome in Rome"), "in rome", key), 11u);
    EXPECT_EQ(s.FindChosen(Movie("Latin Rome in Rome"), "rome", key), 6u);
    EXPECT_EQ(s.FindChosen(Movie("Night at the Museumland"), "night at the museum", key), std::string::npos);
}

TEST_F(WordSearchTest, names_are_searched_across_their_end)
{
    WordSearch s(false, NameSuggestionLevel0, StartSuggestions);
    SearchBoxTexts box;
    TypeAndChoose(s, box, "kelly");
    // Choosing the surname first works because a name is treated as a ring: after "kelly" comes
    // the first name again. Once both words are chosen the ring is closed and nothing is left to
    // suggest.
    EXPECT_EQ(Results(s, 1), (std::vector<int>{Person("Gene Kelly"), Person("Grace Kelly")}));
    // The last word of a name is followed by its first.
    EXPECT_EQ(Entries(s), (W{"gene", "grace"}));
    TypeAndChoose(s, box, "grace");
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Person("Grace Kelly")}));
    EXPECT_EQ(Entries(s), W{}) << "the whole name is chosen";

    SearchBoxTexts hyphen;
    TypeAndChoose(s, hyphen, "jean");
    EXPECT_EQ(Entries(s), (W{"luc"}));
    TypeAndChoose(s, hyphen, "luc");
    EXPECT_EQ(Results(s, 2), (std::vector<int>{Person("Jean-Luc Godard")}));
    EXPECT_EQ(Entries(s), (W{"godard"}));
    WaitForWorkers(std::chrono::seconds(5));
}

TEST_F(WordSearchTest, a_twentieth_word_is_refused)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    TypeAndChoose(s, box, "new");
    ASSERT_EQ(Entries(s), (W{"york"}));
    // The count is set by hand, which reaches the limit without a title of twenty words. With 19
    // chosen the next is refused and the box stays unchanged; with 18 it is accepted and the count
    // becomes 19.
    box.m_WordCount = 19;
    ChooseResult r = s.Choose(0, box);
    EXPECT_TRUE(r.m_Refused);
    EXPECT_EQ(box.m_WordCount, 19);
    EXPECT_EQ(box.m_Chosen, "new");
    box.m_WordCount = 18;
    r = s.Choose(0, box);
    EXPECT_FALSE(r.m_Refused) << "the nineteenth word is the last level";
    EXPECT_EQ(box.m_WordCount, 19);
    EXPECT_TRUE(s.Choose(99, box).m_Refused) << "an entry that is not there";
}

TEST_F(WordSearchTest, backspace_and_escape_take_back_the_typed_text_and_the_chosen_words)
{
    WordSearch& s = Titles();
    SearchBoxTexts box;
    TypeAndChoose(s, box, "the");
    TypeAndChoose(s, box, "matrix");
    // Two typed letters at level 2 set up the three presses below: the first two each remove a
    // letter, and the third finds no typed text and reaches for the chosen words.
    ASSERT_EQ(s.ShowSuggestions("re", box), MatchResult::Matched);

    // Backspace removes typed letters, then moves the last word back.
    TakeBackResult r = s.TakeBack(false, box);
    EXPECT_FALSE(r.m_LevelChanged);
    EXPECT_EQ(box.m_Typed, "r");
    r = s.TakeBack(false, box);
    EXPECT_EQ(box.m_Typed, "");
    EXPECT_EQ(box.m_Completion, "reloaded") << "the empty text selects the first suggestion";
    r = s.TakeBack(false, box);
    EXPECT_TRUE(r.m_LevelChanged);
    EXPECT_EQ(r.m_Level, 1);
    EXPECT_EQ(box.m_Chosen, "the");
    EXPECT_EQ(box.m_Typed, "matrix");
    EXPECT_EQ(s.Level(), 1);
    EXPECT_EQ(s.EntryText(s.m_Selected), "matrix");
    // Going back a level does not search again: the seven titles found for "the" are still in the
    // list of level 1.
    EXPECT_EQ(s.ResultCount(1), 7) << "the kept list of level 1";

    // Escape with chosen words drops the typed text and the last word.
    r = s.TakeBack(true, box);
    EXPECT_TRUE(r.m_LevelChanged);
    EXPECT_EQ(r.m_Level, 0);
    EXPECT_TRUE(r.m_ShowAll);
    EXPECT_TRUE(r.m_HideList) << "Escape at level 0 hides the list";
    EXPECT_EQ(box.m_Chosen, "");
    EXPECT_EQ(box.m_Typed, "");
    EXPECT_FALSE(s.TakeBack(true, box).m_Acted) << "an empty box";

    // Backspace to level 0 shows the first word as typed text again.
    SearchBoxTexts again;
    // Both keys can lead back to level 0, but they treat the list differently: Backspace keeps it
    // open, with the word ready for editing, while Escape closes it.
    TypeAndChoose(s, again, "wind");
    r = s.TakeBack(false, again);
    EXPECT_TRUE(r.m_ShowAll);
    EXPECT_FALSE(r.m_HideList);
    EXPECT_EQ(again.m_Typed, "wind");
    EXPECT_EQ(s.EntryText(s.m_Selected), "wind");
    // Escape without chosen words clears the typed text and hides the list.
    r = s.TakeBack(true, again);
    EXPECT_TRUE(r.m_HideList);
    EXPECT_EQ(again.m_Typed, "");
    EXPECT_EQ(again.m_Completion, "");
}

TEST_F(WordSearchTest, suggestions_are_sorted_by_code_unit_and_kept_once)
{
    // The repeats of "a" and "b" are not adjacent, so they can be dropped just after sorting.
    // Bytes compare as unsigned values: "B" (0x42) comes before "a" (0x61), and the accented e
    // (0xE9) comes last. This differs from level 0, where the accented word stands right after its
    // plain form.
    std::vector<std::string> texts{"b", "a", "\xe9", "e", "a", "B", "b"};
    WordSearch::SortSuggestions(texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"B", "a", "b", "e", "\xe9"}));
}

} // namespace
