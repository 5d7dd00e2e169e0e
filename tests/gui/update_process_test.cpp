// The update on the main road: the built program started as its own process
// in a portable installation under openbox, its update centre a loopback
// server with a key pair of the test's own. The check at start downloads a
// signed program installer; the install button, pressed by a click or by
// Enter, ends the program, and the installer starts once, from its verified
// copy, as `<installer> /D=<program folder>`. The sample installation that
// scripts/run.sh makes does not ask the update centre at start.
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_key.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using road::ActiveWindow;
using testprocess::Alive;
using road::Eventually;
using road::Place;
using road::Placed;
using road::Sleep;
using road::Xdotool;

class UpdateRoad : public road::RoadTest {
protected:
    UpdateRoad() : RoadTest("update-road") {}

    // Serves version 127 with its signed portable installer "303p", a
    // script that records each start with its arguments (it is never made
    // executable: the download is written 0644).
    void ServeNewProgram()
    {
        m_Record = (m_Install.dir() / "installer-starts.txt").string();
        const std::string installer = "#!/bin/sh\n{ printf 'start'; printf ' %s' \"$@\"; printf '\\n'; } >> '" +
                                      m_Record + "'\n";
        const std::string base = "/update1/";
        m_Server.Serve(base + "up.txt", "127 " + std::to_string(installer.size()) + "\n0 0\n");
        m_Server.Serve(base + "303p", installer);
        m_Server.Serve(base + "303p.sig", m_Key.Sign("303p", 127, installer));
        m_Install.WriteSettings("auto = Y\nupdatekey = " + m_Key.PublicHex().ToStdString() + "\n",
                                m_Server.BaseUrl());
    }

    // Starts the program and waits until its update window offers the
    // install: the window, or 0.
    unsigned long StartUntilInstallOffered()
    {
        if (StartMainWindow() == 0)
            return 0;
        if (!Eventually([this] { return SignatureServed(); }, 30)) {
            ADD_FAILURE() << "the installer's signature was never fetched\n" << m_Install.Messages();
            return 0;
        }
        unsigned long window = 0;
        Eventually([&window] { return (window = xwindow::Find("^Downloading updates$")) != 0; }, 10);
        EXPECT_NE(window, 0u) << m_Install.Messages();
        // The installer came whole before its signature was asked for. A
        // tick of the window's timer judges the download, and the verified
        // installer's file leaves Tmp as the install button takes the place
        // of "Abort"; the window answers a ping once that tick is over.
        const fs::path downloaded = m_Install.dir() / "Tmp" / "ReelkeeperUpdater.exe";
        EXPECT_TRUE(Eventually([&downloaded] { return !fs::exists(fs::symlink_status(downloaded)); }, 30))
            << "the downloaded installer was never judged\n" << m_Install.Messages();
        EXPECT_GE(xwindow::Ping(window, 10), 0) << "the update window does not answer";
        return window;
    }
    bool SignatureServed()
    {
        for (const auto& r : m_Server.Requests())
            if (r.target == "/update1/303p.sig" && r.complete)
                return true;
        return false;
    }
    std::vector<std::string> Starts() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_Record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The program ended by itself, and the installer started once with the
    // program folder.
    void ExpectInstallerStartedOnce()
    {
        ASSERT_TRUE(m_Program->Wait(30)) << "the program did not close\n" << m_Install.Messages();
        EXPECT_EQ(m_Program->ExitCode(), 0) << m_Install.Messages();
        Eventually([this] { return !Starts().empty(); }, 10);
        Sleep(300); // watched a moment for a second start that must not come
        const std::string folder = m_Install.dir().string() + "/";
        EXPECT_EQ(Starts(), std::vector<std::string>{"start /D=" + folder}) << m_Install.Messages();
        EXPECT_FALSE(fs::exists(m_Install.dir() / "Tmp" / "ReelkeeperUpdater.exe"))
            << "the downloaded file stayed in Tmp";
        m_Program.reset();
    }

