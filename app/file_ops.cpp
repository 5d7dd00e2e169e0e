// Crash-safe replacement of files: temporary file, flush, rename, flush of
// the folder; the in-place rewrite behind a journal for files of another
// owner; the advisory lock; the removal of what killed writers left.
#include "app/file_ops.h"

#include <wx/string.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <algorithm>
#include <vector>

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

bool CPosixFileOps::Truncate(int fd, off_t size) { return ::ftruncate(fd, size) == 0; }

bool CPosixFileOps::Sync(int fd) { return ::fsync(fd) == 0; }

bool CPosixFileOps::Close(int fd) { return ::close(fd) == 0; }

bool CPosixFileOps::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CPosixFileOps::Link(const std::string& from, const std::string& to)
{
    return ::link(from.c_str(), to.c_str()) == 0;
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

bool CPosixFileOps::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

namespace {

IFileOps*& OpsSlot()
{
    static IFileOps* ops = nullptr;
    return ops;
}

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

wxString Wx(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }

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

uint64_t Fnv1a(const char* data, size_t size, uint64_t h = 1469598103934665603ull)
{
    for (size_t i = 0; i < size; ++i) {
        h ^= (unsigned char)data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// A file name within the usual limit of 255 bytes.
std::string ShortName(const std::string& name, size_t limit)
{
    return name.size() <= limit ? name : name.substr(0, limit);
}

// Creates ".<name>.<pid>.<n>.tmp" in the folder; -1 with errno on failure.
int CreateTemp(IFileOps& ops, const std::string& folder, const std::string& name, std::string& temp)
{
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + "/." + ShortName(name, 200) +
               wxString::Format(".%ld.%u.tmp", (long)::getpid(), ++serial).ToStdString();
        const int fd = ops.Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(IFileOps& ops, int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ops.Write(fd, data + done, size - done);
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        done += (size_t)put;
    }
    return true;
}

bool ReadAll(IFileOps& ops, const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = ops.Open(path, O_RDONLY, 0);
    if (fd < 0)
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ops.Read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            const int saved = errno;
            ops.Close(fd);
            errno = saved;
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buffer.data(), (size_t)got);
    }
    ops.Close(fd);
    return true;
}

// The target a path names: the file behind a symbolic link.
bool ResolveTarget(std::string& target, struct stat& st, bool& exists)
{
    exists = false;
    if (::lstat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(target.c_str(), resolved))
            return false;
        target = resolved;
    }
    exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The rewrite journal: the new bytes, then a trailer that says what the
// target held before (its size and hash) and how many bytes are new.

const char kJournalMark[8] = {'R', 'K', 'R', 'W', 'J', 'N', 'L', '1'};
constexpr size_t kTrailerSize = 32;

void PutU64(std::string& out, uint64_t v)
{
    for (int i = 7; i >= 0; --i)
        out += (char)((v >> (8 * i)) & 0xFF);
}

uint64_t GetU64(const char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | (unsigned char)p[i];
    return v;
}

struct Journal {
    uint64_t oldSize = 0, oldHash = 0, newSize = 0;
};

bool ParseJournal(const std::string& bytes, Journal& j)
{
    if (bytes.size() < kTrailerSize)
        return false;
    const char* t = bytes.data() + bytes.size() - kTrailerSize;
    if (std::memcmp(t, kJournalMark, 8) != 0)
        return false;
    j.oldSize = GetU64(t + 8);
    j.oldHash = GetU64(t + 16);
    j.newSize = GetU64(t + 24);
    return j.newSize == bytes.size() - kTrailerSize;
}

// Writes the bytes over the file and cuts it to their length. The first
// pass writes the head as zeros, so that until the second pass puts the
// head in place a cut leaves a file that reads as no storage at all, never
// as a mix of the old and the new that looks whole.
constexpr size_t kHeadSize = 8;

bool WriteContentPass(IFileOps& ops, const std::string& target, const char* data, size_t size, bool headOnly)
{
    const int fd = ops.Open(target, O_WRONLY, 0);
    if (fd < 0)
        return false;
    const size_t head = std::min(kHeadSize, size);
    bool ok;
    if (headOnly) {
        ok = WriteAll(ops, fd, data, head) && ops.Sync(fd);
    } else {
        const std::string zeros(head, '\0');
        ok = WriteAll(ops, fd, zeros.data(), head) && WriteAll(ops, fd, data + head, size - head) &&
             ops.Truncate(fd, (off_t)size) && ops.Sync(fd);
    }
    const int saved = errno;
    const bool closed = ops.Close(fd);
    errno = saved;
    return ok && closed;
}

bool RewriteContent(IFileOps& ops, const std::string& target, const char* data, size_t size)
{
    return WriteContentPass(ops, target, data, size, false) && WriteContentPass(ops, target, data, size, true);
}

ReplaceResult RewriteInPlace(IFileOps& ops, const std::string& source, const std::string& target,
                             const std::string& journalFolder, wxString* error, const wxString& targetName)
{
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };
    std::string bytes, old;
    if (!ReadAll(ops, source, bytes))
        return fail(wxString::Format("%s: %s", Wx(source), ErrnoText()));
    if (!ReadAll(ops, target, old))
        return fail(wxString::Format("%s: %s", targetName, ErrnoText()));

    std::string trailer(kJournalMark, 8);
    PutU64(trailer, old.size());
    PutU64(trailer, Fnv1a(old.data(), old.size()));
    PutU64(trailer, bytes.size());

    // The journal lies beside the file when that folder is writable, so that
    // every user of the file finds it; else in the writer's own folder.
    std::string journal = Native(RewriteJournalBeside(Wx(target)));
    std::string temp;
    int fd = CreateTemp(ops, FolderOf(journal), BaseName(journal), temp);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        journal = Native(RewriteJournalIn(Wx(journalFolder), Wx(target)));
        fd = CreateTemp(ops, FolderOf(journal), BaseName(journal), temp);
    }
    if (fd < 0)
        return fail(wxString::Format("%s: %s", Wx(FolderOf(journal)), ErrnoText()));
    const bool written = WriteAll(ops, fd, bytes.data(), bytes.size()) &&
                         WriteAll(ops, fd, trailer.data(), trailer.size()) && ops.Sync(fd);
    const int saved = errno;
    const bool closed = ops.Close(fd);
    errno = saved;
    if (!written || !closed || !ops.Rename(temp, journal) || !ops.SyncFolder(FolderOf(journal))) {
        const wxString why = wxString::Format("%s: %s", Wx(journal), ErrnoText());
        ops.Remove(temp);
        ops.Remove(journal);
        return fail(why);
    }

    // From here a cut is finished by the next opening or save.
    if (!RewriteContent(ops, target, bytes.data(), bytes.size())) {
        const wxString why = wxString::Format("%s: %s", targetName, ErrnoText());
        // Put the old bytes back; when even that fails, the journal stays and
        // the next opening finishes the rewrite.
        if (RewriteContent(ops, target, old.data(), old.size()))
            ops.Remove(journal);
        return fail(why);
    }
    ops.Remove(journal);
    if (!ops.SyncFolder(FolderOf(journal))) {
        if (error)
            *error = wxString::Format("%s: %s", Wx(FolderOf(journal)), ErrnoText());
        return ReplaceResult::ReplacedNotFlushed;
    }
    return ReplaceResult::Replaced;
}

