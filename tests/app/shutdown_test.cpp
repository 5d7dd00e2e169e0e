// The exit: the order of its steps over a recording fake, the bounded waits,
// the compacted exit save on real files with its failures, and the
// numbering of the automatic backups.
#include "app/paths.h"
#include "app/shutdown.h"
#include "tests/app/collection_fixture.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace collectiontest {
namespace {

namespace fs = std::filesystem;

// Records every step by name; the waits end after the given polls.
class ScriptSteps : public IExitSteps {
public:
    // The record that the tests compare with the expected order. Polls leave no line of their own
    // here; a wait shows up only through Sleep.
    std::vector<std::string> log;
    int pictureRunsFor = 0; // polls until the picture thread ends (-1: never)
    // Counted as for the picture thread: a positive number is used up one poll at a time, 0 means
    // already ended, and -1 never reaches 0.
    int workersRunFor = 0;
    bool saveSucceeds = true;
    bool startSucceeds = true;
    // The whole argument list of the last start, because the log keeps the first argument alone.
    wxArrayString started;

    void ClearMainFrame() override { log.push_back("clear main frame"); }
    void CloseVideoEditors() override { log.push_back("close editors"); }
    void WriteSettings() override { log.push_back("settings"); }
    void StopQueueTimer() override { log.push_back("stop timer"); }
    // Leaves its name in lastPoll, so that the Sleep that follows knows which of the two waits it
    // belongs to. Any value but 0 counts as running, which is how -1 stands for a thread that
    // never ends.
    bool PictureThreadRunning() override
    {
        lastPoll = "picture";
        return pictureRunsFor != 0;
    }
    // Answers 1 however large workersRunFor is: that number counts the polls left, not the
    // workers.
    int RunningWorkers() override
    {
        lastPoll = "workers";
        return workersRunFor != 0 ? 1 : 0;
    }
    // Stands in for the passing of time without really waiting, so the bounded waits cost the test
    // nothing. It charges one poll to the thread asked about last. With pictureRunsFor at 3, three
    // sleeps bring it to 0 and the next poll reports the thread as ended.
    void Sleep(int ms) override
    {
        EXPECT_EQ(ms, kExitPollMs);
        log.push_back("wait " + lastPoll);
        int& left = lastPoll == "picture" ? pictureRunsFor : workersRunFor;
        // A count of -1 must stay as it is; the wait then ends by the limit on its polls and not
        // by the thread.
        if (left > 0)
            --left;
    }
    // Has to be set by a poll before Sleep is called: a sleep with no poll before it would be
    // logged without a name and charged to the workers.
    std::string lastPoll;
    void SilenceLog() override { log.push_back("silence log"); }
    void ReleaseStorages() override { log.push_back("release storages"); }
    void ReleaseWorkingCopy() override { log.push_back("release working copy"); }
    // Logs the attempt before it answers, so a start that fails still shows up in the order of the
    // steps.
    bool StartProgram(const wxArrayString& argv) override
    {
        started = argv;
        log.push_back("start " + S(argv[0]));
        return startSucceeds;
    }
    // The release flag picks the logged text, which lets a test see whether the exit meant to free
    // the storages or to leave them to a thread that still runs. The reason is filled in on
    // failure only.
    bool SaveCollectionAtExit(bool release, wxString* reason) override
    {
        log.push_back(release ? "save and release" : "save keeping storages");
        if (!saveSucceeds)
            *reason = "full disk";
        return saveSucceeds;
    }
    bool backupSucceeds = true;
    bool noteSucceeds = true;
    bool AddBackup(wxString* error) override
    {
        log.push_back("backup");
        if (!backupSucceeds)
            *error = "Backups: Permission denied";
        return backupSucceeds;
    }
    void DeleteWorkingCopy() override { log.push_back("delete working copy"); }
    // Logs the reason it was handed, so a test can check that the text from the failed save
    // arrives here unchanged.
    bool KeepWorkingCopy(const wxString& reason, wxString* error) override
    {
        log.push_back("keep working copy: " + S(reason));
        if (!noteSucceeds)
            *error = "working.reel.unsaved.txt: No space left on device";
        return noteSucceeds;
    }
};

// A request with fixed paths, in which only the kind of exit and the changed flag differ between
// tests. The paths need not exist, because the fake steps touch no files.
ExitRequest Request(ExitKind kind, bool changed)
{
    ExitRequest r;
    r.m_Kind = kind;
    r.m_CollectionChanged = changed;
    r.m_UpdaterPath = "/u/Tmp/ReelkeeperUpdater.exe";
    r.m_ProgramFolder = "/opt/reelkeeper/";
    r.m_ExecutablePath = "/opt/reelkeeper/reelkeeper";
    r.m_CollectionPath = "/home/me/My Films.reel";
    return r;
}

// Compares the whole log and not single entries, so a step that is missing, added or moved fails
// the row. All exits share the same beginning; the kind, the changed flag and the result of the
// save decide the tail.
TEST(ExitSequence, every_exit_runs_its_steps_in_order)
{
    const std::vector<std::string> common = {"clear main frame", "close editors", "settings", "stop timer",
                                             "wait picture", "wait workers", "silence log"};
    struct Row {
        const char* tag;
        ExitKind kind;
        bool changed;
        bool saveSucceeds;
        // What follows the common steps. A failed save, for example, ends in "keep working copy:
        // full disk", with neither a backup nor a deletion after it.
        std::vector<std::string> tail;
    } rows[] = {
        {"normal exit after changes", ExitKind::Normal, true, true,
         {"save and release", "backup", "delete working copy"}},
        {"normal exit without changes", ExitKind::Normal, false, true,
         {"release working copy", "delete working copy"}},
        {"exit save that fails keeps the working copy", ExitKind::Normal, true, false,
         {"save and release", "keep working copy: full disk"}},
        {"install after changes", ExitKind::Install, true, true,
         {"release storages", "backup", "start /u/Tmp/ReelkeeperUpdater.exe"}},
        {"install without changes", ExitKind::Install, false, true,
         {"release storages", "start /u/Tmp/ReelkeeperUpdater.exe"}},
        {"restart makes no backup", ExitKind::Restart, true, true,
         {"release storages", "start /opt/reelkeeper/reelkeeper"}},
    };
    for (const Row& row : rows) {
        ScriptSteps steps;
        // One poll for each thread gives exactly one "wait picture" and one "wait workers", the
        // two lines the common part expects.
        steps.pictureRunsFor = 1;
        steps.workersRunFor = 1;
        steps.saveSucceeds = row.saveSucceeds;
        const ExitOutcome outcome = RunExitSequence(steps, Request(row.kind, row.changed));
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), row.tail.begin(), row.tail.end());
        EXPECT_EQ(steps.log, expected) << row.tag;
        EXPECT_TRUE(outcome.m_WorkersStopped) << row.tag;
    }
}

