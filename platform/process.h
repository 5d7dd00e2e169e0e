// Starting programs from an argument vector, never through a shell, and
// looking programs up on PATH.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <sys/types.h>

// The full path of a program: a name holding "/" is taken as it is (when it
// is an executable file); any other name is looked up in the folders of the
// PATH text given (by default the process's own PATH). Empty when not found.
wxString FindProgram(const wxString& name, const wxString& searchPath = wxString());

// Starts the program argv[0] with the other elements as arguments and does
// not wait for it. The program runs detached from this process (no zombie is
// left behind, whatever becomes of it). False when argv is empty, the program
// is not found or it could not be executed.
bool StartDetachedProcess(const wxArrayString& argv);

// What ties a process group to this process: a watcher, a process of the
// group itself (forked, never executing anything), that holds the reading
// end of a pipe whose writing end only this process holds. When that end
// closes, however this process ends (a kill -9 included) or when
// ReleaseGroupWatch lets go of it, the watcher ends the group as a close of
// the update window does: SIGTERM to the whole group, then, once the leader
// has gone or the grace has passed, SIGKILL to what is left (the watcher
// with it). Being a member, the watcher keeps the group's id from being
// given to any other group while it signals it.
struct GroupWatch {
    pid_t m_Watcher = -1;
    int m_Lifeline = -1; // the writing end; -1 once let go
};

// Starts the program held open at `fd` (an executable file or an in-memory
// copy of one, run as fexecve runs it) with argv; the descriptor stays open
// in the new process, since a script's interpreter reads it through /dev/fd.
// Detached, the program runs as StartDetachedProcess runs it and the result
// is 0 once it started; otherwise it runs in a process group of its own and
// the result is its process id, for the caller to wait for. With `watch`
// (not detached), the group gets its watcher before the program is
// executed, with `graceMs` of grace; the caller lets go of it with
// ReleaseGroupWatch once the program has been waited for. -1 with `error`
// (an errno value) when it could not be started.
pid_t StartProgramFromDescriptor(int fd, const wxArrayString& argv, bool detached, int& error,
                                 GroupWatch* watch = nullptr, int graceMs = 2000);

// Lets go of a group's watcher: it ends what is left of the group (at once
// when the leader has been waited for already) and is waited for. Nothing
// happens for a watch that holds nothing.
void ReleaseGroupWatch(GroupWatch& watch);

// Runs the program and waits at most timeoutMs for it to end, collecting its
// standard output (decoded as strict UTF-8, else as Latin-1) in output; its
// input is empty and its error output is discarded. A program still running
// at the timeout is killed. Returns its exit code, or -1 when it could not run or was killed.
int RunProcessForOutput(const wxArrayString& argv, wxString& output, int timeoutMs = 5000);
