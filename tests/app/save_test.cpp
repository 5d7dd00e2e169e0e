// Saving the collection on real files: change stamps drawn per save and
// compared row by row, the conflict path, failures reported and never
// counted as saves, and saves cut short at every point.
#include "tests/app/collection_fixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace collectiontest {
namespace {

void FileStamps(const std::string& path, int32_t out[3])
{
    ASSERT_TRUE(ReadFileChangeStamps(path, out));
}

// Writes the stamps into a collection file as another instance's save would.
void OverwriteFileStamp(const std::string& path, int row, int32_t value)
{
    c4_Storage s(path.c_str(), 1);
    ASSERT_TRUE(s.IsValid());
    c4_View info = s.GetAs(schema::CollectionViewDescription(0));
    col::InfoValue(info[row]) = value;
    ASSERT_TRUE(s.Commit());
}

TEST_F(CollectionTest, first_save_writes_that_saves_stamps)
{
    ASSERT_EQ(Open(), CollectionOpenResult::Created); // draws 0 to 11
    ASSERT_EQ(Save(), SaveResult::Saved);             // draws 12 to 23
    EXPECT_TRUE(CollectionChanged);
    int32_t onFile[3];
    FileStamps(collection, onFile);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(onFile[i], StampFrom(12 + 4 * i)) << "row " << 2 + i;
        EXPECT_EQ(CurrentChangeStamps[i], onFile[i]) << "row " << 2 + i;
        EXPECT_NE(onFile[i], StampFrom(4 * i)) << "start-up stamps never reach the file";
    }
    EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
    EXPECT_TRUE(log.frames.empty());
    EXPECT_TRUE(log.failures.empty());
}

TEST_F(CollectionTest, stamps_are_drawn_once_seeded_so_two_instances_differ)
{
    // Two generators made in the same second draw different stamps.
    CEntropyRandomSource a, b;
    bool differ = false;
    for (int i = 0; i < 3; ++i)
        differ = differ || DrawChangeStamp(a) != DrawChangeStamp(b);
    EXPECT_TRUE(differ);
    // And saves in a row never repeat their stamps.
    SetStampRandom(nullptr);
    MakeSavedCollection();
    int32_t first[3], second[3];
    FileStamps(collection, first);
    ASSERT_EQ(Save(), SaveResult::Saved);
    FileStamps(collection, second);
    EXPECT_FALSE(first[0] == second[0] && first[1] == second[1] && first[2] == second[2]);
}

TEST_F(CollectionTest, a_stamp_changed_in_any_row_is_a_conflict_every_time_after)
{
    for (int row = 2; row <= 4; ++row) {
        log = SeamLog();
        WorkingCopy = c4_Storage();
        unlink(collection.c_str());
        MakeSavedCollection();
        CollectionChanged = false;
        // Another instance saved: only this row's stamp differs.
        OverwriteFileStamp(collection, row, CurrentChangeStamps[row - 2] + 1);
        const std::string theirs = testsupport::ReadFile(collection);

        AddCollectionItemRow(40);
        EXPECT_EQ(Save(), SaveResult::Conflict) << "row " << row;
        EXPECT_EQ(Save(), SaveResult::Conflict) << "row " << row << ", second save";
        ASSERT_EQ(log.frames.size(), 2u);
        EXPECT_EQ(log.frames[0], "Changes could not be saved|11");
        EXPECT_EQ(testsupport::ReadFile(collection), theirs) << "row " << row;
        EXPECT_FALSE(CollectionChanged);

        // The working copy kept the change.
        WorkingCopy = c4_Storage();
        c4_Storage w(working.c_str(), 0);
        c4_View blocks = w.GetAs(schema::CollectionViewDescription(2));
        EXPECT_EQ(c4_View(col::Block(blocks[0])).GetSize(), 2) << "row " << row;
    }
}

TEST_F(CollectionTest, negative_and_zero_stamps_compare_as_stored)
{
    // Find a start whose stamps wrap below zero.
    uint32_t start = 0;
    while (StampFrom(start) >= 0)
        ++start;
    m_Random->m_Next = start;
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    EXPECT_LT(CurrentChangeStamps[0], 0);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // A file whose stamps are all 0 matches a process that read 0s.
    for (int row = 2; row <= 4; ++row)
        OverwriteFileStamp(collection, row, 0);
    CurrentChangeStamps[0] = CurrentChangeStamps[1] = CurrentChangeStamps[2] = 0;
    EXPECT_EQ(Save(), SaveResult::Saved);
}

TEST_F(CollectionTest, removed_collection_file_is_written_again_without_a_message)
{
    MakeSavedCollection();
    ASSERT_EQ(unlink(collection.c_str()), 0);
    AddCollectionItemRow(41);
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
    EXPECT_TRUE(log.frames.empty());
    EXPECT_TRUE(log.failures.empty());
}

