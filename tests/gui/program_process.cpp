// Children of the test process: fork, exec, waitpid, and a guard thread for
// the time limit.
#include "tests/gui/program_process.h"

#include "tests/gui/x_window.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testprocess {

namespace {

using Clock = std::chrono::steady_clock;

// The program's path: as given when it names a folder, else the first
// executable of that name on PATH; empty when there is none.
std::string FindProgram(const std::string& program)
{
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// The test's environment with the launch's changes, as "NAME=value" lines.
std::vector<std::string> ChildEnvironment(const Launch& launch)
{
    std::map<std::string, std::string> vars;
    std::vector<std::string> order;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = entry.substr(0, eq);
        if (!vars.count(name))
            order.push_back(name);
        vars[name] = entry.substr(eq + 1);
    }
    for (const std::string& name : launch.m_Unset)
        vars.erase(name);
    for (const auto& [name, value] : launch.m_Environment) {
        if (!vars.count(name))
            order.push_back(name);
        vars[name] = value;
    }
    std::vector<std::string> out;
    for (const std::string& name : order) {
        auto it = vars.find(name);
        if (it != vars.end()) {
            out.push_back(name + "=" + it->second);
            vars.erase(it);
        }
    }
    return out;
}

// Writes the error number to the pipe and ends the child; only calls that
// are safe between fork and exec.
[[noreturn]] void FailInChild(int pipe, int error)
{
    ssize_t ignored = write(pipe, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

} // namespace

ProgramProcess::~ProgramProcess()
{
    if (m_Pid > 0 && !m_Ended)
        Stop(2);
    if (m_Guard.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Reaped = true;
        }
        m_Wake.notify_all();
        m_Guard.join();
    }
}

bool ProgramProcess::Start(const Launch& launch)
{
    m_Error.clear();
    if (m_Pid > 0 && !m_Ended) {
        m_Error = "a child of this object still runs";
        return false;
    }
    if (m_Guard.joinable())
        m_Guard.join();

    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls are allowed in a threaded process.
    const std::string program = FindProgram(launch.m_Program);
    if (program.empty()) {
        m_Error = "no program \"" + launch.m_Program + "\" on PATH";
        return false;
    }
    std::vector<std::string> args;
    args.push_back(launch.m_Program);
    args.insert(args.end(), launch.m_Arguments.begin(), launch.m_Arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment(launch);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    // The child reports a failed exec through a pipe that the exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        m_Error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        m_Error = std::string("fork: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // Ends with the test process, even when it is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        // The test process may block or ignore signals; the child starts clean.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        if (!launch.m_Directory.empty() && chdir(launch.m_Directory.c_str()) != 0)
            FailInChild(report[1], errno);
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0)
            FailInChild(report[1], errno);
        const std::string* outputs[2] = {&launch.m_Stdout, &launch.m_Stderr};
        for (int i = 0; i < 2; ++i) {
            if (outputs[i]->empty())
                continue;
            const int fd = open(outputs[i]->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, i + 1) < 0)
                FailInChild(report[1], errno);
        }
        execve(program.c_str(), argv.data(), envp.data());
        FailInChild(report[1], errno);
    }
    // Set here too, so that the group exists whichever side runs first.
    setpgid(pid, pid);
    close(report[1]);
    int error = 0;
    ssize_t got;
    do
        got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);

    m_Pid = pid;
    m_Ended = false;
    m_Status = 0;
    m_Reaped = false;
    m_GuardFired = false;
    m_Limit = launch.m_TimeLimitSeconds;
    if (got == static_cast<ssize_t>(sizeof error)) {
        Reap(true);
        m_Error = "cannot start " + program + ": " + std::strerror(error);
        return false;
    }
    m_Guard = std::thread([this] { Watch(); });
    return true;
}

void ProgramProcess::Watch()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(m_Limit));
    if (m_Wake.wait_until(lock, deadline, [this] { return m_Reaped; }))
        return;
    // Not reaped: the pid (and the group id) still belongs to our child.
    m_GuardFired = true;
    kill(-m_Pid, SIGKILL);
    kill(m_Pid, SIGKILL);
}