    // The installed prices become a copy of the sample's own (the build's
    // file is never the installation's), and the update centre serves a
    // signed price installer newer than any that removes them, ignores
    // SIGTERM and never ends by itself; `withChild`, it waits for a child
    // that ignores SIGTERM too.
    void ServeStubbornPrices(bool withChild = false)
    {
        const fs::path prices = m_Install.dir() / "Databases" / "english.movies.prices.dat";
        m_Prices = fs::exists(prices) ? testsupport::ReadFile(prices.string()) : std::string();
        fs::remove(prices);
        if (!m_Prices.empty())
            testsupport::WriteFile(prices.string(), m_Prices);
        m_InstallerPid = (m_Install.dir() / "installer-pid").string();
        const std::string installer =
            "#!/bin/sh\ntrap '' TERM\nrm -f \"${1#/D=}/Databases/english.movies.prices.dat\"\n" +
            std::string(withChild ? "sleep 60 &\necho $$ $! > '" : "echo $$ > '") + m_InstallerPid + ".part'\nmv '" +
            m_InstallerPid + ".part' '" + m_InstallerPid + "'\n" + (withChild ? "wait\n" : "exec sleep 60\n");
        const long long version = 999999999;
        m_Server.Serve("/update1/up.txt", "126 1\n" + std::to_string(version) + " " +
                                              std::to_string(installer.size()) + "\n");
        m_Server.Serve("/update1/0", installer);
        m_Server.Serve("/update1/0.sig", m_Key.Sign("0", version, installer));
        m_Install.WriteSettings("auto = Y\nupdatekey = " + m_Key.PublicHex().ToStdString() + "\n",
                                m_Server.BaseUrl());
    }
    // Starts the program and waits until the price installer runs: the main
    // window, with the installer's process and the update window.
    unsigned long StartUntilInstalling(pid_t& installer, unsigned long& update)
    {
        fs::remove(m_InstallerPid);
        installer = 0;
        update = 0;
        const unsigned long main = StartMainWindow();
        if (main == 0)
            return 0;
        if (!Eventually([this] { return fs::exists(m_InstallerPid); }, 30)) {
            ADD_FAILURE() << "the price installer never ran\n" << m_Install.Messages();
            return 0;
        }
        m_InstallerChild = 0;
        std::istringstream(testsupport::ReadFile(m_InstallerPid)) >> installer >> m_InstallerChild;
        EXPECT_GT(installer, 0);
        Eventually([&update] { return (update = xwindow::Find("^Downloading updates$")) != 0; }, 10);
        EXPECT_NE(update, 0u) << "no update window while the installer runs";
        return main;
    }
    // Whether the prices the installer removed are back as they were.
    bool PricesKept() const
    {
        const fs::path prices = m_Install.dir() / "Databases" / "english.movies.prices.dat";
        if (!fs::exists(prices))
            return m_Prices.empty();
        return !m_Prices.empty() && testsupport::ReadFile(prices.string()) == m_Prices;
    }

    testsupport::HttpTestServer m_Server;
    testsupport::TestKey m_Key;
    std::string m_Record;
    std::string m_Prices;
    std::string m_InstallerPid;
    pid_t m_InstallerChild = 0; // the stubborn installer's child, when it has one
};

TEST_F(UpdateRoad, a_click_on_the_install_button_ends_the_program_and_starts_the_installer_once)
{
    ServeNewProgram();
    const Placed w = Place(StartUntilInstallOffered());
    ASSERT_NE(w.id, 0u);
    ASSERT_EQ(w.width, 400);
    // The install button is centred at y 65, 20 high.
    Xdotool("mousemove " + std::to_string(w.x + 200) + " " + std::to_string(w.y + 75));
    Sleep(100); // paces the input only
    Xdotool("click 1");
    ExpectInstallerStartedOnce();
}

TEST_F(UpdateRoad, enter_on_the_install_button_ends_the_program_and_starts_the_installer_once)
{
    ServeNewProgram();
    const unsigned long window = StartUntilInstallOffered();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Eventually([window] { return ActiveWindow() == window; }, 5)) << "the update window has no keys";
    Xdotool("key Return");
    ExpectInstallerStartedOnce();
}

// Puts a named pipe in the place of the file `name` of the folder the moment
// that file is renamed into it, as anyone who may write there could. The
// folder need not exist yet when it starts.
class PipeSwapper {
public:
    PipeSwapper(fs::path folder, std::string name) : m_Folder(std::move(folder)), m_Name(std::move(name))
    {
        m_Thread = std::thread([this] { Watch(); });
    }
    ~PipeSwapper()
    {
        m_Stop = true;
        m_Thread.join();
    }
    bool Swapped() const { return m_Swapped; }

private:
    void Watch()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_Stop && !fs::exists(m_Folder) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd < 0 || inotify_add_watch(fd, m_Folder.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
            if (fd >= 0)
                close(fd);
            return;
        }
        alignas(inotify_event) char buffer[4096];
        while (!m_Stop && !m_Swapped && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len && m_Name == event->name && (event->mask & IN_MOVED_TO)) {
                    const fs::path pipe = m_Folder / ("pipe-" + m_Name);
                    if (mkfifo(pipe.c_str(), 0644) == 0 && rename(pipe.c_str(), (m_Folder / m_Name).c_str()) == 0)
                        m_Swapped = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        close(fd);
    }

    const fs::path m_Folder;
    const std::string m_Name;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Swapped{false};
    std::thread m_Thread;
};

