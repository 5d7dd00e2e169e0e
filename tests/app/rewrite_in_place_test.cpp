// Saving a file that cannot be replaced by a rename (a shared collection in a
// folder only its owner may write): the rewrite through the file's own end,
// cut at every write, flush and truncation, as every reader finds it before
// anyone finishes it, and as the next opener, the owner or the saver, finds
// and finishes it. The saving user is simulated by the folder's permission
// bits: with the folder read-only, no temporary file can be made beside the
// collection. Under root the tests run as an ordinary user, so that the bits
// apply.
#include "tests/app/collection_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace collectiontest {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 4323;
constexpr gid_t kGroup = 4400;

// Under root, the effective ids of an ordinary user that owns the folder,
// until the object goes; otherwise nothing.
class COrdinaryUser {
public:
    void Become(const std::string& folder)
    {
        if (::geteuid() != 0)
            return;
        ASSERT_EQ(::chown(folder.c_str(), kUser, kGroup), 0);
        ASSERT_EQ(::setegid(kGroup), 0);
        ASSERT_EQ(::seteuid(kUser), 0);
        m_Switched = true;
    }
    ~COrdinaryUser()
    {
        if (m_Switched) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }

private:
    bool m_Switched = false;
};

// The current content of a file as a copy takes it (what a backup or the
// working copy of a user who may not write the file gets).
std::string ContentOf(const std::string& path, const std::string& scratch)
{
    ::unlink(scratch.c_str());
    wxString error;
    EXPECT_TRUE(CopyToNewFile(path, scratch, &error)) << S(error);
    return testsupport::ReadFile(scratch);
}

struct Stamps {
    int32_t v[3] = {0, 0, 0};
    bool operator==(const Stamps& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
};

Stamps StampsOf(const std::string& path)
{
    Stamps s;
    EXPECT_TRUE(ReadFileChangeStamps(path, s.v)) << path;
    return s;
}

bool IsSaved(SaveResult r) { return r == SaveResult::Saved || r == SaveResult::SavedNotFlushed; }

class InPlaceSaveTest : public CollectionTest {
protected:
    InPlaceSaveTest() : CollectionTest(testsupport::ScratchReach::OtherUsers) {}

    void SetUp() override
    {
        CollectionTest::SetUp();
        m_User.Become(dir.path());
    }

    void TearDown() override
    {
        ::chmod(dir.path().c_str(), 0755);
        CollectionTest::TearDown();
    }

    // A saved collection of 120 movies, mode 0660, as its owner saved it;
    // then one more movie in the working copy, and the folder read-only, as
    // the other user sees it.
    void PrepareChange()
    {
        log = SeamLog();
        WorkingCopy = c4_Storage();
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ::unlink(collection.c_str());
        working = dir.file("Tmp/working.reel");
        MakeSavedCollection();
        for (int m = 1; m < 120; ++m)
            AddCollectionItemRow(m);
        ASSERT_EQ(Save(), SaveResult::Saved);
        ASSERT_EQ(::chmod(collection.c_str(), 0660), 0);
        before = testsupport::ReadFile(collection);
        beforeStamps = StampsOf(collection);
        fs::create_directories(dir.file("Reader/Tmp"));
        AddCollectionItemRow(400);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    }

