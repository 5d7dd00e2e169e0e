// The launcher of the whole-process tests: children started, waited for,
// limited in time and stopped by the test itself, and openbox on the test's
// display.
#include "tests/gui/program_process.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using testprocess::Alive;
using testprocess::Launch;
using testprocess::ProgramProcess;

namespace {

// "sh" has no slash, so Start looks it up on PATH. The default limit of 30 s outlasts the Wait(20)
// calls below, so a child that hangs fails the wait before the guard thread can kill it.
Launch Shell(const std::string& script, double limit = 30)
{
    Launch launch;
    launch.m_Program = "sh";
    launch.m_Arguments = {"-c", script};
    launch.m_TimeLimitSeconds = limit;
    return launch;
}

TEST(ProgramProcess, a_child_ends_with_its_exit_code_or_signal_and_is_reaped)
{
    // The numbers are what ExitCode() and TermSignal() return, fallbacks included: "exit 3" gives
    // 3 and 0, while a shell that signals itself with "kill -TERM $$" gives -1 and SIGTERM.
    struct Case {
        const char* script;
        int exitCode;   // -1: ended by a signal
        int signal;
    } cases[] = {
        {"exit 0", 0, 0},
        {"exit 3", 3, 0},
        {"kill -TERM $$", -1, SIGTERM},
        {"kill -KILL $$", -1, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ProgramProcess child;
        ASSERT_TRUE(child.Start(Shell(c.script))) << child.Error();
        const int pid = child.Pid();
        ASSERT_GT(pid, 0);
        // Wait polls until the child is reaped; the status getters below give only their fallbacks
        // before that.
        EXPECT_TRUE(child.Wait(20));
        EXPECT_TRUE(child.Ended());
        EXPECT_FALSE(child.Running());
        EXPECT_EQ(child.Exited(), c.exitCode >= 0);
        EXPECT_EQ(child.ExitCode(), c.exitCode);
        EXPECT_EQ(child.TermSignal(), c.signal);
        EXPECT_FALSE(child.TimedOut());
        EXPECT_FALSE(Alive(pid)) << "reaped, not left a zombie";
    }
}

TEST(ProgramProcess, a_child_gets_its_folder_environment_and_output_files)
{
    testsupport::TempDir dir;
    // ChildEnvironment starts from the test's own environment, so the variable must exist here for
    // m_Unset to have something to remove.
    setenv("REELKEEPER_LAUNCH_REMOVED", "present", 1);
    // ${NAME-unset} without a colon prints "unset" only for a missing variable, which tells an
    // empty one from a removed one. The read meets end of file at once on /dev/null and fails, so
    // "no-input" is printed.
    Launch launch = Shell("pwd; echo \"$REELKEEPER_LAUNCH_SET|${REELKEEPER_LAUNCH_EMPTY-unset}|"
                          "${REELKEEPER_LAUNCH_REMOVED-unset}\"; echo to-stderr >&2; read line || echo no-input");
    launch.m_Directory = dir.path();
    launch.m_Environment = {{"REELKEEPER_LAUNCH_SET", "a b'c"}, {"REELKEEPER_LAUNCH_EMPTY", ""}};
    launch.m_Unset = {"REELKEEPER_LAUNCH_REMOVED"};
    launch.m_Stdout = dir.file("out.txt");
    launch.m_Stderr = dir.file("err.txt");
    ProgramProcess child;
    ASSERT_TRUE(child.Start(launch)) << child.Error();
    ASSERT_TRUE(child.Wait(20));
    // The child got its own copy of the environment in Start, so this change cannot reach it.
    unsetenv("REELKEEPER_LAUNCH_REMOVED");
    EXPECT_EQ(child.ExitCode(), 0);
    // The middle line holds the three variables between bars: the set value with its space and
    // quote untouched, nothing for the empty one, "unset" for the removed one.
    EXPECT_EQ(testsupport::ReadFile(dir.file("out.txt")), dir.path() + "\na b'c||unset\nno-input\n");
    EXPECT_EQ(testsupport::ReadFile(dir.file("err.txt")), "to-stderr\n");
}

TEST(ProgramProcess, a_program_that_cannot_start_is_refused_with_the_reason)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("not-executable"), "#!/bin/sh\n");
    // The bare name fails in FindProgram, before any fork. The two paths hold a slash and are
    // taken as given, so execve fails in the child and its errno comes back through the pipe.
    const std::vector<std::string> programs = {"reelkeeper-no-such-program", dir.file("not-executable"),
                                               dir.file("missing")};
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        ProgramProcess child;
        Launch launch;
        launch.m_Program = program;
        EXPECT_FALSE(child.Start(launch));
        EXPECT_FALSE(child.Error().empty());
        // False on both ways out: without a fork the pid is still 0, and after a failed exec Start
        // has already reaped the child.
        EXPECT_FALSE(child.Running());
    }
    ProgramProcess child;
    Launch launch = Shell("exit 0");
    // Here sh itself is found; chdir fails in the child before the exec and reports over the same
    // pipe.
    launch.m_Directory = dir.file("no-such-folder");
    EXPECT_FALSE(child.Start(launch));
    EXPECT_NE(child.Error().find("No such file"), std::string::npos) << child.Error();
}

