// Sealed in-memory copies of programs, and their start.
#include "platform/sealed_program.h"

#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Kernels since 6.3 want to be told that the copy is meant to run; older
// ones do not know the flag and refuse it.
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace {

wxString ErrorText(int error) { return wxString(std::strerror(error)); }

bool Fail(wxString* why, const wxString& text)
{
    if (why)
        *why = text;
    return false;
}

bool WriteAll(int fd, const char* p, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

SealedProgram::~SealedProgram()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool SealedProgram::LoadBytes(const std::string& bytes, wxString* why)
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    int fd = ::memfd_create("installer", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = ::memfd_create("installer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return Fail(why, "No copy of the installer could be made in memory: " + ErrorText(errno));
    if (!WriteAll(fd, bytes.data(), bytes.size()) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(why, "The copy of the installer in memory could not be sealed: " + ErrorText(error));
    }
    m_Fd = fd;
    return true;
}

bool SealedProgram::LoadFile(const wxString& path, long long limit, wxString* why)
{
    const int fd = ::open(std::string(path.fn_str()).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Fail(why, wxString::Format("%s cannot be opened: %s", path, ErrorText(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(why, path + " is not a regular file.");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Fail(why, wxString::Format("%s cannot be read: %s", path, ErrorText(error)));
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (limit > 0 && static_cast<long long>(bytes.size()) > limit) {
            ::close(fd);
            return Fail(why, wxString::Format("%s is longer than %lld bytes.", path, limit));
        }
    }
    ::close(fd);
    return LoadBytes(bytes, why);
}

bool SealedProgram::Read(std::string& bytes) const
{
    bytes.clear();
    if (m_Fd < 0)
        return false;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(m_Fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

pid_t SealedProgram::StartInGroup(const wxArrayString& argv, wxString* why) const
{
    if (m_Fd < 0) {
        Fail(why, "No verified installer is there to start.");
        return -1;
    }
    int error = 0;
    const pid_t pid = StartProgramFromDescriptor(m_Fd, argv, false, error);
    if (pid < 0)
        Fail(why, "The installer could not be started: " + ErrorText(error));
    return pid;
}

bool SealedProgram::StartDetached(const wxArrayString& argv, wxString* why) const
{
    if (m_Fd < 0)
        return Fail(why, "No verified installer is there to start.");
    int error = 0;
    if (StartProgramFromDescriptor(m_Fd, argv, true, error) < 0)
        return Fail(why, "The installer could not be started: " + ErrorText(error));
    return true;
}

bool EndProcessGroup(pid_t group, const std::function<bool()>& ended, int graceMs)
{
    if (group <= 0)
        return true;
    auto waitFor = [&ended](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ended();
    };
    ::kill(-group, SIGTERM);
    bool reaped = waitFor(graceMs);
    if (!reaped) {
        ::kill(-group, SIGKILL);
        reaped = waitFor(2000);
    }
    // The leader's id stays the group's while any member lives, so this
    // reaches only what it started.
    ::kill(-group, SIGKILL);
    return reaped;
}
