// Blocked record tables, id lists, count pairs and the owned-state
// bookkeeping, on a real working copy.
#include "tests/app/collection_fixture.h"

#include "app/owned_media.h"

namespace collectiontest {
namespace {

// Tests the records of a user's collection: the packed texts they store, the tables that hold them
// and the bookkeeping when videos and packs come and go. The fixtures open a newly created
// collection, then call the program's own store and removal functions and read the global tables
// and counts back. Row 0 of the record tables is a placeholder, so 0 can mean "none" or end a
// chain, and the counts are one higher than the number of real records. Removing a record moves
// the last one into its place, so record numbers are looked up again after a removal.
TEST(IdList, rows_are_two_characters_without_zero)
{
    std::string list;
    // A row is written as row / 255 + 1 and row % 255 + 1, so neither character is zero and the
    // text can be kept as a C string. 254 gives 1, 255 and 255 gives 2, 1.
    for (int row : {0, 254, 255, 256})
        ASSERT_TRUE(AppendIdListRow(list, row));
    EXPECT_EQ(list, Pairs({1, 1, 1, 255, 2, 1, 2, 2}));
    EXPECT_EQ(DecodeIdList(list), (std::vector<int>{0, 254, 255, 256}));
    EXPECT_EQ(list.substr(0, 2), std::string(IdListRowZero));

    // The largest row still fits; beyond it nothing is appended.
    std::string big;
    EXPECT_TRUE(AppendIdListRow(big, kIdListMaxRow));
    // 254 * 255 + 254 = 65024 is the largest row two such characters can name.
    EXPECT_EQ(big, Pairs({255, 255}));
    EXPECT_FALSE(AppendIdListRow(big, kIdListMaxRow + 1));
    EXPECT_FALSE(AppendIdListRow(big, -1));
    // The two refused rows must not have left half a pair behind.
    EXPECT_EQ(big.size(), 2u);

    // An odd last character is ignored.
    EXPECT_EQ(DecodeIdList(Pairs({1, 3, 7})), (std::vector<int>{2}));
}

TEST(IdList, display_text_gives_blank_for_row_zero_and_nothing_outside)
{
    c4_View vocabulary;
    vocabulary.SetSize(3);
    col::Text(vocabulary[1]) = "mono";
    col::Text(vocabulary[2]) = "dts";
    const wxString sep(wxUniChar(0xA4));
    // The first pair is row 0, shown as a blank, the second is row 2. A separator follows each
    // item, the last one included.
    EXPECT_EQ(IdListToText(Pairs({1, 1, 1, 3}), vocabulary), " " + sep + "dts" + sep);
    EXPECT_EQ(IdListToText("", vocabulary), "");
    // Row 400 is far outside: an empty item, no read past the view.
    std::string outside;
    // Row 400 is written as 2, 146, a well-formed pair that the three-row vocabulary cannot
    // resolve. It still yields its separator, so the items after it keep their position.
    AppendIdListRow(outside, 400);
    AppendIdListRow(outside, 1);
    EXPECT_EQ(IdListToText(outside, vocabulary), sep + "mono" + sep);
}

class CountPairsTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        // The count pairs look up names in UserMediaTypeTable, which needs an open collection.
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
    }
};

TEST_F(CountPairsTest, increments_in_name_order_and_decrements_to_empty)
{
    std::string p;
    // A pair is the vocabulary row as one character followed by the count as another.
    IncrementCountPair(p, 5, UserMediaTypeTable);
    EXPECT_EQ(p, Pairs({5, 1}));
    IncrementCountPair(p, 5, UserMediaTypeTable);
    EXPECT_EQ(p, Pairs({5, 2}));
    // "DVD R0" (row 1) sorts before "DVD R4" (row 5), "VHS PAL" (9) after.
    IncrementCountPair(p, 9, UserMediaTypeTable);
    IncrementCountPair(p, 1, UserMediaTypeTable);
    EXPECT_EQ(p, Pairs({1, 1, 5, 2, 9, 1}));
    // The first call lowers the count from 2 to 1; the second brings it to 0 and takes the whole
    // pair out, since a zero character would end the text.
    DecrementCountPair(p, 5);
    DecrementCountPair(p, 5);
    EXPECT_EQ(p, Pairs({1, 1, 9, 1}));
    DecrementCountPair(p, 7); // not there: nothing changes
    EXPECT_EQ(p, Pairs({1, 1, 9, 1}));
    DecrementCountPair(p, 1);
    DecrementCountPair(p, 9);
    EXPECT_EQ(p, "");
}

