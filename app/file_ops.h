// Crash-safe file replacement for the user's files: the collection, its
// backups and the settings. Every write goes to a temporary file beside its
// target (".<name>.<pid>.<n>.tmp"), is flushed, and is renamed over the
// target, and then the folder is flushed, so that a cut at any point leaves
// the old file or the new one.
//
// A file that another user owns (a shared collection), or one in a folder
// this user may not write, cannot be replaced by a rename that keeps its
// owner. Such a file is rewritten in place, with its journal inside itself:
// the new bytes and a record go after the old content, and only when they
// are on the disk does the file's end lead to them; then they are copied to
// the front and the file is cut to them. At every step a reader of the
// storage format finds the old content or the new one, complete, and any
// user who next opens or saves the file finishes or undoes what a cut left
// (RecoverInterruptedRewrite). The file keeps its owner and mode throughout.
#pragma once

#include <wx/string.h>

#include <sys/types.h>

#include <functional>
#include <string>

// The file operations the writers go through, so that tests can cut a write
// short at any point. Each returns false (or -1) on failure with errno set.
class IFileOps {
public:
    virtual ~IFileOps() = default;
    virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
    virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t Write(int fd, const void* buffer, size_t size) = 0;
    virtual ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) = 0;
    virtual ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) = 0;
    virtual bool SetOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode, bool changeOwner) = 0;
    virtual bool Truncate(int fd, off_t size) = 0;
    virtual bool Sync(int fd) = 0;
    virtual bool Close(int fd) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Makes `to` name the file `from` names; fails with EEXIST when `to` exists.
    virtual bool Link(const std::string& from, const std::string& to) = 0;
    virtual bool SyncFolder(const std::string& folder) = 0;
    virtual bool Remove(const std::string& path) = 0;
};

// The operations of the running system.
class CPosixFileOps : public IFileOps {
public:
    int Open(const std::string& path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* buffer, size_t size) override;
    ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) override;
    ssize_t WriteAt(int fd, const void* buffer, size_t size, off_t offset) override;
    bool SetOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode, bool changeOwner) override;
    bool Truncate(int fd, off_t size) override;
    bool Sync(int fd) override;
    bool Close(int fd) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Link(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& folder) override;
    bool Remove(const std::string& path) override;
};

// The operations in use (the system's by default; nullptr puts them back).
IFileOps& FileOps();
void SetFileOps(IFileOps* ops);

enum class ReplaceResult {
    Replaced,           // the target now holds the new bytes, durably
    ReplacedNotFlushed, // the target holds them, but a folder could not be flushed
    Failed,             // the target is as it was
};

// Replaces `target` by a copy of `source`, keeping the target's owner and
// permissions. A target that is a symbolic link has the file it names
// replaced. A target this process may write but not replace by a rename is
// rewritten in place (see above). What is copied is the source's current
// content: the whole file, or what readers take as the file while a rewrite
// that a cut left in it waits to be finished. On failure `error` names the
// file and the reason.
ReplaceResult ReplaceFileWithCopy(const wxString& source, const wxString& target, wxString* error,
                                  IFileOps& ops = FileOps());

// Replaces `path` by a file holding `bytes` (the file's permissions kept; a
// new file gets 0666 less the umask).
ReplaceResult WriteFileAtomically(const wxString& path, const std::string& bytes, wxString* error,
                                  IFileOps& ops = FileOps());

// Copies the current content of `source` (as ReplaceFileWithCopy) to the new
// file `target`, never over an existing one (false with errno EEXIST then);
// the copy is complete before it appears.
bool CopyToNewFile(const wxString& source, const wxString& target, wxString* error, IFileOps& ops = FileOps());

// The two places where older versions kept a rewrite's journal of `target`
// in a file of its own: beside it, and in the writer's Tmp folder under a
// name made from the whole path. Nothing writes them now; one that a cut
// left is still finished.
wxString RewriteJournalBeside(const wxString& target);
wxString RewriteJournalIn(const wxString& folder, const wxString& target);

enum class RecoveryResult {
    Nothing,   // no journal: the target is as its last writer left it
    Finished,  // a cut rewrite was completed from its journal
    Dropped,   // a rewrite cut before its change was undone, or a stale
               // journal (the target was saved since) removed
    Left,      // a cut rewrite waits in a file this user may not write; the
               // file reads as its current content meanwhile
    Failed,    // a journal exists but could not be applied; `error` says why
};

// Finishes or undoes a rewrite of `target` that a cut left behind: the one
// inside the file, then the journal files of older versions (beside it, and
// in `journalFolder`). `isWhole` tells whether the target reads as a
// complete file of its kind; for an older journal it decides between a torn
// target (finished from the journal) and one that another writer saved
// after the cut (kept).
RecoveryResult RecoverInterruptedRewrite(const wxString& target, const wxString& journalFolder,
                                         const std::function<bool(const wxString&)>& isWhole, wxString* error,
                                         IFileOps& ops = FileOps());

// Removes the temporary files ".<name>.<pid>.<n>.tmp" in the folder that a
// killed process left (their process no longer runs). Returns how many.
int RemoveLeftoverTempFiles(const wxString& folder, const wxString& name);

// An advisory lock (flock) on a file, held from Lock until the object goes.
// Lock follows renames: after the lock is taken, the path must still name
// the locked file, or it is taken again on the file the path names now. A
// missing file is created empty first.
class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Waits at most timeoutMs for another holder; false with `error` when the
    // lock could not be had.
    bool Lock(const wxString& path, int timeoutMs, wxString* error);
    void Unlock();
    bool IsLocked() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
};

// The reason of the last failed system call, as text.
wxString ErrnoText();
