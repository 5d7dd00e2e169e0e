// The single-instance lock file: taken, found held by another process, stale
// files taken over, untrusted files left alone, and the toolkit's checker
// finding it and found by it.
#include "app/instance_lock.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/snglinst.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tries the single-instance lock between real processes: a forked child takes the lock, reports
// what it found through a pipe and holds the lock until the test ends it. The tests work in
// temporary folders and judge by the result of Acquire, the mode of the file and its content,
// which is the holder's process id and a NUL. A lock that nobody holds must be taken over,
// whatever its file says, while a file of another mode must stay untouched.
const char* const kName = "Reelkeeper.lock";

mode_t ModeOf(const std::string& path)
{
    // lstat looks at a link itself and not at its target. A failing call gives 0, which the tests
    // read as the file being gone.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// The NUL belongs to the expected content: id 123 makes a text of four bytes, and std::string
// compares all four.
std::string IdText(int id) { return std::to_string(id) + std::string(1, '\0'); }

// A child process that takes the lock in `folder` (with ours or with the
// toolkit's checker), tells the parent, and holds it until told to end; its
// exit status says what it found (0 acquired, 1 held by another, 2 unchecked).
class LockHolder {
public:
    LockHolder(const std::string& folder, bool toolkitChecker, bool releaseAtEnd = true)
    {
        // Both pipes have to exist before the fork so that the child inherits them: ready carries
        // its finding up, done tells it to end.
        int ready[2], done[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(done), 0);
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            // Stays 2, unchecked, if the toolkit's checker cannot be created.
            char found = 2;
            wxSingleInstanceChecker* checker = nullptr;
            CInstanceLock lock;
            if (toolkitChecker) {
                wxLogNull quiet;
                checker = new wxSingleInstanceChecker;
                if (checker->Create(kName, folder))
                    found = checker->IsAnotherRunning() ? 1 : 0;
            } else {
                // The enumerator's number goes straight into the byte, so comparing found() with 0
                // relies on Acquired being 0.
                found = static_cast<char>(lock.Acquire(folder, kName));
            }
            (void)!::write(ready[1], &found, 1);
            // No byte is ever sent here. The read returns when the parent closes its end of the
            // pipe, which works because the child closed its own copy of that end above.
            char end;
            (void)!::read(done[0], &end, 1);
            // Without this step the child leaves through _exit, which runs no destructors, so the
            // file stays behind as after a crash.
            if (releaseAtEnd) {
                delete checker;
                lock.Release();
            }
            ::_exit(found);
        }
        ::close(ready[1]);
        ::close(done[0]);
        m_Done = done[1];
        char found = -1;
        // Blocks until the child has tried the lock, so a constructed LockHolder has settled its
        // finding. If the child died first, the read gives 0 and found stays -1.
        EXPECT_EQ(::read(ready[0], &found, 1), 1);
        ::close(ready[0]);
        m_Found = found;
    }
    ~LockHolder() { End(); }

    // What the child found when it took the lock.
    int found() const { return m_Found; }
    void End()
    {
        // The id is reset after the first call, so the destructor does nothing after an explicit
        // End.
        if (m_Pid <= 0)
            return;
        ::close(m_Done);
        // The pipe is closed before the wait because the child ends only on that signal; the other
        // order would hang. After waitpid the child is gone.
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        m_Pid = 0;
    }

private:
    pid_t m_Pid = 0;
    int m_Done = -1;
    int m_Found = -1;
};

TEST(InstanceLockFile, is_made_with_the_process_id_and_mode_0600_and_removed_on_release)
{
    testsupport::TempDir dir;
    const std::string path = dir.file(kName);
    // Mode 0600 under this mask would come out as 0400, so the check for exactly 0600 below shows
    // that the mode does not depend on the mask.
    const mode_t oldMask = ::umask(0277); // a umask that would leave the owner no write
    {
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired);
        ::umask(oldMask);
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_EQ(testsupport::ReadFile(path), IdText(::getpid()));
        EXPECT_EQ(ModeOf(path), mode_t(S_IFREG | 0600));
        EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired) << "held already";
        lock.Release();
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_EQ(ModeOf(path), mode_t(0)) << "removed on release";
        // The lock is still held at the closing brace, so the check after it covers the removal by
        // the destructor.
        EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired);
    }
    EXPECT_EQ(ModeOf(path), mode_t(0)) << "removed when the holder goes";
}

