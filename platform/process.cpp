// Process start-up with fork and exec: the arguments reach the program as
// they are, so file names and addresses cannot turn into commands.
#include "platform/process.h"

#include "platform/utf8.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The argument strings and the NULL-terminated pointer array that exec wants,
// all built before fork: the child may only make async-signal-safe calls.
struct CArgv {
    std::vector<std::string> m_Strings;
    std::vector<char*> m_Pointers;

    CArgv(const wxString& program, const wxArrayString& argv)
    {
        m_Strings.emplace_back(program.utf8_str());
        for (size_t i = 1; i < argv.size(); ++i)
            m_Strings.emplace_back(argv[i].utf8_str());
        for (auto& s : m_Strings)
            m_Pointers.push_back(s.data());
        m_Pointers.push_back(nullptr);
    }
    char* const* get() { return m_Pointers.data(); }
};

void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

int OpenDevNull(int flags) { return ::open("/dev/null", flags | O_CLOEXEC); }

// The errno a failed exec wrote into the report pipe, 0 when the exec
// worked (close-on-exec closed the pipe without a word); closes the pipe.
int ReadExecReport(int report)
{
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report);
    return n == 0 ? 0 : n == static_cast<ssize_t>(sizeof error) ? error : EIO;
}

void WaitForChild(pid_t child, int& status)
{
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

wxString FindProgram(const wxString& name, const wxString& searchPath)
{
    if (name.empty())
        return wxString();
    if (name.Contains("/"))
        return IsExecutableFile(std::string(name.utf8_str())) ? name : wxString();
    wxString path = searchPath;
    if (path.empty() && !wxGetEnv("PATH", &path))
        path = "/usr/local/bin:/usr/bin:/bin";
    wxArrayString dirs = wxSplit(path, ':', '\0');
    for (const wxString& dir : dirs) {
        // An empty PATH entry means the current folder; a program must not
        // be picked up from wherever the user happens to be.
        if (dir.empty() || !dir.StartsWith("/"))
            continue;
        wxString candidate = dir + (dir.EndsWith("/") ? "" : "/") + name;
        if (IsExecutableFile(std::string(candidate.utf8_str())))
            return candidate;
    }
    return wxString();
}

bool StartDetachedProcess(const wxArrayString& argv)
{
    if (argv.empty())
        return false;
    wxString program = FindProgram(argv[0]);
    if (program.empty())
        return false;
    CArgv args(program, argv);

    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it (close-on-exec), so the parent reads end-of-file.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    int devNull = OpenDevNull(O_RDWR);

    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        if (devNull >= 0)
            ::close(devNull);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        if (devNull >= 0)
            ::dup2(devNull, STDIN_FILENO);
        ::execv(args.m_Pointers[0], args.get());
        int error = errno;
        WriteAll(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (devNull >= 0)
        ::close(devNull);
    int status = 0;
    WaitForChild(child, status);
    const bool execFailed = ReadExecReport(report[0]) != 0;
    bool childOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return childOk && !execFailed;
}

pid_t StartProgramFromDescriptor(int fd, const wxArrayString& argv, bool detached, int& error)
{
    error = 0;
    CArgv args(argv.empty() ? wxString("program") : argv[0], argv);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    const int devNull = OpenDevNull(O_RDONLY);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (detached) {
            ::setsid();
            const pid_t grandchild = ::fork();
            if (grandchild != 0)
                ::_exit(grandchild < 0 ? 1 : 0);
        } else {
            ::setpgid(0, 0);
        }
        if (devNull >= 0)
            ::dup2(devNull, STDIN_FILENO);
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
        ::fexecve(fd, args.get(), environ);
        const int failed = errno;
        WriteAll(report[1], &failed, sizeof failed);
        ::_exit(127);
    }
    ::close(report[1]);
    if (devNull >= 0)
        ::close(devNull);
    if (child < 0) {
        error = errno;
        ::close(report[0]);
        return -1;
    }
    // Set from both sides, so that the group exists before anyone signals it.
    if (!detached)
        ::setpgid(child, child);
    int status = 0;
    if (detached)
        WaitForChild(child, status);
    if (const int failed = ReadExecReport(report[0])) {
        error = failed;
        if (!detached)
            WaitForChild(child, status);
        return -1;
    }
    if (detached && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        error = EAGAIN;
        return -1;
    }
    return detached ? 0 : child;
}

int RunProcessForOutput(const wxArrayString& argv, wxString& output, int timeoutMs)
{
    output.clear();
    if (argv.empty())
        return -1;
    wxString program = FindProgram(argv[0]);
    if (program.empty())
        return -1;
    CArgv args(program, argv);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    int devNullIn = OpenDevNull(O_RDONLY);
    int devNullOut = OpenDevNull(O_WRONLY);

    pid_t child = ::fork();
    if (child == 0) {
        if (devNullIn >= 0)
            ::dup2(devNullIn, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (devNullOut >= 0)
            ::dup2(devNullOut, STDERR_FILENO);
        ::execv(args.m_Pointers[0], args.get());
        ::_exit(127);
    }
    ::close(out[1]);
    if (devNullIn >= 0)
        ::close(devNullIn);
    if (devNullOut >= 0)
        ::close(devNullOut);
    if (child < 0) {
        ::close(out[0]);
        return -1;
    }

    std::string bytes;
    bool killed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            ::kill(child, SIGKILL);
            killed = true;
            break;
        }
        pollfd pfd{out[0], POLLIN, 0};
        int r = ::poll(&pfd, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Strictly UTF-8, or else Latin-1: the toolkit's own decoding passes
    // code points that it cannot encode again for a path or a command.
    if (utf8::IsStrict(bytes))
        output = wxString::FromUTF8(bytes.data(), bytes.size());
    if (output.empty() && !bytes.empty())
        output = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    if (killed || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