    void ExpectOwnerAndModeKept()
    {
        struct stat st {};
        ASSERT_EQ(::stat(collection.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0660u);
    }

    // A user who may read the file but not write it opens a copy of it as
    // it is now: the working copy holds what the file reads as.
    std::string OpenedByAReader()
    {
        const std::string copy = dir.file("Reader/collection.reel");
        const std::string readerWorking = dir.file("Reader/Tmp/working.reel");
        ::unlink(copy.c_str());
        testsupport::WriteFile(copy, testsupport::ReadFile(collection));
        EXPECT_EQ(::chmod(copy.c_str(), 0444), 0);
        const std::string bytes = testsupport::ReadFile(copy);
        WorkingCopy = c4_Storage();
        wxString message;
        EXPECT_EQ(OpenCollectionFiles(copy, readerWorking, &message), CollectionOpenResult::Opened) << S(message);
        WorkingCopy = c4_Storage();
        EXPECT_EQ(testsupport::ReadFile(copy), bytes) << "a reader writes nothing";
        return testsupport::ReadFile(readerWorking);
    }

    COrdinaryUser m_User;
    std::string before;
    Stamps beforeStamps;
};

TEST_F(InPlaceSaveTest, a_save_cut_at_every_step_reads_as_before_or_after_for_every_user)
{
    struct Opener {
        const char* who;
        mode_t folder;
        const char* tmp;
    } openers[] = {
        {"the owner, who may write the folder", 0755, "TmpOwner"},
        {"the saving user, who may not", 0555, "Tmp"},
    };
    for (bool crash : {true, false}) {
        for (const Opener& next : openers) {
            for (int failAt = 0;; ++failAt) {
                SCOPED_TRACE(testing::Message() << (crash ? "killed" : "failed") << " at operation " << failAt
                                                << ", then opened by " << next.who);
                PrepareChange();
                CutFileOps ops;
                ops.failAt = failAt;
                ops.crash = crash;
                SetFileOps(&ops);
                const SaveResult r = Save();
                SetFileOps(nullptr);
                const std::string after = testsupport::ReadFile(working);
                const Stamps afterStamps = StampsOf(working);
                ASSERT_FALSE(afterStamps == beforeStamps);

                // Before anyone finishes the save, every reader finds the
                // old collection or the new one, whole.
                const std::string seen = ContentOf(collection, dir.file("Reader/seen.reel"));
                ASSERT_TRUE(seen == before || seen == after);
                EXPECT_TRUE(IsWholeCollectionFile(collection));
                EXPECT_TRUE(StampsOf(collection) == (seen == before ? beforeStamps : afterStamps));
                if (IsSaved(r)) {
                    EXPECT_EQ(seen, after) << "a save that says so holds";
                } else {
                    EXPECT_EQ(seen, before) << "a failed save changes nothing";
                }
                EXPECT_EQ(OpenedByAReader(), seen);

                // The next opener finishes or undoes it, and saves again.
                ASSERT_EQ(::chmod(dir.path().c_str(), next.folder), 0);
                working = dir.file(std::string(next.tmp) + "/working.reel");
                log = SeamLog();
                ASSERT_EQ(Reopen(), CollectionOpenResult::Opened) << (log.boxes.empty() ? "" : log.boxes.back());
                EXPECT_EQ(testsupport::ReadFile(collection), seen);
                EXPECT_EQ(testsupport::ReadFile(working), seen);
                ExpectOwnerAndModeKept();
                AddCollectionItemRow(500);
                EXPECT_EQ(Save(), SaveResult::Saved) << (log.failures.empty() ? "" : log.failures.back());
                EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
                ExpectOwnerAndModeKept();

                if (ops.count <= failAt) {
                    EXPECT_EQ(r, SaveResult::Saved);
                    break;
                }
                ASSERT_LT(failAt, 200) << "the save never ends";
            }
        }
    }
}

TEST_F(InPlaceSaveTest, the_new_content_damaged_after_the_change_is_refused_and_left_untouched)
{
    // The save killed just after its change: the file reads as the new
    // collection, which still lies after the old one.
    std::string after;
    for (int failAt = 0;; ++failAt) {
        ASSERT_LT(failAt, 200);
        PrepareChange();
        CutFileOps ops;
        ops.failAt = failAt;
        ops.crash = true;
        SetFileOps(&ops);
        Save();
        SetFileOps(nullptr);
        after = testsupport::ReadFile(working);
        if (testsupport::ReadFile(collection).size() > after.size() + before.size() &&
            ContentOf(collection, dir.file("Reader/seen.reel")) == after)
            break;
    }
    // A byte of the new collection is lost (say, to a failing disk).
    std::string bytes = testsupport::ReadFile(collection);
    const size_t at = bytes.rfind(after) + after.size() / 2;
    bytes[at] = (char)(bytes[at] ^ 0x55);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    testsupport::WriteFile(collection, bytes);

    wxString message;
    EXPECT_EQ(Reopen(&message), CollectionOpenResult::Damaged);
    EXPECT_NE(S(message).find("interrupted"), std::string::npos) << S(message);
    EXPECT_NE(S(message).find("damaged"), std::string::npos) << S(message);
    EXPECT_EQ(testsupport::ReadFile(collection), bytes);
    EXPECT_FALSE(CopyToNewFile(collection, dir.file("Reader/backup.reel"), nullptr)) << "no backup of damage";
}

// The journal file of an older version: the new bytes, "RKRWJNL1", and the
// old size, the old bytes' hash and the new size as big-endian numbers.
std::string OlderJournal(const std::string& newBytes, const std::string& oldBytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : oldBytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::string out = newBytes + "RKRWJNL1";
    for (uint64_t v : {(uint64_t)oldBytes.size(), h, (uint64_t)newBytes.size()})
        for (int i = 7; i >= 0; --i)
            out += (char)((v >> (8 * i)) & 0xFF);
    return out;
}

TEST_F(InPlaceSaveTest, a_journal_an_older_version_left_in_its_tmp_is_still_finished_at_start)
{
    PrepareChange();
    ASSERT_TRUE(WorkingCopy.Commit());
    const std::string after = testsupport::ReadFile(working);
    // The older version was killed in its rewrite, with the head still zeros.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::string torn = after;
    std::fill(torn.begin(), torn.begin() + 8, '\0');
    testsupport::WriteFile(collection, torn);
    const std::string journal = S(RewriteJournalIn(dir.file("Tmp"), collection));
    testsupport::WriteFile(journal, OlderJournal(after, before));

    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(testsupport::ReadFile(collection), after);
    EXPECT_FALSE(fs::exists(journal));
}

TEST_F(InPlaceSaveTest, a_journal_older_than_another_users_save_is_dropped)
{
    PrepareChange();
    ASSERT_TRUE(WorkingCopy.Commit());
    const std::string journalCollection = testsupport::ReadFile(working);
    const std::string journal = S(RewriteJournalIn(dir.file("Tmp"), collection));
    testsupport::WriteFile(journal, OlderJournal(journalCollection, before));
    // Then the owner saved the file.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    {
        c4_Storage s(collection.c_str(), 1);
        c4_View info = s.GetAs(schema::CollectionViewDescription(0));
        col::InfoValue(info[2]) = 777;
        ASSERT_TRUE(s.Commit());
    }
    const std::string owners = testsupport::ReadFile(collection);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(testsupport::ReadFile(collection), owners);
    EXPECT_FALSE(fs::exists(journal));
}

// ---------------------------------------------------------------------------
// The rewrite at the level of files: storages that grow, shrink, or replace
// an empty file.

class InPlaceRewriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_User.Become(dir.path());
        fs::create_directories(dir.file("shared"));
        fs::create_directories(dir.file("own"));
    }
    void TearDown() override { ::chmod(dir.file("shared").c_str(), 0755); }

    // A storage of `rows` texts ("<letter> <n>..."); -1 makes an empty file.
    std::string MakeStorage(const std::string& path, int rows, char letter)
    {
        ::unlink(path.c_str());
        if (rows < 0) {
            testsupport::WriteFile(path, "");
        } else {
            c4_Storage s(path.c_str(), 1);
            c4_View v = s.GetAs("v[s:S]");
            c4_StringProp text("s");
            for (int i = 0; i < rows; ++i)
                v.Add(text[(letter + (" " + std::to_string(i)) + std::string(40, 'x')).c_str()]);
            EXPECT_TRUE(s.Commit());
        }
        return testsupport::ReadFile(path);
    }

    // The old storage (`oldRows` rows) at the target in the shared folder,
    // given `targetMode` unless it is 0, and the new one at the source; the
    // shared folder is then closed to writes. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void MakeOldAndNew(const std::string& target, int oldRows, const std::string& source, int newRows,
                       std::string& oldBytes, std::string& newBytes, mode_t targetMode = 0)
    {
        ASSERT_EQ(::chmod(dir.file("shared").c_str(), 0755), 0);
        oldBytes = MakeStorage(target, oldRows, 'o');
        newBytes = MakeStorage(source, newRows, 'n');
        if (targetMode) {
            ASSERT_EQ(::chmod(target.c_str(), targetMode), 0);
        }
        ASSERT_EQ(::chmod(dir.file("shared").c_str(), 0555), 0);
    }

    static int RowsOf(const std::string& path)
    {
        c4_Storage s(path.c_str(), 0);
        if (!s.IsValid())
            return -2;
        return s.View("v").GetSize();
    }

    // In this order: the ordinary user goes first, so that root, who made
    // the folder, removes it.
    testsupport::TempDir dir{testsupport::ScratchReach::OtherUsers};
    COrdinaryUser m_User;
};