bool IsPermissionError(int e) { return e == EPERM || e == EACCES; }

// The complete temporary file renamed over the target (never after deleting
// it: a cut leaves one of the two), then the folder flushed.
ReplaceResult RenameIntoPlace(IFileOps& ops, const std::string& temp, const std::string& target,
                              const wxString& targetName, wxString* error)
{
    if (!ops.Rename(temp, target)) {
        if (error)
            *error = wxString::Format("%s: %s", targetName, ErrnoText());
        const int saved = errno;
        ops.Remove(temp);
        errno = saved;
        return ReplaceResult::Failed;
    }
    const std::string folder = FolderOf(target);
    if (!ops.SyncFolder(folder)) {
        if (error)
            *error = wxString::Format("%s: %s", Wx(folder), ErrnoText());
        return ReplaceResult::ReplacedNotFlushed;
    }
    return ReplaceResult::Replaced;
}

} // namespace

wxString ErrnoText() { return wxString(std::strerror(errno)); }

IFileOps& FileOps()
{
    static CPosixFileOps system;
    IFileOps* ops = OpsSlot();
    return ops ? *ops : system;
}

void SetFileOps(IFileOps* ops) { OpsSlot() = ops; }

wxString RewriteJournalBeside(const wxString& target)
{
    const std::string t = Native(target);
    return Wx(FolderOf(t) + "/." + ShortName(BaseName(t), 200) + ".rewrite");
}

wxString RewriteJournalIn(const wxString& folder, const wxString& target)
{
    const std::string t = Native(target);
    const std::string name = ShortName(BaseName(t), 180) +
                             wxString::Format(".%016llx.rewrite", (unsigned long long)Fnv1a(t.data(), t.size()))
                                 .ToStdString();
    return Wx(Native(folder) + "/." + name);
}

