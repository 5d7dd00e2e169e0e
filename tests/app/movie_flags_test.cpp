// The movie flag words, the loan fields, the person rating and the
// collection counters, checked against a recount after every kind of change.
#include "app/movie_flags.h"

#include "app/format.h"
#include "tests/app/collection_fixture.h"

using namespace collectiontest;

namespace {

// Checks the flag word of a movie record, the loan fields, the person ratings and the counters
// kept beside them. The fixture opens a new collection for each test; Store passes the values of
// the icons to StoreMovieFlags, and ExpectCountersMatchRecount compares the kept counters with a
// recount of the collection. The word holds the rating in its lowest three bits, the mark as 8 or
// 16 and the loan as 64. A record exists while a movie has something to keep, so the tests also
// follow records that are made, removed and moved.
class MovieFlagsTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
    }

    // Stores the icons' values for the movie, as the page does after a click.
    MovieFlagResult Store(int movie, int what, int rating, int mark, int loan, const char* borrower = "",
                          int date = 0)
    {
        // In the calls below `what` is 0 for a rating click, 2 for a mark and 4 for a loan. The
        // word is built from all three icon values whichever was clicked, so a caller has to pass
        // the unchanged ones too; -1 clears a value.
        MovieFlagChange c;
        c.m_What = what;
        c.m_RatingValue = rating;
        c.m_MarkValue = mark;
        c.m_LoanValue = loan;
        c.m_Borrower = borrower;
        c.m_LoanDate = date;
        return StoreMovieFlags(movie, c);
    }

    void ExpectCountersMatchRecount(const char* after)
    {
        // The kept counters are copied before the recount runs, so the two sets are taken
        // independently.
        const CollectionCounts kept = CurrentCounts(), counted = RecountCollection();
        EXPECT_EQ(kept.m_RatedMovies, counted.m_RatedMovies) << after;
        EXPECT_EQ(kept.m_OwnedMovies, counted.m_OwnedMovies) << after;
        EXPECT_EQ(kept.m_FileLinkedMovies, counted.m_FileLinkedMovies) << after;
        EXPECT_EQ(kept.m_LoanedMovies, counted.m_LoanedMovies) << after;
        EXPECT_EQ(kept.m_WishedMovies, counted.m_WishedMovies) << after;
        EXPECT_EQ(kept.m_OrderedMovies, counted.m_OrderedMovies) << after;
        EXPECT_EQ(kept.m_RatedPersons, counted.m_RatedPersons) << after;
    }
};

TEST(MovieFlagWordTest, icon_values_build_and_read_back_the_word)
{
    // A rating icon runs from 0 (awful) to 6 (excellent) and is stored as 7 minus its value, which
    // leaves 0 in the word for unrated. Good and wished, icons 4 and 0, give 7 - 4 + 8 = 11.
    struct Row {
        const char* tag;
        int rating, mark, loan, word;
    } rows[] = {
        {"nothing", -1, -1, -1, 0},
        {"excellent", 6, -1, -1, 1},
        {"awful", 0, -1, -1, 7},
        {"good and wished", 4, 0, -1, 3 + 8},
        {"ordered", -1, 1, -1, 16},
        {"loaned", -1, -1, 0, 64},
        {"loan impossible leaves the bit clear", -1, -1, -2, 0},
        {"everything", 5, 1, 0, 2 + 16 + 64},
    };
    for (const Row& r : rows) {
        const int word = MakeMovieFlagWord(r.rating, r.mark, r.loan);
        EXPECT_EQ(word, r.word) << r.tag;
        EXPECT_EQ(RatingIconValue(word), r.rating) << r.tag;
        EXPECT_EQ(MarkIconValue(word), r.mark) << r.tag;
        // Loan values -1 and -2 both leave the bit clear, so the icon value cannot be read back;
        // just loaned or not is compared.
        EXPECT_EQ(FlagIsLoaned(word), r.loan == 0) << r.tag;
    }
}

TEST(MovieFlagWordTest, loan_date_of_the_last_day_of_the_year)
{
    // 2010 * 372 + 11 * 31 + 31 = 748092, which is also 2011 * 372.
    EXPECT_EQ(MakeDateValue(2010, 11, 31), 748092);
    SetLoanStore("Ann", 748092);
    EXPECT_EQ(S(LoanDateText), "DEC 31, 2010");
}