// Checks the arguments one by one, since the log shows just the program. The installer gets the
// program folder behind /D=, and a restart gets the collection to open again.
TEST(ExitSequence, install_and_restart_start_their_programs_from_argument_lists)
{
    ScriptSteps install;
    RunExitSequence(install, Request(ExitKind::Install, true));
    ASSERT_EQ(install.started.size(), 2u);
    EXPECT_EQ(install.started[0], "/u/Tmp/ReelkeeperUpdater.exe");
    EXPECT_EQ(install.started[1], "/D=/opt/reelkeeper/");

    // A collection path with blanks and quotes stays one argument.
    ScriptSteps restart;
    ExitRequest r = Request(ExitKind::Restart, false);
    r.m_CollectionPath = "/home/me/\"odd\" name.reel";
    RunExitSequence(restart, r);
    ASSERT_EQ(restart.started.size(), 2u);
    EXPECT_EQ(restart.started[0], "/opt/reelkeeper/reelkeeper");
    EXPECT_EQ(restart.started[1], "/home/me/\"odd\" name.reel");
}

TEST(ExitSequence, waits_are_bounded_and_storages_stay_while_a_thread_runs)
{
    // A picture thread that never ends is given five seconds, the other
    // workers two more; then the exit goes on without freeing what they read.
    ScriptSteps steps;
    // With -1 neither count runs down, so the numbers of waits below equal the limits themselves.
    // The save must still happen, but with the release flag off, because the threads may still
    // read the storages.
    steps.pictureRunsFor = -1;
    steps.workersRunFor = -1;
    const ExitOutcome outcome = RunExitSequence(steps, Request(ExitKind::Normal, true));
    EXPECT_FALSE(outcome.m_WorkersStopped);
    EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "wait picture"), kPictureThreadPolls);
    EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "wait workers"), kWorkerPolls);
    EXPECT_EQ(std::count(steps.log.begin(), steps.log.end(), "save keeping storages"), 1);

    // The picture thread has already ended here; running workers alone must be enough to keep the
    // storages from being released.
    ScriptSteps restart;
    restart.workersRunFor = -1;
    RunExitSequence(restart, Request(ExitKind::Restart, false));
    EXPECT_EQ(std::count(restart.log.begin(), restart.log.end(), "wait workers"), kWorkerPolls);
    EXPECT_EQ(std::count(restart.log.begin(), restart.log.end(), "release storages"), 0);

    // Threads that end early end the waits early.
    ScriptSteps quick;
    // Three polls find the thread running and the fourth finds it ended, which makes three waits.
    quick.pictureRunsFor = 3;
    RunExitSequence(quick, Request(ExitKind::Normal, false));
    EXPECT_EQ(std::count(quick.log.begin(), quick.log.end(), "wait picture"), 3);
}