ReplaceResult ReplaceFileWithCopy(const wxString& sourcePath, const wxString& targetPath, wxString* error,
                                  IFileOps& ops, const wxString& journalFolder)
{
    const std::string source = Native(sourcePath);
    std::string target = Native(targetPath);
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };

    struct stat st {};
    bool exists = false;
    if (!ResolveTarget(target, st, exists))
        return fail(wxString::Format("%s: %s", targetPath, ErrnoText()));
    const std::string journals = journalFolder.empty() ? FolderOf(source) : Native(journalFolder);
    const bool changeOwner = exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid());
    // Only root gives a file away: a file of another owner is rewritten in place.
    if (exists && st.st_uid != ::geteuid() && ::geteuid() != 0)
        return RewriteInPlace(ops, source, target, journals, error, targetPath);

    const int in = ops.Open(source, O_RDONLY, 0);
    if (in < 0)
        return fail(wxString::Format("%s: %s", sourcePath, ErrnoText()));

    // The copy is made beside the target, so that the rename stays within one
    // file system and is atomic.
    const std::string folder = FolderOf(target);
    std::string temp;
    const int out = CreateTemp(ops, folder, BaseName(target), temp);
    if (out < 0) {
        const int saved = errno;
        ops.Close(in);
        if (exists && IsPermissionError(saved))
            return RewriteInPlace(ops, source, target, journals, error, targetPath);
        errno = saved;
        return fail(wxString::Format("%s: %s", Wx(folder), ErrnoText()));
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
            return abandon(wxString::Format("%s: %s", sourcePath, ErrnoText()));
        if (got == 0)
            break;
        if (!WriteAll(ops, out, buffer.data(), (size_t)got))
            return abandon(wxString::Format("%s: %s", targetPath, ErrnoText()));
    }
    if (exists && !ops.SetOwnerAndMode(out, st.st_uid, st.st_gid, st.st_mode & 07777, changeOwner)) {
        if (IsPermissionError(errno)) {
            // The group cannot be kept this way (a group this user is not in).
            abandon(wxString());
            return RewriteInPlace(ops, source, target, journals, error, targetPath);
        }
        return abandon(wxString::Format("%s: cannot keep its owner and permissions: %s", targetPath, ErrnoText()));
    }
    if (!ops.Sync(out))
        return abandon(wxString::Format("%s: %s", targetPath, ErrnoText()));
    ops.Close(in);
    if (!ops.Close(out)) {
        const wxString why = wxString::Format("%s: %s", targetPath, ErrnoText());
        ops.Remove(temp);
        return fail(why);
    }
    return RenameIntoPlace(ops, temp, target, targetPath, error);
}

ReplaceResult WriteFileAtomically(const wxString& pathText, const std::string& bytes, wxString* error, IFileOps& ops)
{
    std::string path = Native(pathText);
    auto fail = [&](const wxString& what) {
        if (error)
            *error = what;
        return ReplaceResult::Failed;
    };
    struct stat st {};
    bool exists = false;
    if (!ResolveTarget(path, st, exists))
        return fail(wxString::Format("%s: %s", pathText, ErrnoText()));
    const std::string folder = FolderOf(path);
    std::string temp;
    const int fd = CreateTemp(ops, folder, BaseName(path), temp);
    if (fd < 0)
        return fail(wxString::Format("%s: %s", Wx(folder), ErrnoText()));
    bool ok = WriteAll(ops, fd, bytes.data(), bytes.size());
    if (ok && exists)
        ok = ops.SetOwnerAndMode(fd, st.st_uid, st.st_gid, st.st_mode & 07777, false);
    ok = ok && ops.Sync(fd);
    const int saved = errno;
    const bool closed = ops.Close(fd);
    if (!ok || !closed) {
        errno = ok ? errno : saved;
        const wxString why = wxString::Format("%s: %s", pathText, ErrnoText());
        ops.Remove(temp);
        return fail(why);
    }
    return RenameIntoPlace(ops, temp, path, pathText, error);
}

bool CopyToNewFile(const wxString& sourcePath, const wxString& targetPath, wxString* error, IFileOps& ops)
{
    const std::string source = Native(sourcePath);
    const std::string target = Native(targetPath);
    auto fail = [&](const wxString& what) {
        const int saved = errno;
        if (error)
            *error = what;
        errno = saved;
        return false;
    };
    std::string bytes;
    if (!ReadAll(ops, source, bytes))
        return fail(wxString::Format("%s: %s", sourcePath, ErrnoText()));
    const std::string folder = FolderOf(target);
    std::string temp;
    const int fd = CreateTemp(ops, folder, BaseName(target), temp);
    if (fd < 0)
        return fail(wxString::Format("%s: %s", Wx(folder), ErrnoText()));
    const bool ok = WriteAll(ops, fd, bytes.data(), bytes.size()) && ops.Sync(fd);
    int saved = errno;
    const bool closed = ops.Close(fd);
    if (!ok || !closed) {
        errno = ok ? errno : saved;
        const wxString why = wxString::Format("%s: %s", targetPath, ErrnoText());
        ops.Remove(temp);
        return fail(why);
    }
    // A link never replaces a file: an existing name is refused.
    const bool linked = ops.Link(temp, target);
    saved = errno;
    ops.Remove(temp);
    if (!linked) {
        errno = saved;
        return fail(wxString::Format("%s: %s", targetPath, ErrnoText()));
    }
    ops.SyncFolder(folder);
    return true;
}

