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
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

long long MonotonicMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The watcher of the process group `group`, in the child of a fork: only
// calls that are safe there (no allocation, no lock). It keeps nothing of
// this process but the lifeline's reading end, waits until that end has
// nothing more to read (every writing end closed: this process let go of it
// or ended), then ends the group: SIGTERM, which it ignores itself, then
// SIGKILL once the leader has gone or `graceMs` have passed.
[[noreturn]] void RunGroupWatcher(int lifeline, pid_t group, int graceMs)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
        ::sigaction(signal, &ignore, nullptr);
    ::setpgid(0, group);
    constexpr int kKept = 3;
    if (lifeline != kKept && ::dup2(lifeline, kKept) < 0)
        ::_exit(1);
    for (int fd = 0; fd < kKept; ++fd)
        ::close(fd);
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, kKept + 1, ~0U, 0) != 0)
#endif
    {
        rlimit files {};
        const int last = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536
                             ? static_cast<int>(files.rlim_cur)
                             : 65536;
        for (int fd = kKept + 1; fd < last; ++fd)
            ::close(fd);
    }
    for (;;) {
        char byte;
        const ssize_t n = ::read(kKept, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::kill(-group, SIGTERM);
    const long long until = MonotonicMs() + graceMs;
    // The leader's id is the group's, and the group lives while this
    // watcher does: no other process can have it meanwhile.
    while (::kill(group, 0) == 0 && MonotonicMs() < until) {
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(-group, SIGKILL);
    ::_exit(0);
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

pid_t StartProgramFromDescriptor(int fd, const wxArrayString& argv, bool detached, int& error, GroupWatch* watch,
                                 int graceMs)
{
    error = 0;
    const bool watched = watch && !detached;
    CArgv args(argv.empty() ? wxString("program") : argv[0], argv);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    // With a watch, the program waits for the word "go" before it is
    // executed, so that it never runs without its watcher; and the watcher
    // reads the lifeline.
    int go[2] = {-1, -1};
    int lifeline[2] = {-1, -1};
    if (watched && (::pipe2(go, O_CLOEXEC) != 0 || ::pipe2(lifeline, O_CLOEXEC) != 0)) {
        error = errno;
        for (int end : {report[0], report[1], go[0], go[1], lifeline[0], lifeline[1]})
            if (end >= 0)
                ::close(end);
        return -1;
    }
    auto closeOwn = [](int* ends) {
        for (int i = 0; i < 2; ++i)
            if (ends[i] >= 0) {
                ::close(ends[i]);
                ends[i] = -1;
            }
    };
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
        if (watched) {
            ::close(go[1]);
            char word = 0;
            ssize_t n;
            do
                n = ::read(go[0], &word, 1);
            while (n < 0 && errno == EINTR);
            if (n != 1 || word != 'g')
                ::_exit(127);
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
        closeOwn(go);
        closeOwn(lifeline);
        return -1;
    }
    // Set from both sides, so that the group exists before anyone signals it.
    if (!detached)
        ::setpgid(child, child);
    if (watched) {
        const pid_t watcher = ::fork();
        if (watcher == 0)
            RunGroupWatcher(lifeline[0], child, graceMs);
        bool inGroup = false;
        if (watcher > 0) {
            ::setpgid(watcher, child);
            inGroup = ::getpgid(watcher) == child;
        }
        const int failed = watcher < 0 ? errno : inGroup ? 0 : ESRCH;
        ::close(lifeline[0]);
        lifeline[0] = -1;
        if (failed) {
            // The program was never executed: it reads the end of "go".
            closeOwn(go);
            closeOwn(lifeline);
            if (watcher > 0) {
                ::kill(watcher, SIGKILL);
                int status = 0;
                WaitForChild(watcher, status);
            }
            int status = 0;
            WaitForChild(child, status);
            ::close(report[0]);
            error = failed;
            return -1;
        }
        watch->m_Watcher = watcher;
        watch->m_Lifeline = lifeline[1];
        lifeline[1] = -1;
        WriteAll(go[1], "g", 1);
        closeOwn(go);
    }
    int status = 0;
    if (detached)
        WaitForChild(child, status);
    if (const int failed = ReadExecReport(report[0])) {
        error = failed;
        if (!detached)
            WaitForChild(child, status);
        if (watched)
            ReleaseGroupWatch(*watch);
        return -1;
    }
    if (detached && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        error = EAGAIN;
        return -1;
    }
    return detached ? 0 : child;
}

void ReleaseGroupWatch(GroupWatch& watch)
{
    if (watch.m_Lifeline >= 0) {
        ::close(watch.m_Lifeline);
        watch.m_Lifeline = -1;
    }
    if (watch.m_Watcher > 0) {
        int status = 0;
        WaitForChild(watch.m_Watcher, status);
        watch.m_Watcher = -1;
    }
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