bool ProgramProcess::Reap(bool block)
{
    if (m_Pid <= 0)
        return false;
    if (m_Ended)
        return true;
    if (block) {
        // Waits without reaping, so that the reaping below happens under the
        // lock, and the guard never signals a pid that is free again.
        siginfo_t info;
        while (waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        int status = 0;
        pid_t got;
        do
            got = waitpid(m_Pid, &status, WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == 0)
            return false;
        // Reaped now (or, should someone else have reaped it, gone all the same).
        m_Reaped = true;
        m_Status = got == m_Pid ? status : 0;
        m_Ended = true;
    }
    m_Wake.notify_all();
    return true;
}

bool ProgramProcess::Running() { return m_Pid > 0 && !Reap(false); }

bool ProgramProcess::Wait(double seconds)
{
    if (m_Pid <= 0)
        return false;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!Reap(false)) {
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ProgramProcess::Signal(int signal)
{
    if (m_Pid <= 0 || Reap(false))
        return false;
    // The group may have gone with its leader not yet reaped: then the
    // leader alone.
    if (kill(-m_Pid, signal) != 0)
        kill(m_Pid, signal);
    return true;
}

bool ProgramProcess::Stop(double graceSeconds)
{
    if (m_Pid <= 0)
        return true;
    if (!Signal(SIGTERM))
        return true; // ended before
    const bool ended = Wait(graceSeconds);
    if (!ended)
        Signal(SIGKILL);
    Reap(true);
    return ended;
}

void ProgramProcess::Kill()
{
    if (m_Pid <= 0)
        return;
    Signal(SIGKILL);
    Reap(true);
}

bool ProgramProcess::Exited() const { return m_Ended && WIFEXITED(m_Status); }
int ProgramProcess::ExitCode() const { return Exited() ? WEXITSTATUS(m_Status) : -1; }
int ProgramProcess::TermSignal() const { return m_Ended && WIFSIGNALED(m_Status) ? WTERMSIG(m_Status) : 0; }
bool ProgramProcess::TimedOut() const { return m_Ended && m_GuardFired; }

bool Alive(pid_t pid)
{
    // A process that ends while its stat is read fails the read (ESRCH),
    // which the stream library throws: it is gone then.
    std::string text;
    try {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false;
    }
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

std::string BuiltProgramPath()
{
    // The test programs live in <build>/tests, the program in <build>.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "reelkeeper").string();
}

std::vector<std::string> ToolkitMessageLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // A warning or critical of any of the toolkit's libraries (Gtk, Gdk,
        // Pango, GdkPixbuf, GLib and its parts) as GLib prints it.
        for (const char* mark : {"-WARNING **", "-CRITICAL **", "GLib-"})
            if (line.find(mark) != std::string::npos) {
                lines.push_back(line);
                break;
            }
        start = end + 1;
    }
    return lines;
}

std::string DesktopOpenboxConfig()
{
    std::string config = MinimalOpenboxConfig();
    const auto put = [&config](const std::string& empty, const std::string& filled) {
        config.replace(config.find(empty), empty.size(), filled);
    };
    put("<keyboard></keyboard>", "<keyboard><keybind key=\"A-F4\"><action name=\"Close\"/></keybind></keyboard>");
    put("<mouse></mouse>", "<mouse><context name=\"Client\"><mousebind button=\"Left\" action=\"Press\">"
                           "<action name=\"Focus\"/><action name=\"Raise\"/></mousebind></context></mouse>");
    return config;
}

std::string MinimalOpenboxConfig(const std::string& titleFont, int titlePoints)
{
    std::string theme;
    if (!titleFont.empty())
        for (const char* place : {"ActiveWindow", "InactiveWindow"})
            theme += std::string("<font place=\"") + place + "\"><name>" + titleFont + "</name><size>" +
                     std::to_string(titlePoints) + "</size><weight>Bold</weight><slant>Normal</slant></font>";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n") +
           (theme.empty() ? std::string() : "  <theme>" + theme + "</theme>\n") +
           "  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>\n"
           "  <placement><policy>Smart</policy></placement>\n"
           "  <desktops><number>1</number><popupTime>0</popupTime></desktops>\n"
           "  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>\n"
           "  <keyboard></keyboard>\n"
           "  <mouse></mouse>\n"
           "  <menu></menu>\n"
           "</openbox_config>\n";
}

WindowManager::~WindowManager() { Stop(); }

bool WindowManager::Start(const std::string& folder, double seconds, const std::string& configText)
{
    m_Error.clear();
    if (m_Process.Running()) {
        m_Error = "openbox already runs";
        return false;
    }
    if (xwindow::WindowManagerRuns()) {
        m_Error = "another window manager runs on this display";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "openbox-home", ec);
    const std::string config = (fs::path(folder) / "openbox-rc.xml").string();
    {
        std::ofstream out(config, std::ios::binary | std::ios::trunc);
        out << (configText.empty() ? MinimalOpenboxConfig(m_TitleFont, m_TitlePoints) : configText);
        if (!out) {
            m_Error = "cannot write " + config;
            return false;
        }
    }
    const std::string home = (fs::path(folder) / "openbox-home").string();
    Launch launch;
    launch.m_Program = "openbox";
    launch.m_Arguments = {"--sm-disable", "--config-file", config};
    launch.m_Environment = {{"HOME", home},
                            {"XDG_CONFIG_HOME", home + "/.config"},
                            {"XDG_CACHE_HOME", home + "/.cache"},
                            {"XDG_DATA_HOME", home + "/.local/share"}};
    launch.m_Unset = {"SESSION_MANAGER"};
    launch.m_Stdout = (fs::path(folder) / "openbox.log").string();
    launch.m_Stderr = launch.m_Stdout + ".err";
    // As long as any test may take; the test's own end stops it before.
    launch.m_TimeLimitSeconds = 900;
    if (!m_Process.Start(launch)) {
        m_Error = m_Process.Error();
        return false;
    }
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        if (!m_Process.Running()) {
            m_Error = "openbox ended at start (status " + std::to_string(m_Process.ExitCode()) + "); see " +
                      launch.m_Stderr;
            return false;
        }
        if (xwindow::WindowManagerRuns())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_Error = "openbox did not manage the screen in time; see " + launch.m_Stderr;
    m_Process.Stop(2);
    return false;
}

void WindowManager::Stop()
{
    if (m_Process.Pid() <= 0 || !m_Process.Running())
        return;
    m_Process.Stop(5);
    // The server drops the manager's windows once it sees the connection
    // closed, a moment after the process ended.
    for (int i = 0; i < 200 && xwindow::WindowManagerRuns(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace testprocess