// The time limit and Stop end the whole group: the child and what it started.
TEST(ProgramProcess, past_its_time_limit_a_child_is_killed_with_what_it_started)
{
    testsupport::TempDir dir;
    ProgramProcess child;
    // A shell without job control leaves the background sleep in its own process group, so the
    // group kill reaches it. The final wait keeps the shell alive until the limit of 0.5 s.
    Launch launch = Shell("sleep 300 & echo $! >grandchild.txt; wait", 0.5);
    launch.m_Directory = dir.path();
    ASSERT_TRUE(child.Start(launch)) << child.Error();
    // Nobody stops it: the limit does.
    ASSERT_TRUE(child.Wait(60));
    EXPECT_TRUE(child.TimedOut());
    EXPECT_EQ(child.TermSignal(), SIGKILL);
    // atoi gives 0 for text without a number, which the next check turns into a failure.
    const int grandchild = std::atoi(testsupport::ReadFile(dir.file("grandchild.txt")).c_str());
    ASSERT_GT(grandchild, 0);
    // Killed with the group; the kernel ends it a moment later.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The grandchild is no child of the test and cannot be waited for, so its state is polled;
    // Alive counts a zombie as gone, whether or not process 1 reaps it.
    while (Alive(grandchild) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Alive(grandchild));
}

