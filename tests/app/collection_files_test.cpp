// The collection file as other users, other programs and damage leave it:
// a shared file of another owner saved in place and cut at every step, the
// lock between the stamp test and the copy, empty, cut and foreign files,
// orphan pack elements, long paths, a Tmp folder that cannot be made, the
// leftovers of killed saves, and the texts and loans stored in it.
#include "app/movie_flags.h"
#include "app/paths.h"
#include "app/valuelists.h"
#include "tests/app/collection_fixture.h"

#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace collectiontest {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOwner = 4321;  // owns the shared collection
constexpr uid_t kOther = 4322;  // another user of the group
constexpr gid_t kGroup = 4400;  // the group that may write it

// Runs the process as another user (effective ids only) until it goes.
class AsUser {
public:
    AsUser(uid_t uid, gid_t gid)
    {
        EXPECT_EQ(::setegid(gid), 0);
        EXPECT_EQ(::seteuid(uid), 0);
    }
    ~AsUser()
    {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
};

class SharedCollectionTest : public CollectionTest {
protected:
    SharedCollectionTest() : CollectionTest(testsupport::ScratchReach::OtherUsers) {}

    void SetUp() override
    {
        CollectionTest::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to make files of other users";
    }

    // A saved collection owned by kOwner:kGroup, mode 0664, in a folder
    // that the other user may or may not write, and the other user's
    // working copy; the change to save is made.
    void MakeShared(bool folderWritable)
    {
        MakeSavedCollection();
        for (int m = 1; m < 120; ++m)
            AddCollectionItemRow(m);
        ASSERT_EQ(Save(), SaveResult::Saved);
        ASSERT_EQ(chown(collection.c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(chmod(collection.c_str(), 0664), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), folderWritable ? 0777 : 0755), 0);
        const std::string tmp = dir.file("Tmp");
        ASSERT_EQ(chown(tmp.c_str(), kOther, kGroup), 0);
        ASSERT_EQ(chown(working.c_str(), kOther, kGroup), 0);
        before = testsupport::ReadFile(collection);
        AddCollectionItemRow(400);
    }

