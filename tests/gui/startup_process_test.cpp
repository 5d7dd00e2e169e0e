// Start-up as a whole process: the real program started in portable mode
// from a scratch folder as a child of the test, with its messages sent to
// stderr and every server it may ask on the loopback interface, and its
// windows found on the X server with xdotool.
#include "tests/gui/portable_install.h"
#include "tests/gui/own_display.h"
#include "tests/gui/program_process.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A portable installation whose every server setting names a loopback server
// of the test, which answers 404 to everything.
class Installation : public testinstall::PortableInstall {
public:
    Installation() : PortableInstall("process") { WriteSettings("auto = N\n"); }
    // The program ends before its server does.
    ~Installation() { Stop(); }

    void WriteSettings(const std::string& text) { PortableInstall::WriteSettings(text, m_Server.BaseUrl()); }
    void WriteDatabase(int movies, int persons) { WriteNumberedDatabase(movies, persons); }

    // Runs another instance of the program to its end (at most `seconds`)
    // with the arguments; returns its exit code (124 when it had to be
    // killed, -1 when it ended on a signal or did not start) and fills its
    // stderr.
    int Run(const std::vector<std::string>& args, std::string& err, int seconds = 20)
    {
        testinstall::StartOptions options;
        options.m_Arguments = args;
        options.m_TimeLimitSeconds = seconds;
        options.m_LogPrefix = "run-";
        testprocess::ProgramProcess run;
        const bool started = run.Start(MakeLaunch(options));
        EXPECT_TRUE(started) << run.Error();
        if (started)
            run.Wait(seconds + 5);
        err = Messages("run-");
        if (!started || run.TimedOut())
            return started ? 124 : -1;
        return run.ExitCode();
    }

    // Starts the program, a child of the test, for at most a minute; false
    // when it could not be started.
    bool Start(const testinstall::Environment& extra = {})
    {
        testinstall::StartOptions options;
        options.m_Environment = extra;
        const bool started = PortableInstall::Start(options);
        EXPECT_TRUE(started) << program().Error();
        return started;
    }

    // Starts the program on a movie database of five movies and four persons
    // with these settings.
    bool StartOnSmallDatabase(const std::string& settings)
    {
        WriteDatabase(5, 4);
        WriteSettings(settings);
        return Start();
    }

    // Whether the program started by Start ended within the time.
    bool Ends(int seconds) { return program().Wait(seconds); }
    // Ends the program started by Start, if it still runs, and waits for it.
    void Stop() { program().Stop(5); }

    const testsupport::HttpTestServer& server() const { return m_Server; }
    // stderr of the program started by Start.
    std::string Err() const { return Messages(); }

private:
    testsupport::HttpTestServer m_Server;
};

using testinstall::WindowAppears;