// The sizes of the old and the new storage (-1: an empty file).
const struct SizeCase {
    const char* tag;
    int oldRows, newRows;
} kSizeCases[] = {
    {"grows", 10, 3000},
    {"shrinks", 3000, 10},
    {"an empty file", -1, 200},
    {"the same size", 200, 200},
};

TEST_F(InPlaceRewriteTest, rewrites_of_every_size_cut_at_every_step_end_as_before_or_after)
{
    const std::string target = dir.file("shared/file.reel");
    const std::string source = dir.file("own/new.reel");
    const std::string scratch = dir.file("own/seen.reel");
    auto isWhole = [](const wxString&) { return true; };
    for (const SizeCase& row : kSizeCases) {
        for (int failAt = 0;; ++failAt) {
            SCOPED_TRACE(testing::Message() << row.tag << ", killed at operation " << failAt);
            std::string oldBytes, newBytes;
            ASSERT_NO_FATAL_FAILURE(MakeOldAndNew(target, row.oldRows, source, row.newRows, oldBytes, newBytes, 0640));

            CutFileOps ops;
            ops.failAt = failAt;
            ops.crash = true;
            wxString error;
            const ReplaceResult r = ReplaceFileWithCopy(source, target, &error, ops);

            const std::string seen = ContentOf(target, scratch);
            ASSERT_TRUE(seen == oldBytes || seen == newBytes);
            if (r != ReplaceResult::Failed) {
                EXPECT_EQ(seen, newBytes);
            }
            if (!seen.empty()) {
                EXPECT_EQ(RowsOf(target), seen == newBytes ? row.newRows : row.oldRows) << "read through its end";
            }

            EXPECT_NE(RecoverInterruptedRewrite(target, wxString(), isWhole, &error), RecoveryResult::Failed)
                << S(error);
            EXPECT_EQ(testsupport::ReadFile(target), seen);
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(RecoverInterruptedRewrite(target, wxString(), isWhole, &error), RecoveryResult::Nothing)
                << "nothing is left to finish";

            if (ops.count <= failAt) {
                EXPECT_EQ(r, ReplaceResult::Replaced) << S(error);
                EXPECT_EQ(seen, newBytes);
                break;
            }
            ASSERT_LT(failAt, 200) << "the rewrite never ends";
        }
    }
}

