// The movie-database builder run as the program it is: its output folder is
// made when missing before anything is built, and one that cannot be made
// is named with its reason.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ToolRun {
    int exitCode = -1;  // -1: it did not end by itself
    std::string errors; // what it wrote to its error output
};

// Runs the builder with the arguments and waits for it to end, collecting
// its error output until it closes.
ToolRun RunBuilder(const std::vector<std::string>& arguments)
{
    ToolRun run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {REELKEEPER_BUILD_DB};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        run.errors = "could not start " + argv[0];
        return run;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        run.errors.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

const std::vector<std::string> kSmallScale = {"--scale", "--movies", "40", "--persons", "40", "--credits", "80"};

TEST(BuildDatabaseProgram, a_missing_output_folder_is_made_with_the_folders_above_it)
{
    testsupport::TempDir dir;
    const std::string out = dir.file("not yet/made");
    std::vector<std::string> arguments = kSmallScale;
    arguments.insert(arguments.end(), {"--out", out});
    const ToolRun run = RunBuilder(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(IsFile(out + "/english.movies.dat")) << run.errors;
    EXPECT_TRUE(IsFile(out + "/english.movies.prices.dat")) << run.errors;

    // Built again into the folder that is there now.
    const ToolRun again = RunBuilder(arguments);
    EXPECT_EQ(again.exitCode, 0) << again.errors;
}

TEST(BuildDatabaseProgram, an_output_folder_that_cannot_be_made_is_named_with_its_reason)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("a file");
    std::ofstream(file) << "x";
    struct Row {
        const char* tag;
        std::string out;
        const char* reason;
    } rows[] = {
        {"below a file", file + "/db", "Not a directory"},
        {"a file itself", file, "Not a directory"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = kSmallScale;
        arguments.insert(arguments.end(), {"--out", row.out});
        const ToolRun run = RunBuilder(arguments);
        EXPECT_EQ(run.exitCode, 1) << row.tag << ": " << run.errors;
        EXPECT_NE(run.errors.find("the output folder " + row.out), std::string::npos) << row.tag << ": " << run.errors;
        EXPECT_NE(run.errors.find(row.reason), std::string::npos) << row.tag << ": " << run.errors;
    }
}

} // namespace
