// Saving the collection: stamps, commit, the stamp test and the replacement
// of the collection file.
#include "app/save_collection.h"

#include "app/collection.h"
#include "app/collection_seams.h"
#include "app/paths.h"
#include "app/schema.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool CollectionChanged = false;
const char* const SaveConflictTitle = "Changes could not be saved";

// ---------------------------------------------------------------------------
// File operations

int CPosixFileOps::Open(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t CPosixFileOps::Read(int fd, void* buffer, size_t size)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t CPosixFileOps::Write(int fd, const void* buffer, size_t size)
{
    ssize_t n;
    do {
        n = ::write(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool CPosixFileOps::SetOwnerAndMode(int fd, uid_t owner, gid_t group, mode_t mode, bool changeOwner)
{
    if (changeOwner && ::fchown(fd, owner, group) != 0)
        return false;
    return ::fchmod(fd, mode) == 0;
}

bool CPosixFileOps::Sync(int fd)
{
    return ::fsync(fd) == 0;
}

bool CPosixFileOps::Close(int fd)
{
    return ::close(fd) == 0;
}

bool CPosixFileOps::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CPosixFileOps::SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool CPosixFileOps::Remove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

namespace {

IFileOps*& OpsSlot()
{
    static IFileOps* ops = nullptr;
    return ops;
}

std::string Native(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString Reason()
{
    return wxString(std::strerror(errno));
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

IFileOps& FileOps()
{
    static CPosixFileOps system;
    IFileOps* ops = OpsSlot();
    return ops ? *ops : system;
}

void SetFileOps(IFileOps* ops)
{
    OpsSlot() = ops;
}

ReplaceResult ReplaceFileWithCopy(const wxString& sourcePath, const wxString& targetPath, wxString* error,
                                  IFileOps& ops)
{
    const std::string source = Native(sourcePath);
    std::string target = Native(targetPath);
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };

    // A link keeps linking: the file it names is the one replaced.
    struct stat st {};
    bool exists = false;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            if (!::realpath(target.c_str(), resolved))
                return fail(wxString::Format("%s: %s", targetPath, Reason()));
            target = resolved;
        }
        exists = ::stat(target.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            errno = EISDIR;
            return fail(wxString::Format("%s: %s", targetPath, Reason()));
        }
    }

    const int in = ops.Open(source, O_RDONLY, 0);
    if (in < 0)
        return fail(wxString::Format("%s: %s", sourcePath, Reason()));

    // The copy is made beside the target, so that the rename stays within one
    // file system and is atomic.
    const std::string folder = FolderOf(target);
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        static unsigned serial = 0;
        temp = folder + "/." + BaseName(target) +
               wxString::Format(".%ld.%u.tmp", (long)::getpid(), ++serial).ToStdString();
        out = ops.Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const wxString why = wxString::Format("%s: %s", wxString(folder), Reason());
        ops.Close(in);
        return fail(why);
    }

    auto abandon = [&](const wxString& what) {
        const int saved = errno;
        ops.Close(in);
        ops.Close(out);
        ops.Remove(temp);
        errno = saved;
        return fail(what);
    };

    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ops.Read(in, buffer.data(), buffer.size());
        if (got < 0)
            return abandon(wxString::Format("%s: %s", sourcePath, Reason()));
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ops.Write(out, buffer.data() + done, (size_t)(got - done));
            if (put <= 0) {
                if (put == 0)
                    errno = ENOSPC;
                return abandon(wxString::Format("%s: %s", targetPath, Reason()));
            }
            done += put;
        }
    }
    if (exists) {
        const bool changeOwner = st.st_uid != ::geteuid() || st.st_gid != ::getegid();
        if (!ops.SetOwnerAndMode(out, st.st_uid, st.st_gid, st.st_mode & 07777, changeOwner))
            return abandon(wxString::Format("%s: cannot keep its owner and permissions: %s", targetPath, Reason()));
    }
    if (!ops.Sync(out))
        return abandon(wxString::Format("%s: %s", targetPath, Reason()));
    ops.Close(in);
    if (!ops.Close(out)) {
        const wxString why = wxString::Format("%s: %s", targetPath, Reason());
        ops.Remove(temp);
        return fail(why);
    }
    if (!ops.Rename(temp, target)) {
        const wxString why = wxString::Format("%s: %s", targetPath, Reason());
        ops.Remove(temp);
        return fail(why);
    }
    if (!ops.SyncFolder(folder)) {
        if (error)
            *error = wxString::Format("%s: %s", wxString(folder), Reason());
        return ReplaceResult::ReplacedNotFlushed;
    }
    return ReplaceResult::Replaced;
}

// ---------------------------------------------------------------------------
// Saving

bool ReadFileChangeStamps(const wxString& path, int32_t stamps[3])
{
    // Read-only: nothing is ever written to the collection file but the copy.
    CollectionFile = c4_Storage(Native(path).c_str(), 0);
    bool ok = CollectionFile.IsValid();
    if (ok) {
        c4_View info = CollectionFile.GetAs(schema::CollectionViewDescription(0));
        const int rows = info.GetSize();
        for (int i = 0; i < 3; ++i)
            stamps[i] = kInfoStampRow + i < rows ? (int32_t)col::InfoValue(info[kInfoStampRow + i]) : 0;
    }
    CollectionFile = c4_Storage();
    return ok;
}

namespace {

void WriteStamps(const int32_t stamps[3])
{
    if (CollectionInfoView.GetSize() < kCollectionInfoRows)
        CollectionInfoView.SetSize(kCollectionInfoRows);
    for (int i = 0; i < 3; ++i) {
        CurrentChangeStamps[i] = stamps[i];
        col::InfoValue(CollectionInfoView[kInfoStampRow + i]) = stamps[i];
    }
}

void ReportFailure(const wxString& text)
{
    if (Seams().ShowSaveFailure)
        Seams().ShowSaveFailure(SaveConflictTitle, text);
}

} // namespace

SaveResult SaveCollectionFiles(const wxString& collectionPath, const wxString& workingCopyPath)
{
    int32_t kept[3];
    for (int i = 0; i < 3; ++i)
        kept[i] = CurrentChangeStamps[i];

    // Stamps come from a generator seeded once from the system's entropy, so
    // that two saves in one second, here or in another instance, differ.
    int32_t fresh[3];
    for (int i = 0; i < 3; ++i)
        fresh[i] = DrawChangeStamp(StampRandom());
    WriteStamps(fresh);

    if (!WorkingCopy.Commit()) {
        // The collection file still holds the kept stamps; so must we.
        WriteStamps(kept);
        ReportFailure(wxString::Format("Your changes could not be written to the working copy\n\n%s\n\n%s",
                                       workingCopyPath, wxString(WorkingCopy.ErrorText())));
        return SaveResult::CommitFailed;
    }

    struct stat st {};
    if (::stat(Native(collectionPath).c_str(), &st) == 0 || errno != ENOENT) {
        int32_t onFile[3];
        if (!ReadFileChangeStamps(collectionPath, onFile)) {
            WriteStamps(kept);
            ReportFailure(wxString::Format("Your reelkeeping\n\n%s\n\ncould not be read to check it before saving; it "
                                           "was not replaced. Your changes are kept in the working copy.",
                                           collectionPath));
            return SaveResult::CheckFailed;
        }
        for (int i = 0; i < 3; ++i) {
            if (onFile[i] != kept[i]) {
                if (Seams().ShowMessageFrame)
                    Seams().ShowMessageFrame(SaveConflictTitle, kSaveConflictMessageKind);
                return SaveResult::Conflict;
            }
        }
    }

    wxString error;
    switch (ReplaceFileWithCopy(workingCopyPath, collectionPath, &error)) {
    case ReplaceResult::Replaced:
        CollectionChanged = true;
        return SaveResult::Saved;
    case ReplaceResult::ReplacedNotFlushed:
        // The file was replaced, so it holds the new stamps; only its
        // durability is in doubt.
        CollectionChanged = true;
        ReportFailure(wxString::Format("Your reelkeeping\n\n%s\n\nwas saved, but the system could not confirm that it "
                                       "reached the disk:\n\n%s",
                                       collectionPath, error));
        return SaveResult::SavedNotFlushed;
    case ReplaceResult::Failed:
        break;
    }
    WriteStamps(kept);
    ReportFailure(wxString::Format("Your reelkeeping\n\n%s\n\ncould not be replaced; it is as it was before this "
                                   "change, which is kept in the working copy.\n\n%s",
                                   collectionPath, error));
    return SaveResult::CopyFailed;
}

SaveResult SaveCollection()
{
    return SaveCollectionFiles(CollectionPath, WorkingCopyPath);
}