// Runs the sequence with each kind of failure and turns the outcome into the text for the user. A
// failed save stays silent if its note was written, since the next start tells it; without the
// note this text is the last chance to say where the working copy is.
TEST(ExitSequence, a_note_or_a_backup_that_fails_is_told_as_the_program_ends)
{
    struct Row {
        const char* tag;
        ExitKind kind;
        bool saveSucceeds, noteSucceeds, backupSucceeds;
        // Pieces looked for anywhere in the text, so the wording around them may change without
        // breaking the row.
        std::vector<std::string> told; // empty: nothing to tell
        // Stands last with a default, so that only the rows about a failed start have to give it.
        bool startSucceeds = true;
    } rows[] = {
        {"all well", ExitKind::Normal, true, true, true, {}},
        {"a failed save with its note: the next start tells", ExitKind::Normal, false, true, true, {}},
        {"a failed save without its note", ExitKind::Normal, false, false, true,
         {"/home/me/My Films.reel", "full disk", "/u/Tmp/working.reel", "No space left on device"}},
        {"a failed backup", ExitKind::Normal, true, true, false, {"backup", "Permission denied"}},
        {"a failed backup before an install", ExitKind::Install, true, true, false, {"backup", "Permission denied"}},
        {"an installer that did not start", ExitKind::Install, true, true, true,
         {"The new program could not be installed", "It could not be started."}, false},
        {"a restart that did not start", ExitKind::Restart, true, true, true,
         {"could not be started again", "/opt/reelkeeper/reelkeeper"}, false},
    };
    for (const Row& row : rows) {
        ScriptSteps steps;
        steps.startSucceeds = row.startSucceeds;
        steps.saveSucceeds = row.saveSucceeds;
        steps.noteSucceeds = row.noteSucceeds;
        steps.backupSucceeds = row.backupSucceeds;
        const ExitOutcome outcome = RunExitSequence(steps, Request(row.kind, true));
        const std::string text = S(ExitReportText(outcome, "/home/me/My Films.reel", "/u/Tmp/working.reel"));
        // An empty list needs this check of its own: the loop below would run zero times and
        // accept any text.
        if (row.told.empty()) {
            EXPECT_EQ(text, "") << row.tag;
        }
        for (const std::string& part : row.told)
            EXPECT_NE(text.find(part), std::string::npos) << row.tag << ": " << part << " in " << text;
    }
}

