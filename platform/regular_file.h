// Opening files by a path that a user or another program may change: only a
// regular file is ever opened. A named pipe would block the open (and every
// read after it) until some other program writes to it, a device may do
// anything when opened, and a socket cannot be opened at all; none of them
// is a file of the program's. So every such path is looked at before it is
// opened, and the open itself never waits: it is made non-blocking, and what
// it opened is checked once more through the descriptor, in case the path
// was changed between the look and the open.
//
// Plain C++ on the system calls, without the toolkit, so that the storage
// library and the workers use it as well.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace regularfile {

// What a file of this mode is, in words that follow "it is": "a named pipe
// (FIFO)", "a socket", "a device", "a folder", "a symbolic link"; empty for a
// regular file.
inline const char* KindWords(mode_t mode)
{
    if (S_ISREG(mode))
        return "";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "something other than a file";
}

// Why a file of this mode is not opened: "it is a named pipe (FIFO), not a
// file"; empty for a regular file.
inline std::string ReasonFor(mode_t mode)
{
    const char* kind = KindWords(mode);
    return *kind ? std::string("it is ") + kind + ", not a file" : std::string();
}

// Why the path may not be opened as a file: empty when it names a regular
// file (through any symbolic links; with `followLinks` false a link itself is
// refused) or names nothing at all; otherwise the reason, as ReasonFor.
inline std::string Problem(const std::string& path, bool followLinks = true)
{
    struct stat st {};
    const int r = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (r != 0)
        return std::string();
    return ReasonFor(st.st_mode);
}

// Why the path is no file to read although something bears its name: as
// Problem for what it names, and the system's reason when the name leads
// nowhere (a loop of symbolic links, a link to nothing). Empty for a regular
// file and for a path that names nothing at all.
inline std::string WhyNotAFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return ReasonFor(st.st_mode);
    const int saved = errno;
    if (::lstat(path.c_str(), &st) != 0)
        return std::string();
    return std::strerror(saved);
}

// Whether anything at all bears the name: a file, a folder, a pipe, or a
// symbolic link, whether or not it leads anywhere.
inline bool IsNamed(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether the path names a named pipe, a socket or a device (through any
// symbolic links): something that bears a file's name but is no file, and
// no folder either.
inline bool IsSpecial(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Opens the regular file at `path` with `flags` (O_CREAT and the others as
// open takes them) without ever waiting on it: the open is non-blocking (the
// flag is taken off again once the file is known to be regular), no
// terminal becomes the process's, and the descriptor closes on exec. Anything
// but a regular file is closed again: -1 with errno EINVAL then, and the
// reason in `why`; any other failure is -1 with errno and its text in `why`.
inline int Open(const std::string& path, int flags, mode_t mode = 0666, std::string* why = nullptr)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (why) {
            const int saved = errno;
            // A named pipe opened for writing with nobody reading says ENXIO.
            struct stat st {};
            if (saved == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
                *why = ReasonFor(st.st_mode);
            else if (saved == ELOOP && (flags & O_NOFOLLOW))
                *why = "it is a symbolic link, not a file";
            else
                *why = std::strerror(saved);
            errno = saved;
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string reason = st.st_mode ? ReasonFor(st.st_mode) : std::string(std::strerror(errno));
        ::close(fd);
        if (why)
            *why = reason;
        errno = EINVAL;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        const int fileFlags = ::fcntl(fd, F_GETFL);
        if (fileFlags >= 0)
            ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
    }
    return fd;
}

// Reads the whole regular file at `path` into `bytes`, at most `limit` bytes
// (0: no bound; a longer file fails with the reason "it is longer than ...",
// told by its size before anything is read, and by the bytes read for a file
// that grows or tells no size). A symbolic link is refused with `followLinks`
// false. False with the reason.
inline bool ReadAll(const std::string& path, std::string& bytes, long long limit = 0, bool followLinks = true,
                    std::string* why = nullptr)
{
    bytes.clear();
    const int fd = Open(path, O_RDONLY | (followLinks ? 0 : O_NOFOLLOW), 0, why);
    if (fd < 0)
        return false;
    struct stat st {};
    if (limit > 0 && ::fstat(fd, &st) == 0 && static_cast<long long>(st.st_size) > limit) {
        ::close(fd);
        if (why)
            *why = "it is longer than " + std::to_string(limit) + " bytes";
        errno = EFBIG;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            if (why)
                *why = std::strerror(saved);
            errno = saved;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (limit > 0 && static_cast<long long>(bytes.size()) > limit) {
            ::close(fd);
            if (why)
                *why = "it is longer than " + std::to_string(limit) + " bytes";
            errno = EFBIG;
            return false;
        }
    }
    ::close(fd);
    return true;
}

} // namespace regularfile