RecoveryResult RecoverInterruptedRewrite(const wxString& targetPath, const wxString& journalFolder,
                                         const std::function<bool(const wxString&)>& isWhole, wxString* error,
                                         IFileOps& ops)
{
    std::string target = Native(targetPath);
    struct stat st {};
    bool exists = false;
    ResolveTarget(target, st, exists);
    RecoveryResult result = RecoveryResult::Nothing;
    wxString candidates[2] = {RewriteJournalBeside(Wx(target)),
                              journalFolder.empty() ? wxString() : RewriteJournalIn(journalFolder, Wx(target))};
    for (const wxString& candidate : candidates) {
        if (candidate.empty())
            continue;
        const std::string journal = Native(candidate);
        struct stat js {};
        if (::stat(journal.c_str(), &js) != 0 && errno == ENOENT)
            continue;
        std::string bytes;
        if (!ReadAll(ops, journal, bytes)) {
            if (error)
                *error = wxString::Format("%s: %s", candidate, ErrnoText());
            return RecoveryResult::Failed;
        }
        Journal j;
        if (!ParseJournal(bytes, j)) {
            // A journal appears only whole (it is renamed into place): this
            // one was damaged afterwards and cannot be trusted.
            if (error)
                *error = wxString::Format("%s: the journal of an interrupted save is damaged", candidate);
            return RecoveryResult::Failed;
        }
        std::string now;
        const bool readable = exists && ReadAll(ops, target, now);
        const bool done = readable && now.size() == j.newSize && std::memcmp(now.data(), bytes.data(), now.size()) == 0;
        const bool untouched = readable && now.size() == j.oldSize && Fnv1a(now.data(), now.size()) == j.oldHash;
        // A journal beside the file is found by every writer, who finishes
        // it before saving: it is never older than the file. One kept in a
        // writer's own folder may be, when another user saved since.
        const bool beside = candidate == candidates[0];
        // The new bytes all in place but the head: cut in the rewrite's last step.
        const size_t head = std::min<size_t>(kHeadSize, j.newSize);
        const bool bodyIsNew = readable && now.size() == j.newSize &&
                               std::memcmp(now.data() + head, bytes.data() + head, now.size() - head) == 0;
        bool redo = !done && (beside || untouched || bodyIsNew || (readable && !isWhole(Wx(target))));
        if (!exists) {
            // The file was removed since: nothing to finish.
            redo = false;
        }
        if (redo && !RewriteContent(ops, target, bytes.data(), j.newSize)) {
            if (error)
                *error = wxString::Format("%s: %s", targetPath, ErrnoText());
            return RecoveryResult::Failed;
        }
        ops.Remove(journal);
        ops.SyncFolder(FolderOf(journal));
        result = (done || redo) ? RecoveryResult::Finished : RecoveryResult::Dropped;
    }
    return result;
}

int RemoveLeftoverTempFiles(const wxString& folderText, const wxString& nameText)
{
    const std::string folder = Native(folderText);
    const std::string prefix = "." + ShortName(Native(nameText), 200) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // "<pid>.<n>" between the prefix and ".tmp".
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const size_t dot = middle.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size() ||
            middle.find_first_not_of("0123456789.") != std::string::npos || middle.find('.', dot + 1) != std::string::npos)
            continue;
        const long pid = std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
        if (pid <= 0 || pid > INT_MAX)
            continue;
        if (::kill((pid_t)pid, 0) == 0 || errno != ESRCH)
            continue; // its writer may still be at work
        if (::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

CFileLock::~CFileLock() { Unlock(); }

void CFileLock::Unlock()
{
    if (m_Fd >= 0) {
        ::flock(m_Fd, LOCK_UN);
        ::close(m_Fd);
        m_Fd = -1;
    }
}

bool CFileLock::Lock(const wxString& pathText, int timeoutMs, wxString* error)
{
    Unlock();
    const std::string path = Native(pathText);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (error)
                *error = wxString::Format("%s: %s", pathText, ErrnoText());
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A writer that held the lock may have renamed a new file over
            // the one locked here: then the lock is taken on that one.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                m_Fd = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int saved = errno;
        ::close(fd);
        if (saved != EWOULDBLOCK && saved != EINTR) {
            errno = saved;
            if (error)
                *error = wxString::Format("%s: %s", pathText, ErrnoText());
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (error)
                *error = wxString::Format("%s: another program is saving this file", pathText);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