TEST_F(CountPairsTest, a_256th_video_keeps_the_text_valid_and_the_true_count_shows)
{
    std::string p;
    // The count is one character and stops at 255. A step further would wrap to 0 and cut the text
    // short.
    for (int i = 0; i < 300; ++i)
        IncrementCountPair(p, 2, UserMediaTypeTable);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ((unsigned char)p[1], 255);
    EXPECT_TRUE(CountPairsValid(p, UserMediaTypeTable.GetSize()));

    // Through the records: 300 videos of one movie.
    for (int i = 0; i < 300; ++i)
        AddVideo(7, "DVD R1");
    const int rec = RecordOf(7);
    EXPECT_EQ(VideoCounts(7), Pairs({2, 255}));
    // The stored pair says 255, so the true number has to come from counting the videos
    // themselves.
    EXPECT_EQ(DisplayMediaCount(rec, false, 2), 300);
    EXPECT_EQ(CountOwnedOfType(rec, false, 2), 300);

    // Removing some keeps the stored count right once it falls below 255.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(RemoveOwnedVideo(RecordOf(7), col::FirstVideo(MovieRecord(RecordOf(7))), true));
    EXPECT_EQ(DisplayMediaCount(RecordOf(7), false, 2), 240);
    EXPECT_EQ(VideoCounts(7), Pairs({2, 240}));
}

TEST_F(CountPairsTest, validity_of_stored_texts)
{
    const int rows = UserMediaTypeTable.GetSize(); // 11
    struct Row { const char* tag; std::string text; bool valid; };
    // With 11 rows in the vocabulary, the highest key is 10. In the odd text the key 4 has no
    // count after it.
    const Row table[] = {
        {"empty", "", true},
        {"one pair", Pairs({2, 3}), true},
        {"odd length, as a wrapped count leaves it", Pairs({2, 3, 4}), false},
        {"key beyond the vocabulary", Pairs({11, 1}), false},
        {"key twice", Pairs({2, 1, 2, 1}), false},
    };
    for (const auto& r : table)
        EXPECT_EQ(CountPairsValid(r.text, rows), r.valid) << r.tag;
}

class BlockedTableTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
    }
    // Goes from a record to its movie; RecordOf goes the other way, and the tests use the two to
    // check each other.
    int DatabaseRowOf(int record) { return col::DatabaseRow(MovieRecord(record)); }
};

TEST_F(BlockedTableTest, record_1000_opens_a_second_block)
{
    // Record 0 is already there, so 999 additions fill the first block to its 1000 rows.
    for (int m = 1; m <= 999; ++m)
        ASSERT_EQ(AddCollectionItemRow(m), m);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 1);
    EXPECT_EQ(AddCollectionItemRow(1000), 1000);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 2);
    EXPECT_EQ(c4_View(col::Block(MovieRecordBlocks[1])).GetSize(), 1);
    // Record 1000 is found at block 1, row 0, because a block holds 1000 records.
    EXPECT_EQ(col::DatabaseRow(c4_View(col::Block(MovieRecordBlocks[1]))[0]), 1000);
    EXPECT_EQ(CollectionMovieCount, 1001);
    EXPECT_EQ(RecordOf(1000), 1000);
}

TEST_F(BlockedTableTest, removal_of_1001_records_moves_the_last_and_drops_its_block)
{
    for (int m = 1; m <= 1000; ++m)
        AddCollectionItemRow(m + 10); // record n holds movie n + 10
    // Give record 1000 a video and a pack element to see them follow.
    const int video = AddVideo(1010, "DVD R1");
    ASSERT_EQ(RecordOf(1010), 1000);
    // The current record is set to the one about to be moved, to see whether it is followed.
    CurrentMovieRecord = 1000;

    MovieRecord(5);
    // Record 1000, the last, is copied into place 5 and its old place is dropped, which empties
    // the second block. Whatever named record 1000 must now say 5: the movie's index entry, its
    // video's reference and the current record. Movie 15, which had record 5, no longer has one.
    RemoveCollectionItemRow(5);
    EXPECT_EQ(CollectionMovieCount, 1000);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 1);
    // The last block is now the first one, still full with records 0 to 999.
    EXPECT_EQ(MovieLastBlock.GetSize(), 1000);
    EXPECT_EQ(DatabaseRowOf(5), 1010);
    EXPECT_EQ(RecordOf(1010), 5);
    EXPECT_EQ(RecordOf(15), 0);
    EXPECT_EQ(col::Ref(OwnedVideoTable[video]), 5);
    EXPECT_EQ(CurrentMovieRecord, 5);

    // A second removal moves record 999 within the one block.
    RemoveCollectionItemRow(7);
    // The last record was 999, holding movie 1009, and it now fills place 7.
    EXPECT_EQ(CollectionMovieCount, 999);
    EXPECT_EQ(DatabaseRowOf(7), 999 + 10);
    EXPECT_EQ(RecordOf(1009), 7);
    EXPECT_EQ(MovieLastBlock.GetSize(), 999);

    // Removing the last record moves nothing.
    RemoveCollectionItemRow(998);
    EXPECT_EQ(CollectionMovieCount, 998);
    EXPECT_EQ(RecordOf(1008), 0);
    EXPECT_EQ(DatabaseRowOf(7), 1009);

    // Ids stay dense: every record is found by its movie.
    for (int r = 1; r < CollectionMovieCount; ++r)
        EXPECT_EQ(RecordOf(DatabaseRowOf(r)), r) << "record " << r;
}