bool WindowShown(const std::string& pattern)
{
    std::string cmd = "xdotool search --onlyvisible --name " + Quote(pattern) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

TEST(StartupProcess, no_database_lists_the_folder_searched_and_ends)
{
    Installation inst;
    std::string err;
    int rc = inst.Run({}, err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 124);
    EXPECT_NE(err.find("ERROR: the file \"english.movies.dat\" couldn't be found"), std::string::npos) << err;
    EXPECT_NE(err.find((inst.dir() / "Databases" / "english.movies.dat").string()), std::string::npos) << err;
    EXPECT_NE(err.find("Message"), std::string::npos) << err;
}

// The messages of the start are windows titled as they are: the missing
// database's, and the settings' of a "Portable.txt" that is a folder (which
// still asks for portable mode, so that the database beside the program is
// found). The program is stopped at the message, before it would ask any
// server.
TEST(StartupProcess, start_up_messages_are_windows_with_their_title)
{
    for (const bool folder : {false, true}) {
        Installation inst;
        if (folder) {
            inst.WriteDatabase(5, 4);
            fs::remove(inst.dir() / "Portable.txt");
            fs::create_directory(inst.dir() / "Portable.txt");
        }
        testinstall::StartOptions options;
        options.m_MessagesOnStderr = false;
        ASSERT_TRUE(inst.PortableInstall::Start(options)) << inst.program().Error();
        EXPECT_TRUE(WindowAppears("^Message$", 20)) << (folder ? "the settings" : "the database") << inst.Err();
        EXPECT_FALSE(WindowShown("^Portable Reelkeeper Movie Database")) << "the message comes first";
        inst.Stop();
    }
}

// An installed program (no "Portable.txt", its database in the shared data
// folder) whose settings file is a folder tells it at start, as the portable
// program does, in a window titled "Message" that comes before the main
// window. The program is stopped at the message, before it would ask any
// server.
TEST(StartupProcess, an_installed_programs_settings_file_that_is_a_folder_is_told_at_start)
{
    Installation inst;
    inst.WriteDatabase(5, 4);
    fs::remove(inst.dir() / "Portable.txt");
    std::string home;
    for (const auto& variable : inst.ProgramEnvironment())
        if (variable.first == "HOME")
            home = variable.second;
    ASSERT_FALSE(home.empty());
    const fs::path shared = fs::path(home) / "share" / "Reelkeeper";
    fs::create_directories(shared);
    fs::rename(inst.dir() / "Databases", shared / "Databases");
    fs::create_directories(fs::path(home) / ".config" / "Reelkeeper" / "Reelkeeper.conf" / "inside");
    testinstall::StartOptions options;
    options.m_MessagesOnStderr = false;
    ASSERT_TRUE(inst.PortableInstall::Start(options)) << inst.program().Error();
    EXPECT_TRUE(WindowAppears("^Message$", 20)) << "nothing told at start" << inst.Err();
    EXPECT_FALSE(WindowShown("Reelkeeper Movie Database")) << "the message comes first";
    inst.Stop();
}

TEST(StartupProcess, a_damaged_database_is_refused_with_a_message)
{
    Installation inst;
    fs::create_directories(inst.dir() / "Databases");
    testsupport::WriteFile((inst.dir() / "Databases" / "english.movies.dat").string(), "not a storage at all");
    std::string err;
    const int rc = inst.Run({}, err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 124);
    EXPECT_NE(err.find("could not be read"), std::string::npos) << err;
}

TEST(StartupProcess, an_outdated_database_names_the_missing_movies_and_ends)
{
    Installation inst;
    inst.WriteDatabase(5, 4);
    inst.WriteCollection("old.reel", 4000);
    std::string err;
    int rc = inst.Run({"old.reel"}, err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 124);
    EXPECT_NE(err.find("Fatal Error !"), std::string::npos) << err;
    EXPECT_NE(err.find("your movie database is outdated"), std::string::npos) << err;
    EXPECT_NE(err.find("some movies that are missing"), std::string::npos) << err;
}

TEST(StartupProcess, the_main_window_opens_with_the_portable_title_and_a_second_instance_ends_silently)
{
    Installation inst;
    // Remembered rows beyond this small database fall back to the first; a
    // remembered size below the minimum opens the window at the minimum.
    ASSERT_TRUE(inst.StartOnSmallDatabase("auto = N\nmaximized = N\nmovies.item = 17191\nmovies.person = 453\n"
                                          "width = 300\nheight = 200\n"));
    const std::string title = "^Portable Reelkeeper Movie Database  v2\\.99\\.4$";
    bool shown = WindowAppears(title, 15);
    ASSERT_TRUE(shown) << inst.Err();
    EXPECT_FALSE(WindowShown("^Checking for updates$")) << "auto is off";
    unsigned long window = xwindow::Find(title);
    ASSERT_NE(window, 0u);
    xwindow::Size size = xwindow::SizeOf(window);
    EXPECT_EQ(size.width, 795);
    EXPECT_EQ(size.height, 550);

    // The lock lies in the session's runtime folder, not in the home folder.
    EXPECT_TRUE(fs::exists(inst.dir() / "run" / "Reelkeeper.lock"));
    EXPECT_FALSE(fs::exists(inst.dir() / "home" / "Reelkeeper"));
    EXPECT_FALSE(fs::exists(inst.dir() / "home" / "Reelkeeper.lock"));

    std::string err;
    auto started = std::chrono::steady_clock::now();
    int rc = inst.Run({}, err, 15);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 124) << "the second instance did not end by itself";
    EXPECT_EQ(err, "") << "a second instance says nothing";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 10);

    // Closed as by its close box, the window writes what it showed: the first
    // movie and person of the database, at the size it had.
    ASSERT_TRUE(xwindow::RequestClose(window));
    EXPECT_TRUE(inst.Ends(15)) << "the program did not end after its window was closed";
    std::string settings = inst.SettingsText();
    EXPECT_NE(settings.find("movies.item = 1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("movies.person = 1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("width = 795\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("height = 550\n"), std::string::npos) << settings;
    inst.Stop();

    // The picture servers it asked are the loopback ones of its settings.
    EXPECT_TRUE(inst.server().WaitForRequests(1, std::chrono::seconds(5))) << "no picture server asked";
    for (const testsupport::HttpRequestRecord& request : inst.server().Requests())
        EXPECT_EQ(request.target.rfind("/pictures", 0), 0u) << request.target;
}

TEST(StartupProcess, a_portable_txt_that_is_not_utf8_keeps_the_bytes_of_its_own_lines_at_exit)
{
    Installation inst;
    // The user's notes in Latin-1, and a setting the program reads.
    const std::string notes = "# Einstellungen f\xFCr den Laptop\ncolour = gr\xFCn\n";
    ASSERT_TRUE(inst.StartOnSmallDatabase(notes + "auto = N\nprint = Liste \xE9t\xE9\n"));
    const std::string title = "^Portable Reelkeeper Movie Database";
    ASSERT_TRUE(WindowAppears(title, 15)) << inst.Err();
    const unsigned long window = xwindow::Find(title);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(xwindow::RequestClose(window));
    EXPECT_TRUE(inst.Ends(15)) << "the program did not end after its window was closed";
    const std::string settings = inst.SettingsText();
    EXPECT_EQ(settings.rfind(notes + "auto = N\nprint = Liste \xC3\xA9t\xC3\xA9\n", 0), 0u) << settings;
}

TEST(StartupProcess, without_a_runtime_folder_the_lock_lies_beside_the_settings)
{
    Installation inst;
    inst.WriteDatabase(5, 4);
    ASSERT_TRUE(inst.Start({{"XDG_RUNTIME_DIR", ""}}));
    EXPECT_TRUE(WindowAppears("^Portable Reelkeeper", 15)) << inst.Err();
    // Portable mode keeps its settings, and so its lock, in the program's folder.
    EXPECT_TRUE(fs::exists(inst.dir() / "Reelkeeper.lock"));
    EXPECT_FALSE(fs::exists(inst.dir() / "home" / "Reelkeeper"));
    inst.Stop();
}

TEST(StartupProcess, the_update_check_opens_its_window_when_auto_is_on)
{
    Installation inst;
    // The update centre is a closed port of the loopback interface.
    ASSERT_TRUE(inst.StartOnSmallDatabase("auto = Y\nupdate1 = http://127.0.0.1:1/\nupdate2 = http://127.0.0.1:1/\n"
                                          "update3 = http://127.0.0.1:1/\nupdatepage = http://127.0.0.1:1/\n"));
    // It says "Checking for updates" only until the closed port fails the
    // check, which a slow machine may show for no longer than a glance.
    EXPECT_TRUE(WindowAppears("^(Checking for updates|Could not connect|Could not Update)$", 15)) << inst.Err();
    inst.Stop();
}

TEST(StartupProcess, the_update_window_of_start_up_asks_the_loopback_centre_and_says_up_to_date)
{
    testsupport::HttpTestServer centre;
    centre.Serve("/u/up.txt", "126 1\n0 0\n");
    Installation inst;
    const std::string base = centre.Url("/u/");
    ASSERT_TRUE(inst.StartOnSmallDatabase("auto = Y\nupdate1 = " + base + "\nupdate2 = " + base + "\nupdate3 = " + base +
                                          "\nupdatepage = " + centre.Url("/page") + "\n"));
    EXPECT_TRUE(WindowAppears("^No update needed$", 20)) << inst.Err();
    EXPECT_EQ(centre.RequestCount("/u/up.txt"), 1u);
    inst.Stop();
}

} // namespace

namespace {

// A named pipe where the program expects one of its files: it never opens
// it (an open would wait for a writer for ever), and ends within seconds
// with a message that names the file and says what it is.
TEST(StartupProcess, a_named_pipe_in_place_of_a_file_is_refused_with_its_name_and_the_program_ends)
{
    struct Case {
        const char* name;
        std::string file; // below the installation's folder
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"the collection", "My.reel", {"My.reel"}},
        {"the movie database", "Databases/english.movies.dat", {}},
    };
    for (const Case& c : cases) {
        Installation inst;
        if (c.file.rfind("Databases/", 0) != 0)
            inst.WriteDatabase(5, 4);
        const fs::path pipe = inst.dir() / c.file;
        fs::create_directories(pipe.parent_path());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0) << c.name;
        std::string err;
        const auto started = std::chrono::steady_clock::now();
        const int rc = inst.Run(c.args, err, 20);
        const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        EXPECT_NE(rc, 124) << c.name << ": the program hung on the pipe";
        EXPECT_NE(rc, 0) << c.name;
        EXPECT_LT(took.count(), 15) << c.name;
        EXPECT_NE(err.find(pipe.filename().string()), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("named pipe"), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(fs::is_fifo(pipe)) << c.name << ": the pipe was replaced";
    }
}

} // namespace