// The system's operations until a power cut at operation `cutAt`. Of the
// target's writes and truncations since its last flush, any may have reached
// the disk, in any order: DiskImage gives the target with the chosen ones.
class CPowerCutFileOps : public CPosixFileOps {
public:
    CPowerCutFileOps(const std::string& target, int cutAt)
        : m_Target(target), m_CutAt(cutAt), m_Durable(testsupport::ReadFile(target))
    {
    }
    ~CPowerCutFileOps() override
    {
        for (int fd : m_Open)
            CPosixFileOps::Close(fd);
    }

    int Open(const std::string& path, int flags, mode_t mode) override
    {
        if (!Alive())
            return -1;
        const int fd = CPosixFileOps::Open(path, flags, mode);
        if (fd >= 0) {
            m_Open.push_back(fd);
            if (path == m_Target)
                m_TargetFds.push_back(fd);
        }
        return fd;
    }
    bool Close(int fd) override
    {
        if (!Alive())
            return false;
        m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), fd), m_Open.end());
        m_TargetFds.erase(std::remove(m_TargetFds.begin(), m_TargetFds.end(), fd), m_TargetFds.end());
        return CPosixFileOps::Close(fd);
    }
    ssize_t Read(int fd, void* b, size_t n) override { return Alive() ? CPosixFileOps::Read(fd, b, n) : -1; }
    ssize_t ReadAt(int fd, void* b, size_t n, off_t at) override
    {
        return Alive() ? CPosixFileOps::ReadAt(fd, b, n, at) : -1;
    }
    ssize_t Write(int fd, const void* b, size_t n) override
    {
        EXPECT_FALSE(IsTarget(fd)) << "the target is written at positions only";
        return Alive() ? CPosixFileOps::Write(fd, b, n) : -1;
    }
    ssize_t WriteAt(int fd, const void* b, size_t n, off_t at) override
    {
        if (!Alive())
            return -1;
        const ssize_t put = CPosixFileOps::WriteAt(fd, b, n, at);
        if (put > 0 && IsTarget(fd))
            m_Pending.push_back({false, (uint64_t)at, std::string((const char*)b, (size_t)put)});
        return put;
    }
    bool Truncate(int fd, off_t size) override
    {
        if (!Alive() || !CPosixFileOps::Truncate(fd, size))
            return false;
        if (IsTarget(fd))
            m_Pending.push_back({true, (uint64_t)size, std::string()});
        return true;
    }
    bool Sync(int fd) override
    {
        if (!Alive() || !CPosixFileOps::Sync(fd))
            return false;
        if (IsTarget(fd)) {
            m_Durable = testsupport::ReadFile(m_Target);
            m_Pending.clear();
        }
        return true;
    }
    bool SetOwnerAndMode(int fd, uid_t o, gid_t g, mode_t m, bool c) override
    {
        return Alive() && CPosixFileOps::SetOwnerAndMode(fd, o, g, m, c);
    }
    bool Rename(const std::string& a, const std::string& b) override { return Alive() && CPosixFileOps::Rename(a, b); }
    bool Link(const std::string& a, const std::string& b) override { return Alive() && CPosixFileOps::Link(a, b); }
    bool SyncFolder(const std::string& f) override { return Alive() && CPosixFileOps::SyncFolder(f); }
    bool Remove(const std::string& p) override { return Alive() && CPosixFileOps::Remove(p); }

    bool Reached() const { return m_Count <= m_CutAt; }
    size_t PendingCount() const { return m_Pending.size(); }

    // The target on the disk: its state at the last flush, with the pending
    // changes that `kept` marks applied in their order.
    std::string DiskImage(const std::vector<bool>& kept) const
    {
        std::string image = m_Durable;
        for (size_t i = 0; i < m_Pending.size(); ++i) {
            if (!kept[i])
                continue;
            const Change& c = m_Pending[i];
            if (c.truncate) {
                image.resize((size_t)c.at, '\0');
            } else {
                if (image.size() < c.at + c.bytes.size())
                    image.resize((size_t)(c.at + c.bytes.size()), '\0');
                image.replace((size_t)c.at, c.bytes.size(), c.bytes);
            }
        }
        return image;
    }