// A named pipe renamed over the downloaded signature as it arrives: the
// window never opens it (its signature came into memory as it was fetched),
// so it stays responsive, offers the install, and Enter installs.
TEST_F(UpdateRoad, a_pipe_renamed_over_the_downloaded_signature_never_holds_the_window)
{
    ServeNewProgram();
    PipeSwapper swapper(m_Install.dir() / "Tmp", "ReelkeeperUpdater.exe.sig");
    const unsigned long window = StartUntilInstallOffered();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Eventually([&swapper] { return swapper.Swapped(); }, 10)) << "the pipe was never put in place";
    ASSERT_TRUE(Eventually([window] { return ActiveWindow() == window; }, 5)) << "the update window has no keys";
    Xdotool("key Return");
    ExpectInstallerStartedOnce();
}

// A named pipe renamed over the downloaded installer itself: it is refused
// without being opened for a wait, the window says so and still answers.
TEST_F(UpdateRoad, a_pipe_renamed_over_the_downloaded_installer_is_refused_and_the_window_answers)
{
    ServeNewProgram();
    PipeSwapper swapper(m_Install.dir() / "Tmp", "ReelkeeperUpdater.exe");
    const unsigned long main = StartMainWindow();
    ASSERT_NE(main, 0u);
    unsigned long window = 0;
    ASSERT_TRUE(Eventually([&window] { return (window = xwindow::Find("^Could not Update$")) != 0; }, 30))
        << "no refusal came\n" << m_Install.Messages();
    EXPECT_TRUE(swapper.Swapped());
    ASSERT_TRUE(Eventually([window] { return ActiveWindow() == window; }, 5)) << "the update window has no keys";
    Xdotool("key Escape");
    EXPECT_TRUE(Eventually([] { return xwindow::Find("^Could not Update$") == 0; }, 10)) << "the window did not close";
    EXPECT_TRUE(Starts().empty()) << "the installer ran";
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_Install.dir() / "Tmp" / "ReelkeeperUpdater.exe")))
        << "the pipe stayed in Tmp";
    CloseProgram(main);
}

TEST_F(UpdateRoad, the_sample_installation_of_run_sh_starts_without_asking_the_update_centre)
{
    // The lines scripts/run.sh writes into the sample's Portable.txt.
    const std::string script = testsupport::ReadFile(REELKEEPER_TEST_DATA "/../../scripts/run.sh");
    const size_t at = script.find("printf '");
    ASSERT_NE(at, std::string::npos) << "run.sh writes no Portable.txt text";
    const size_t end = script.find("'", at + 8);
    std::string text = script.substr(at + 8, end - at - 8);
    for (size_t n; (n = text.find("\\n")) != std::string::npos;)
        text.replace(n, 2, "\n");
    EXPECT_NE(text.find("auto = N"), std::string::npos) << text;
    // Its update centre answers nothing, as the default hosts do here.
    m_Install.WriteSettings(text);
    const unsigned long main = StartMainWindow();
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(Eventually([main] { return ActiveWindow() == main; }, 10)) << "the main window has no keys";
    Sleep(3000); // watched past the check's start for a window that must not come
    EXPECT_EQ(xwindow::Find("^(Checking for updates|Could not connect)$"), 0u) << "the update window opened";
    EXPECT_EQ(ActiveWindow(), main);
    CloseProgram(main);
}

// The main window's close while the update window installs prices (the
// window manager's close of it, as Alt+F4 or its close box asks): the
// program ends, and with it the installer, which ignores SIGTERM; the prices
// it removed are back.
TEST_F(UpdateRoad, the_main_windows_close_during_a_stubborn_price_install_ends_the_program_and_the_install)
{
    ServeStubbornPrices();
    pid_t installer = 0;
    unsigned long update = 0;
    const unsigned long main = StartUntilInstalling(installer, update);
    ASSERT_NE(main, 0u);
    ASSERT_GT(installer, 0);
    ASSERT_TRUE(xwindow::RequestClose(main));
    ASSERT_TRUE(m_Program->Wait(30)) << "the main window's close was not heard\n" << m_Install.Messages();
    EXPECT_EQ(m_Program->ExitCode(), 0) << m_Install.Messages();
    EXPECT_FALSE(Alive(installer)) << "the installer outlived the program";
    EXPECT_TRUE(PricesKept()) << "the prices the installer removed are not back";
    m_Program.reset();
}