TEST_F(BlockedTableTest, moved_record_takes_its_pack_elements_along)
{
    // Records 1 and 2; movie 21 (record 2) is in a pack.
    AddCollectionItemRow(20);
    // Saving the pack makes records 2 and 3 for its movies. Removing record 1 then moves record 3,
    // the one of movie 22.
    CEditedRecord e = NewPackRecord("Box", {21, 22});
    ASSERT_TRUE(SaveVideoRecord(e));
    ASSERT_EQ(RecordOf(21), 2);
    ASSERT_EQ(RecordOf(22), 3);
    RemoveCollectionItemRow(1);
    EXPECT_EQ(RecordOf(22), 1);
    // The element of movie 22 now names record 1.
    int found = 0;
    // The pack row names its first element and Next leads on until 0. Exactly one element may name
    // record 1, the moved one.
    for (int el = col::Ref(OwnedPackTable[e.m_PackRow]); el != 0; el = col::Next(OwnedPackElementTable[el]))
        if (col::Ref(OwnedPackElementTable[el]) == 1)
            ++found;
    EXPECT_EQ(found, 1);
}

TEST_F(BlockedTableTest, person_records_append_and_remove)
{
    // Persons 2, 4 and 6 get records 1, 2 and 3.
    for (int p = 1; p <= 3; ++p)
        AddCollectionPersonRow(p * 2);
    CurrentPersonRecord = 3;
    // Person 6 moves from record 3 into record 1, and the index entry of person 2 falls to 0,
    // meaning no record. The count of 3 is two persons and the placeholder.
    RemoveCollectionPersonRow(1);
    EXPECT_EQ(CollectionPersonCount, 3);
    EXPECT_EQ(col::RowId(PersonRecordIndex[6]), 1);
    EXPECT_EQ(col::RowId(PersonRecordIndex[2]), 0);
    EXPECT_EQ(CurrentPersonRecord, 1);
}

TEST_F(BlockedTableTest, toggle_clears_a_lone_loan_and_reports_the_record_empty)
{
    const int rec = AddCollectionItemRow(30);
    // The flag and the two counts are set by hand, so the counts must be made to agree with the
    // flag before the toggle lowers them.
    col::FlagWord(MovieRecord(rec)) = 64;
    OwnedMovieCount = 1;
    LoanedMovieCount = 1;
    log.filterStatus = 2;
    // With 64 cleared nothing is left in the record, and true tells the caller that it is empty.
    EXPECT_TRUE(ToggleItemFlag(false, 30, rec));
    EXPECT_EQ(col::FlagWord(MovieRecord(rec)), 0);
    EXPECT_EQ(LoanedMovieCount, 0);
    EXPECT_EQ(OwnedMovieCount, 0);
    EXPECT_EQ(log.reruns, 1); // the loaned-movies filter runs again
    ASSERT_EQ(log.ownedChanges.size(), 1u);
    EXPECT_EQ(log.ownedChanges[0], std::make_pair(30, false));

    // A rated record keeps its mark and is not empty; an owned filter reruns.
    col::FlagWord(MovieRecord(rec)) = 64 + 3;
    LoanedMovieCount = 1;
    log.filterStatus = 1;
    // Clearing 64 from 67 leaves 3, so the record still has something to keep and the answer is
    // false.
    EXPECT_FALSE(ToggleItemFlag(false, 30, rec));
    EXPECT_EQ(col::FlagWord(MovieRecord(rec)), 3);
    EXPECT_EQ(log.reruns, 2);
    // Wished and loaned (64 + 8) is not "loaned alone above the low bits".
    col::FlagWord(MovieRecord(rec)) = 128 + 8;
    log.filterStatus = -1;
    EXPECT_FALSE(ToggleItemFlag(false, 30, rec));
    EXPECT_EQ(col::FlagWord(MovieRecord(rec)), 128 + 8);
    EXPECT_EQ(log.reruns, 2);
}