    void ExpectOwnerAndMode()
    {
        struct stat st {};
        ASSERT_EQ(stat(collection.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }

    int Journals()
    {
        int n = 0;
        for (const std::string& folder : {dir.path(), dir.file("Tmp")})
            for (const auto& entry : fs::directory_iterator(folder))
                if (fs::path(entry.path()).extension() == ".rewrite")
                    ++n; // a complete journal (a killed writer's temporary files are removed at start)
        return n;
    }

    std::string before;
};

TEST_F(SharedCollectionTest, another_user_of_the_group_saves_it_keeping_owner_and_mode)
{
    for (bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "folder writable" : "folder read-only");
        WorkingCopy = c4_Storage();
        unlink(collection.c_str());
        chmod(dir.path().c_str(), 0700);
        MakeShared(folderWritable);
        {
            AsUser other(kOther, kGroup);
            EXPECT_EQ(Save(), SaveResult::Saved) << (log.failures.empty() ? "" : log.failures.back());
            EXPECT_EQ(Save(), SaveResult::Saved) << "and again, with the stamps it wrote";
        }
        EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
        ExpectOwnerAndMode();
        EXPECT_EQ(Journals(), 0);
        ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
        EXPECT_EQ(CollectionMovieCount, 121);
    }
}

// A save of a shared file cut at every step (the process dies: nothing is
// cleaned up) leaves a file that the next start reads as before or after.
TEST_F(SharedCollectionTest, saves_cut_at_every_step_are_finished_or_undone_at_the_next_start)
{
    for (bool folderWritable : {true, false}) {
        for (int failAt = 0;; ++failAt) {
            SCOPED_TRACE(testing::Message() << (folderWritable ? "folder writable" : "folder read-only")
                                            << ", cut at operation " << failAt);
            log = SeamLog();
            WorkingCopy = c4_Storage();
            unlink(collection.c_str());
            chmod(dir.path().c_str(), 0700);
            MakeShared(folderWritable);
            CutFileOps ops;
            ops.failAt = failAt;
            ops.crash = true;
            SaveResult r;
            {
                AsUser other(kOther, kGroup);
                SetFileOps(&ops);
                r = Save();
                SetFileOps(nullptr);
            }
            const std::string after = testsupport::ReadFile(working);

            // The next start, by the same user.
            WorkingCopy = c4_Storage();
            CollectionOpenResult opened;
            {
                AsUser other(kOther, kGroup);
                opened = Open();
            }
            const std::string now = testsupport::ReadFile(collection);
            EXPECT_TRUE(now == before || now == after);
            EXPECT_EQ(opened, CollectionOpenResult::Opened);
            EXPECT_EQ(Journals(), 0);
            ExpectOwnerAndMode();
            if (ops.count <= failAt) {
                EXPECT_EQ(r, SaveResult::Saved);
                EXPECT_EQ(now, after);
                break;
            }
            ASSERT_LT(failAt, 400) << "the save never ends";
        }
    }
}

TEST_F(CollectionTest, the_lock_is_held_from_the_stamp_test_to_the_end_of_the_copy)
{
    MakeSavedCollection();
    AddCollectionItemRow(5);
    // Another instance, looking while this one copies, finds the file locked.
    class Probe : public CPosixFileOps {
    public:
        std::string target;
        int tries = 0, blocked = 0;
        ssize_t Write(int fd, const void* b, size_t n) override
        {
            const int other = ::open(target.c_str(), O_RDONLY);
            ++tries;
            if (::flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
                ++blocked;
            ::close(other);
            return CPosixFileOps::Write(fd, b, n);
        }
    } probe;
    probe.target = collection;
    SetFileOps(&probe);
    EXPECT_EQ(Save(), SaveResult::Saved);
    SetFileOps(nullptr);
    EXPECT_GT(probe.tries, 0);
    EXPECT_EQ(probe.blocked, probe.tries);

    // While another instance holds it, a save waits, then fails untouched.
    CollectionLockTimeoutMs = 100;
    const std::string before = testsupport::ReadFile(collection);
    const int held = ::open(collection.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    AddCollectionItemRow(6);
    EXPECT_EQ(Save(), SaveResult::CopyFailed);
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_NE(log.failures[0].find("another program is saving this file"), std::string::npos) << log.failures[0];
    EXPECT_EQ(testsupport::ReadFile(collection), before);
    ::close(held);
    EXPECT_EQ(Save(), SaveResult::Saved);
}

TEST_F(CollectionTest, an_empty_file_is_a_new_collection_and_is_saved)
{
    testsupport::WriteFile(collection, "");
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_EQ(Save(), SaveResult::Saved);
    EXPECT_TRUE(log.frames.empty()) << "no conflict";
    EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
}

TEST_F(CollectionTest, cut_and_foreign_files_are_refused_and_left_untouched)
{
    struct Row {
        const char* tag;
        std::function<void()> make;
        const char* says;
    } rows[] = {
        {"five bytes of a header", [&] { testsupport::WriteFile(collection, std::string("JL\x1a\0\0", 5)); },
         "not a reelkeeping"},
        {"one byte of a header", [&] { testsupport::WriteFile(collection, "J"); }, "not a reelkeeping"},
        {"two bytes of text", [&] { testsupport::WriteFile(collection, "XY"); }, "not a readable storage"},
        {"the price database",
         [&] {
             c4_Storage s(collection.c_str(), 1);
             BindPriceViews(s);
             PriceInfoView.SetSize(1);
             ASSERT_TRUE(s.Commit());
         },
         "not a reelkeeping"},
        {"a storage of something else",
         [&] {
             c4_Storage s(collection.c_str(), 1);
             c4_View v = s.GetAs("INF[ivl:S]");
             v.SetSize(5);
             ASSERT_TRUE(s.Commit());
         },
         "not a reelkeeping"},
    };
    for (const Row& row : rows) {
        log = SeamLog();
        WorkingCopy = c4_Storage();
        unlink(collection.c_str());
        row.make();
        const std::string bytes = testsupport::ReadFile(collection);
        wxString message;
        const CollectionOpenResult r = Open(&message);
        EXPECT_TRUE(r == CollectionOpenResult::Damaged || r == CollectionOpenResult::OpenFailed) << row.tag;
        EXPECT_NE(S(message).find(collection), std::string::npos) << row.tag << ": " << S(message);
        // Named once: the reason after it does not name it again.
        EXPECT_EQ(S(message).find(collection, S(message).find(collection) + 1), std::string::npos)
            << row.tag << ": " << S(message);
        EXPECT_NE(S(message).find(row.says), std::string::npos) << row.tag << ": " << S(message);
        EXPECT_NE(S(message).find("Backups"), std::string::npos) << row.tag << ": " << S(message);
        EXPECT_EQ(testsupport::ReadFile(collection), bytes) << row.tag;

        // Nor does a save write over such a file.
        CollectionInfoView = c4_View();
        WorkingCopy = c4_Storage(working.c_str(), 1);
        BindCollectionViews(WorkingCopy);
        PrepareBoundCollection(collection, nullptr);
        EXPECT_EQ(Save(), SaveResult::CheckFailed) << row.tag;
        EXPECT_EQ(testsupport::ReadFile(collection), bytes) << row.tag;
    }
}

// A file of 4 GiB is longer than any storage: it is refused for its size,
// before anything of it is read (a sparse one, which takes no room).
TEST_F(CollectionTest, a_collection_too_large_for_a_storage_is_refused_before_it_is_read)
{
    testsupport::WriteFile(collection, "");
    ASSERT_EQ(::truncate(collection.c_str(), 4LL << 30), 0);
    CCountingFileOps ops;
    SetFileOps(&ops);
    wxString message;
    const CollectionOpenResult r = Open(&message);
    SetFileOps(nullptr);
    EXPECT_EQ(r, CollectionOpenResult::OpenFailed);
    EXPECT_NE(S(message).find(collection), std::string::npos) << S(message);
    EXPECT_NE(S(message).find("file too large for a storage"), std::string::npos) << S(message);
    EXPECT_LT(ops.m_Read, 1 << 20) << "read through";
    EXPECT_EQ(fs::file_size(collection), 4ULL << 30);
}

TEST_F(CollectionTest, pack_elements_no_pack_reaches_are_refused)
{
    WriteCollectionFile([] {
        CollectionInfoView.SetSize(kCollectionInfoRows);
        MovieRecordBlocks.SetSize(1);
        c4_View block = col::Block(MovieRecordBlocks[0]);
        block.SetSize(2);
        col::DatabaseRow(block[1]) = 10;
        PersonRecordBlocks.SetSize(1);
        c4_View persons = col::Block(PersonRecordBlocks[0]);
        persons.SetSize(1);
        UserMediaTypeTable.SetSize(3);
        UserStudioTable.SetSize(1);
        UserEditionTable.SetSize(1);
        UserPictureFormatTable.SetSize(1);
        OwnedVideoTable.SetSize(1);
        OwnedPackLinkTable.SetSize(1);
        OwnedPackTable.SetSize(2);
        col::Text(OwnedPackTable[1]) = "Box";
        col::Ref(OwnedPackTable[1]) = 0; // its chain head lost
        OwnedPackElementTable.SetSize(3);
        col::Ref(OwnedPackElementTable[1]) = 1;
        col::Next(OwnedPackElementTable[1]) = 2;
        col::Ref(OwnedPackElementTable[2]) = 1;
    });
    wxString message;
    EXPECT_EQ(Open(&message), CollectionOpenResult::Damaged);
    EXPECT_NE(S(message).find("pack element 1 belongs to no pack"), std::string::npos) << S(message);
}

TEST_F(CollectionTest, a_collection_path_longer_than_a_file_name_opens_and_saves)
{
    std::string deep = dir.path();
    for (int i = 0; i < 6; ++i)
        deep += "/" + std::string(60, 'a' + i);
    fs::create_directories(deep);
    collection = deep + "/MyReelkeeping.reel";
    const wxString name = WorkingCopyName(collection);
    EXPECT_LE(std::string(name.utf8_str()).size(), kMaxFileNameBytes - kWorkingCopySuffixReserve);
    EXPECT_TRUE(name.EndsWith("MyReelkeeping.reel")) << S(name);
    EXPECT_NE(WorkingCopyName(deep + "/Other.reel"), name);
    EXPECT_EQ(WorkingCopyName("/home/me/films.reel"), "_home_me_films.reel") << "short names stay readable";
    working = dir.file("Tmp/") + std::string(name.utf8_str());
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    EXPECT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
}

TEST_F(CollectionTest, a_tmp_folder_that_cannot_be_made_is_named)
{
    // The program folder holds a file where the Tmp folder's parent should be.
    testsupport::WriteFile(dir.file("blocked"), "a file");
    working = dir.file("blocked/Tmp/working.reel");
    wxString message;
    EXPECT_EQ(Open(&message), CollectionOpenResult::CopyFailed);
    EXPECT_NE(S(message).find("could not make its folder"), std::string::npos) << S(message);
    EXPECT_NE(S(message).find(dir.file("blocked/Tmp")), std::string::npos) << S(message);
    EXPECT_EQ(S(message).find("MyReelkeeping"), std::string::npos) << "it names the folder, not the collection";
}

TEST_F(CollectionTest, temporary_files_of_killed_saves_are_removed_at_start)
{
    MakeSavedCollection();
    const std::string dead = std::to_string(testsupport::EndedProcessId());
    const std::string leftover = dir.file(".MyReelkeeping.reel." + dead + ".1.tmp");
    const std::string running = dir.file(".MyReelkeeping.reel." + std::to_string(getpid()) + ".7.tmp");
    const std::string foreign = dir.file(".MyReelkeeping.reel.notes.tmp");
    for (const std::string& f : {leftover, running, foreign})
        testsupport::WriteFile(f, "part of a copy");
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(running)) << "a running writer's file stays";
    EXPECT_TRUE(fs::exists(foreign)) << "a file of another pattern stays";
}

TEST_F(CollectionTest, ending_a_loan_clears_borrower_and_date)
{
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    const int rec = AddCollectionItemRow(30);
    col::FlagWord(MovieRecord(rec)) = 64 + 2;
    col::LoanBorrower(MovieRecord(rec)) = "Ann";
    col::LoanDate(MovieRecord(rec)) = 2010 * 372 + 5 * 31 + 4;
    LoanedMovieCount = 1;
    OwnedMovieCount = 1;
    EXPECT_FALSE(ToggleItemFlag(false, 30, rec));
    EXPECT_EQ(col::FlagWord(MovieRecord(rec)), 2);
    EXPECT_STREQ(col::LoanBorrower(MovieRecord(rec)), "");
    EXPECT_EQ(col::LoanDate(MovieRecord(rec)), 0);
    EXPECT_EQ(LoanedMovieCount, 0);
    EXPECT_FALSE(EndMovieLoan(rec)) << "no loan left to end";
}

// Texts beyond Latin-1 (a folder named in another script, a home folder
// "/home/łukasz", a typed "€", a borrower "Łukasz", studios in Japanese and
// Cyrillic) are stored as escapes and come back whole from the collection
// file, never merged with one another; Latin-1 texts keep their very bytes.
TEST_F(CollectionTest, texts_beyond_latin1_come_back_whole_from_the_file_and_latin1_keeps_its_bytes)
{
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    const wxString japanese = wxString::FromUTF8("\xE6\x9D\xB1\xE5\xAE\x9D");  // two kanji
    const wxString cyrillic = wxString::FromUTF8("\xD0\x9C\xD0\xBE\xD1\x81");  // three letters
    const wxString cyrillic2 = wxString::FromUTF8("\xD0\x9B\xD0\xB5\xD0\xBD"); // three others
    const struct Case {
        int movie;
        wxString studio, location;
        std::string storedLocation; // the location's bytes in the file
    } cases[] = {
        {12, japanese, wxString::FromUTF8("/home/\xC5\x82ukasz/Vid\xC3\xA9os \xE6\x98\xA0\xE7\x94\xBB/Casablanca (1942).mkv"),
         "/home/\x1AU+0142\x1Aukasz/Vid\xE9os \x1AU+6620\x1A\x1AU+753B\x1A/Casablanca (1942).mkv"},
        {13, cyrillic, wxString::FromUTF8("shelf \xE2\x82\xAC 3"), "shelf \x1AU+20AC\x1A 3"},
        {14, cyrillic2, wxString::FromUTF8("\xF0\x9F\x8E\xAC box"), "\x1AU+1F3AC\x1A box"},
        {15, wxString::FromUTF8("Gaumont \xC3\x89"), wxString::FromUTF8("\xC3\x89tag\xC3\xA8re \xC2\xA7 2"),
         "\xC9tag\xE8re \xA7 2"},
    };
    for (const Case& c : cases) {
        log = SeamLog();
        CEditedRecord e = testsupport::NewVideoRecord(c.movie, "DVD R1");
        e.m_StudioText = c.studio;
        e.m_Location = c.location;
        EXPECT_TRUE(SaveVideoRecord(e)) << S(c.location);
        EXPECT_TRUE(log.failures.empty()) << log.failures[0];
    }
    MovieFlagChange loan;
    loan.m_What = 4;
    loan.m_LoanValue = 0;
    loan.m_Borrower = wxString::FromUTF8("\xC5\x81ukasz");
    loan.m_LoanDate = 748092;
    StoreMovieFlags(12, loan);
    ASSERT_EQ(Save(), SaveResult::Saved);
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);

    std::map<std::string, std::string> stored; // the location's text -> its bytes
    std::vector<std::string> studios;
    for (int r = 1; r < OwnedVideoTable.GetSize(); ++r) {
        c4_RowRef v = OwnedVideoTable[r];
        stored[S(FieldWxText(col::Location(v)))] = FieldText(col::Location(v));
        studios.push_back(S(FieldWxText(col::Text(UserStudioTable[col::Studio(v)]))));
    }
    for (const Case& c : cases) {
        ASSERT_EQ(stored.count(S(c.location)), 1u) << S(c.location);
        EXPECT_EQ(stored[S(c.location)], c.storedLocation) << S(c.location);
        EXPECT_EQ(std::count(studios.begin(), studios.end(), S(c.studio)), 1) << "its own entry: " << S(c.studio);
    }
    const int record = col::RowId(MovieRecordIndex[12]);
    EXPECT_EQ(S(FieldWxText(col::LoanBorrower(MovieRecord(record)))), "\xC5\x81ukasz");

    // The studios' chain stays in key order, the other scripts after Latin-1,
    // and a name typed again finds its entry.
    const int rows = UserStudioTable.GetSize();
    std::vector<wxString> chain;
    for (int r = col::Next(UserStudioTable[0]); r != 0 && chain.size() <= static_cast<size_t>(rows);
         r = col::Next(UserStudioTable[r]))
        chain.push_back(FieldWxText(col::Text(UserStudioTable[r])));
    for (size_t i = 1; i < chain.size(); ++i)
        EXPECT_LE(CompareKeyToTitle(MakeSortKey(chain[i - 1]), chain[i]), 0) << S(chain[i - 1]) << " before " << S(chain[i]);
    const auto at = [&](const wxString& t) { return std::find(chain.begin(), chain.end(), t) - chain.begin(); };
    EXPECT_LT(at(wxString::FromUTF8("Gaumont \xC3\x89")), at(cyrillic));
    EXPECT_LT(at(cyrillic2), at(cyrillic)) << "the two Cyrillic names in the order of their codes";
    EXPECT_LT(at(cyrillic), at(japanese));
    const int cyrillicRow = FindOrAddName(UserStudioTable, cyrillic, 30);
    EXPECT_EQ(FieldWxText(col::Text(UserStudioTable[cyrillicRow])), cyrillic);
    EXPECT_EQ(UserStudioTable.GetSize(), rows) << "found, not added again";
    EXPECT_TRUE(FirstUnstorableText(CEditedRecord()).empty());
}

// Only what no stored string can hold is refused, with a message, before
// anything is written.
TEST_F(CollectionTest, a_text_holding_a_nul_is_refused_with_a_message_and_nothing_is_stored)
{
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    const int studios = UserStudioTable.GetSize();
    CEditedRecord e = testsupport::NewVideoRecord(12, "DVD R1");
    e.m_StudioText = wxString("ab", 2) + wxUniChar(0) + "c";
    EXPECT_FALSE(SaveVideoRecord(e));
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0].rfind(UnstorableTextTitle, 0), 0u) << log.failures[0];
    EXPECT_EQ(UserStudioTable.GetSize(), studios) << "nothing was added";
    EXPECT_EQ(VideoRecordCount, 1) << "nothing was stored";
}

} // namespace
} // namespace collectiontest