TEST(ProgramProcess, stop_ends_a_child_that_ignores_sigterm_and_one_that_does_not)
{
    testsupport::TempDir dir;
    struct Case {
        const char* script;
        bool endsOnTerm;
        int signal;
    } cases[] = {
        {"echo ready >ready.txt; sleep 300", true, SIGTERM},
        {"trap '' TERM; echo ready >ready.txt; sleep 300", false, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A file left by the first case would end the loop below at once, and SIGTERM could then
        // reach the second shell before its trap is set.
        std::remove(dir.file("ready.txt").c_str());
        ProgramProcess child;
        Launch launch = Shell(c.script, 120);
        launch.m_Directory = dir.path();
        ASSERT_TRUE(child.Start(launch)) << child.Error();
        // Each round waits about 10 ms, so 2000 rounds give the script some 20 s, well inside its
        // limit of 120 s.
        for (int i = 0; i < 2000 && testsupport::ReadFile(dir.file("ready.txt")).empty(); ++i)
            child.Wait(0.01);
        const int pid = child.Pid();
        EXPECT_TRUE(child.Running());
        // The ignored SIGTERM is inherited by the sleep too, so in the second case the grace time
        // of 0.5 s runs out and Stop sends SIGKILL.
        EXPECT_EQ(child.Stop(0.5), c.endsOnTerm);
        EXPECT_TRUE(child.Ended());
        EXPECT_EQ(child.TermSignal(), c.signal);
        // SIGKILL alone does not mean a timeout: only the guard thread sets that flag.
        EXPECT_FALSE(child.TimedOut());
        EXPECT_FALSE(Alive(pid));
        // Signal finds the child already reaped and sends nothing, so a pid that may belong to
        // another process by now is left alone.
        EXPECT_TRUE(child.Stop()) << "it has ended: nothing left to kill";
    }
}

TEST(ProgramProcess, the_destructor_ends_a_child_that_still_runs)
{
    int pid = 0;
    {
        ProgramProcess child;
        ASSERT_TRUE(child.Start(Shell("sleep 300")));
        pid = child.Pid();
        EXPECT_TRUE(Alive(pid));
    }
    // No polling is needed: the destructor's Stop returns only after the child is reaped.
    EXPECT_FALSE(Alive(pid));
}

TEST(ProgramProcess, toolkit_messages_are_picked_from_a_program_s_stderr)
{
    struct Case {
        const char* tag;
        const char* text;
        // Expected in the order of the text and without line ends. A line with two marks, such as
        // "GLib-CRITICAL **", is still listed once.
        std::vector<std::string> lines;
    } cases[] = {
        {"nothing", "", {}},
        {"the program's own messages", "reelkeeper: no update centre answered\n", {}},
        {"a GTK warning (the check box of old)",
         "(reelkeeper:123): Gtk-WARNING **: 12:00:00.000: for_size smaller than min-size (12 < 14)\nother\n",
         {"(reelkeeper:123): Gtk-WARNING **: 12:00:00.000: for_size smaller than min-size (12 < 14)"}},
        {"a GTK critical, last line without its end",
         "a\n(reelkeeper:9): Gtk-CRITICAL **: gtk_box_gadget_distribute: assertion 'size >= 0' failed",
         {"(reelkeeper:9): Gtk-CRITICAL **: gtk_box_gadget_distribute: assertion 'size >= 0' failed"}},
        {"GLib's messages of any domain",
         "(r:1): GLib-GObject-WARNING **: invalid cast\n(r:1): GLib-CRITICAL **: g_source_remove\n",
         {"(r:1): GLib-GObject-WARNING **: invalid cast", "(r:1): GLib-CRITICAL **: g_source_remove"}},
        {"the other toolkit libraries: a seatless display's pointer, a font's",
         "(reelkeeper:7): Gdk-CRITICAL **: 01:02:03.456: gdk_seat_get_pointer: assertion 'GDK_IS_SEAT (seat)' "
         "failed\n(reelkeeper:7): Pango-WARNING **: 01:02:03.457: failed to choose a font\n",
         {"(reelkeeper:7): Gdk-CRITICAL **: 01:02:03.456: gdk_seat_get_pointer: assertion 'GDK_IS_SEAT (seat)' failed",
          "(reelkeeper:7): Pango-WARNING **: 01:02:03.457: failed to choose a font"}},
        {"a word that only looks like one", "Gtk is fine; GLib too\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testprocess::ToolkitMessageLines(c.text), c.lines) << c.tag;
}

TEST(WindowManager, openbox_manages_the_screen_until_it_is_stopped)
{
    testsupport::TempDir dir;
    // Start refuses a display that already has a manager, so nothing below could work without
    // this.
    ASSERT_FALSE(xwindow::WindowManagerRuns()) << "the test display has no window manager of its own";
    {
        testprocess::WindowManager wm;
        ASSERT_TRUE(wm.Start(dir.path())) << wm.Error();
        EXPECT_TRUE(wm.Running());
        EXPECT_TRUE(xwindow::WindowManagerRuns());
        // A second one is refused: the screen has its manager.
        testprocess::WindowManager second;
        // Refused before anything is written, so sharing the folder leaves the first one's
        // configuration as it was.
        EXPECT_FALSE(second.Start(dir.path()));
        EXPECT_FALSE(second.Error().empty());
        EXPECT_TRUE(xwindow::WindowManagerRuns());
        wm.Stop();
        EXPECT_FALSE(wm.Running());
        // Can be checked at once because Stop itself waits, up to about 2 s, for the server to
        // drop the manager's windows.
        EXPECT_FALSE(xwindow::WindowManagerRuns());
        // It starts again on the same display, and its destructor stops it.
        ASSERT_TRUE(wm.Start(dir.path())) << wm.Error();
    }
    EXPECT_FALSE(xwindow::WindowManagerRuns());
}

} // namespace