TEST_F(MovieFlagsTest, rating_a_movie_without_record_creates_it_and_unrating_removes_it)
{
    // With movie 40 as the current one, CurrentMovieRecord has to follow its record, both when the
    // rating creates it and when another removal moves it.
    CurrentMovie = 40;
    Store(30, 0, 3, -1, -1); // another movie's record, made first
    const MovieFlagResult r = Store(40, 0, 6, -1, -1);
    ASSERT_NE(r.m_Record, 0);
    EXPECT_EQ(col::DatabaseRow(MovieRecord(r.m_Record)), 40);
    EXPECT_EQ(col::FlagWord(MovieRecord(r.m_Record)), 1);
    EXPECT_EQ(CurrentMovieRecord, r.m_Record);
    EXPECT_EQ(RatedMovieCount, 2);

    // Un-rating the movie of the first record moves the last record (40's)
    // into its id; the page's record follows.
    const int first = RecordOf(30);
    Store(30, 0, -1, -1, -1);
    EXPECT_EQ(RecordOf(30), 0);
    EXPECT_EQ(RecordOf(40), first);
    EXPECT_EQ(CurrentMovieRecord, first);
    EXPECT_EQ(RatedMovieCount, 1);
    ExpectCountersMatchRecount("unrate");
}

TEST_F(MovieFlagsTest, counters_move_only_when_a_mark_really_changes)
{
    // Un-rating a movie that was never rated, or un-marking one never
    // marked, must not lower a counter.
    Store(50, 0, 4, -1, -1);
    Store(51, 0, -1, -1, -1);
    EXPECT_EQ(RatedMovieCount, 1);
    Store(52, 2, -1, -1, -1);
    EXPECT_EQ(WishedMovieCount, 0);
    EXPECT_EQ(OrderedMovieCount, 0);
    Store(53, 4, -1, -1, -1);
    EXPECT_EQ(LoanedMovieCount, 0);

    // "good" to "excellent" rewrites the bits and leaves the counter.
    Store(50, 0, 6, -1, -1);
    EXPECT_EQ(FlagRating(MovieFlagWord(50)), 1);
    EXPECT_EQ(RatedMovieCount, 1);

    // Wished to ordered, then unmarked.
    Store(50, 2, 6, 0, -1);
    EXPECT_EQ(WishedMovieCount, 1);
    Store(50, 2, 6, 1, -1);
    // The mark field counts from 1, as 0 is unmarked: icon value 1 (ordered) is stored as 16,
    // which reads as 2.
    EXPECT_EQ(FlagMark(MovieFlagWord(50)), 2);
    EXPECT_EQ(WishedMovieCount, 0);
    EXPECT_EQ(OrderedMovieCount, 1);
    Store(50, 2, 6, -1, -1);
    EXPECT_EQ(OrderedMovieCount, 0);
    EXPECT_EQ(WishedMovieCount, 0);
    ExpectCountersMatchRecount("marks");
}

TEST_F(MovieFlagsTest, a_loan_stores_borrower_and_date_and_its_end_keeps_them)
{
    // The owned video keeps the record alive, which the last step relies on when it clears the
    // whole word.
    const int video = AddVideo(60, "DVD R2");
    ASSERT_NE(video, 0);
    Store(60, 4, -1, -1, 0, "Ann Lee", 748092);
    const int record = RecordOf(60);
    EXPECT_EQ(MovieFlagWord(60), 64);
    EXPECT_EQ(std::string((const char*)col::LoanBorrower(MovieRecord(record))), "Ann Lee");
    EXPECT_EQ(col::LoanDate(MovieRecord(record)), 748092);
    EXPECT_EQ(LoanedMovieCount, 1);
    LoadLoanStore(record);
    EXPECT_EQ(S(LoanBorrowerText), "Ann Lee");

    // A rating click on a loaned movie keeps the loan and writes no borrower.
    Store(60, 0, 2, -1, 0, "someone else", 1);
    EXPECT_EQ(std::string((const char*)col::LoanBorrower(MovieRecord(record))), "Ann Lee");

    Store(60, 4, 2, -1, -1);
    // The rating of the click before stays, 7 - 2 = 5, and the 64 of the loan is gone.
    EXPECT_EQ(MovieFlagWord(60), 5);
    EXPECT_EQ(LoanedMovieCount, 0);
    EXPECT_EQ(std::string((const char*)col::LoanBorrower(MovieRecord(record))), "Ann Lee");

    // Un-rating a movie that still owns a video keeps its record with word 0.
    Store(60, 0, -1, -1, -1);
    EXPECT_EQ(RecordOf(60), record);
    EXPECT_EQ(MovieFlagWord(60), 0);
    ExpectCountersMatchRecount("loan");
}