// The number goes in front of the last dot, so "my.films.backup" becomes "my.films2.backup".
// Number 1 adds nothing to the name. A dot at the very start does not begin an ending, which is
// why ".reel" becomes ".reel2" and not "2.reel".
TEST(Backups, names_number_before_the_ending_for_any_file_name)
{
    struct Row {
        const char* name;
        int n;
        const char* expected;
    } rows[] = {
        {"MyReelkeeping.reel", 1, "MyReelkeeping.reel"},
        {"MyReelkeeping.reel", 2, "MyReelkeeping2.reel"},
        {"MyReelkeeping.reel", 13, "MyReelkeeping13.reel"},
        {"films.db", 2, "films2.db"},            // a shorter ending
        {"abc", 2, "abc2"},                      // shorter than six, no ending
        {"x.reel", 3, "x3.reel"},
        {".reel", 2, ".reel2"},                  // only an ending: a hidden name
        {"my.films.backup", 2, "my.films2.backup"},
        {"no-extension-here", 4, "no-extension-here4"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BackupName(row.name, row.n), row.expected) << row.name << " " << row.n;
}

TEST(Backups, each_exit_adds_the_first_free_name_and_never_overwrites)
{
    testsupport::TempDir dir;
    const std::string collection = dir.file("MyReelkeeping.reel");
    const std::string backups = dir.file("Backups");
    // Plays one exit: gives the collection new content, backs it up and returns the bare file name
    // chosen. Different content each time lets the checks below tell which exit wrote which
    // backup.
    auto backup = [&](const std::string& content) {
        testsupport::WriteFile(collection, content);
        wxString error;
        const wxString written = AddBackup(collection, backups, &error);
        EXPECT_FALSE(written.empty()) << S(error);
        return S(wxFileName(written).GetFullName());
    };
    EXPECT_EQ(backup("one"), "MyReelkeeping.reel");
    EXPECT_EQ(backup("two"), "MyReelkeeping2.reel");
    EXPECT_EQ(backup("three"), "MyReelkeeping3.reel");
    EXPECT_EQ(testsupport::ReadFile(backups + "/MyReelkeeping.reel"), "one");
    EXPECT_EQ(testsupport::ReadFile(backups + "/MyReelkeeping3.reel"), "three");

    // Gaps are filled from the lowest number up. "four" takes the plain name just freed and "five"
    // takes the freed 2; then 1, 2 and 3 are all in use, so "six" gets 4.
    fs::remove(backups + "/MyReelkeeping.reel");
    EXPECT_EQ(backup("four"), "MyReelkeeping.reel");
    fs::remove(backups + "/MyReelkeeping2.reel");
    EXPECT_EQ(backup("five"), "MyReelkeeping2.reel");
    EXPECT_EQ(backup("six"), "MyReelkeeping4.reel");
    // Read again after the gaps were filled, to show that the backups made around it left this one
    // as it was.
    EXPECT_EQ(testsupport::ReadFile(backups + "/MyReelkeeping3.reel"), "three");

    // A collection from another folder, with a short name, goes to the same folder.
    testsupport::TempDir other;
    // Numbering depends on the name alone and not on the folder the collection came from: "abc"
    // starts at its own plain name among the other backups.
    testsupport::WriteFile(other.file("abc"), "short");
    EXPECT_EQ(S(wxFileName(AddBackup(other.file("abc"), backups)).GetFullName()), "abc");
    EXPECT_EQ(S(wxFileName(AddBackup(other.file("abc"), backups)).GetFullName()), "abc2");
}

// The exit save on real files: the compacted copy replaces the collection
// only after it reads back whole, and never over another writer's save.
class ExitSaveTest : public CollectionTest {
protected:
    // Lies in Tmp under the updater's name, which is also where the program's own exit steps write
    // the compacted copy.
    std::string ExitFile() { return dir.file("Tmp/ReelkeeperUpdater.exe"); }
    bool ExitSave(wxString* reason)
    {
        return WriteCompactedCollection(ExitFile(), collection, CurrentChangeStamps, true, reason);
    }
};

TEST_F(ExitSaveTest, compacted_copy_replaces_the_collection_and_reopens_the_same)
{
    MakeSavedCollection();
    for (int m = 1; m < 50; ++m)
        AddCollectionItemRow(m);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Remembered before the exit save, because reopening fills the count again from the file.
    const int records = CollectionMovieCount;
    wxString reason;
    ASSERT_TRUE(ExitSave(&reason)) << S(reason);
    // At most as large, and not strictly smaller: compacting a file without free space may gain
    // nothing.
    EXPECT_LE(testsupport::ReadFile(collection).size(), testsupport::ReadFile(working).size());
    // Put in place, the compacted copy is not left in Tmp.
    EXPECT_FALSE(fs::exists(ExitFile()));
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(CollectionMovieCount, records);
}

// The other writer is played by a second storage opened directly on the collection file. Both the
// ordinary save and the exit save must then refuse, and the file must keep the other writer's
// bytes.
TEST_F(ExitSaveTest, exit_copy_never_overwrites_another_writers_save)
{
    MakeSavedCollection();
    AddCollectionItemRow(7);
    // Another instance saved meanwhile; this one's save was a conflict.
    {
        // Mode 1 opens the file for writing. The block around it closes the storage before the
        // file is read and saved again below.
        c4_Storage s(collection.c_str(), 1);
        c4_View info = s.GetAs(schema::CollectionViewDescription(0));
        col::InfoValue(info[3]) = 424242;
        ASSERT_TRUE(s.Commit());
    }
    const std::string theirs = testsupport::ReadFile(collection);
    ASSERT_EQ(Save(), SaveResult::Conflict);
    wxString reason;
    EXPECT_FALSE(ExitSave(&reason));
    EXPECT_NE(S(reason).find("another user"), std::string::npos) << S(reason);
    EXPECT_EQ(testsupport::ReadFile(collection), theirs);
}

TEST_F(ExitSaveTest, exit_file_that_cannot_be_written_leaves_the_collection)
{
    MakeSavedCollection();
    AddCollectionItemRow(8);
    ASSERT_EQ(Save(), SaveResult::Saved);
    const std::string before = testsupport::ReadFile(collection);
    // A folder of that name makes opening the file for writing fail whatever the user's rights, so
    // the test also holds when it is run as root.
    fs::create_directories(ExitFile()); // a folder where the file should go
    wxString reason;
    EXPECT_FALSE(ExitSave(&reason));
    EXPECT_NE(S(reason).find("ReelkeeperUpdater.exe"), std::string::npos) << S(reason);
    EXPECT_EQ(testsupport::ReadFile(collection), before);
    EXPECT_TRUE(WorkingCopy.IsValid()) << "the working copy is kept open for what follows";
}

// Bytes that are not strict UTF-8 are read as Latin-1, where each byte is one character. F4 90 80
// 80 would be U+110000, past the end of Unicode, and ED A0 80 would be the surrogate U+D800. Both
// are therefore told byte by byte: F4, for example, turns into U+00F4, which is C3 B4 in UTF-8.
TEST_F(ExitSaveTest, the_note_of_a_failed_exit_is_read_as_strict_utf8_or_else_as_latin1)
{
    struct Case {
        const char* tag;
        std::string note;
        std::string told; // UTF-8
    };
    const std::vector<Case> cases = {
        {"utf-8 as written", "the disk \xC3\xA9 is full", "the disk \xC3\xA9 is full"},
        // The toolkit's decoder takes these as one character each that it
        // cannot encode again.
        {"a code point past U+10FFFF", "full \xF4\x90\x80\x80 disk", "full \xC3\xB4\xC2\x90\xC2\x80\xC2\x80 disk"},
        {"a surrogate", "full \xED\xA0\x80 disk", "full \xC3\xAD\xC2\xA0\xC2\x80 disk"},
    };
    MakeSavedCollection();
    AddCollectionItemRow(9);
    ASSERT_EQ(Save(), SaveResult::Saved);
    for (const Case& c : cases) {
        testsupport::WriteFile(S(ExitFailureNotePath(working)), c.note);
        // Assigning an empty storage closes the working copy, as the end of a program would,
        // before the next start opens it.
        WorkingCopy = c4_Storage();
        // A fresh log for each case, so that the single box counted below comes from this start.
        log = SeamLog();
        ASSERT_EQ(Reopen(), CollectionOpenResult::Opened) << c.tag;
        ASSERT_EQ(log.boxes.size(), 1u) << c.tag;
        EXPECT_NE(log.boxes[0].find(c.told), std::string::npos) << c.tag << ": " << log.boxes[0];
    }
}

TEST_F(ExitSaveTest, a_failed_exit_is_told_at_the_next_start_and_its_working_copy_kept)
{
    MakeSavedCollection();
    AddCollectionItemRow(9);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // The collection was saved, so the working copy holds nothing that the file lacks. The note
    // alone makes the next start keep the copy, and these bytes show that it was kept whole.
    const std::string session = testsupport::ReadFile(working);
    // What the exit leaves when it cannot save.
    testsupport::WriteFile(S(ExitFailureNotePath(working)), "the disk is full");
    WorkingCopy = c4_Storage();
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_NE(log.boxes[0].find("could not save"), std::string::npos) << log.boxes[0];
    EXPECT_NE(log.boxes[0].find("the disk is full"), std::string::npos) << log.boxes[0];
    EXPECT_NE(log.boxes[0].find(working + ".kept"), std::string::npos) << log.boxes[0];
    EXPECT_EQ(testsupport::ReadFile(working + ".kept"), session);
    // The note has to go once it is told; otherwise the start after this one would show the same
    // message again.
    EXPECT_FALSE(fs::exists(S(ExitFailureNotePath(working))));
    // Said once.
    log = SeamLog();
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_TRUE(log.boxes.empty());
}

// A disk with no byte free: files can be made and renamed, but nothing written.
class CFullDiskFileOps : public CPosixFileOps {
public:
    // Fails the way POSIX write does, with -1 and the reason in errno. The tests look for the
    // system's text for ENOSPC, "No space left on device", in the messages. Operations not
    // overridden here still work on the real disk.
    ssize_t Write(int, const void*, size_t) override
    {
        errno = ENOSPC;
        return -1;
    }
    ssize_t WriteAt(int, const void*, size_t, off_t) override
    {
        errno = ENOSPC;
        return -1;
    }
};

// The program's real exit steps, without those that need a window, a timer or threads. With both
// polls answering that nothing runs, the sequence goes straight on to the real save, backup and
// handling of the working copy.
class ProgramExitSteps : public CProgramExitSteps {
public:
    void ClearMainFrame() override {}
    void CloseVideoEditors() override {}
    void WriteSettings() override {}
    void StopQueueTimer() override {}
    bool PictureThreadRunning() override { return false; }
    int RunningWorkers() override { return 0; }
};

class FullDiskTest : public ExitSaveTest {
protected:
    // The base comes first, because the paths set here are built from its folder and files. The
    // program's own steps find their files through these global paths and not through arguments.
    void SetUp() override
    {
        ExitSaveTest::SetUp();
        ProgramPaths::Init(dir.file("shared/"), dir.path() + "/");
        CollectionPath = collection;
        WorkingCopyPath = working;
    }
    // Runs even if a test stopped at a failed ASSERT. The file operations must be reset while
    // m_Full still exists, and the log level raised again because the exit sequence silences the
    // log.
    void TearDown() override
    {
        SetFileOps(nullptr);
        wxLog::SetLogLevel(wxLOG_Max);
        CollectionPath.clear();
        WorkingCopyPath.clear();
        ExitSaveTest::TearDown();
    }

    // A saved collection; then, with the disk full, a change that reaches
    // the working copy but not the file, and the exit.
    ExitOutcome ChangeOnAFullDiskAndExit()
    {
        MakeSavedCollection();
        AddCollectionItemRow(3);
        EXPECT_EQ(Save(), SaveResult::Saved);
        saved = testsupport::ReadFile(collection);
        recordsSaved = CollectionMovieCount;
        // Switched on only after a good save, so that the collection file holds a complete earlier
        // state to compare with.
        SetFileOps(&m_Full);
        AddCollectionItemRow(12);
        recordsChanged = CollectionMovieCount;
        EXPECT_EQ(Save(), SaveResult::CopyFailed);
        ProgramExitSteps steps;
        const ExitOutcome outcome = RunExitSequence(steps, ProgramExitRequest(ExitKind::Normal));
        // The disk has room again from here on, which lets the next start in a test write its
        // files.
        SetFileOps(nullptr);
        wxLog::SetLogLevel(wxLOG_Max);
        // Read after the exit, so it is the working copy as the next start will find it, with the
        // unsaved change in it.
        session = testsupport::ReadFile(working);
        return outcome;
    }

    // Working copies of earlier sessions kept aside, each an hour newer than
    // the one before it, the first `hours` from now.
    static void KeepEarlierCopies(const std::vector<std::string>& names, int hours)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            testsupport::WriteFile(names[i], "session " + std::to_string(i));
            fs::last_write_time(names[i],
                                fs::file_time_type::clock::now() + std::chrono::hours(hours + static_cast<int>(i)));
        }
    }

    CFullDiskFileOps m_Full;
    // The collection file after its last good save, and the working copy after the failed exit.
    // Their difference is the change that must not be lost.
    std::string saved, session;
    int recordsSaved = 0, recordsChanged = 0;
};

