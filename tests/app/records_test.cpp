// Blocked record tables, id lists, count pairs and the owned-state
// bookkeeping, on a real working copy.
#include "tests/app/collection_fixture.h"

namespace collectiontest {
namespace {

TEST(IdList, rows_are_two_characters_without_zero)
{
    std::string list;
    for (int row : {0, 254, 255, 256})
        ASSERT_TRUE(AppendIdListRow(list, row));
    EXPECT_EQ(list, Pairs({1, 1, 1, 255, 2, 1, 2, 2}));
    EXPECT_EQ(DecodeIdList(list), (std::vector<int>{0, 254, 255, 256}));
    EXPECT_EQ(list.substr(0, 2), std::string(IdListRowZero));

    // The largest row still fits; beyond it nothing is appended.
    std::string big;
    EXPECT_TRUE(AppendIdListRow(big, kIdListMaxRow));
    EXPECT_EQ(big, Pairs({255, 255}));
    EXPECT_FALSE(AppendIdListRow(big, kIdListMaxRow + 1));
    EXPECT_FALSE(AppendIdListRow(big, -1));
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
    EXPECT_EQ(IdListToText(Pairs({1, 1, 1, 3}), vocabulary), " " + sep + "dts" + sep);
    EXPECT_EQ(IdListToText("", vocabulary), "");
    // Row 400 is far outside: an empty item, no read past the view.
    std::string outside;
    AppendIdListRow(outside, 400);
    AppendIdListRow(outside, 1);
    EXPECT_EQ(IdListToText(outside, vocabulary), sep + "mono" + sep);
}

class CountPairsTest : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        ASSERT_EQ(Open(), CollectionOpenResult::Created);
    }
};

TEST_F(CountPairsTest, increments_in_name_order_and_decrements_to_empty)
{
    std::string p;
    IncrementCountPair(p, 5, UserMediaTypeTable);
    EXPECT_EQ(p, Pairs({5, 1}));
    IncrementCountPair(p, 5, UserMediaTypeTable);
    EXPECT_EQ(p, Pairs({5, 2}));
    // "DVD R0" (row 1) sorts before "DVD R4" (row 5), "VHS PAL" (9) after.
    IncrementCountPair(p, 9, UserMediaTypeTable);
    IncrementCountPair(p, 1, UserMediaTypeTable);
    EXPECT_EQ(p, Pairs({1, 1, 5, 2, 9, 1}));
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
    int DatabaseRowOf(int record) { return col::DatabaseRow(MovieRecord(record)); }
};

TEST_F(BlockedTableTest, record_1000_opens_a_second_block)
{
    for (int m = 1; m <= 999; ++m)
        ASSERT_EQ(AddCollectionItemRow(m), m);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 1);
    EXPECT_EQ(AddCollectionItemRow(1000), 1000);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 2);
    EXPECT_EQ(c4_View(col::Block(MovieRecordBlocks[1])).GetSize(), 1);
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
    CurrentMovieRecord = 1000;

    MovieRecord(5);
    RemoveCollectionItemRow(5);
    EXPECT_EQ(CollectionMovieCount, 1000);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 1);
    EXPECT_EQ(MovieLastBlock.GetSize(), 1000);
    EXPECT_EQ(DatabaseRowOf(5), 1010);
    EXPECT_EQ(RecordOf(1010), 5);
    EXPECT_EQ(RecordOf(15), 0);
    EXPECT_EQ(col::Ref(OwnedVideoTable[video]), 5);
    EXPECT_EQ(CurrentMovieRecord, 5);

    // A second removal moves record 999 within the one block.
    RemoveCollectionItemRow(7);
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
    CEditedRecord e;
    e.m_StoreMode = kStoreNewPack;
    e.m_IsPack = true;
    e.m_PackName = "Box";
    e.m_MediaTypeText = "DVD R1";
    e.m_ElementCount = 2;
    e.m_Elements.resize(3);
    e.m_Elements[1].m_Ref = 21;
    e.m_Elements[2].m_Ref = 22;
    ASSERT_TRUE(SaveVideoRecord(e));
    ASSERT_EQ(RecordOf(21), 2);
    ASSERT_EQ(RecordOf(22), 3);
    RemoveCollectionItemRow(1);
    EXPECT_EQ(RecordOf(22), 1);
    // The element of movie 22 now names record 1.
    int found = 0;
    for (int el = col::Ref(OwnedPackTable[e.m_PackRow]); el != 0; el = col::Next(OwnedPackElementTable[el]))
        if (col::Ref(OwnedPackElementTable[el]) == 1)
            ++found;
    EXPECT_EQ(found, 1);
}

TEST_F(BlockedTableTest, person_records_append_and_remove)
{
    for (int p = 1; p <= 3; ++p)
        AddCollectionPersonRow(p * 2);
    CurrentPersonRecord = 3;
    RemoveCollectionPersonRow(1);
    EXPECT_EQ(CollectionPersonCount, 3);
    EXPECT_EQ(col::RowId(PersonRecordIndex[6]), 1);
    EXPECT_EQ(col::RowId(PersonRecordIndex[2]), 0);
    EXPECT_EQ(CurrentPersonRecord, 1);
}

TEST_F(BlockedTableTest, toggle_clears_a_lone_loan_and_reports_the_record_empty)
{
    const int rec = AddCollectionItemRow(30);
    col::FlagWord(MovieRecord(rec)) = 64;
    OwnedMovieCount = 1;
    LoanedMovieCount = 1;
    log.filterStatus = 2;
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

} // namespace
} // namespace collectiontest
