// CInstanceLock: the lock file of the running instance.
#include "app/instance_lock.h"

#include "platform/regular_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WholeWrite(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The process id the file names, 0 when it names none.
pid_t IdInFile(int fd)
{
    char text[32] = {};
    ssize_t n;
    do
        n = ::pread(fd, text, sizeof text - 1, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    long id = std::strtol(text, &end, 10);
    if (end == text || id <= 0 || id > 0x3fffffff)
        return 0;
    return static_cast<pid_t>(id);
}

} // namespace

CInstanceLock::Result CInstanceLock::Acquire(const wxString& folder, const wxString& name)
{
    if (IsHeld())
        return Result::Acquired;
    m_Path = std::string(static_cast<const char*>((folder + "/" + name).fn_str()));
    switch (CreateLocked()) {
    case Created::Yes: return Result::Acquired;
    case Created::Failed: return Result::Unchecked;
    case Created::Exists: break;
    }
    Result existing = CheckExisting();
    if (existing != Result::Acquired)
        return existing;
    // Stale: replaced once. Another instance that replaces it at the same
    // moment wins the creation, and this one finds it running.
    if (::unlink(m_Path.c_str()) != 0 && errno != ENOENT)
        return Result::Unchecked;
    switch (CreateLocked()) {
    case Created::Yes: return Result::Acquired;
    case Created::Exists: return CheckExisting() == Result::HeldByAnother ? Result::HeldByAnother : Result::Unchecked;
    case Created::Failed: break;
    }
    return Result::Unchecked;
}

CInstanceLock::Created CInstanceLock::CreateLocked()
{
    int fd = ::open(m_Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST ? Created::Exists : Created::Failed;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0 && (errno == EACCES || errno == EAGAIN)) {
        // Locked by another process the moment after its creation: theirs.
        ::close(fd);
        return Created::Exists;
    }
    // Where the file system keeps no locks, the id alone tells. The mode is
    // set apart from the creation, which the umask trims.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(::getpid())) + 1;
    if (!WholeWrite(fd, text, static_cast<size_t>(length)) || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::unlink(m_Path.c_str());
        ::close(fd);
        return Created::Failed;
    }
    m_Fd = fd;
    return Created::Yes;
}

// Whether the existing file shows a running instance: HeldByAnother when it
// does, Acquired when it is stale (to be replaced), Unchecked when it is not
// to be trusted or cannot be read.
CInstanceLock::Result CInstanceLock::CheckExisting()
{
    struct stat st {};
    if (::lstat(m_Path.c_str(), &st) != 0)
        return errno == ENOENT ? Result::Acquired : Result::Unchecked;
    if (st.st_uid != ::getuid() || st.st_mode != (S_IFREG | S_IRUSR | S_IWUSR))
        return Result::Unchecked;
    int fd = regularfile::Open(m_Path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? Result::Acquired : Result::Unchecked;
    // A read descriptor may ask about write locks without taking one.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool locksKnown = ::fcntl(fd, F_GETLK, &probe) == 0;
    const pid_t id = IdInFile(fd);
    ::close(fd);
    if (locksKnown)
        return probe.l_type != F_UNLCK ? Result::HeldByAnother : Result::Acquired;
    if (id != 0 && id != ::getpid() && ::kill(id, 0) == 0)
        return Result::HeldByAnother;
    return Result::Acquired;
}

void CInstanceLock::Release()
{
    if (m_Fd < 0)
        return;
    // Removed before the lock goes, so that nobody finds the file unlocked
    // and takes this instance for a stale one.
    ::unlink(m_Path.c_str());
    ::close(m_Fd);
    m_Fd = -1;
}