// Each close of the update window during that install takes the window
// away while the main window goes on answering the window manager, then
// ends the installer and puts the prices back; the program goes on, and its
// own close leaves nothing running.
TEST_F(UpdateRoad, each_close_of_the_update_window_during_a_stubborn_price_install_ends_it_and_keeps_the_prices)
{
    ServeStubbornPrices();
    struct Case {
        const char* name;
        std::function<void(unsigned long update)> close;
    };
    const Case cases[] = {
        {"Escape", [](unsigned long) { Xdotool("key Escape"); }},
        {"the window manager's close", [](unsigned long update) { xwindow::RequestClose(update); }},
        {"Abort", [](unsigned long update) {
             const Placed w = Place(update);
             road::QuickClick(w.x + 200, w.y + 75);
         }},
    };
    for (const Case& c : cases) {
        pid_t installer = 0;
        unsigned long update = 0;
        const unsigned long main = StartUntilInstalling(installer, update);
        ASSERT_NE(main, 0u) << c.name;
        ASSERT_GT(installer, 0) << c.name;
        ASSERT_NE(update, 0u) << c.name;
        ASSERT_TRUE(Eventually([update] { return ActiveWindow() == update; }, 5)) << c.name << ": no keys";
        c.close(update);
        // The stop of the installer's group takes two seconds of grace and
        // more: the window is gone, and then the main window answers the
        // window manager, long before, unless the GUI thread sits the stop
        // out once the window has gone.
        bool goneFirst = false, answeredFirst = false;
        int answers = 0, slowest = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(Eventually(
            [&] {
                if (xwindow::Find("^Downloading updates$") != 0)
                    return !Alive(installer);
                goneFirst = goneFirst || Alive(installer);
                const int took = xwindow::Ping(main, 10);
                const bool running = Alive(installer);
                if (took >= 0) {
                    ++answers;
                    slowest = std::max(slowest, took);
                    answeredFirst = answeredFirst || running;
                }
                return !running;
            },
            30))
            << c.name << ": the installer lives on";
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("[ close ] %s: installer ended after %lld ms; %d answers of the main window, the slowest in %d ms\n",
                    c.name, static_cast<long long>(ms.count()), answers, slowest);
        EXPECT_TRUE(goneFirst) << c.name << ": the window stayed until the installer's end";
        EXPECT_TRUE(answeredFirst) << c.name << ": the main window did not answer while the installer was stopped";
        EXPECT_EQ(xwindow::Find("^Downloading updates$"), 0u) << c.name << ": the window stayed";
        EXPECT_GE(xwindow::Ping(main, 10), 0) << c.name << ": the main window does not answer";
        // The prices come back once the group has ended.
        EXPECT_TRUE(Eventually([this] { return PricesKept(); }, 10)) << c.name;
        CloseProgram(main);
        EXPECT_TRUE(PricesKept()) << c.name;
    }
}

// The program killed (kill -9) while a stubborn price installer with a
// child runs, by itself or in the grace that a close of the update window
// gives the installer: no stop of the program's own comes, and still the
// installer and its child end, as they would with the program's own end;
// the next start puts back the prices the installer removed.
TEST_F(UpdateRoad, a_program_killed_during_a_stubborn_price_install_takes_the_installer_and_its_child_along)
{
    ServeStubbornPrices(true);
    struct Case {
        const char* name;
        bool escape; // the update window closed first
    };
    const Case cases[] = {{"while it installs", false}, {"in the grace after Escape", true}};
    for (const Case& c : cases) {
        pid_t installer = 0;
        unsigned long update = 0;
        const unsigned long main = StartUntilInstalling(installer, update);
        ASSERT_NE(main, 0u) << c.name;
        ASSERT_GT(installer, 0) << c.name;
        const pid_t child = m_InstallerChild;
        ASSERT_GT(child, 0) << c.name;
        ASSERT_TRUE(Alive(child)) << c.name;
        if (c.escape) {
            ASSERT_TRUE(Eventually([update] { return ActiveWindow() == update; }, 5)) << c.name << ": no keys";
            Xdotool("key Escape");
            ASSERT_TRUE(Eventually([] { return xwindow::Find("^Downloading updates$") == 0; }, 10))
                << c.name << ": the window stayed";
        }
        m_Program->Kill();
        EXPECT_EQ(m_Program->TermSignal(), SIGKILL) << c.name;
        const bool gone = Eventually([installer, child] { return !Alive(installer) && !Alive(child); }, 20);
        EXPECT_TRUE(gone) << c.name << ": the installer " << (Alive(installer) ? "lives on" : "went")
                          << ", its child " << (Alive(child) ? "lives on" : "went");
        if (!gone) {
            // Nothing of a failed case outlives the test.
            ::kill(-installer, SIGKILL);
            ::kill(child, SIGKILL);
        }
        m_Program.reset();
    }
    // The prices the cut installs removed come back at the next start.
    m_Server.Serve("/update1/up.txt", "126 1\n1 1\n");
    m_Server.Remove("/update1/0");
    const unsigned long main = StartMainWindow();
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(PricesKept()) << "the prices set aside did not come back";
    CloseProgram(main);
    EXPECT_TRUE(PricesKept());
}

} // namespace