private:
    struct Change {
        bool truncate;
        uint64_t at;
        std::string bytes;
    };
    bool Alive()
    {
        if (m_Count++ < m_CutAt)
            return true;
        errno = EIO;
        return false;
    }
    bool IsTarget(int fd) const { return std::find(m_TargetFds.begin(), m_TargetFds.end(), fd) != m_TargetFds.end(); }

    std::string m_Target;
    int m_CutAt;
    int m_Count = 0;
    std::string m_Durable;
    std::vector<Change> m_Pending;
    std::vector<int> m_Open, m_TargetFds;
};

TEST_F(InPlaceRewriteTest, rewrites_survive_a_power_cut_whatever_part_of_the_unflushed_writes_reached_the_disk)
{
    const std::string target = dir.file("shared/file.reel");
    const std::string source = dir.file("own/new.reel");
    auto isWhole = [](const wxString&) { return true; };
    for (const SizeCase& row : kSizeCases) {
        if (row.oldRows < 0 || row.oldRows == row.newRows)
            continue; // told apart by their row counts alone
        for (int cutAt = 0;; ++cutAt) {
            std::string oldBytes, newBytes;
            ASSERT_NO_FATAL_FAILURE(MakeOldAndNew(target, row.oldRows, source, row.newRows, oldBytes, newBytes));
            CPowerCutFileOps ops(target, cutAt);
            ReplaceFileWithCopy(source, target, nullptr, ops);

            // Every prefix of the unflushed changes, each one alone, and all
            // but each one.
            const size_t n = ops.PendingCount();
            std::vector<std::vector<bool>> choices;
            for (size_t k = 0; k <= n; ++k) {
                std::vector<bool> prefix(n, false);
                std::fill(prefix.begin(), prefix.begin() + k, true);
                choices.push_back(prefix);
            }
            for (size_t i = 0; i < n; ++i) {
                std::vector<bool> alone(n, false), allBut(n, true);
                alone[i] = true;
                allBut[i] = false;
                choices.push_back(alone);
                choices.push_back(allBut);
            }
            for (size_t c = 0; c < choices.size(); ++c) {
                SCOPED_TRACE(testing::Message() << row.tag << ", power cut at operation " << cutAt << ", choice " << c
                                                << " of " << n << " unflushed changes");
                testsupport::WriteFile(target, ops.DiskImage(choices[c]));
                const int seenRows = RowsOf(target);
                ASSERT_TRUE(seenRows == row.oldRows || seenRows == row.newRows) << "read as " << seenRows << " rows";
                wxString error;
                ASSERT_NE(RecoverInterruptedRewrite(target, wxString(), isWhole, &error), RecoveryResult::Failed)
                    << S(error);
                EXPECT_EQ(testsupport::ReadFile(target), seenRows == row.newRows ? newBytes : oldBytes);
            }
            if (ops.Reached())
                break;
            ASSERT_LT(cutAt, 200) << "the rewrite never ends";
        }
    }
}

// The system's operations without flushes (the cut here is the process's
// end, and the files are read back at once), cut inside the target's write
// number `cutWrite`: its first `cutBytes` bytes reach the file, and every
// operation after it fails, as after a power loss.
class CTornWriteFileOps : public CPosixFileOps {
public:
    // The cut write keeps its first `cutBytes` bytes, or with `keepTail` its
    // last ones (the file then as long as the whole write makes it).
    CTornWriteFileOps(const std::string& target, int cutWrite, size_t cutBytes, bool keepTail = false)
        : m_Target(target), m_CutWrite(cutWrite), m_CutBytes(cutBytes), m_KeepTail(keepTail)
    {
    }
    ~CTornWriteFileOps() override
    {
        for (int fd : m_Open)
            CPosixFileOps::Close(fd);
    }
    struct TargetWrite {
        uint64_t at;
        size_t size;
    };
    std::vector<TargetWrite> writes; // the target's, in their order