// Fixture for storing videos and packs: it opens a new collection and offers helpers that build
// the records an editor would hand over. Most tests save such a record, then follow the chains and
// counts from the movie, the pack and the video to see that they still agree.
class VideoStoreTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
    }

    // A new pack of the movies, media type given; returns its row.
    int NewPack(const char* name, std::vector<int> movies, const char* mediaType = "DVD R1", const char* location = "")
    {
        CEditedRecord e = NewPackRecord(name, movies, mediaType, location);
        // The function returns a value, so a fatal ASSERT cannot be used here; a failed save is
        // reported and the test goes on.
        EXPECT_TRUE(SaveVideoRecord(e));
        // SaveVideoRecord changes the record it is given, for example its pack name, so the result
        // is kept for tests that look at it.
        lastPack = e;
        return e.m_PackRow;
    }

    std::vector<int> PackOrder()
    {
        // Row 0 of the pack table is the head of the sorted list, not a pack. The limit of 100
        // ends the walk if the chain should ever loop.
        std::vector<int> rows;
        for (int r = col::Next(OwnedPackTable[0]); r != 0 && rows.size() < 100; r = col::Next(OwnedPackTable[r]))
            rows.push_back(r);
        return rows;
    }

    std::string PackName(int row) { return (const char*)col::Text(OwnedPackTable[row]); }

    // Stores the single video of `movie` into the one-movie pack of
    // `packMovie`, as the editor does when a video joins a pack.
    bool MoveIntoPack(int pack, int video, int movie, int packMovie, const char* mediaType,
                      const char* location = "")
    {
        CEditedRecord e;
        e.m_StoreMode = kStoreMoveVideoIntoPack;
        e.m_IsPack = true;
        e.m_PackRow = pack;
        // Equal current and opening names mean the pack is not being renamed.
        e.m_PackName = e.m_OpeningPackName = PackName(pack);
        e.m_MediaTypeText = mediaType;
        e.m_Location = location;
        // Row 2 is DVD R1, the type of the videos that the tests move with this helper.
        e.m_PreviousMediaTypeRow = 2;
        e.m_MovedVideoRow = video;
        // Slot 0 is the video that joins. The slots from 1 on are the movies already in the pack,
        // and m_ElementCount counts just those, so the vector is one longer.
        e.m_ElementCount = 1;
        e.m_Elements.resize(2);
        e.m_Elements[0].m_Ref = movie;
        e.m_Elements[0].m_FirstVideo = video;
        e.m_Elements[1].m_Ref = packMovie;
        // The pack row's Ref names its first element, which in a one-movie pack is the element of
        // packMovie.
        e.m_Elements[1].m_FirstVideo = col::Ref(OwnedPackTable[pack]);
        return SaveVideoRecord(e);
    }

    CEditedRecord lastPack;
};

TEST_F(VideoStoreTest, same_pack_name_three_times_is_made_unique)
{
    const int a = NewPack("Trilogy", {1});
    const int b = NewPack("Trilogy", {2});
    const int c = NewPack("Trilogy", {3});
    EXPECT_EQ(PackName(a), "Trilogy");
    EXPECT_EQ(PackName(b), "Trilogy #2");
    EXPECT_EQ(PackName(c), "Trilogy #3");
    // The record handed to the store carries the name as it was made unique, in both fields, so a
    // later save from the same record does not look like a rename.
    EXPECT_EQ(lastPack.m_PackName, "Trilogy #3");
    EXPECT_EQ(lastPack.m_OpeningPackName, "Trilogy #3");
    EXPECT_EQ(PackRecordCount, 4);
    EXPECT_EQ(PackOrder(), (std::vector<int>{a, b, c}));
}

TEST_F(VideoStoreTest, renamed_pack_keeps_its_place_and_new_packs_sort_in)
{
    const int m = NewPack("Middle", {1});
    const int z = NewPack("zebra", {2});
    const int a = NewPack("Alpha", {3});
    EXPECT_EQ(PackOrder(), (std::vector<int>{a, m, z}));

    // Edits the pack in place: the opening name says what it was called, slot 1 names its existing
    // element and slot 0 stays empty because nothing joins.
    CEditedRecord e;
    e.m_StoreMode = kStoreEditedPack;
    e.m_IsPack = true;
    e.m_PackRow = m;
    e.m_PackName = "Zzz";
    e.m_OpeningPackName = "Middle";
    e.m_MediaTypeText = "DVD R1";
    e.m_PreviousMediaTypeRow = 2;
    e.m_ElementCount = 1;
    e.m_Elements.resize(2);
    e.m_Elements[1].m_Ref = 1;
    e.m_Elements[1].m_FirstVideo = col::Ref(OwnedPackTable[m]);
    ASSERT_TRUE(SaveVideoRecord(e));
    EXPECT_EQ(PackName(m), "Zzz");
    // A rename leaves the chain alone: Zzz stays where Middle was, between Alpha and zebra.
    EXPECT_EQ(PackOrder(), (std::vector<int>{a, m, z}));
    EXPECT_EQ(PackElementRecordCount, 4) << "the existing element was replaced, not added";
    EXPECT_EQ(PackCounts(1), Pairs({2, 1}));
}