// The full disk defeats both the save and the note about it, so no later start could tell the
// reason. The report at exit must therefore name the collection, the working copy and the cause.
TEST_F(FullDiskTest, the_failed_save_names_the_file_and_the_reason_and_the_failed_note_is_told_at_exit)
{
    const ExitOutcome outcome = ChangeOnAFullDiskAndExit();
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_NE(log.failures[0].find(collection), std::string::npos) << log.failures[0];
    EXPECT_NE(log.failures[0].find("No space left on device"), std::string::npos) << log.failures[0];
    EXPECT_FALSE(outcome.m_Saved);
    EXPECT_NE(S(outcome.m_Failure).find("the compacted copy could not be put in place of " + collection),
              std::string::npos)
        << "the reason says what could not be done: " << S(outcome.m_Failure);
    EXPECT_NE(S(outcome.m_NoteFailure).find("No space left on device"), std::string::npos)
        << S(outcome.m_NoteFailure);
    const std::string told = S(ProgramExitReportText(outcome));
    for (const std::string& part : {collection, working, std::string("No space left on device")})
        EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
    EXPECT_FALSE(fs::exists(S(ExitFailureNotePath(working))));
    EXPECT_EQ(testsupport::ReadFile(collection), saved);
    // Guards the test itself: if the two were equal, the change would never have reached the
    // working copy and the checks above would prove little.
    EXPECT_NE(session, saved);
}