    int Open(const std::string& path, int flags, mode_t mode) override
    {
        if (Dead())
            return -1;
        const int fd = CPosixFileOps::Open(path, flags, mode);
        if (fd >= 0) {
            m_Open.push_back(fd);
            if (path == m_Target)
                m_TargetFds.push_back(fd);
        }
        return fd;
    }
    bool Close(int fd) override
    {
        if (Dead())
            return false;
        m_Open.erase(std::remove(m_Open.begin(), m_Open.end(), fd), m_Open.end());
        m_TargetFds.erase(std::remove(m_TargetFds.begin(), m_TargetFds.end(), fd), m_TargetFds.end());
        return CPosixFileOps::Close(fd);
    }
    ssize_t Read(int fd, void* b, size_t n) override { return Dead() ? -1 : CPosixFileOps::Read(fd, b, n); }
    ssize_t ReadAt(int fd, void* b, size_t n, off_t at) override
    {
        return Dead() ? -1 : CPosixFileOps::ReadAt(fd, b, n, at);
    }
    ssize_t Write(int fd, const void* b, size_t n) override
    {
        EXPECT_FALSE(IsTarget(fd)) << "the target is written at positions only";
        return Dead() ? -1 : CPosixFileOps::Write(fd, b, n);
    }
    ssize_t WriteAt(int fd, const void* b, size_t n, off_t at) override
    {
        if (Dead())
            return -1;
        if (!IsTarget(fd))
            return CPosixFileOps::WriteAt(fd, b, n, at);
        writes.push_back({(uint64_t)at, n});
        if ((int)writes.size() - 1 != m_CutWrite)
            return CPosixFileOps::WriteAt(fd, b, n, at);
        const size_t put = std::min(n, m_CutBytes);
        if (m_KeepTail && put > 0) {
            EXPECT_EQ(CPosixFileOps::WriteAt(fd, (const char*)b + n - put, put, at + (off_t)(n - put)), (ssize_t)put);
        } else if (put > 0) {
            EXPECT_EQ(CPosixFileOps::WriteAt(fd, b, put, at), (ssize_t)put);
        }
        m_Dead = true;
        errno = EIO;
        return -1;
    }
    bool Truncate(int fd, off_t size) override { return !Dead() && CPosixFileOps::Truncate(fd, size); }
    bool Sync(int) override { return !Dead(); }
    bool SyncFolder(const std::string&) override { return !Dead(); }
    bool SetOwnerAndMode(int fd, uid_t o, gid_t g, mode_t m, bool c) override
    {
        return !Dead() && CPosixFileOps::SetOwnerAndMode(fd, o, g, m, c);
    }
    bool Rename(const std::string& a, const std::string& b) override { return !Dead() && CPosixFileOps::Rename(a, b); }
    bool Link(const std::string& a, const std::string& b) override { return !Dead() && CPosixFileOps::Link(a, b); }
    bool Remove(const std::string& p) override { return !Dead() && CPosixFileOps::Remove(p); }

private:
    bool Dead()
    {
        if (m_Dead)
            errno = EIO;
        return m_Dead;
    }
    bool IsTarget(int fd) const { return std::find(m_TargetFds.begin(), m_TargetFds.end(), fd) != m_TargetFds.end(); }

    std::string m_Target;
    int m_CutWrite;
    size_t m_CutBytes;
    bool m_KeepTail;
    bool m_Dead = false;
    std::vector<int> m_Open, m_TargetFds;
};

uint32_t BigEndian32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// What a reader finds that looks for the storage the way the format's
// reference library does: from the file's last 8 bytes, skip marks followed
// back; then a commit mark, the skip mark before it, and a header where
// that one leads. Found: the storage's bytes. Otherwise the library scans
// for a header of the old format, and without one opens an empty storage.
enum class ReferenceRead { Found, Empty, OldFormat };

ReferenceRead ReadAsTheReferenceReader(const std::string& file, std::string* storage)
{
    const unsigned char* f = (const unsigned char*)file.data();
    auto isSkip = [](const unsigned char* m) {
        return (m[0] == 0x80 || (m[0] & 0xf0) == 0x90) && m[1] == 0 && m[2] == 0 && m[3] == 0 &&
               BigEndian32(m + 4) > 0;
    };
    uint64_t end = file.size();
    while (end >= 8) {
        const unsigned char* m = f + end - 8;
        if (isSkip(m)) {
            const uint64_t d = BigEndian32(m + 4);
            if (d > end - 8)
                break; // before the start of the file
            end = end - 8 - d;
            continue;
        }
        const bool commit = m[0] == 0x80 && (m[1] | m[2] | m[3]) != 0 && BigEndian32(m + 4) > 0;
        if (commit && end >= 16 && isSkip(f + end - 16)) {
            const uint64_t d = BigEndian32(f + end - 12);
            if (d <= end - 16) {
                const uint64_t h = end - 16 - d;
                const unsigned char* hd = f + h;
                if (h + 8 <= file.size() && ((hd[0] == 'J' && hd[1] == 'L') || (hd[0] == 'L' && hd[1] == 'J')) &&
                    hd[2] == 0x1a && (hd[3] & 0x40) == 0) {
                    *storage = file.substr((size_t)h, (size_t)(end - h));
                    return ReferenceRead::Found;
                }
            }
        }
        break;
    }
    for (size_t at = 0; at + 8 <= file.size() && at <= 4096; at += 8)
        if (((f[at] == 'J' && f[at + 1] == 'L') || (f[at] == 'L' && f[at + 1] == 'J')) && f[at + 2] == 0x1a &&
            f[at + 3] == 0x80)
            return ReferenceRead::OldFormat;
    return ReferenceRead::Empty;
}

// Whether that reader finds `expected` in the file (an empty file's content
// is found as the empty storage the library opens).
bool ReferenceReaderFinds(const std::string& file, const std::string& expected)
{
    std::string storage;
    const ReferenceRead r = ReadAsTheReferenceReader(file, &storage);
    return r == ReferenceRead::Found ? storage == expected : r == ReferenceRead::Empty && expected.empty();
}