namespace collectiontest {
namespace {

// A named pipe in the place of the collection, of its working copy, or of
// the file a save writes: nothing ever waits on it, and every refusal names
// the file and says what it is.
TEST_F(CollectionTest, a_named_pipe_in_place_of_a_collection_file_is_refused_by_name_and_never_waited_on)
{
    // The collection itself, at start.
    const std::string pipe = dir.file("Pipe.reel");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    wxString message;
    EXPECT_EQ(OpenCollectionFiles(wxString::FromUTF8(pipe), wxString::FromUTF8(working), &message),
              CollectionOpenResult::OpenFailed);
    EXPECT_NE(message.Find(wxString::FromUTF8(pipe)), wxNOT_FOUND) << S(message);
    EXPECT_NE(message.Find("it is a named pipe (FIFO), not a file"), wxNOT_FOUND) << S(message);
    EXPECT_TRUE(fs::is_fifo(pipe));

    // Its lock, and the copies of the saves, onto a pipe and from one.
    CFileLock lock;
    wxString why;
    EXPECT_FALSE(lock.Lock(wxString::FromUTF8(pipe), 5000, &why));
    EXPECT_NE(why.Find("named pipe"), wxNOT_FOUND) << S(why);
    const std::string file = dir.file("file.reel");
    testsupport::WriteFile(file, "bytes");
    why.clear();
    EXPECT_EQ(ReplaceFileWithCopy(wxString::FromUTF8(file), wxString::FromUTF8(pipe), &why), ReplaceResult::Failed);
    EXPECT_NE(why.Find("named pipe"), wxNOT_FOUND) << S(why);
    why.clear();
    EXPECT_EQ(ReplaceFileWithCopy(wxString::FromUTF8(pipe), wxString::FromUTF8(file), &why), ReplaceResult::Failed);
    EXPECT_NE(why.Find("named pipe"), wxNOT_FOUND) << S(why);
    EXPECT_EQ(testsupport::ReadFile(file), "bytes");
    why.clear();
    EXPECT_EQ(WriteFileAtomically(wxString::FromUTF8(pipe), "new", &why), ReplaceResult::Failed);
    EXPECT_NE(why.Find("named pipe"), wxNOT_FOUND) << S(why);
    EXPECT_TRUE(fs::is_fifo(pipe));

    // A storage opened on a pipe, read-only or to be written.
    for (int mode : {0, 1}) {
        c4_Storage storage(pipe.c_str(), mode);
        EXPECT_FALSE(storage.IsValid()) << mode;
        EXPECT_NE(std::string(storage.ErrorText()).find("named pipe"), std::string::npos) << storage.ErrorText();
    }
}

} // namespace
} // namespace collectiontest
