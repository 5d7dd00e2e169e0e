// Helpers shared by the test programs: scratch folders, fixture paths and the
// assertion hook that turns a toolkit assertion into a test failure.
#pragma once

#include "tests/support/scratch_folder.h"

#include <string>

class wxLog;

namespace testsupport {

// A fresh folder under the system's temporary folder (see ScratchParent),
// removed with its contents when the object goes away.
class TempDir {
public:
    explicit TempDir(ScratchReach reach = ScratchReach::Owner);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_Path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string m_Path;
};

// The project's test data folder (tests/data) and the shared folder beside
// the project (format fixtures and the like).
std::string DataPath(const std::string& relative);
std::string SharedPath(const std::string& relative);

std::string ReadFile(const std::string& path);
// The id of a process that has ended (a child that exited at once), for
// files that name their writer's process.
int EndedProcessId();
void WriteFile(const std::string& path, const std::string& bytes);

// Toolkit assertions reached while this many guards are alive are expected
// by the test and counted instead of failing it.
class ExpectAsserts {
public:
    ExpectAsserts();
    ~ExpectAsserts();
    int count() const;
    const std::string& lastMessage() const;
};

// What the toolkit's log is told while this object lives (messages from
// the calling thread, one line each, as UTF-8); the log target before it
// is put back when it goes.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    // Every message so far, each followed by "\n".
    std::string Text() const;

private:
    class Target;
    Target* m_Target;
    wxLog* m_Previous;
};

// Installs the assertion handler and the stderr log target; both test mains
// call it first.
void InstallToolkitHooks();

// Gives the test program a home of its own for as long as it runs: HOME and
// the XDG folders (settings, cache, data, state, runtime) in a scratch
// folder, settings of the desktop kept in memory, no accessibility bus and
// no proxy. Nothing a test or the toolkit writes reaches the user's own
// folders, and nothing of the user's setup changes what the tests see.
void UseOwnHome();

} // namespace testsupport