TEST(InstanceLockFile, a_running_holder_is_found_and_its_file_kept_until_it_ends)
{
    testsupport::TempDir dir;
    const std::string path = dir.file(kName);
    LockHolder other(dir.path(), false);
    ASSERT_EQ(other.found(), 0);
    const std::string held = testsupport::ReadFile(path);
    CInstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::HeldByAnother);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(testsupport::ReadFile(path), held) << "the running holder's file is untouched";
    other.End();
    EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired);
}

TEST(InstanceLockFile, a_holder_that_ended_without_removing_it_leaves_a_stale_file_that_is_taken_over)
{
    testsupport::TempDir dir;
    {
        // The inner block ends the child through the destructor, and the third argument makes it
        // leave its file there.
        LockHolder crashed(dir.path(), false, false);
        ASSERT_EQ(crashed.found(), 0);
    }
    ASSERT_NE(ModeOf(dir.file(kName)), mode_t(0)) << "the ended holder left its file";
    CInstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired);
    EXPECT_EQ(testsupport::ReadFile(dir.file(kName)), IdText(::getpid()));
}

TEST(InstanceLockFile, unlocked_files_are_stale_whatever_id_they_name)
{
    struct Case {
        const char* tag;
        std::string content;
    } cases[] = {
        {"empty, as a power cut can leave it", ""},
        {"an ended process", IdText(testsupport::EndedProcessId())},
        // a running process that reused the id of an instance that crashed
        {"a running process that holds no lock", IdText(::getppid())},
        {"this very process", IdText(::getpid())},
        {"no number", "lock\n"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string path = dir.file(kName);
        testsupport::WriteFile(path, c.content);
        ::chmod(path.c_str(), 0600);
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired) << c.tag;
        EXPECT_EQ(testsupport::ReadFile(path), IdText(::getpid())) << c.tag;
    }
}

TEST(InstanceLockFile, a_file_of_another_mode_or_a_missing_folder_leaves_the_check_undone)
{
    testsupport::TempDir dir;
    const std::string path = dir.file(kName);
    // The test before takes over a file with this very content at mode 0600, so the mode 0644
    // alone makes the difference here.
    testsupport::WriteFile(path, IdText(::getppid()));
    ::chmod(path.c_str(), 0644);
    CInstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Unchecked);
    EXPECT_EQ(testsupport::ReadFile(path), IdText(::getppid())) << "left alone";
    EXPECT_EQ(lock.Acquire(dir.path() + "/gone", kName), CInstanceLock::Result::Unchecked);
    EXPECT_FALSE(lock.IsHeld());
}

TEST(InstanceLockFile, the_toolkit_checker_and_this_lock_find_each_other)
{
    {
        testsupport::TempDir dir;
        LockHolder toolkit(dir.path(), true);
        ASSERT_EQ(toolkit.found(), 0);
        CInstanceLock lock;
        EXPECT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::HeldByAnother);
    }
    {
        testsupport::TempDir dir;
        CInstanceLock lock;
        ASSERT_EQ(lock.Acquire(dir.path(), kName), CInstanceLock::Result::Acquired);
        // The child is forked while this process holds the lock, so it must find the lock held
        // although it is a copy of the holder. It leaves through _exit, so its copy of lock never
        // runs a destructor.
        LockHolder toolkit(dir.path(), true);
        EXPECT_EQ(toolkit.found(), 1) << "the toolkit's checker sees this instance running";
    }
}

} // namespace
