// Sealed in-memory copies of programs, and their start.
#include "platform/sealed_program.h"

#include "platform/process.h"
#include "platform/regular_file.h"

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

// What stops a start whose exec failed with `error`, in words a user
// understands.
wxString StartFailure(int error)
{
    if (error == EACCES || error == EPERM)
        return ForbiddenText();
    return "The installer could not be started: " + ErrorText(error) + ".";
}

} // namespace

std::string DescriptorFolder = "/dev/fd/";

void SetDescriptorFolder(const std::string& folder) { DescriptorFolder = folder.empty() ? "/dev/fd/" : folder; }

wxString ForbiddenText()
{
    return "This system forbids running programs from memory (its setting vm.memfd_noexec), and the installer "
           "runs only from its verified copy there, so it cannot be run on this system.";
}

wxString NoProcText()
{
    return "The installer is a script, and this system cannot run a script from memory because /proc is not "
           "mounted. Here an installer must be a program (an ELF executable), or /proc must be mounted.";
}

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
    // Refused only where the system forbids running anything from memory.
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        return Fail(why, ForbiddenText());
    if (fd < 0)
        return Fail(why, "No copy of the installer could be made in memory: " + ErrorText(errno) + ".");
    if (!WriteAll(fd, bytes.data(), bytes.size()) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(why, "The copy of the installer in memory could not be sealed: " + ErrorText(error) + ".");
    }
    m_Fd = fd;
    return true;
}

bool SealedProgram::LoadFile(const wxString& path, long long limit, wxString* why)
{
    // Never waits on what it opens: a named pipe renamed over the download
    // would hold the window for ever.
    std::string bytes, reason;
    if (!regularfile::ReadAll(std::string(path.fn_str()), bytes, limit, false, &reason))
        return Fail(why, wxString::Format("%s cannot be read: %s.", path, wxString::FromUTF8(reason)));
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

bool SealedProgram::CanStart(wxString* why) const
{
    if (m_Fd < 0)
        return Fail(why, "No verified installer is there to start.");
    // A script's interpreter is given the copy as /dev/fd/<n>, which only
    // /proc provides; without it the interpreter fails after the start has
    // seemed to work, and nobody would learn why. A program (ELF) is started
    // from the descriptor itself and needs no /proc.
    char start[2] = {0, 0};
    if (::pread(m_Fd, start, sizeof start, 0) == 2 && start[0] == '#' && start[1] == '!') {
        const std::string alias = DescriptorFolder + std::to_string(m_Fd);
        if (::access(alias.c_str(), R_OK) != 0)
            return Fail(why, NoProcText());
    }
    return true;
}

pid_t SealedProgram::StartInGroup(const wxArrayString& argv, wxString* why) const
{
    if (!CanStart(why))
        return -1;
    int error = 0;
    const pid_t pid = StartProgramFromDescriptor(m_Fd, argv, false, error);
    if (pid < 0)
        Fail(why, StartFailure(error));
    return pid;
}

bool SealedProgram::StartDetached(const wxArrayString& argv, wxString* why) const
{
    if (!CanStart(why))
        return false;
    int error = 0;
    if (StartProgramFromDescriptor(m_Fd, argv, true, error) < 0)
        return Fail(why, StartFailure(error));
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
