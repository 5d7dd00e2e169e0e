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

namespace {

// A new in-memory file for a copy of an installer, or -1 with the reason.
int NewCopy(wxString* why)
{
    int fd = ::memfd_create("installer", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL)
        fd = ::memfd_create("installer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // Refused only where the system forbids running anything from memory.
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        Fail(why, ForbiddenText());
    else if (fd < 0)
        Fail(why, "No copy of the installer could be made in memory: " + ErrorText(errno) + ".");
    return fd;
}

bool Seal(int fd, wxString* why)
{
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0)
        return true;
    return Fail(why, "The copy of the installer in memory could not be sealed: " + ErrorText(errno) + ".");
}

} // namespace

bool SealedProgram::LoadBytes(const std::string& bytes, wxString* why)
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    const int fd = NewCopy(why);
    if (fd < 0)
        return false;
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        const int error = errno;
        ::close(fd);
        return Fail(why, "The copy of the installer in memory could not be sealed: " + ErrorText(error) + ".");
    }
    if (!Seal(fd, why)) {
        ::close(fd);
        return false;
    }
    m_Fd = fd;
    return true;
}

bool SealedProgram::LoadFile(const wxString& path, long long limit, wxString* why, const std::atomic<bool>* stop)
{
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    auto unreadable = [&](const std::string& reason) {
        return Fail(why, wxString::Format("%s cannot be read: %s.", path, wxString::FromUTF8(reason)));
    };
    auto tooLong = [&] { return unreadable("it is longer than " + std::to_string(limit) + " bytes"); };
    // Never waits on what it opens: a named pipe renamed over the download
    // would hold the check for ever.
    std::string reason;
    const int file = regularfile::Open(std::string(path.fn_str()), O_RDONLY | O_NOFOLLOW, 0, &reason);
    if (file < 0)
        return unreadable(reason);
    struct stat st {};
    if (limit > 0 && ::fstat(file, &st) == 0 && static_cast<long long>(st.st_size) > limit) {
        ::close(file);
        return tooLong();
    }
    const int fd = NewCopy(why);
    if (fd < 0) {
        ::close(file);
        return false;
    }
    auto give_up = [&](bool result) {
        ::close(file);
        ::close(fd);
        return result;
    };
    std::string buffer(kPieceBytes, '\0');
    long long copied = 0;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return give_up(Fail(why, "The check of the installer was stopped."));
        const ssize_t n = ::read(file, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return give_up(unreadable(std::strerror(errno)));
        if (n == 0)
            break;
        copied += n;
        if (limit > 0 && copied > limit)
            return give_up(tooLong());
        if (!WriteAll(fd, buffer.data(), static_cast<size_t>(n))) {
            const int error = errno;
            return give_up(
                Fail(why, "No copy of the installer could be made in memory: " + ErrorText(error) + "."));
        }
    }
    ::close(file);
    if (!Seal(fd, why)) {
        ::close(fd);
        return false;
    }
    m_Fd = fd;
    return true;
}

bool SealedProgram::ReadInPieces(const std::function<bool(const unsigned char*, size_t)>& take) const
{
    if (m_Fd < 0)
        return false;
    std::string buffer(kPieceBytes, '\0');
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(m_Fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!take(reinterpret_cast<const unsigned char*>(buffer.data()), static_cast<size_t>(n)))
            return false;
        at += n;
    }
}

SealedProgram::View::~View()
{
    if (m_Mapped)
        ::munmap(m_Data, m_Size);
}

bool SealedProgram::See(View& view) const
{
    if (m_Fd < 0 || view.m_Mapped)
        return false;
    struct stat st {};
    if (::fstat(m_Fd, &st) != 0)
        return false;
    view.m_Size = static_cast<size_t>(st.st_size);
    if (view.m_Size == 0) {
        static unsigned char nothing = 0;
        view.m_Data = &nothing;
        return true;
    }
    // Sealed against writing, the copy can only be mapped to be read.
    void* data = ::mmap(nullptr, view.m_Size, PROT_READ, MAP_SHARED, m_Fd, 0);
    if (data == MAP_FAILED) {
        view.m_Size = 0;
        return false;
    }
    view.m_Data = static_cast<unsigned char*>(data);
    view.m_Mapped = true;
    return true;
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

pid_t SealedProgram::StartInGroup(const wxArrayString& argv, wxString* why, GroupWatch* watch, int graceMs) const
{
    if (!CanStart(why))
        return -1;
    int error = 0;
    const pid_t pid = StartProgramFromDescriptor(m_Fd, argv, false, error, watch, graceMs);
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