TEST_F(MovieFlagsTest, counters_equal_a_recount_after_every_kind_of_change)
{
    // Marks, loans, owned videos and packs, files and person ratings,
    // interleaved; after each the kept counters equal a recount.
    struct Step {
        const char* tag;
        std::function<void()> run;
    };
    // The steps build on one another, so their order counts: movie 12 gets its file before it is
    // lent, and it is lent before that video is removed.
    const std::vector<Step> steps = {
        {"rate", [&] { Store(10, 0, 3, -1, -1); }},
        {"wish", [&] { Store(11, 2, -1, 0, -1); }},
        {"own a file", [&] { AddVideo(12, "avi", "/films/twelve.avi"); }},
        {"lend the owned movie", [&] { Store(12, 4, -1, -1, 0, "Bo", 1); }},
        {"order the rated movie", [&] { Store(10, 2, 3, 1, -1); }},
        {"pack of two", [&] { auto e = NewPackRecord("Box", {10, 13}, "DVD R1", "/films/box"); SaveVideoRecord(e); }},
        {"remove the lent movie's video", [&] {
             const int rec = RecordOf(12);
             RemoveOwnedVideo(rec, col::FirstVideo(MovieRecord(rec)), true);
         }},
        {"rate a person", [&] { StorePersonRating(7, 6); }},
        {"rate a second person", [&] { StorePersonRating(8, 0); }},
        {"re-rate the person", [&] { StorePersonRating(7, 2); }},
        {"unrate a person never rated", [&] { StorePersonRating(9, -1); }},
        {"unrate the person", [&] { StorePersonRating(7, -1); }},
        {"unmark and unrate", [&] { Store(10, 2, -1, -1, -1); }},
        {"unwish", [&] { Store(11, 2, -1, -1, -1); }},
    };
    for (const Step& s : steps) {
        s.run();
        ExpectCountersMatchRecount(s.tag);
    }
    // Movie 11 was wished and nothing else, so its record goes with the mark. Of the persons, 8
    // stays rated, since icon value 0 is a rating; 7 was unrated and 9 never had one.
    EXPECT_EQ(RecordOf(11), 0);
    EXPECT_EQ(RatedPersonCount, 1);
}

TEST_F(MovieFlagsTest, flags_and_person_ratings_read_back_after_save_and_reopen)
{
    CurrentPerson = 5;
    Store(20, 0, 6, 1, -1);
    StorePersonRating(5, 1);
    EXPECT_NE(CurrentPersonRecord, 0);
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    // 7 - 6 = 1 for the rating and 16 for ordered: a rating click stores the mark passed with it.
    EXPECT_EQ(MovieFlagWord(20), 1 + 16);
    EXPECT_EQ(PersonRatingValue(5), 1);
    EXPECT_EQ(RatedMovieCount, 1);
    EXPECT_EQ(OrderedMovieCount, 1);
    EXPECT_EQ(RatedPersonCount, 1);
}

TEST_F(MovieFlagsTest, a_rating_save_cut_at_every_step_leaves_the_old_or_the_new_rating)
{
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Each round cuts the save one file operation later and starts from whatever the round before
    // left in the file. The loop ends with the first save that finishes before its cut is reached.
    for (int failAt = 0; failAt < 200; ++failAt) {
        ASSERT_EQ(Reopen(), CollectionOpenResult::Opened) << failAt;
        const int before = MovieFlagWord(20);
        // Taking the rating from the round number makes it differ from one round to the next, so
        // that old and new words can be told apart.
        const int rating = failAt % 7;
        Store(20, 0, rating, -1, -1);
        CutFileOps ops;
        ops.failAt = failAt;
        ops.crash = true;
        SetFileOps(&ops);
        const SaveResult r = Save();
        // ops lives for one round, so it is detached before the collection is opened again and
        // before it goes out of scope.
        SetFileOps(nullptr);
        const bool reached = ops.count > failAt;
        ASSERT_EQ(Reopen(), CollectionOpenResult::Opened) << failAt;
        const int after = MovieFlagWord(20);
        EXPECT_TRUE(after == before || after == MakeMovieFlagWord(rating, -1, -1)) << failAt;
        if (!reached) {
            EXPECT_EQ(r, SaveResult::Saved);
            EXPECT_EQ(after, MakeMovieFlagWord(rating, -1, -1));
            break;
        }
        // CopyFailed has to mean that the file was not replaced; here the new rating is no longer
        // an accepted outcome.
        if (r == SaveResult::CopyFailed) {
            EXPECT_EQ(after, before) << failAt;
        }
        ExpectCountersMatchRecount("reopened");
    }
}

TEST_F(MovieFlagsTest, rows_outside_the_database_change_nothing)
{
    // Movie rows run from 1 to DatabaseMovieCount - 1, so 0 and the count itself are the nearest
    // rows outside.
    EXPECT_EQ(Store(0, 0, 3, -1, -1).m_Record, 0);
    EXPECT_EQ(Store(DatabaseMovieCount, 0, 3, -1, -1).m_Record, 0);
    EXPECT_FALSE(StorePersonRating(-1, 3));
    EXPECT_FALSE(StorePersonRating(DatabasePersonCount, 3));
    EXPECT_EQ(RatedMovieCount, 0);
    EXPECT_EQ(RatedPersonCount, 0);
    // An empty collection counts 1, because row 0 stands for no record.
    EXPECT_EQ(CollectionMovieCount, 1);
}

} // namespace