TEST_F(VideoStoreTest, first_video_creates_the_record_and_makes_the_movie_owned)
{
    // The movie is made the current one before it has a record, so that CurrentMovieRecord can be
    // seen to follow when the store creates it.
    CurrentMovie = 42;
    const int row = AddVideo(42, "DVD R1");
    const int rec = RecordOf(42);
    ASSERT_GT(rec, 0);
    EXPECT_EQ(CurrentMovieRecord, rec);
    EXPECT_EQ(col::FirstVideo(MovieRecord(rec)), row);
    EXPECT_EQ(VideoCounts(42), Pairs({2, 1}));
    EXPECT_EQ(OwnedMovieCount, 1);
    // Becoming owned is reported once, with the movie and its new state.
    ASSERT_EQ(log.ownedChanges.size(), 1u);
    EXPECT_EQ(log.ownedChanges[0], std::make_pair(42, true));
    EXPECT_EQ(log.videosChanged, (std::vector<int>{42}));
    EXPECT_EQ(VideoRecordCount, 2);
    // A second video comes first in the chain and owns nothing new.
    const int second = AddVideo(42, "VHS PAL");
    // New videos go in at the head, so the chain runs from newest to oldest.
    EXPECT_EQ(VideoChain(rec), (std::vector<int>{second, row}));
    EXPECT_EQ(OwnedMovieCount, 1);
    EXPECT_EQ(VideoCounts(42), Pairs({2, 1, 9, 1}));
}

TEST_F(VideoStoreTest, editing_dvd_r1_to_dvd_r2_moves_the_count)
{
    const int row = AddVideo(8, "DVD R1");
    CEditedRecord e;
    // The row in m_FirstVideo is the video to change. The previous type tells the store which
    // count to lower: row 2 goes out and row 3, DVD R2, comes in.
    e.m_StoreMode = kStoreEditedVideo;
    e.m_MediaTypeText = "DVD R2";
    e.m_PreviousMediaTypeRow = 2;
    e.m_Elements.resize(1);
    e.m_Elements[0].m_Ref = 8;
    e.m_Elements[0].m_FirstVideo = row;
    ASSERT_TRUE(SaveVideoRecord(e));
    EXPECT_EQ(VideoCounts(8), Pairs({3, 1}));
    // The video stores the type as one less than its vocabulary row, so row 3 appears as 2, while
    // the count pairs use the row itself.
    EXPECT_EQ(col::MediaType(OwnedVideoTable[row]), 2);
    EXPECT_EQ(VideoRecordCount, 2);
    EXPECT_EQ(OwnedMovieCount, 1);
}

TEST_F(VideoStoreTest, new_pack_of_three_movies)
{
    const int pack = NewPack("Box", {11, 12, 13}, "DVD R2");
    EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 3);
    std::vector<int> movies;
    // Follows the pack's elements through their records to the movies. The limit of ten ends the
    // walk on a looped chain.
    for (int el = col::Ref(OwnedPackTable[pack]); el != 0 && movies.size() < 10; el = col::Next(OwnedPackElementTable[el]))
        movies.push_back(col::DatabaseRow(MovieRecord(col::Ref(OwnedPackElementTable[el]))));
    EXPECT_EQ(movies, (std::vector<int>{13, 12, 11})) << "last stored first";
    for (int m : {11, 12, 13}) {
        const int rec = RecordOf(m);
        const int link = col::FirstPackLink(MovieRecord(rec));
        ASSERT_GT(link, 0) << m;
        // The link is the way back from a movie to its pack, a separate table from the elements. A
        // Next of 0 shows that the movie has been linked just once.
        EXPECT_EQ(col::PackRef(OwnedPackLinkTable[link]), pack) << m;
        EXPECT_EQ(col::Next(OwnedPackLinkTable[link]), 0) << m;
        // Packs and single videos are counted in separate texts, so a movie that is in a pack
        // alone has an empty video count.
        EXPECT_EQ(PackCounts(m), Pairs({3, 1})) << m;
        EXPECT_EQ(VideoCounts(m), "") << m;
    }
    EXPECT_EQ(OwnedMovieCount, 3);
    EXPECT_EQ(PackLinkRecordCount, 4);
    EXPECT_EQ(PackElementRecordCount, 4);
}

TEST_F(VideoStoreTest, languages_sounds_subtitles_and_details_become_id_lists)
{
    const wxString sep(wxUniChar(0xA4));
    CEditedRecord e;
    e.m_StoreMode = kStoreNewVideo;
    e.m_MediaTypeText = "DVD R1";
    e.m_Elements.resize(1);
    CEditedElement& el = e.m_Elements[0];
    el.m_Ref = 9;
    // Languages and sounds belong together by position: blank with mono, klingon with dts surround
    // 6.1. Sorting has to move both lists alike or the pairs would be mixed up.
    el.m_LanguageValues = " " + sep + "klingon" + sep;
    el.m_SoundValues = "mono" + sep + "dts surround 6.1" + sep;
    // The blank item and the repeated one are meant to be dropped, leaving a single subtitle.
    el.m_SubtitleValues = "english (sdh)" + sep + " " + sep + "english (sdh)" + sep;
    el.m_DetailValues = "thx certified" + sep + "bonus: booklet" + sep;
    el.m_EditionValue = "My Own Cut";
    // The store writes the cleaned values back into the opening elements, so there must be a slot
    // for them.
    e.m_OpeningElements.resize(1);
    ASSERT_TRUE(SaveVideoRecord(e));
    const int row = e.m_Elements[0].m_FirstVideo;
    c4_RowRef v = OwnedVideoTable[row];
    // Pairs sorted by sound (longer first): (klingon, dts surround 6.1), (blank, mono).
    EXPECT_EQ(DecodeIdList((const char*)col::Languages(v)), (std::vector<int>{2, 0}));
    // 16 is the row of dts surround 6.1 and 1 the row of mono, in the same order as the languages
    // 2 and 0.
    EXPECT_EQ(DecodeIdList((const char*)col::SoundFormats(v)), (std::vector<int>{16, 1}));
    EXPECT_EQ(DecodeIdList((const char*)col::Subtitles(v)), (std::vector<int>{3}));
    EXPECT_EQ(DecodeIdList((const char*)col::Details(v)), (std::vector<int>{5, 26}));
    EXPECT_EQ(col::Edition(v), 11) << "a new text goes after the ten reserved rows";
    EXPECT_STREQ((const char*)col::Text(UserLanguageTable[2]), "klingon");
    // The opening value now matches what was stored, not what was typed.
    EXPECT_EQ(e.m_OpeningElements[0].m_SubtitleValues, "english (sdh)" + sep);
    EXPECT_EQ(e.m_OpeningElements[0].m_EditionValue, "My Own Cut");
    EXPECT_EQ(IdListToText((const char*)col::Languages(v), UserLanguageTable), "klingon" + sep + " " + sep);
}