TEST(ReferenceReader, finds_a_storage_through_its_end_and_nothing_in_a_torn_one)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("s.reel");
    {
        c4_Storage s(path.c_str(), 1);
        c4_View v = s.GetAs("v[s:S]");
        v.Add(c4_StringProp("s")["text"]);
        ASSERT_TRUE(s.Commit());
    }
    const std::string storage = testsupport::ReadFile(path);
    std::string lead = "some other data in front: ";
    std::string found;
    EXPECT_TRUE(ReferenceReaderFinds(storage, storage));
    EXPECT_EQ(ReadAsTheReferenceReader(lead + storage, &found), ReferenceRead::Found);
    EXPECT_EQ(found, storage);
    EXPECT_EQ(ReadAsTheReferenceReader(storage + "x", &found), ReferenceRead::Empty);
    EXPECT_EQ(ReadAsTheReferenceReader(storage.substr(0, storage.size() - 1), &found), ReferenceRead::Empty);
    EXPECT_TRUE(ReferenceReaderFinds("", ""));
}

// Small storages, so that every write can be cut at every byte.
const SizeCase kSmallSizeCases[] = {
    {"grows", 3, 12},
    {"shrinks", 12, 3},
    {"an empty file", -1, 6},
    {"the same size", 6, 6},
};

TEST_F(InPlaceRewriteTest, rewrites_torn_at_every_byte_of_every_write_read_as_before_or_after_to_both_readers)
{
    const std::string target = dir.file("shared/file.reel");
    const std::string source = dir.file("own/new.reel");
    const std::string scratch = dir.file("own/seen.reel");
    auto isWhole = [](const wxString&) { return true; };
    for (const SizeCase& row : kSmallSizeCases) {
        std::string oldBytes, newBytes;
        ASSERT_NO_FATAL_FAILURE(MakeOldAndNew(target, row.oldRows, source, row.newRows, oldBytes, newBytes, 0640));
        std::vector<CTornWriteFileOps::TargetWrite> writes;
        {
            CTornWriteFileOps whole(target, -1, 0);
            wxString error;
            ASSERT_EQ(ReplaceFileWithCopy(source, target, &error, whole), ReplaceResult::Replaced) << S(error);
            writes = whole.writes;
        }
        ASSERT_GE(writes.size(), 3u);
        int tornInsideASector = 0, tornToItsTail = 0;
        // A write within one sector may also reach the disk as its last
        // bytes alone, the file as long as the write makes it.
        std::vector<std::pair<size_t, bool>> tears; // the write, whether its tail is kept
        for (size_t w = 0; w < writes.size(); ++w) {
            tears.push_back({w, false});
            if (writes[w].at / 512 == (writes[w].at + writes[w].size - 1) / 512)
                tears.push_back({w, true});
        }
        for (const auto& [w, keepTail] : tears) {
            for (size_t cut = keepTail ? 1 : 0; cut <= writes[w].size; ++cut) {
                SCOPED_TRACE(testing::Message() << row.tag << ", write " << w << " of " << writes[w].size
                                                << " bytes at " << writes[w].at << (keepTail ? " keeping its last " : " cut after ") << cut);
                testsupport::WriteFile(target, oldBytes);
                CTornWriteFileOps ops(target, (int)w, cut, keepTail);
                ReplaceFileWithCopy(source, target, nullptr, ops);
                const std::string file = testsupport::ReadFile(target);

                // This program's readers: the current content, and the rows
                // read through the end.
                CTornWriteFileOps plain(target, -1, 0);
                ::unlink(scratch.c_str());
                wxString error;
                ASSERT_TRUE(CopyToNewFile(target, scratch, &error, plain)) << S(error);
                const std::string seen = testsupport::ReadFile(scratch);
                ASSERT_TRUE(seen == oldBytes || seen == newBytes);
                if (!seen.empty()) {
                    EXPECT_EQ(RowsOf(target), seen == newBytes ? row.newRows : row.oldRows);
                }
                // The reference reader, wherever a disk can tear the write:
                // at the bound of a sector. Cut inside a sector, the part of
                // the marks is recognised and cut off by the next opener.
                const uint64_t to = writes[w].at + cut;
                if (keepTail) {
                    if (cut == writes[w].size) {
                        EXPECT_TRUE(ReferenceReaderFinds(file, seen));
                    } else if (!ReferenceReaderFinds(file, seen)) {
                        ++tornToItsTail;
                    }
                } else if (cut == 0 || cut == writes[w].size || to % 512 == 0) {
                    EXPECT_TRUE(ReferenceReaderFinds(file, seen));
                } else if (!ReferenceReaderFinds(file, seen)) {
                    ++tornInsideASector;
                }

                ASSERT_NE(RecoverInterruptedRewrite(target, wxString(), isWhole, &error, plain),
                          RecoveryResult::Failed)
                    << S(error);
                const std::string after = testsupport::ReadFile(target);
                EXPECT_EQ(after, seen);
                EXPECT_TRUE(ReferenceReaderFinds(after, seen));
                EXPECT_EQ(RecoverInterruptedRewrite(target, wxString(), isWhole, &error, plain),
                          RecoveryResult::Nothing);
            }
        }
        // Only the two end marks' write, which never crosses a sector, could
        // not be read by the reference reader before it was finished.
        EXPECT_LE(tornInsideASector, 15) << row.tag;
        // ... or as its last 1 to 7 bytes, short of the second mark.
        EXPECT_LE(tornToItsTail, 7) << row.tag;
    }
}