// Without anyone to ask, the start behaves as if the file had been chosen, and a message says
// where the working copy went. With a question, no message is shown, since the question already
// names the working copy, the file and the place it would be kept.
TEST_F(FullDiskTest, the_next_start_never_drops_the_working_copy_without_the_users_word)
{
    enum class Answer { None, Continue, OpenTheFile };
    const struct Row {
        const char* tag;
        Answer answer;
    } rows[] = {
        {"no one to ask", Answer::None},
        {"the user goes on with the working copy", Answer::Continue},
        {"the user opens the file", Answer::OpenTheFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        // Closed before its folder is removed, so that each row starts with no files and no open
        // storage from the row before it.
        WorkingCopy = c4_Storage();
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        log = SeamLog();
        ChangeOnAFullDiskAndExit();
        WorkingCopy = c4_Storage();
        std::vector<std::string> asked;
        if (row.answer != Answer::None) {
            // Setting this seam is what makes a user present; the text is collected to check what
            // the user was told before answering.
            Seams().ContinueWithWorkingCopy = [&](const wxString& text) {
                asked.push_back(S(text));
                return row.answer == Answer::Continue;
            };
        }
        log = SeamLog();
        ASSERT_EQ(Open(), CollectionOpenResult::Opened);
        Seams().ContinueWithWorkingCopy = nullptr;
        const std::string kept = working + ".kept";
        if (row.answer == Answer::None) {
            ASSERT_EQ(log.boxes.size(), 1u);
            EXPECT_NE(log.boxes[0].find(kept), std::string::npos) << log.boxes[0];
        } else {
            ASSERT_EQ(asked.size(), 1u);
            for (const std::string& part : {working, collection, kept})
                EXPECT_NE(asked[0].find(part), std::string::npos) << part << " in " << asked[0];
            EXPECT_TRUE(log.boxes.empty());
        }
        if (row.answer == Answer::Continue) {
            // The change is back, and saved; the file as it was is a backup.
            EXPECT_EQ(CollectionMovieCount, recordsChanged);
            EXPECT_FALSE(CollectionSaveFailed);
            EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
            EXPECT_EQ(testsupport::ReadFile(dir.file("Backups/MyReelkeeping.reel")), saved);
            EXPECT_FALSE(fs::exists(kept));
            // One more change and save show that the session taken over can go on normally,
            // without a conflict with the file it has just replaced.
            AddCollectionItemRow(13);
            EXPECT_EQ(Save(), SaveResult::Saved);
        } else {
            // The file as it is, and the working copy kept whole beside it.
            EXPECT_EQ(CollectionMovieCount, recordsSaved);
            EXPECT_EQ(testsupport::ReadFile(collection), saved);
            EXPECT_EQ(testsupport::ReadFile(kept), session);
        }
    }
}

TEST_F(FullDiskTest, a_first_save_that_found_the_disk_full_leaves_its_working_copy_to_the_users_word)
{
    // The lock made the file, empty; the copy found no room; then the
    // program was killed.
    ASSERT_EQ(Open(), CollectionOpenResult::Created);
    AddCollectionItemRow(4);
    SetFileOps(&m_Full);
    EXPECT_EQ(Save(), SaveResult::CopyFailed);
    SetFileOps(nullptr);
    // An empty collection file beside a filled working copy is the state under test, so nothing
    // further makes sense without it.
    ASSERT_EQ(testsupport::ReadFile(collection), "");
    WorkingCopy = c4_Storage();
    const std::string first = testsupport::ReadFile(working);
    std::vector<std::string> asked;
    Seams().ContinueWithWorkingCopy = [&](const wxString& text) {
        asked.push_back(S(text));
        return true;
    };
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(collection), testsupport::ReadFile(working));
    EXPECT_NE(testsupport::ReadFile(collection), "");
    EXPECT_EQ(CollectionMovieCount, 2) << "the movie of the first run is there";
}

