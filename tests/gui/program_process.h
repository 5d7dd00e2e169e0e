// The built program (or any other program) run as a child of the test
// process, for the tests that drive it as a whole process, and a window
// manager (openbox) on the test's display for the tests that need one.
//
// A child is started with fork and exec and only ever reaped by the test
// itself (waitpid), so its state is known whether or not process 1 of the
// machine reaps orphans, and a zombie never counts as running. Each child
// runs in a process group of its own with stdin from /dev/null; it gets
// SIGKILL when the test process dies, and a time limit of its own: past it
// the group is killed even if no one waits. Stop and the destructor end the
// whole group (SIGTERM, then SIGKILL after a grace time) and reap the child.
//
//     testprocess::ProgramProcess program;
//     testprocess::Launch launch;
//     launch.m_Program = testprocess::BuiltProgramPath();   // <build>/reelkeeper
//     launch.m_Arguments = {"old.reel"};
//     launch.m_Directory = folder;
//     launch.m_Environment = {{"HOME", folder + "/home"}};
//     launch.m_Stderr = folder + "/err.txt";
//     ASSERT_TRUE(program.Start(launch)) << program.Error();
//     ...
//     EXPECT_TRUE(program.Wait(15));             // ended within 15 s
//     EXPECT_EQ(program.ExitCode(), 0);
//
//     testprocess::WindowManager wm;             // openbox on $DISPLAY
//     ASSERT_TRUE(wm.Start(folder)) << wm.Error();   // returns once it manages the screen
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace testprocess {

// What to start and how.
struct Launch {
    // A path, or a bare name looked up on PATH.
    std::string m_Program;
    // The arguments after the program's name.
    std::vector<std::string> m_Arguments;
    // The working folder; empty: the test's own.
    std::string m_Directory;
    // Variables set (an empty value sets the variable empty), over the
    // test's own environment...
    std::vector<std::pair<std::string, std::string>> m_Environment;
    // ...and variables removed from it.
    std::vector<std::string> m_Unset;
    // Files that take the child's stdout and stderr (made or emptied); empty:
    // the test's own.
    std::string m_Stdout;
    std::string m_Stderr;
    // Past this time the child's group is killed (SIGKILL) and the child
    // counts as timed out.
    double m_TimeLimitSeconds = 60;
};

class ProgramProcess {
public:
    ProgramProcess() = default;
    // Stops the child if it still runs.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts the child; false (with Error()) when the program cannot be
    // found or executed, or when a child of this object still runs.
    bool Start(const Launch& launch);
    const std::string& Error() const { return m_Error; }

    // The child's process id (also its group's), 0 before a start.
    pid_t Pid() const { return m_Pid; }
    // Whether the child runs now (false once it ended; the child is reaped).
    bool Running();
    // Waits at most `seconds` for the child to end; true when it ended.
    bool Wait(double seconds);
    // Sends a signal to the child's whole group; false when it has ended.
    bool Signal(int signal);
    // Ends the child: SIGTERM to its group, SIGKILL after the grace time,
    // and waits for it. True when it ended on SIGTERM or had ended before
    // (or never started); false when it had to be killed.
    bool Stop(double graceSeconds = 5);
    // SIGKILL to the group, and waits for the child.
    void Kill();

    // Once the child ended: whether it exited by itself and with what code,
    // or the signal that ended it, and whether its time limit ran out.
    bool Ended() const { return m_Ended; }
    bool Exited() const;
    int ExitCode() const;      // -1 unless Exited()
    int TermSignal() const;    // 0 unless ended by a signal
    bool TimedOut() const;

private:
    // Reaps the child without waiting when `block` is false; true once ended.
    bool Reap(bool block);
    void Watch();

    pid_t m_Pid = 0;
    bool m_Ended = false;
    int m_Status = 0;
    std::string m_Error;

    // The time-limit guard: it kills the group once the time is up unless the
    // child was reaped before.
    std::thread m_Guard;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Reaped = false;
    bool m_GuardFired = false;
    double m_Limit = 0;
};

// Whether a process lives: it exists and is no zombie (a zombie still
// answers kill(pid, 0) where process 1 reaps nothing).
bool Alive(pid_t pid);

// <build>/reelkeeper, the program built beside the test programs.
std::string BuiltProgramPath();

// The lines of a program's stderr that are toolkit messages: GTK warnings
// and criticals and GLib's messages. The program must never print one (they
// tell of a control the theme cannot draw, or a fault in the toolkit's use),
// so the tests that start it count each as a failure.
std::vector<std::string> ToolkitMessageLines(const std::string& text);

// openbox as the window manager of the display in DISPLAY, with a minimal
// configuration of its own (one desktop, new windows focused, no menus, no
// session manager) written into `folder`, which also serves as its home.
class WindowManager {
public:
    WindowManager() = default;
    // Stops openbox if it runs.
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Starts openbox and returns once it manages the screen (it has set the
    // root window's _NET_SUPPORTING_WM_CHECK), at most `seconds` later;
    // false (with Error()) when it did not start, ended, or did not manage
    // the screen in time (it is then stopped). Its messages go to
    // <folder>/openbox.log. Its configuration is `config`, by default
    // MinimalOpenboxConfig.
    bool Start(const std::string& folder, double seconds = 10, const std::string& config = std::string());
    const std::string& Error() const { return m_Error; }
    // Before Start: the title bars written in this font (a name such as
    // "Sans", bold, of that size in points), as a desktop of larger
    // title fonts has them; by default the theme's own.
    void SetTitleFont(const std::string& name, int points)
    {
        m_TitleFont = name;
        m_TitlePoints = points;
    }
    // Stops openbox and waits until no window manager is left on the screen.
    void Stop();
    bool Running() { return m_Process.Running(); }
    ProgramProcess& process() { return m_Process; }

private:
    ProgramProcess m_Process;
    std::string m_Error;
    std::string m_TitleFont;
    int m_TitlePoints = 0;
};

// The minimal openbox configuration WindowManager writes, with the title
// font when one is named.
std::string MinimalOpenboxConfig(const std::string& titleFont = std::string(), int titlePoints = 0);
// The same with what openbox gives every desktop besides: a press on a
// window focuses and raises it, Alt+F4 closes the active window.
std::string DesktopOpenboxConfig();

} // namespace testprocess
