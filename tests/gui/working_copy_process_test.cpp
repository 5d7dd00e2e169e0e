// The working copy of a session whose change never reached the collection
// file, as the real program meets it at its next start: started as its own
// process (this test's child, waited for), in portable mode from a scratch
// folder, with its messages on stderr, where a question is answered by
// keeping both files.
#include "app/schema.h"
#include "app/storage_rules.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kTitle = "^Portable Reelkeeper Movie Database  v2\\.99\\.4$";

class Program {
public:
    Program()
    {
        const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        std::string pattern = (build / "tests" / "working-copy-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder");
        m_Dir = pattern;
        std::error_code ec;
        fs::create_hard_link(build / "reelkeeper", m_Dir / "reelkeeper", ec);
        if (ec)
            fs::copy_file(build / "reelkeeper", m_Dir / "reelkeeper");
        fs::create_directories(m_Dir / "home");
        fs::create_directories(m_Dir / "run");
        // Every server setting points at the loopback interface.
        testsupport::WriteFile((m_Dir / "Portable.txt").string(),
                               "auto = N\npictures1 = http://127.0.0.1:9/\npictures2 = http://127.0.0.1:9/\n"
                               "pictures3 = http://127.0.0.1:9/\n");
        WriteDatabase();
    }
    ~Program()
    {
        Stop();
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }

    const fs::path& dir() const { return m_Dir; }

    // Starts the program on the collection file; its stderr goes to err.txt.
    void Start(const std::string& collection)
    {
        const std::string home = (m_Dir / "home").string();
        std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                        "XDG_DATA_DIRS=" + home + "/share", "XDG_RUNTIME_DIR=" + (m_Dir / "run").string(),
                                        "REELKEEPER_MESSAGES=stderr"};
        if (const char* display = std::getenv("DISPLAY"))
            env.push_back(std::string("DISPLAY=") + display);
        const std::string err = (m_Dir / "err.txt").string();
        m_Pid = fork();
        if (m_Pid == 0) {
            if (chdir(m_Dir.c_str()) != 0)
                _exit(127);
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                dup2(fd, 2);
            std::vector<char*> envp, argv = {const_cast<char*>("./reelkeeper"), const_cast<char*>(collection.c_str()),
                                             nullptr};
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            execve("./reelkeeper", argv.data(), envp.data());
            _exit(127);
        }
    }

    // Waits at most `seconds` for the program to end; true when it did.
    bool Ends(int seconds)
    {
        for (int i = 0; i < seconds * 20 && m_Pid > 0; ++i) {
            int status = 0;
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_Pid <= 0;
    }

    // Ends the program as a power cut would, without its exit.
    void Kill()
    {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
    }
    void Stop()
    {
        if (m_Pid > 0) {
            kill(m_Pid, SIGTERM);
            if (!Ends(5))
                Kill();
        }
    }

    std::string Err() const { return testsupport::ReadFile((m_Dir / "err.txt").string()); }

    // A collection with one movie record, wished.
    void WriteCollection(const std::string& name)
    {
        c4_Storage storage((m_Dir / name).string().c_str(), 1);
        c4_View v[schema::kCollectionViewCount];
        for (int i = 0; i < schema::kCollectionViewCount; ++i)
            v[i] = storage.GetAs(schema::CollectionViewDescription(i));
        v[0].SetSize(39);
        for (int row = 2; row <= 4; ++row)
            col::InfoValue(v[0][row]) = 1000 + row;
        v[1].SetSize(1);
        c4_View persons = col::Block(v[1][0]);
        persons.SetSize(1);
        v[2].SetSize(1);
        c4_View movies = col::Block(v[2][0]);
        movies.SetSize(2);
        col::DatabaseRow(movies[1]) = 2;
        col::FlagWord(movies[1]) = 8;
        for (int i : {3, 4, 5, 18, 16, 17})
            v[i].SetSize(1);
        ASSERT_TRUE(storage.Commit());
    }

private:
    void WriteDatabase()
    {
        fs::create_directories(m_Dir / "Databases");
        c4_Storage db((m_Dir / "Databases" / "english.movies.dat").string().c_str(), 1);
        c4_View views[schema::kDatabaseViewCount];
        BindDatabaseLayout(db, views);
        views[0].SetSize(4);
        col::InfoValue(views[0][3]) = 1000;
        views[1].SetSize(4);
        for (int r = 1; r < 4; ++r)
            col::Text(views[1][r]) = ("Person " + std::to_string(r)).c_str();
        views[2].SetSize(5);
        for (int r = 1; r < 5; ++r) {
            col::Title(views[2][r]) = ("Movie " + std::to_string(r)).c_str();
            col::Year(views[2][r]) = 1950 + r;
        }
        ASSERT_TRUE(db.Commit());
    }

    fs::path m_Dir;
    pid_t m_Pid = -1;
};

bool WindowAppears(const std::string& pattern, int seconds)
{
    const std::string cmd = "timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" +
                            pattern + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The working copy the program made of the collection: the one file in its
// Tmp folder named after the collection.
fs::path WorkingCopyOf(const fs::path& dir, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().parent_path().filename() == "Tmp" && file.size() >= name.size() &&
            file.compare(file.size() - name.size(), name.size(), name) == 0)
            return entry.path();
    }
    return fs::path();
}

TEST(WorkingCopyProcess, a_change_that_never_reached_the_file_is_kept_at_the_next_start)
{
    storage_rules::Install();
    Program program;
    program.WriteCollection("mine.reel");
    const std::string collection = (program.dir() / "mine.reel").string();
    const std::string saved = testsupport::ReadFile(collection);

    // A first session, cut by a power loss: its working copy stays.
    program.Start("mine.reel");
    ASSERT_TRUE(WindowAppears(kTitle, 20)) << program.Err();
    program.Kill();
    const fs::path working = WorkingCopyOf(program.dir(), "mine.reel");
    ASSERT_FALSE(working.empty());
    // Its last change (the movie now rated, new stamps) never reached the file.
    {
        c4_Storage s(working.string().c_str(), 1);
        c4_View info = s.GetAs(schema::CollectionViewDescription(0));
        for (int row = 2; row <= 4; ++row)
            col::InfoValue(info[row]) = 2000 + row;
        c4_View movies = col::Block(s.GetAs(schema::CollectionViewDescription(2))[0]);
        col::FlagWord(movies[1]) = 8 + 5;
        ASSERT_TRUE(s.Commit());
    }
    const std::string session = testsupport::ReadFile(working.string());
    ASSERT_EQ(testsupport::ReadFile(collection), saved);

    // The next start asks; answered on stderr, it opens the file and keeps
    // the working copy whole beside it.
    program.Start("mine.reel");
    ASSERT_TRUE(WindowAppears(kTitle, 20)) << program.Err();
    const std::string err = program.Err();
    EXPECT_NE(err.find("Continue with the working copy?"), std::string::npos) << err;
    EXPECT_NE(err.find(working.string()), std::string::npos) << err;
    EXPECT_EQ(testsupport::ReadFile(working.string() + ".kept"), session);
    EXPECT_EQ(testsupport::ReadFile(collection), saved);

    // Closed without a change: nothing is saved, nothing more is asked.
    const unsigned long window = xwindow::Find(kTitle);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(xwindow::RequestClose(window));
    EXPECT_TRUE(program.Ends(20)) << "the program did not end after its window was closed";
    EXPECT_EQ(testsupport::ReadFile(collection), saved);
    EXPECT_EQ(testsupport::ReadFile(working.string() + ".kept"), session);
}

} // namespace