// The handler is set and counts its calls, so zero means that no question was needed and not that
// nobody was there to answer. Nothing is kept aside either, because the file already holds all
// that the working copy does.
TEST_F(FullDiskTest, a_working_copy_that_the_file_holds_is_replaced_without_a_question)
{
    // Killed after a save that went well: nothing to ask.
    MakeSavedCollection();
    AddCollectionItemRow(5);
    ASSERT_EQ(Save(), SaveResult::Saved);
    int asked = 0;
    Seams().ContinueWithWorkingCopy = [&](const wxString&) {
        ++asked;
        return true;
    };
    log = SeamLog();
    ASSERT_EQ(Reopen(), CollectionOpenResult::Opened);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_FALSE(fs::exists(working + ".kept"));
}

// The good way through with the real steps. Equal bytes in the backup and the collection show that
// the backup is made after the compacted copy is in place, and not from the file as it was before.
TEST_F(ExitSaveTest, program_steps_save_back_up_and_delete_the_working_copy)
{
    // The program's own steps on its paths, the way the main window runs them.
    ProgramPaths::Init(dir.file("shared/"), dir.path() + "/");
    CollectionPath = collection;
    WorkingCopyPath = working;
    MakeSavedCollection();
    AddCollectionItemRow(11);
    ASSERT_EQ(Save(), SaveResult::Saved);

    ProgramExitSteps steps;
    const ExitOutcome outcome = RunExitSequence(steps, ProgramExitRequest(ExitKind::Normal));
    // The exit sequence turned logging off for the whole process; the tests that run after this
    // one need it back.
    wxLog::SetLogLevel(wxLOG_Max);
    EXPECT_TRUE(outcome.m_Saved) << S(outcome.m_Failure);
    EXPECT_TRUE(outcome.m_BackedUp);
    EXPECT_FALSE(fs::exists(working));
    EXPECT_EQ(testsupport::ReadFile(dir.file("Backups/MyReelkeeping.reel")), testsupport::ReadFile(collection));
    EXPECT_FALSE(fs::exists(dir.file("Tmp/ReelkeeperUpdater.exe"))) << "the compacted copy stayed in Tmp";
    CollectionPath.clear();
    WorkingCopyPath.clear();
}


