// Runs a command as the reaper of everything started under it:
//
//     reelkeeper_reaper <command> [arguments...]
//
// The test command runs ctest and the sanitizer's tests through it. The
// programs under test start helpers detached (xdg-open, players, installers,
// a double fork each), and their orphans go to the nearest ancestor that
// reaps them; in a container whose process 1 reaps nothing they would stay
// zombies for as long as the container lives. As a subreaper this process
// adopts them instead and waits for every one. When the command ends,
// what it left running gets a moment to end, then SIGTERM, then SIGKILL,
// and is waited for; the exit status is the command's own (128 + the
// signal when a signal ended it).
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_Command = 0;

// A stop asked of the reaper (ctest's time limit, the test command's
// cleanup) is a stop asked of the command.
void Forward(int sig)
{
    if (g_Command > 0)
        ::kill(static_cast<pid_t>(g_Command), sig);
}

// The processes whose parent is this one, with their names: the adopted
// orphans that still run.
std::vector<std::pair<pid_t, std::string>> Children()
{
    std::vector<std::pair<pid_t, std::string>> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2 || ppid != self)
            continue;
        found.emplace_back(static_cast<pid_t>(pid), line.substr(open + 1, close - open - 1));
    }
    ::closedir(proc);
    return found;
}

// Reaps every child that has ended; false once no child is left.
bool ReapEnded()
{
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0)
            continue;
        if (pid < 0 && errno == EINTR)
            continue;
        return !(pid < 0 && errno == ECHILD);
    }
}

// Waits up to `ms` for every child to end; false when some still run.
bool WaitAll(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (ReapEnded()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void SignalChildren(int sig)
{
    for (const auto& child : Children())
        ::kill(child.first, sig);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <command> [arguments...]\n", argv[0]);
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "reelkeeper_reaper: cannot become a subreaper: %s\n", std::strerror(errno));
        return 2;
    }
    struct sigaction forward {};
    forward.sa_handler = Forward;
    sigemptyset(&forward.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::sigaction(sig, &forward, nullptr);

    const pid_t command = ::fork();
    if (command < 0) {
        std::fprintf(stderr, "reelkeeper_reaper: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    if (command == 0) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(sig, SIG_DFL);
        ::execvp(argv[1], argv + 1);
        std::fprintf(stderr, "reelkeeper_reaper: cannot run %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(127);
    }
    g_Command = command;

    int rc = 1;
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (pid == command) {
            rc = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
            break;
        }
    }
    g_Command = 0;

    // What the command left behind: helpers that end by themselves get a
    // moment, the rest is stopped. Each is named, since a test that leaves a
    // process running has a fault of its own.
    if (!WaitAll(1000)) {
        const auto left = Children();
        std::string names;
        for (const auto& child : left)
            names += " " + child.second + "(" + std::to_string(child.first) + ")";
        if (!left.empty())
            std::fprintf(stderr, "note: ended what the tests left running:%s\n", names.c_str());
        SignalChildren(SIGTERM);
        if (!WaitAll(3000)) {
            SignalChildren(SIGKILL);
            WaitAll(10000);
        }
    }
    return rc;
}
