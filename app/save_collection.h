// Saving the collection: new change stamps, a commit of the working copy, and
// the replacement of the collection file by a copy of it, unless another
// writer replaced the collection file since this process last read or wrote
// it. The replacement never leaves a torn file: the copy is written beside
// the collection file, flushed, given the old file's owner and permissions,
// and renamed over it, and the folder is flushed.
#pragma once

#include <wx/string.h>

#include <sys/types.h>

#include <cstdint>
#include <string>

// Set once a save has replaced the collection file in this run; read at exit.
extern bool CollectionChanged;

// The file operations a save goes through, so that tests can cut a save short
// at any point. Each returns false (or -1) on failure with errno set.
class IFileOps {
public:
    virtual ~IFileOps() = default;
    virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
    virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t Write(int fd, const void* buffer, size_t size) = 0;
    virtual bool SetOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode, bool changeOwner) = 0;
    virtual bool Sync(int fd) = 0;
    virtual bool Close(int fd) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    virtual bool SyncFolder(const std::string& folder) = 0;
    virtual bool Remove(const std::string& path) = 0;
};

// The operations of the running system.
class CPosixFileOps : public IFileOps {
public:
    int Open(const std::string& path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* buffer, size_t size) override;
    bool SetOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode, bool changeOwner) override;
    bool Sync(int fd) override;
    bool Close(int fd) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& folder) override;
    bool Remove(const std::string& path) override;
};

// The operations in use (the system's by default; nullptr puts them back).
IFileOps& FileOps();
void SetFileOps(IFileOps* ops);

enum class ReplaceResult {
    Replaced,           // the target now holds the copy, durably
    ReplacedNotFlushed, // the target holds the copy, but its folder could not be flushed
    Failed,             // the target is as it was
};

// Replaces `target` by a byte copy of `source` as described above. A target
// that is a symbolic link has the file it names replaced. On failure `error`
// names the file and the reason.
ReplaceResult ReplaceFileWithCopy(const wxString& source, const wxString& target, wxString* error,
                                  IFileOps& ops = FileOps());

enum class SaveResult {
    Saved,        // the collection file holds the working copy
    SavedNotFlushed,
    Conflict,     // another writer replaced the file: nothing copied, message kind 11
    CommitFailed, // the working copy could not be written: nothing copied
    CheckFailed,  // the collection file exists but cannot be read: not overwritten
    CopyFailed,   // the collection file is as it was
};

// The save after every change (CollectionPath, WorkingCopyPath, WorkingCopy).
// Failures and conflicts are shown through the seams and leave
// CollectionChanged as it was; the working copy keeps the change either way.
SaveResult SaveCollection();
SaveResult SaveCollectionFiles(const wxString& collectionPath, const wxString& workingCopyPath);

// The stamps of a collection file's info rows 2 to 4 (missing rows read as
// 0); false when the file cannot be opened as a storage.
bool ReadFileChangeStamps(const wxString& path, int32_t stamps[3]);

// The message kind and title of the conflict frame.
constexpr int kSaveConflictMessageKind = 11;
extern const char* const SaveConflictTitle;