TEST_F(FullDiskTest, an_exit_file_that_cannot_be_written_is_named_with_what_could_not_be_done)
{
    MakeSavedCollection();
    AddCollectionItemRow(3);
    ASSERT_EQ(Save(), SaveResult::Saved);
    // Something else holds the exit file's name.
    const std::string exitFile = S(GetUpdaterFilePath());
    fs::remove_all(exitFile);
    fs::create_directories(exitFile);
    ProgramExitSteps steps;
    const ExitOutcome outcome = RunExitSequence(steps, ProgramExitRequest(ExitKind::Normal));
    wxLog::SetLogLevel(wxLOG_Max);
    // Removed before the checks, so the blocking folder is gone whether they pass or fail.
    fs::remove_all(exitFile);
    EXPECT_FALSE(outcome.m_Saved);
    EXPECT_NE(S(outcome.m_Failure).find("the compacted copy of the collection could not be written to " + exitFile),
              std::string::npos)
        << S(outcome.m_Failure);
}

TEST_F(FullDiskTest, working_copies_kept_aside_are_at_most_the_newest_three_and_the_message_says_where)
{
    ChangeOnAFullDiskAndExit();
    WorkingCopy = c4_Storage();
    // Four earlier sessions each left a working copy kept aside; the oldest
    // has the highest number (a lower one was freed by an earlier removal).
    const std::vector<std::string> earlier = {working + ".kept4", working + ".kept", working + ".kept2",
                                              working + ".kept3"};
    // By time .kept4 is the oldest, followed by .kept, .kept2 and .kept3. Removing by number would
    // spare the wrong ones; removing by age drops .kept4 and .kept, which leaves two beside the
    // copy kept now.
    KeepEarlierCopies(earlier, -10);
    log = SeamLog();
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    std::vector<std::string> kept;
    // Looks for names that begin with the working copy's name and ".kept", because the number
    // given to the new copy is not what this test fixes.
    for (const auto& entry : fs::directory_iterator(fs::path(working).parent_path()))
        if (entry.path().filename().string().rfind(fs::path(working).filename().string() + ".kept", 0) == 0)
            kept.push_back(entry.path().string());
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_FALSE(fs::exists(earlier[0])) << "the oldest went";
    EXPECT_FALSE(fs::exists(earlier[1]));
    EXPECT_TRUE(fs::exists(earlier[2]));
    EXPECT_TRUE(fs::exists(earlier[3]));
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_NE(log.boxes[0].find("The newest 3 working copies kept this way stay in"), std::string::npos)
        << log.boxes[0];
    EXPECT_NE(log.boxes[0].find(fs::path(working).parent_path().string()), std::string::npos) << log.boxes[0];
}

TEST_F(FullDiskTest, the_working_copy_just_kept_stays_whatever_the_times_of_those_kept_before)
{
    ChangeOnAFullDiskAndExit();
    WorkingCopy = c4_Storage();
    // Copies kept before with times ahead of this machine's clock (a shared
    // folder's server, copies that kept their times): by time alone, the
    // copy kept now would be the oldest.
    const std::vector<std::string> earlier = {working + ".kept", working + ".kept2", working + ".kept3",
                                              working + ".kept4"};
    // Dated one to four hours ahead, all of them look newer than the copy this start keeps. Sorted
    // by time alone, that copy would be the first to go, although it holds the only unsaved
    // change.
    KeepEarlierCopies(earlier, 1);
    log = SeamLog();
    ASSERT_EQ(Open(), CollectionOpenResult::Opened);
    // The names up to .kept4 are taken, so the new copy gets 5. It counts as one of the three that
    // stay, which leaves room for the two newest of the others, .kept3 and .kept4.
    const std::string now = working + ".kept5";
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_NE(log.boxes[0].find(now), std::string::npos) << log.boxes[0];
    ASSERT_TRUE(fs::exists(now)) << "the copy the message names is there";
    EXPECT_EQ(testsupport::ReadFile(now), session);
    EXPECT_FALSE(fs::exists(earlier[0])) << "the oldest of the others went";
    EXPECT_FALSE(fs::exists(earlier[1]));
    EXPECT_TRUE(fs::exists(earlier[2]));
    EXPECT_TRUE(fs::exists(earlier[3]));
}

} // namespace
} // namespace collectiontest
