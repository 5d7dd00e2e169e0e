// Opening the collection on real files: the working copy, a new collection's
// exact seed, the repair of an existing one, the record pass and its
// counters, and every refusal.
#include "tests/app/collection_fixture.h"
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

namespace collectiontest {
namespace {

// Follows a table's chain from row 0, the list head, through each row's next number until a 0 ends
// it, and returns the rows in chain order. Row 0 itself is not part of the result.
std::vector<int> Chain(const c4_View& v)
{
    std::vector<int> rows;
    // The size test only matters for a broken chain. A loop would never reach 0, so the walk gives
    // up after GetSize() + 1 rows; in a table of 3 rows that is 4, more than a sound chain can
    // hold, so the comparison fails instead of hanging.
    for (int r = col::Next(v[0]); r != 0 && (int)rows.size() <= v.GetSize(); r = col::Next(v[r]))
        rows.push_back(r);
    return rows;
}

// The expected chain of a table whose rows are already stored in chain order: Sequential(3) is {1,
// 2, 3}. It starts at 1 because row 0 is the head.
std::vector<int> Sequential(int n)
{
    std::vector<int> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back(i);
    return rows;
}

TEST_F(CollectionTest, missing_collection_seeds_a_new_one_without_a_stale_working_copy)
{
    // A working copy left by an earlier run must not come back.
    mkdir(dir.file("Tmp").c_str(), 0777);
    testsupport::WriteFile(working, "left over");
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_EQ(access(collection.c_str(), F_OK), -1) << "the collection file is written only by a save";

    // Asserted rather than expected, because the loop below reads rows 0 to 38 without checking
    // that they exist.
    ASSERT_EQ(CollectionInfoView.GetSize(), 39);
    for (int r = 0; r < 39; ++r) {
        int expected = 0;
        // Info rows 2, 3 and 4 hold the three change stamps, made here from the arguments 0, 4 and
        // 8.
        if (r >= 2 && r <= 4)
            expected = StampFrom(4 * (r - 2));
        if (r == 8) expected = 2;
        if (r == 9 || r == 19) expected = 1;
        if (r == 29) expected = 18;
        EXPECT_EQ(col::InfoValue(CollectionInfoView[r]), expected) << "info row " << r;
    }
    // The stamps in memory must match the stored ones: index i goes with info row i + 2, so both
    // loops use the same three arguments.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CurrentChangeStamps[i], StampFrom(4 * i));

    // An empty collection counts 1, not 0, because row 0 of each record table is reserved. That
    // lets row number 0 mean "none" in chains and in the record index.
    EXPECT_EQ(CollectionPersonCount, 1);
    EXPECT_EQ(CollectionMovieCount, 1);
    EXPECT_EQ(PackRecordCount, 1);
    EXPECT_EQ(VideoRecordCount, 1);
    EXPECT_EQ(PackElementRecordCount, 1);
    EXPECT_EQ(PackLinkRecordCount, 1);
    EXPECT_EQ(MovieLastBlock.GetSize(), 1);
    EXPECT_EQ(PersonLastBlock.GetSize(), 1);
    EXPECT_EQ(CollectionView17.GetSize(), 1);
    EXPECT_EQ(CollectionView18.GetSize(), 1);
    // The country table is the exception: it starts with no rows at all, not even a reserved one.
    EXPECT_EQ(CollectionCountryTable.GetSize(), 0);
    // The two indexes have one slot for each database row, whatever the collection holds, so a
    // record is looked up directly by its database row.
    EXPECT_EQ(MovieRecordIndex.GetSize(), DatabaseMovieCount);
    EXPECT_EQ(PersonRecordIndex.GetSize(), DatabasePersonCount);
}

TEST_F(CollectionTest, new_collection_has_the_eight_vocabularies_exactly)
{
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    // Read back from the committed working copy, not from memory.
    WorkingCopy = c4_Storage();
    c4_Storage s(working.c_str(), 0);
    ASSERT_TRUE(s.IsValid());
    // Points the global tables at the storage just read from disk. Without this the checks below
    // would not be looking at the file.
    BindCollectionViews(s);

    // The field rows leaves out the blank row 0, so a table must have rows + 1 entries. The fields
    // first and last are the texts of rows 1 and rows, by row number and not by alphabet; chain is
    // the alphabetical walk. In the picture formats, "pan & scan" is row 4 but comes fourth only
    // after rows 1, 13 and 14.
    struct Vocab { const char* tag; c4_View* view; int rows; const char* first; const char* last; std::vector<int> chain; };
    const Vocab table[] = {
        {"media types", &UserMediaTypeTable, 10, "DVD R0", "VHS SECAM", Sequential(10)},
        {"editions", &UserEditionTable, 10, "anniversary edition", "unrated version", Sequential(10)},
        {"picture formats", &UserPictureFormatTable, 26, "full frame", "widescreen anamorphic 2.66",
         {1, 13, 14, 4, 2, 15, 16, 5, 7, 17, 18, 9, 19, 11, 20, 3, 21, 22, 6, 8, 23, 24, 10, 25, 12, 26}},
        {"sound formats", &UserSoundFormatTable, 16, "mono", "dts surround 6.1",
         {4, 7, 8, 5, 9, 10, 11, 12, 13, 14, 6, 15, 16, 1, 2, 3}},
        {"languages", &UserLanguageTable, 1, "english", "english", Sequential(1)},
        {"subtitles", &UserSubtitleTable, 3, "english", "english (sdh)", Sequential(3)},
        {"details", &UserDetailTable, 26, "bonus: additional footage", "thx certified", Sequential(26)},
        {"studios", &UserStudioTable, 30, "20th century fox", "xenon", Sequential(30)},
    };
    for (const auto& v : table) {
        // Must stop the test on a mismatch, since row v.rows is read a few lines further down.
        ASSERT_EQ(v.view->GetSize(), v.rows + 1) << v.tag;
        EXPECT_STREQ((const char*)col::Text((*v.view)[0]), "") << v.tag;
        EXPECT_STREQ((const char*)col::Text((*v.view)[1]), v.first) << v.tag;
        EXPECT_STREQ((const char*)col::Text((*v.view)[v.rows]), v.last) << v.tag;
        EXPECT_EQ(Chain(*v.view), v.chain) << v.tag;
    }
    EXPECT_STREQ((const char*)col::Text(UserMediaTypeTable[2]), "DVD R1");
    EXPECT_STREQ((const char*)col::Text(UserDetailTable[18]), "packaging: box set");
    EXPECT_STREQ((const char*)col::Text(UserPictureFormatTable[4]), "pan & scan");
    EXPECT_STREQ((const char*)col::Text(UserStudioTable[12]), "kino on video");

    // Every seeded chain is the alphabetical order by the program's own keys.
    c4_View* all[] = {&UserMediaTypeTable, &UserEditionTable, &UserPictureFormatTable, &UserSoundFormatTable,
                      &UserSubtitleTable, &UserDetailTable, &UserStudioTable};
    // The language table is not in this list: it has a single entry, so there is no pair of
    // neighbours to compare.
    for (c4_View* v : all) {
        const std::vector<int> chain = Chain(*v);
        for (size_t i = 1; i < chain.size(); ++i) {
            const std::string a = (const char*)col::Text((*v)[chain[i - 1]]);
            const std::string b = (const char*)col::Text((*v)[chain[i]]);
            // The left name is turned into a sort key and the right one is passed as plain text. A
            // result of 0 is allowed, because two names that compare equal may stand next to each
            // other.
            EXPECT_LE(latin1::CompareKeyToTitle(latin1::MakeSortKey(a), b), 0) << a << " before " << b;
        }
    }
}

TEST_F(CollectionTest, existing_collection_is_read_with_its_stamps_and_counts)
{
    MakeSavedCollection();
    // Movies 1 to 2499 become records 1 to 2499, and the reserved row 0 brings the count to 2500.
    // Records are stored in blocks of 1000, so this gives two full blocks and a last one of 500.
    for (int m = 1; m <= 2499; ++m)
        AddCollectionItemRow(m);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Taken after the save and before the reopening, so the checks below compare against what the
    // session that wrote the file held.
    const int32_t s0 = CurrentChangeStamps[0], s1 = CurrentChangeStamps[1], s2 = CurrentChangeStamps[2];

    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(CollectionMovieCount, 2500);
    EXPECT_EQ(MovieRecordBlocks.GetSize(), 3);
    EXPECT_EQ(MovieLastBlock.GetSize(), 500);
    EXPECT_EQ(CurrentChangeStamps[0], s0);
    EXPECT_EQ(CurrentChangeStamps[1], s1);
    EXPECT_EQ(CurrentChangeStamps[2], s2);
    EXPECT_EQ(RecordOf(1234), 1234);
    // A new record takes the next free number, which is the count before the addition. This shows
    // that appending goes on correctly from a partly filled last block.
    EXPECT_EQ(AddCollectionItemRow(4000), 2500);
}

TEST_F(CollectionTest, pack_names_b_a_c_are_chained_a_b_c)
{
    WriteCollectionFile([] {
        // The info rows have to be there: a file with records but no info rows is refused, as a
        // later test shows.
        CollectionInfoView.SetSize(39);
        MovieRecordBlocks.SetSize(1);
        c4_View(col::Block(MovieRecordBlocks[0])).SetSize(1);
        OwnedPackTable.SetSize(4);
        col::Text(OwnedPackTable[1]) = "b";
        col::Text(OwnedPackTable[2]) = "a";
        col::Text(OwnedPackTable[3]) = "c";
        // Row 3 has no successor, so a reader that trusted the stored chain would see only "c".
        // The expected order 2, 1, 3 can come only from sorting the names again on opening.
        col::Next(OwnedPackTable[0]) = 3; // a stale order
        UserMediaTypeTable.SetSize(3);
    });
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    EXPECT_EQ(Chain(OwnedPackTable), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(col::Next(OwnedPackTable[3]), 0);
}

TEST_F(CollectionTest, packs_whose_names_compare_equal_keep_their_row_order)
{
    WriteCollectionFile([] {
        CollectionInfoView.SetSize(39);
        MovieRecordBlocks.SetSize(1);
        c4_View(col::Block(MovieRecordBlocks[0])).SetSize(1);
        // The array index is the pack's row. \xF3 is an accented o in Latin-1, so rows 1, 2, 4 and
        // 5 all fold to "box", while row 6 differs by its trailing space.
        const char* names[] = {"", "box", "Box", "Alpha", "BOX", "B\xF3x", "Box ", "b"};
        OwnedPackTable.SetSize(8);
        for (int r = 1; r < 8; ++r)
            col::Text(OwnedPackTable[r]) = names[r];
        // The stored chain runs 5, 2 and stops. It puts equal names in the wrong order and leaves
        // out the others, so neither its order nor its contents may survive the opening.
        col::Next(OwnedPackTable[0]) = 5; // a stale order
        col::Next(OwnedPackTable[5]) = 2;
        UserMediaTypeTable.SetSize(3);
    });
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    // Case and accents fold alike: the four equal names stay in row order
    // (1, 2, 4, 5), between "b" and the name with a trailing space.
    std::vector<int> order = Chain(OwnedPackTable);
    // "Alpha" (3) comes first, then "b" (7), which is shorter than the "box" names and sorts
    // before them, and at the end "Box " (6), which is longer.
    EXPECT_EQ(order, (std::vector<int>{3, 7, 1, 2, 4, 5, 6}));
    EXPECT_EQ(col::Next(OwnedPackTable[order.back()]), 0);
}

TEST_F(CollectionTest, video_chains_are_rebuilt_in_row_order)
{
    WriteCollectionFile([] {
        CollectionInfoView.SetSize(39);
        MovieRecordBlocks.SetSize(1);
        c4_View block = col::Block(MovieRecordBlocks[0]);
        block.SetSize(4);
        for (int r = 1; r < 4; ++r)
            col::DatabaseRow(block[r]) = 100 + r;
        col::FirstVideo(block[1]) = 5;    // was 5; its videos are rows 5 and 2
        col::FirstVideo(block[3]) = 4;    // names another movie's video, owns none
        OwnedVideoTable.SetSize(7);
        // Indexed by video row, each value being the record that owns the video: rows 2 and 5
        // belong to record 1, rows 1, 3, 4 and 6 to record 2, and none to record 3.
        const int refs[] = {0, 2, 1, 2, 2, 1, 2};
        for (int r = 1; r < 7; ++r) {
            col::Ref(OwnedVideoTable[r]) = refs[r];
            // Gives 1, 3, 2, 6, 4, 5 and back to 1: one loop through all six videos that never
            // reaches 0. The old links cannot be followed at all, so the chains must be rebuilt
            // from the owner numbers alone.
            col::Next(OwnedVideoTable[r]) = (r * 3) % 7; // scrambled
        }
        UserMediaTypeTable.SetSize(3);
    });
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    EXPECT_EQ(VideoChain(1), (std::vector<int>{2, 5}));
    EXPECT_EQ(VideoChain(2), (std::vector<int>{1, 3, 4, 6}));
    EXPECT_TRUE(VideoChain(3).empty());
    // Record 3 named a video before the opening but has none after the rebuild, so it must not
    // count as owned. The count therefore has to be taken from the rebuilt chains.
    EXPECT_EQ(OwnedMovieCount, 2);
}

TEST_F(CollectionTest, record_pass_counts_marks_and_linked_files)
{
    WriteCollectionFile([] {
        CollectionInfoView.SetSize(39);
        PersonRecordBlocks.SetSize(1);
        c4_View persons = col::Block(PersonRecordBlocks[0]);
        persons.SetSize(3);
        col::DatabaseRow(persons[1]) = 10;
        // This mark makes person 1 the one rated person; person 2 keeps an empty flag word and is
        // not counted.
        col::FlagWord(persons[1]) = 2;
        col::DatabaseRow(persons[2]) = 11;
        MovieRecordBlocks.SetSize(1);
        c4_View movies = col::Block(MovieRecordBlocks[0]);
        movies.SetSize(6);
        // Indexed by record. By the counts expected below, 8 marks a wished movie, 16 an ordered
        // one, 64 a loaned one unless 128 is set too, and the low 3 of record 1 is a rating. One
        // record can add to several counters, as record 1 does.
        const int flags[] = {0, 64 + 8 + 3, 16, 8, 0, 128 + 64};
        for (int r = 1; r < 6; ++r) {
            col::DatabaseRow(movies[r]) = 200 + r;
            col::FlagWord(movies[r]) = flags[r];
        }
        // Record 1: a video with a file; record 4: a pack whose location is a file.
        OwnedVideoTable.SetSize(3);
        col::Ref(OwnedVideoTable[1]) = 1;
        col::Location(OwnedVideoTable[1]) = "shelf 2";
        // Both videos belong to record 1, which must be counted once as owned and once as linked
        // to a file, not once per video.
        col::Ref(OwnedVideoTable[2]) = 1;
        // An absolute path makes the location a file link; "shelf 2" above is an ordinary place
        // and does not.
        col::Location(OwnedVideoTable[2]) = "/home/me/film.mkv";
        col::FirstVideo(movies[1]) = 1;
        OwnedPackTable.SetSize(2);
        // A path with a drive letter and backslashes counts as a file too.
        col::Location(OwnedPackTable[1]) = "D:\\films\\box";
        col::Next(OwnedPackTable[0]) = 1;
        OwnedPackElementTable.SetSize(2);
        col::Ref(OwnedPackElementTable[1]) = 4;
        col::Ref(OwnedPackTable[1]) = 1;
        OwnedPackLinkTable.SetSize(2);
        // Record 4 has no video of its own. It reaches pack 1 through link row 1, which makes it
        // owned and, by the pack's location, linked to a file.
        col::PackRef(OwnedPackLinkTable[1]) = 1;
        col::FirstPackLink(movies[4]) = 1;
        UserMediaTypeTable.SetSize(3);
    });
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    EXPECT_EQ(RatedPersonCount, 1);
    EXPECT_EQ(col::RowId(PersonRecordIndex[11]), 2);
    EXPECT_EQ(OwnedMovieCount, 2);
    EXPECT_EQ(FileLinkedMovieCount, 2);
    EXPECT_EQ(LoanedMovieCount, 1);   // 64 + 8 + 3; 128 + 64 is not "loaned alone"
    EXPECT_EQ(RatedMovieCount, 1);
    EXPECT_EQ(WishedMovieCount, 2);   // records 1 and 3
    EXPECT_EQ(OrderedMovieCount, 1);  // record 2
    EXPECT_EQ(RecordOf(205), 5);
    // No record has database row 199, and the lookup answers 0, the reserved row.
    EXPECT_EQ(RecordOf(199), 0);
}

TEST_F(CollectionTest, records_beyond_the_database_stop_with_the_outdated_message)
{
    // The two numbers are database rows: 5 and 7 exist in the test database, 900 and 7000 lie
    // beyond its end. The field kind is the word the message must use; the text adds the plural s.
    struct Row { const char* tag; int personRow; int movieRow; const char* kind; };
    const Row rows[] = {
        {"movie missing", 5, 7000, "movie"},
        {"person missing", 900, 7, "person"},
        {"both missing: movie wins", 900, 7000, "movie"},
    };
    for (const auto& r : rows) {
        log = SeamLog();
        // The storage left open by the previous case is released before its collection file is
        // deleted and written anew.
        WorkingCopy = c4_Storage();
        unlink(collection.c_str());
        WriteCollectionFile([&] {
            CollectionInfoView.SetSize(39);
            PersonRecordBlocks.SetSize(1);
            c4_View persons = col::Block(PersonRecordBlocks[0]);
            persons.SetSize(2);
            col::DatabaseRow(persons[1]) = r.personRow;
            MovieRecordBlocks.SetSize(1);
            c4_View movies = col::Block(MovieRecordBlocks[0]);
            movies.SetSize(2);
            col::DatabaseRow(movies[1]) = r.movieRow;
        });
        const std::string before = testsupport::ReadFile(collection);
        wxString message;
        EXPECT_EQ(Open(&message), CollectionOpenResult::Outdated) << r.tag;
        const std::string expected =
            std::string("The program must stop because your movie database is outdated.\n\nYour reelkeeping contains "
                        "some ") + r.kind +
            "s that are missing from this old database.\n\nPlease download the latest movie database from our "
            "website:\n\n" + std::string(WebSiteAddress.utf8_str());
        EXPECT_EQ(S(message), expected) << r.tag;
        ASSERT_EQ(log.boxes.size(), 1u) << r.tag;
        // The log joins a box's title and its text with a bar, so this checks both at once.
        EXPECT_EQ(log.boxes[0], "Fatal Error !|" + expected) << r.tag;
        EXPECT_EQ(testsupport::ReadFile(collection), before) << r.tag;
    }
}

TEST_F(CollectionTest, rows_without_info_rows_are_refused_and_left_untouched)
{
    WriteCollectionFile([] {
        MovieRecordBlocks.SetSize(1);
        c4_View movies = col::Block(MovieRecordBlocks[0]);
        // Two real records without any info row contradict each other. Such a file must not be
        // taken for a new collection, since seeding it would write over the user's records.
        movies.SetSize(3);
        col::DatabaseRow(movies[1]) = 4;
        col::DatabaseRow(movies[2]) = 9;
    });
    const std::string before = testsupport::ReadFile(collection);
    wxString message;
    EXPECT_EQ(Open(&message), CollectionOpenResult::Refused);
    EXPECT_NE(S(message).find(collection), std::string::npos) << S(message);
    ASSERT_EQ(log.boxes.size(), 1u);
    // Lets go of the working copy first, so the comparison also covers anything done on closing,
    // and the file can be opened again below.
    WorkingCopy = c4_Storage();
    EXPECT_EQ(testsupport::ReadFile(collection), before);
    // Nothing was seeded into the working copy either.
    c4_Storage s(working.c_str(), 0);
    BindCollectionViews(s);
    // Seeding would have left 39 info rows and 11 media type rows here.
    EXPECT_EQ(CollectionInfoView.GetSize(), 0);
    EXPECT_EQ(UserMediaTypeTable.GetSize(), 0);
}

// The line between repair and refusal: a video number that is wrong but inside its table is put
// right, as in the video chain test above, while one beyond the table stops the opening. Loops in
// pack links and vocabularies are refused, not rebuilt.
TEST_F(CollectionTest, damaged_references_and_loops_are_refused)
{
    // Each damage function writes through the global tables, so it has to run while the new
    // collection is still open and bound to them.
    struct Row { const char* tag; std::function<void()> damage; };
    const Row rows[] = {
        {"video names a record beyond the table", [] { col::Ref(OwnedVideoTable[1]) = 77; }},
        {"record names a video beyond the table",
         [] { col::FirstVideo(c4_View(col::Block(MovieRecordBlocks[0]))[1]) = 50; }},
        {"pack link chain loops", [] { col::Next(OwnedPackLinkTable[1]) = 1; }},
        {"pack element chain leaves its table", [] { col::Next(OwnedPackElementTable[1]) = 40; }},
        {"pack link names no pack", [] { col::PackRef(OwnedPackLinkTable[1]) = 9; }},
        {"id list names a language that does not exist",
         [] { col::Languages(OwnedVideoTable[1]) = std::string("\x01\x09"); }},
        {"vocabulary chain loops", [] { col::Next(UserStudioTable[3]) = 2; }},
        {"middle block short", [] {
             // Only the last block may be partly filled. A middle block of 10 rows would put every
             // later record in the wrong place, since a record's block follows from its number.
             MovieRecordBlocks.SetSize(3);
             c4_View(col::Block(MovieRecordBlocks[1])).SetSize(10);
             c4_View(col::Block(MovieRecordBlocks[2])).SetSize(10);
         }},
    };
    for (const auto& r : rows) {
        log = SeamLog();
        WorkingCopy = c4_Storage();
        unlink(collection.c_str());
        ResetCollectionState();
        ASSERT_EQ(Open(), CollectionOpenResult::Created) << r.tag;
        // One movie with a video and a pack of one element.
        AddVideo(3, "DVD R1");
        CEditedRecord e = NewPackRecord("box", {3}, "DVD R2");
        // The damage functions write to row 1 of the video, pack, element and link tables, so they
        // need this save to have succeeded.
        ASSERT_TRUE(SaveVideoRecord(e));
        r.damage();
        // The damage is committed to the working copy, which is then closed and copied over the
        // collection file. This goes round the program's own save, so the bad values arrive on
        // disk just as they were written.
        ASSERT_TRUE(WorkingCopy.Commit());
        WorkingCopy = c4_Storage();
        ASSERT_EQ(ReplaceFileWithCopy(working, collection, nullptr), ReplaceResult::Replaced);
        const std::string before = testsupport::ReadFile(collection);
        wxString message;
        EXPECT_EQ(Open(&message), CollectionOpenResult::Damaged) << r.tag;
        EXPECT_NE(S(message).find("is damaged"), std::string::npos) << r.tag << ": " << S(message);
        EXPECT_NE(S(message).find(collection), std::string::npos) << r.tag;
        EXPECT_EQ(log.boxes.size(), 1u) << r.tag;
        EXPECT_EQ(testsupport::ReadFile(collection), before) << r.tag;
    }
}

TEST_F(CollectionTest, count_text_cut_short_by_a_wrapped_count_is_rebuilt)
{
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    AddVideo(3, "DVD R1");
    AddVideo(3, "DVD R2");
    // What the old program left: "key 2, count 0" ends the text after the key.
    col::VideoMediaCounts(MovieRecord(RecordOf(3))) = Pairs({2});
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    // The keys are media type rows: one video of type 2 ("DVD R1") and one of type 3. The counts
    // come from the videos themselves, not from the damaged text.
    EXPECT_EQ(VideoCounts(3), Pairs({2, 1, 3, 1}));
}

TEST_F(CollectionTest, failed_copy_stops_start_up_naming_the_file)
{
    MakeSavedCollection();
    AddCollectionItemRow(12);
    ASSERT_EQ(Save(), SaveResult::Saved);
    WorkingCopy = c4_Storage();
    // Every way the copy can fail stops start-up; the working copy an earlier
    // run left is never opened.
    for (int failAt = 0; failAt < 8; ++failAt) {
        log = SeamLog();
        CutFileOps ops;
        ops.failAt = failAt;
        SetFileOps(&ops);
        // Emptied so that the later size check can tell that a failed start bound no tables.
        CollectionInfoView = c4_View();
        wxString message;
        const CollectionOpenResult r = Open(&message);
        // The replacement is a local object, so it must be taken out again before the round ends.
        SetFileOps(nullptr);
        // Fewer operations were made than needed to reach the failing one, so nothing failed and
        // the opening must succeed. With 5 operations, numbers 0 to 4 fail in turn, and round 5
        // ends the loop.
        if (ops.count <= failAt) {
            EXPECT_EQ(r, CollectionOpenResult::Opened);
            break;
        }
        if (r == CollectionOpenResult::Opened) {
            // Only a failed flush of the folder lets the copy stand.
            EXPECT_TRUE(log.boxes.empty());
            WorkingCopy = c4_Storage();
            continue;
        }
        EXPECT_EQ(r, CollectionOpenResult::CopyFailed) << "failing operation " << failAt;
        EXPECT_EQ(CollectionInfoView.GetSize(), 0) << "nothing was opened after failing operation " << failAt;
        EXPECT_NE(S(message).find(collection), std::string::npos) << S(message);
        ASSERT_EQ(log.boxes.size(), 1u);
        // 14 is the length of "Fatal Error !|", the title and the bar.
        EXPECT_EQ(log.boxes[0].substr(0, 14), "Fatal Error !|");
    }
}

TEST_F(CollectionTest, unreadable_working_copy_file_is_reported)
{
    // The length is given because the text holds a zero byte: without it the string would end
    // after 3 characters instead of 30.
    testsupport::WriteFile(collection, std::string("JL\x1a\0garbage that is no storage", 30));
    wxString message;
    // The copy itself works, as any bytes can be copied; it is opening the copy that fails. Hence
    // a different result from the test above.
    const CollectionOpenResult r = Open(&message);
    EXPECT_TRUE(r == CollectionOpenResult::OpenFailed) << S(message);
    // The message must name the user's collection file, not the working copy on which the opening
    // failed.
    EXPECT_NE(S(message).find(collection), std::string::npos) << S(message);
}

} // namespace
} // namespace collectiontest