TEST_F(VideoStoreTest, moving_a_single_video_into_a_pack_lowers_its_count_once_and_keeps_the_record)
{
    const int pack = NewPack("Box", {20}, "DVD R2");
    // The location is a file path, so this video makes movie 21 count as linked to a file.
    const int video = AddVideo(21, "DVD R1", "/films/one.mkv");
    AddVideo(22, "DVD R1"); // another movie's video, the last row, which moves
    const int rec = RecordOf(21);
    ASSERT_EQ(OwnedMovieCount, 3);
    ASSERT_EQ(FileLinkedMovieCount, 1);

    // The video's row is deleted and the movie gets a pack element and a link instead. For a
    // moment it has no video, yet its record must survive, because the new element refers to it.
    ASSERT_TRUE(MoveIntoPack(pack, video, 21, 20, "DVD R2", "shelf"));

    EXPECT_EQ(RecordOf(21), rec) << "the record the element names stays";
    EXPECT_EQ(VideoCounts(21), "");
    EXPECT_EQ(PackCounts(21), Pairs({3, 1}));
    EXPECT_EQ(PackCounts(20), Pairs({3, 1}));
    EXPECT_EQ(col::FirstVideo(MovieRecord(rec)), 0);
    // Three rows, placeholder included, have become two.
    EXPECT_EQ(VideoRecordCount, 2);
    EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 2);
    // The element names the record, the movie's link names the pack.
    const int element = col::Ref(OwnedPackTable[pack]);
    EXPECT_EQ(col::Ref(OwnedPackElementTable[element]), rec);
    EXPECT_EQ(col::PackRef(OwnedPackLinkTable[col::FirstPackLink(MovieRecord(rec))]), pack);
    // The other movie's video moved into the freed row and is still found.
    EXPECT_EQ(VideoChain(RecordOf(22)), (std::vector<int>{video}));
    EXPECT_EQ(OwnedMovieCount, 3);
    EXPECT_EQ(FileLinkedMovieCount, 0) << "its only file went with the video";

    // After a restart the same state is read back.
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(OwnedMovieCount, 3);
    EXPECT_EQ(FileLinkedMovieCount, 0);
    EXPECT_EQ(PackCounts(21), Pairs({3, 1}));
}

