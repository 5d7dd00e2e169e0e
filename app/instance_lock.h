// The single-instance lock: the file through which a starting instance finds
// the one already running.
#pragma once

#include <wx/string.h>

#include <string>

// The lock file of the running instance. It holds the owner's process id as
// decimal text ending in a NUL, has mode 0600, belongs to the user and
// carries the owner's write lock (fcntl) for as long as the owner runs: the
// file wxSingleInstanceChecker makes, so that builds using either find each
// other. The holder removes it when it releases it or goes away.
//
// An instance counts as running while some process holds the file's write
// lock. Where the file system keeps no such locks, the id decides instead: a
// running process other than the caller. Any other file of that name is
// stale (its owner ended without removing it, or a power cut left it empty)
// and is taken over. A file that is not the user's own, or has another mode,
// is left alone and the check is given up, as the toolkit's checker does.
//
// The file is never flushed to disk: it describes a running process, which a
// power cut ends too, and the toolkit's flush cost a start-up tens of
// milliseconds on a slow disk.
class CInstanceLock {
public:
    enum class Result {
        Acquired,      // the caller holds the lock now
        HeldByAnother, // another instance runs
        Unchecked,     // no lock could be taken or trusted; nothing is known
    };

    CInstanceLock() = default;
    ~CInstanceLock() { Release(); }
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock file `name` in the existing folder `folder`; a stale
    // file is replaced once. Calling it again while the lock is held returns
    // Acquired at once.
    Result Acquire(const wxString& folder, const wxString& name);
    bool IsHeld() const { return m_Fd >= 0; }
    // Removes the file and drops the lock; nothing when none is held.
    void Release();

private:
    enum class Created { Yes, Exists, Failed };
    Created CreateLocked();
    Result CheckExisting();

    int m_Fd = -1;
    std::string m_Path;
};
