// Start-up as a whole process: the real program started in portable mode
// from a scratch folder, with its messages sent to stderr, and its windows
// found on the X server with xdotool.
#include "app/schema.h"
#include "app/storage_rules.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path ProgramPath()
{
    // tests_gui lives in <build>/tests, the program in <build>.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "reelkeeper";
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A portable installation in a scratch folder beside the build: the program
// (hard-linked when it can be), "Portable.txt" and, when asked, a database.
class Installation {
public:
    Installation()
    {
        fs::path base = ProgramPath().parent_path() / "tests";
        std::string pattern = (base / "process-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder");
        m_Dir = pattern;
        std::error_code ec;
        fs::create_hard_link(ProgramPath(), m_Dir / "reelkeeper", ec);
        if (ec)
            fs::copy_file(ProgramPath(), m_Dir / "reelkeeper");
        fs::create_directories(m_Dir / "home");
        fs::create_directories(m_Dir / "run");
        WriteSettings("auto = N\n");
    }
    ~Installation()
    {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    void WriteSettings(const std::string& text) { testsupport::WriteFile((m_Dir / "Portable.txt").string(), text); }

    // A movie database of `movies` movies and `persons` persons (row 0 a
    // placeholder in each).
    void WriteDatabase(int movies, int persons)
    {
        fs::create_directories(m_Dir / "Databases");
        storage_rules::Install();
        c4_Storage db((m_Dir / "Databases" / "english.movies.dat").string().c_str(), 1);
        c4_View views[schema::kDatabaseViewCount];
        BindDatabaseLayout(db, views);
        views[0].SetSize(4);
        col::InfoValue(views[0][3]) = 1000;
        views[1].SetSize(persons);
        for (int r = 1; r < persons; ++r)
            col::Text(views[1][r]) = ("Person " + std::to_string(r)).c_str();
        views[2].SetSize(movies);
        for (int r = 1; r < movies; ++r) {
            col::Title(views[2][r]) = ("Movie " + std::to_string(r)).c_str();
            col::Year(views[2][r]) = 1950 + r;
        }
        ASSERT_TRUE(db.Commit());
    }

    // A collection with one movie record of the given database row.
    void WriteCollection(const std::string& name, int movieRow)
    {
        storage_rules::Install();
        c4_Storage storage((m_Dir / name).string().c_str(), 1);
        c4_View v[schema::kCollectionViewCount];
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            v[i] = storage.GetAs(schema::CollectionViewDescription(i));
        v[0].SetSize(39);
        v[1].SetSize(1);
        c4_View persons = col::Block(v[1][0]);
        persons.SetSize(1);
        v[2].SetSize(1);
        c4_View movies = col::Block(v[2][0]);
        movies.SetSize(2);
        col::DatabaseRow(movies[1]) = movieRow;
        col::FlagWord(movies[1]) = 8; // wished
        for (int i : {3, 4, 5, 18, 16, 17})
            v[i].SetSize(1);
        ASSERT_TRUE(storage.Commit());
    }

    // Runs the program to its end (at most `seconds`) with the arguments;
    // returns its exit status and fills its stderr.
    int Run(const std::string& args, std::string& err, int seconds = 20)
    {
        std::string cmd = "cd " + Quote(m_Dir.string()) + " && " + Environment() + " timeout " +
                          std::to_string(seconds) + " ./reelkeeper " + args + " >out.txt 2>err.txt";
        int status = std::system(cmd.c_str());
        err = testsupport::ReadFile((m_Dir / "err.txt").string());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Starts the program in the background; returns the pid of its guard.
    int Start()
    {
        std::string cmd = "cd " + Quote(m_Dir.string()) + " && (" + Environment() +
                          " timeout 60 ./reelkeeper >out.txt 2>err.txt & echo $! >pid.txt)";
        if (std::system(cmd.c_str()) != 0)
            return -1;
        return std::atoi(testsupport::ReadFile((m_Dir / "pid.txt").string()).c_str());
    }

    // Starts the program on a movie database of five movies and four persons
    // with these settings; returns the pid of its guard.
    int StartOnSmallDatabase(const std::string& settings)
    {
        WriteDatabase(5, 4);
        WriteSettings(settings);
        return Start();
    }

    std::string Environment() const
    {
        std::string home = (m_Dir / "home").string();
        return "HOME=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home + "/.config") + " XDG_DATA_DIRS=" +
               Quote(home + "/share") + " XDG_RUNTIME_DIR=" + Quote((m_Dir / "run").string()) +
               " REELKEEPER_MESSAGES=stderr";
    }

    const fs::path& dir() const { return m_Dir; }

private:
    fs::path m_Dir;
};

// Whether a visible window whose name matches the pattern appears within
// the time.
bool WindowAppears(const std::string& pattern, int seconds)
{
    std::string cmd = "timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name " +
                      Quote(pattern) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool WindowShown(const std::string& pattern)
{
    std::string cmd = "xdotool search --onlyvisible --name " + Quote(pattern) + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

void Stop(int pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 50 && kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(StartupProcess, no_database_lists_the_folder_searched_and_ends)
{
    Installation inst;
    std::string err;
    int rc = inst.Run("", err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(err.find("ERROR: the file \"english.movies.dat\" couldn't be found"), std::string::npos) << err;
    EXPECT_NE(err.find((inst.dir() / "Databases" / "english.movies.dat").string()), std::string::npos) << err;
    EXPECT_NE(err.find("Message"), std::string::npos) << err;
}

TEST(StartupProcess, a_damaged_database_is_refused_with_a_message)
{
    Installation inst;
    fs::create_directories(inst.dir() / "Databases");
    testsupport::WriteFile((inst.dir() / "Databases" / "english.movies.dat").string(), "not a storage at all");
    std::string err;
    EXPECT_NE(inst.Run("", err), 0);
    EXPECT_NE(err.find("could not be read"), std::string::npos) << err;
}

TEST(StartupProcess, an_outdated_database_names_the_missing_movies_and_ends)
{
    Installation inst;
    inst.WriteDatabase(5, 4);
    inst.WriteCollection("old.reel", 4000);
    std::string err;
    int rc = inst.Run("old.reel", err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(err.find("Fatal Error !"), std::string::npos) << err;
    EXPECT_NE(err.find("your movie database is outdated"), std::string::npos) << err;
    EXPECT_NE(err.find("some movies that are missing"), std::string::npos) << err;
}

// Whether the process of the guard pid ended within the time.
bool Ends(int pid, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (kill(pid, 0) != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(StartupProcess, the_main_window_opens_with_the_portable_title_and_a_second_instance_ends_silently)
{
    Installation inst;
    // Remembered rows beyond this small database fall back to the first; a
    // remembered size below the minimum opens the window at the minimum.
    int pid = inst.StartOnSmallDatabase("auto = N\nmaximized = N\nmovies.item = 17191\nmovies.person = 453\n"
                                        "width = 300\nheight = 200\n");
    ASSERT_GT(pid, 0);
    const std::string title = "^Portable Reelkeeper Movie Database  v2\\.99\\.4$";
    bool shown = WindowAppears(title, 15);
    ASSERT_TRUE(shown) << testsupport::ReadFile((inst.dir() / "err.txt").string());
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
    int rc = inst.Run("", err, 15);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 124) << "the second instance did not end by itself";
    EXPECT_EQ(err, "") << "a second instance says nothing";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 10);

    // Closed as by its close box, the window writes what it showed: the first
    // movie and person of the database, at the size it had.
    ASSERT_TRUE(xwindow::RequestClose(window));
    EXPECT_TRUE(Ends(pid, 15)) << "the program did not end after its window was closed";
    std::string settings = testsupport::ReadFile((inst.dir() / "Portable.txt").string());
    EXPECT_NE(settings.find("movies.item = 1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("movies.person = 1\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("width = 795\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("height = 550\n"), std::string::npos) << settings;
    Stop(pid);
}

TEST(StartupProcess, without_a_runtime_folder_the_lock_lies_beside_the_settings)
{
    Installation inst;
    inst.WriteDatabase(5, 4);
    std::string cmd = "cd " + Quote(inst.dir().string()) + " && (" + inst.Environment() +
                      " XDG_RUNTIME_DIR= timeout 60 ./reelkeeper >out.txt 2>err.txt & echo $! >pid.txt)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int pid = std::atoi(testsupport::ReadFile((inst.dir() / "pid.txt").string()).c_str());
    EXPECT_TRUE(WindowAppears("^Portable Reelkeeper", 15));
    // Portable mode keeps its settings, and so its lock, in the program's folder.
    EXPECT_TRUE(fs::exists(inst.dir() / "Reelkeeper.lock"));
    EXPECT_FALSE(fs::exists(inst.dir() / "home" / "Reelkeeper"));
    Stop(pid);
}

TEST(StartupProcess, the_update_check_opens_its_window_when_auto_is_on)
{
    Installation inst;
    int pid = inst.StartOnSmallDatabase("auto = Y\n");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WindowAppears("^Checking for updates$", 15));
    Stop(pid);
}

} // namespace