TEST_F(VideoStoreTest, a_store_that_would_put_a_movie_into_its_pack_twice_is_refused_before_any_write)
{
    const int pack = NewPack("Duo", {20, 21}, "DVD R2");
    const int video = AddVideo(21, "DVD R1"); // a single video of a movie the pack holds
    std::vector<std::string> shown;
    // The message is caught here instead of being shown. The function refers to the local vector,
    // so it is taken out again before the test ends.
    Seams().ShowSaveFailure = [&shown](const wxString& title, const wxString& text) {
        shown.push_back(std::string(title.utf8_str()) + ": " + std::string(text.utf8_str()));
    };
    // Slot 0 asks for a new video of movie 20, which slot 1 shows to be in the pack already.
    CEditedRecord added;
    added.m_StoreMode = kStoreAddVideoToPack;
    added.m_IsPack = true;
    added.m_PackRow = pack;
    added.m_PackName = added.m_OpeningPackName = PackName(pack);
    added.m_MediaTypeText = "DVD R2";
    added.m_ElementCount = 2;
    added.m_Elements.resize(3);
    added.m_Elements[0].m_Ref = 20;
    added.m_Elements[1].m_Ref = 20;
    added.m_Elements[2].m_Ref = 21;
    // Here the repeat lies within the new pack itself, which has no stored elements to compare
    // with.
    CEditedRecord twiceNew = NewPackRecord("Twice", {30, 31, 30});
    struct Case {
        const char* what;
        std::function<bool()> store;
    };
    const Case cases[] = {
        {"a single video moved into the pack of its movie", [&] { return MoveIntoPack(pack, video, 21, 20, "DVD R2"); }},
        {"a new video added to the pack of its movie", [&] { return SaveVideoRecord(added); }},
        {"a new pack naming a movie twice", [&] { return SaveVideoRecord(twiceNew); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        // Sizes and counts are taken before each attempt, so a partial write that is not undone
        // would show up as a difference.
        const int packs = OwnedPackTable.GetSize(), elements = OwnedPackElementTable.GetSize(),
                  links = OwnedPackLinkTable.GetSize(), videos = OwnedVideoTable.GetSize();
        const std::string counts20 = PackCounts(20), counts21 = PackCounts(21), videos21 = VideoCounts(21);
        EXPECT_FALSE(c.store());
        // Comparing the whole list also checks that the message comes exactly once.
        EXPECT_EQ(shown, (std::vector<std::string>{"You can't do that: This movie is already part of this pack"}));
        EXPECT_EQ(OwnedPackTable.GetSize(), packs);
        EXPECT_EQ(OwnedPackElementTable.GetSize(), elements);
        EXPECT_EQ(OwnedPackLinkTable.GetSize(), links);
        EXPECT_EQ(OwnedVideoTable.GetSize(), videos);
        EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 2);
        EXPECT_EQ(PackCounts(20), counts20);
        EXPECT_EQ(PackCounts(21), counts21);
        EXPECT_EQ(VideoCounts(21), videos21);
        // Beyond the numbers compared above, the records are checked for agreement with one
        // another; each fault found becomes a failure of its own.
        for (const wxString& fault : CheckOwnedMediaRecords())
            ADD_FAILURE() << fault.utf8_string();
    }
    // A movie a pack does not hold still joins it.
    const int solo = NewPack("Solo", {20}, "DVD R2");
    const int other = AddVideo(22, "DVD R1");
    shown.clear();
    EXPECT_TRUE(MoveIntoPack(solo, other, 22, 20, "DVD R2"));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(col::PackSize(OwnedPackTable[solo]), 2);
    Seams().ShowSaveFailure = nullptr;
    for (const wxString& fault : CheckOwnedMediaRecords())
        ADD_FAILURE() << fault.utf8_string();
}

TEST_F(VideoStoreTest, moving_a_single_video_into_a_pack_of_its_own_media_type)
{
    // The common case: a DVD R1 video joins a DVD R1 box.
    const int pack = NewPack("Box", {20}, "DVD R1");
    const int video = AddVideo(21, "DVD R1");
    const int rec = RecordOf(21);
    ASSERT_EQ(VideoCounts(21), Pairs({2, 1}));

    // The video count and the pack count both use key 2 here, so lowering one and raising the
    // other must not be mixed up or cancel out.
    ASSERT_TRUE(MoveIntoPack(pack, video, 21, 20, "DVD R1"));

    EXPECT_EQ(RecordOf(21), rec);
    EXPECT_EQ(VideoCounts(21), "") << "the single video is gone";
    EXPECT_EQ(PackCounts(21), Pairs({2, 1})) << "the movie is in one DVD R1 pack";
    EXPECT_EQ(PackCounts(20), Pairs({2, 1})) << "the pack's first movie is counted once still";
    EXPECT_EQ(col::FirstVideo(MovieRecord(rec)), 0);
    // The moved video was the only one, so just the placeholder row is left.
    EXPECT_EQ(VideoRecordCount, 1);
    EXPECT_EQ(col::PackSize(OwnedPackTable[pack]), 2);
    EXPECT_EQ(col::MediaType(OwnedPackTable[pack]), 1);
    EXPECT_EQ(OwnedMovieCount, 2);

    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(VideoCounts(21), "");
    EXPECT_EQ(PackCounts(21), Pairs({2, 1}));
    EXPECT_EQ(PackCounts(20), Pairs({2, 1}));
    EXPECT_EQ(OwnedMovieCount, 2);
}

TEST_F(VideoStoreTest, save_media_record_with_one_disc_stores_a_single_disc)
{
    const int first = AddVideo(8, "DVD R1");
    const int rec = RecordOf(8);
    CVideoRowValues values;
    values.m_Record = rec;
    // Vocabulary row 3 is stored as media type 2.
    values.m_MediaTypeRow = 3;
    values.m_DiscCount = 4;
    values.m_Location = "shelf 2";

    // A pack element taken out of its pack becomes a new one-disc video, at
    // the head of its movie's chain.
    const int extracted = SaveMediaRecord(values, 0, true);
    EXPECT_EQ(extracted, first + 1);
    EXPECT_EQ(VideoRecordCount, extracted + 1);
    c4_RowRef row = OwnedVideoTable[extracted];
    EXPECT_EQ(col::DiscCount(row), 1);
    EXPECT_EQ(col::MediaType(row), 2);
    EXPECT_EQ(col::Ref(row), rec);
    EXPECT_STREQ((const char*)col::Location(row), "shelf 2");
    EXPECT_EQ(VideoChain(rec), (std::vector<int>{extracted, first}));

    // Without the flag the editor's count is kept; a replaced row keeps its
    // place in the chain.
    values.m_DiscCount = 3;
    EXPECT_EQ(SaveMediaRecord(values, extracted, false), extracted);
    EXPECT_EQ(col::DiscCount(OwnedVideoTable[extracted]), 3);
    EXPECT_EQ(VideoChain(rec), (std::vector<int>{extracted, first}));
    // The flag has the same effect on a row that exists already: the 3 discs become 1, and no row
    // is added.
    EXPECT_EQ(SaveMediaRecord(values, extracted, true), extracted);
    EXPECT_EQ(col::DiscCount(OwnedVideoTable[extracted]), 1);
    EXPECT_EQ(VideoRecordCount, extracted + 1);
}

TEST_F(VideoStoreTest, linked_files_are_counted_once_per_movie)
{
    // The icon report is expected for the movie that is current.
    CurrentMovie = 30;
    AddVideo(30, "DVD R1", "/films/a.mkv");
    EXPECT_EQ(FileLinkedMovieCount, 1);
    EXPECT_EQ(log.fileIcons, (std::vector<int>{30}));
    AddVideo(30, "DVD R1", "/films/b.mkv");
    // A third file, this time on a pack, leaves the count at 1 because it counts movies and not
    // files.
    NewPack("Box", {30}, "DVD R1", "/films/box");
    EXPECT_EQ(FileLinkedMovieCount, 1);
    // Text that is not a file path leaves the movie unlinked.
    AddVideo(31, "DVD R1", "shelf 3");
    EXPECT_EQ(FileLinkedMovieCount, 1);
}

TEST_F(VideoStoreTest, new_video_moves_the_editor_to_the_owned_list)
{
    // Window 77 stands for the editor that is saving. It starts in list 4 under movie 55, which
    // has no video yet.
    log.editorWindow = 77;
    c4_Row entry;
    col::WindowId(entry) = 77;
    col::RowId(entry) = 55;
    OpenEditorLists[4].Add(entry);
    const int row = AddVideo(55, "DVD R1");
    EXPECT_EQ(OpenEditorLists[4].GetSize(), 0);
    // The entry has moved to list 2 and now carries the row of the stored video instead of the
    // movie's number.
    ASSERT_EQ(OpenEditorLists[2].GetSize(), 1);
    EXPECT_EQ(col::WindowId(OpenEditorLists[2][0]), 77);
    EXPECT_EQ(col::RowId(OpenEditorLists[2][0]), row);
}

TEST_F(VideoStoreTest, another_movies_video_row_is_refused)
{
    const int row = AddVideo(60, "DVD R1");
    CEditedRecord e;
    e.m_StoreMode = kStoreEditedVideo;
    e.m_MediaTypeText = "DVD R2";
    e.m_Elements.resize(1);
    // The row given below belongs to movie 60, so the record contradicts itself and must be
    // refused before movie 61 gets a record.
    e.m_Elements[0].m_Ref = 61;
    e.m_Elements[0].m_FirstVideo = row;
    EXPECT_FALSE(SaveVideoRecord(e));
    EXPECT_EQ(RecordOf(61), 0);
    EXPECT_EQ(col::MediaType(OwnedVideoTable[row]), 1);
    // A movie outside the database is refused too.
    e.m_Elements[0].m_Ref = DatabaseMovieCount + 5;
    // With no video row given, the movie number is the sole reason left to refuse.
    e.m_Elements[0].m_FirstVideo = 0;
    EXPECT_FALSE(SaveVideoRecord(e));
}

TEST_F(VideoStoreTest, removing_the_last_video_removes_an_empty_record)
{
    const int row = AddVideo(70, "DVD R1");
    AddVideo(71, "DVD R2");
    const int rec = RecordOf(70);
    // Without its last video the record of movie 70 has nothing to keep, so both the video row and
    // the record go. Movie 71 then moves down in both tables, which is why its record and chain
    // are looked up afresh below.
    ASSERT_TRUE(RemoveOwnedVideo(rec, row, true));
    EXPECT_EQ(RecordOf(70), 0);
    EXPECT_EQ(OwnedMovieCount, 1);
    EXPECT_EQ(CollectionMovieCount, 2);
    EXPECT_EQ(VideoChain(RecordOf(71)).size(), 1u);
    // The moved video must name the moved record, or the chain and the reference back would
    // disagree.
    EXPECT_EQ(col::Ref(OwnedVideoTable[VideoChain(RecordOf(71))[0]]), RecordOf(71));
    // Row 40 is not a video of this movie, and the removal answers false.
    EXPECT_FALSE(RemoveOwnedVideo(RecordOf(71), 40, true));
}

} // namespace
} // namespace collectiontest