TEST_F(InPlaceRewriteTest, files_that_only_end_like_a_cut_rewrite_are_left_alone)
{
    const std::string target = dir.file("own/file.reel");
    auto isWhole = [](const wxString&) { return true; };
    const std::string storage = MakeStorage(target, 20, 's');
    // A storage followed by a mark that leads to its start, as a storage
    // commit that was cut short leaves it.
    std::string toStart = storage + std::string("\x80\0\0\0", 4);
    const uint32_t d = (uint32_t)storage.size();
    for (int i = 3; i >= 0; --i)
        toStart += (char)((d >> (8 * i)) & 0xFF);
    struct Row {
        const char* tag;
        std::string bytes;
    } rows[] = {
        {"a plain storage", storage},
        {"a storage whose end leads back to its start", toStart},
        {"text", "just some text that is no storage at all"},
    };
    for (const Row& row : rows) {
        testsupport::WriteFile(target, row.bytes);
        wxString error;
        EXPECT_EQ(RecoverInterruptedRewrite(target, wxString(), isWhole, &error), RecoveryResult::Nothing) << row.tag;
        EXPECT_EQ(testsupport::ReadFile(target), row.bytes) << row.tag;
        EXPECT_EQ(ContentOf(target, dir.file("own/seen.reel")), row.bytes) << row.tag;
    }
}

// A file longer than any rewrite makes holds no cut rewrite, whatever its end
// looks like, and is not read through to find out; the hole a cut first
// write leaves is passed over, not read.
TEST_F(InPlaceRewriteTest, huge_files_are_looked_at_by_their_size_and_holes_are_not_read)
{
    const std::string target = dir.file("own/file.reel");
    auto isWhole = [](const wxString&) { return true; };
    const std::string storage = MakeStorage(target, 20, 's');
    // The two end marks of a first write, past a hole, that lead back to the
    // storage's end at `old`, with the first `from` bytes of them lost.
    auto tornFirstWrite = [&](uint64_t end, size_t from) {
        testsupport::WriteFile(target, storage);
        ASSERT_EQ(::truncate(target.c_str(), (off_t)end), 0);
        const uint64_t at = end - 16;
        std::string marks = std::string("\x80\0\0\0", 4);
        for (uint64_t d : {at - storage.size(), at + 8 - storage.size()}) {
            if (marks.size() > 4)
                marks += std::string("\x80\0\0\0", 4);
            for (int i = 3; i >= 0; --i)
                marks += (char)((d >> (8 * i)) & 0xFF);
        }
        const int fd = ::open(target.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, marks.data() + from, marks.size() - from, (off_t)(at + from)),
                  (ssize_t)(marks.size() - from));
        ::close(fd);
    };
    struct Row {
        const char* tag;
        std::function<void()> make;
        RecoveryResult result;
        uint64_t size; // after the look
    } rows[] = {
        {"4 GiB of zeros",
         [&] {
             testsupport::WriteFile(target, "");
             ASSERT_EQ(::truncate(target.c_str(), 4LL << 30), 0);
         },
         RecoveryResult::Nothing, 4ULL << 30},
        {"3 GiB that end as a cut first write would, but no rewrite is that long", [&] { tornFirstWrite(3ULL << 30, 0); },
         RecoveryResult::Nothing, 3ULL << 30},
        {"a cut first write past a hole of a gigabyte", [&] { tornFirstWrite(1ULL << 30, 0); },
         RecoveryResult::Dropped, storage.size()},
        {"the same, its first distance lost", [&] { tornFirstWrite(1ULL << 30, 10); }, RecoveryResult::Dropped,
         storage.size()},
    };
    for (const Row& row : rows) {
        row.make();
        CCountingFileOps ops;
        wxString error;
        EXPECT_EQ(RecoverInterruptedRewrite(target, wxString(), isWhole, &error, ops), row.result) << row.tag;
        EXPECT_EQ(fs::file_size(target), row.size) << row.tag;
        EXPECT_LT(ops.m_Read, 1 << 20) << row.tag << ": read through";
    }
    EXPECT_EQ(testsupport::ReadFile(target), storage) << "the storage itself is kept";
}

} // namespace
} // namespace collectiontest