// The messages of the start on a screen of 1024 x 768 of the test's own,
// under openbox, from an installation in a folder with a long path: the
// settings file that is too long, the settings file that is a folder, and
// the collection file that is no storage ("Fatal Error !"). Each box opens
// wholly on the screen, at most about two thirds of its width, and its
// text is wrapped inside it: no line runs into the box's right edge.
TEST(StartupProcess, start_up_messages_fit_a_small_screen_and_show_their_whole_text)
{
    constexpr int kWidth = 1024, kHeight = 768;
    testsupport::TempDir scratch;
    testdisplay::OwnDisplay display;
    ASSERT_TRUE(display.Start(scratch.path(), 20, kWidth, kHeight)) << display.Error();
    testprocess::WindowManager wm;
    ASSERT_TRUE(wm.Start(scratch.path())) << wm.Error();

    struct Case {
        const char* what;
        const char* title;
    } cases[] = {
        {"a settings file longer than 1048576 bytes", "^Message$"},
        {"a settings file that is a folder", "^Message$"},
        {"a collection file that is no storage", "^Fatal Error !$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of some 110 characters, as a user's home may give.
        testinstall::PortableInstall inst("messages-on-a-small-screen-from-a-folder-whose-path-is-long-enough");
        inst.WriteNumberedDatabase(5, 4);
        testinstall::StartOptions options;
        options.m_MessagesOnStderr = false;
        const std::string what = c.what;
        if (what == "a settings file longer than 1048576 bytes") {
            testsupport::WriteFile((inst.dir() / "Portable.txt").string(), std::string(1048577, '#'));
        } else if (what == "a settings file that is a folder") {
            fs::remove(inst.dir() / "Portable.txt");
            fs::create_directory(inst.dir() / "Portable.txt");
        } else {
            testsupport::WriteFile((inst.dir() / "torn.reel").string(), "XY");
            options.m_Arguments = {(inst.dir() / "torn.reel").string()};
        }
        ASSERT_TRUE(inst.Start(options)) << inst.program().Error();
        ASSERT_TRUE(WindowAppears(c.title, 20)) << inst.Messages();
        const road::Placed box = road::Place(xwindow::Find(c.title));
        ASSERT_GT(box.width, 0);
        EXPECT_GE(box.x, 0);
        EXPECT_GT(box.y, 0) << "its title bar above it on the screen";
        EXPECT_LE(box.x + box.width, kWidth);
        EXPECT_LE(box.y + box.height, kHeight);
        EXPECT_LE(box.width, kWidth * 2 / 3 + 40) << "wider than about two thirds of the screen";
        // The text's lines, dark on the box's light ground, end before its
        // right margin: a line cut at the edge would run into it. The box
        // is grabbed once it holds still.
        const std::vector<unsigned long> pixels = road::Settled(box.x, box.y, box.width, box.height);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(box.width) * box.height);
        auto dark = [](unsigned long p) {
            return ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3 < 110;
        };
        int inked = 0, inMargin = 0;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                if (dark(pixels[static_cast<size_t>(y) * box.width + x])) {
                    ++inked;
                    inMargin += x >= box.width - 6;
                }
        EXPECT_GT(inked, 200) << "no text in the box";
        EXPECT_EQ(inMargin, 0) << "text at the box's right edge";
        inst.program().Stop(5);
    }
}