TEST_F(CollectionTest, failed_commit_is_reported_and_changes_nothing)
{
    MakeSavedCollection();
    CollectionChanged = false;
    const std::string before = testsupport::ReadFile(collection);
    int32_t kept[3] = {CurrentChangeStamps[0], CurrentChangeStamps[1], CurrentChangeStamps[2]};
    c4_Storage real = WorkingCopy;
    WorkingCopy = c4_Storage(); // a storage without a file cannot commit
    EXPECT_EQ(Save(), SaveResult::CommitFailed);
    WorkingCopy = real;
    EXPECT_FALSE(CollectionChanged);
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_NE(log.failures[0].find(working), std::string::npos) << log.failures[0];
    EXPECT_EQ(testsupport::ReadFile(collection), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CurrentChangeStamps[i], kept[i]);
    // The next save is no false conflict.
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_TRUE(CollectionChanged);
}

TEST_F(CollectionTest, unreadable_collection_file_is_not_overwritten)
{
    MakeSavedCollection();
    testsupport::WriteFile(collection, "not a storage at all, but someone's file");
    CollectionChanged = false;
    EXPECT_EQ(Save(), SaveResult::CheckFailed);
    EXPECT_EQ(testsupport::ReadFile(collection), "not a storage at all, but someone's file");
    EXPECT_FALSE(CollectionChanged);
    EXPECT_EQ(log.failures.size(), 1u);
}

// A save cut short at operation n, with or without cleanup, leaves the
// collection file byte for byte as before the save or as after it; a failure
// is reported, CollectionChanged stays, and the next whole save succeeds.
TEST_F(CollectionTest, saves_cut_short_at_every_point_leave_the_file_before_or_after)
{
    for (int crash = 0; crash < 2; ++crash) {
        for (int failAt = 0;; ++failAt) {
            SCOPED_TRACE(testing::Message() << (crash ? "crash" : "failure") << " at operation " << failAt);
            log = SeamLog();
            WorkingCopy = c4_Storage();
            unlink(collection.c_str());
            MakeSavedCollection();
            for (int m = 1; m < 200; ++m)
                AddCollectionItemRow(m); // enough data for several reads and writes
            ASSERT_EQ(Save(), SaveResult::Saved);
            CollectionChanged = false;
            const std::string before = testsupport::ReadFile(collection);
            int32_t kept[3] = {CurrentChangeStamps[0], CurrentChangeStamps[1], CurrentChangeStamps[2]};

            AddCollectionItemRow(300);
            CutFileOps ops;
            ops.failAt = failAt;
            ops.crash = crash != 0;
            SetFileOps(&ops);
            const SaveResult r = Save();
            SetFileOps(nullptr);
            const std::string after = testsupport::ReadFile(working);
            const std::string now = testsupport::ReadFile(collection);
            EXPECT_TRUE(now == before || now == after);

            if (ops.count <= failAt) {
                // The whole save ran without reaching the cut: done.
                EXPECT_EQ(r, SaveResult::Saved);
                EXPECT_EQ(now, after);
                break;
            }
            if (r == SaveResult::CopyFailed) {
                EXPECT_EQ(now, before);
                EXPECT_FALSE(CollectionChanged);
                EXPECT_EQ(log.failures.size(), 1u);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(CurrentChangeStamps[i], kept[i]);
            } else if (r == SaveResult::Saved) {
                // A failed close of the file read from does not matter.
                EXPECT_EQ(now, after);
                EXPECT_TRUE(CollectionChanged);
                EXPECT_TRUE(log.failures.empty());
            } else {
                // Only the flush of the folder comes after the rename.
                EXPECT_EQ(r, SaveResult::SavedNotFlushed);
                EXPECT_EQ(now, after);
                EXPECT_TRUE(CollectionChanged);
                EXPECT_EQ(log.failures.size(), 1u);
            }
            // Nothing is left beside the collection but after a crash, and
            // even then the next save goes through.
            ASSERT_EQ(Save(), SaveResult::Saved);
            EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
            int32_t onFile[3];
            FileStamps(collection, onFile);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(onFile[i], CurrentChangeStamps[i]);
            ASSERT_LT(failAt, 200) << "the save never ends";
        }
        if (crash == 0) {
            // A failure that is not a crash cleans up after itself.
            int leftovers = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().filename().string().rfind(".MyReelkeeping.reel.", 0) == 0)
                    ++leftovers;
            EXPECT_EQ(leftovers, 0);
        }
    }
}

TEST_F(CollectionTest, replacement_keeps_permissions_and_links)
{
    MakeSavedCollection();
    ASSERT_EQ(chmod(collection.c_str(), 0640), 0);
    AddCollectionItemRow(50);
    ASSERT_EQ(Save(), SaveResult::Saved);
    struct stat st {};
    ASSERT_EQ(stat(collection.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    if (geteuid() == 0) {
        // With the rights to do so, the owner is kept too.
        ASSERT_EQ(chown(collection.c_str(), 4321, 4321), 0);
        AddCollectionItemRow(51);
        ASSERT_EQ(Save(), SaveResult::Saved);
        ASSERT_EQ(stat(collection.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4321u);
    }

    // A collection reached through a link: the link stays, its file changes.
    const std::string real = dir.file("real.reel");
    ASSERT_EQ(rename(collection.c_str(), real.c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), collection.c_str()), 0);
    AddCollectionItemRow(52);
    ASSERT_EQ(Save(), SaveResult::Saved);
    struct stat lst {};
    ASSERT_EQ(lstat(collection.c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(testsupport::ReadFile(real), testsupport::ReadFile(working));
}

} // namespace
} // namespace collectiontest
