// The working copy of a session whose change never reached the collection
// file, as the real program meets it at its next start: started as its own
// process (this test's child, waited for), in portable mode from a scratch
// folder, with its messages on stderr, where a question is answered by
// keeping both files.
#include "app/schema.h"
#include "app/storage_rules.h"
#include "tests/gui/portable_install.h"
#include "tests/gui/program_process.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kTitle = testinstall::kPortableTitle;

// The program in portable mode on a database of five movies and four persons.
class Program : public testinstall::PortableInstall {
public:
    Program() : PortableInstall("working-copy") { WriteNumberedDatabase(5, 4); }

    // Starts the program on the collection file; its stderr goes to err.txt.
    void Start(const std::string& collection)
    {
        testinstall::StartOptions options;
        options.m_Arguments = {collection};
        EXPECT_TRUE(PortableInstall::Start(options)) << program().Error();
    }

    // Waits at most `seconds` for the program to end; true when it did.
    bool Ends(int seconds) { return program().Wait(seconds); }
    // Ends the program as a power cut would, without its exit.
    void Kill() { program().Kill(); }

    std::string Err() const { return Messages(); }

    // A collection with one movie record, wished, and stamps of its own.
    void WriteCollection(const std::string& name)
    {
        PortableInstall::WriteCollection(name, 2, {{2, 1002}, {3, 1003}, {4, 1004}});
    }
};

using testinstall::WindowAppears;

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

// The movie record's flag word in a collection file, -1 when it cannot be read.
int MovieFlagWord(const fs::path& file)
{
    c4_Storage s(file.string().c_str(), 0);
    if (!s.IsValid())
        return -1;
    c4_View movies = col::Block(s.GetAs(schema::CollectionViewDescription(2))[0]);
    return movies.GetSize() > 1 ? static_cast<int>(col::FlagWord(movies[1])) : -1;
}

// The files of the installation's backup folders.
std::vector<fs::path> Backups(const fs::path& dir)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "Backups")
            found.push_back(entry.path());
    return found;
}

// A first session on "mine.reel", cut by a power loss: its working copy
// stays, and its last change (the movie now rated, new stamps) never reached
// the file. The working copy, or an empty path after a failure.
fs::path CutSessionWithAnUnsavedChange(Program& program)
{
    program.Start("mine.reel");
    EXPECT_TRUE(WindowAppears(kTitle, 20)) << program.Err();
    program.Kill();
    const fs::path working = WorkingCopyOf(program.dir(), "mine.reel");
    if (working.empty())
        return working;
    c4_Storage s(working.string().c_str(), 1);
    c4_View info = s.GetAs(schema::CollectionViewDescription(0));
    for (int row = 2; row <= 4; ++row)
        col::InfoValue(info[row]) = 2000 + row;
    c4_View movies = col::Block(s.GetAs(schema::CollectionViewDescription(2))[0]);
    col::FlagWord(movies[1]) = 8 + 5;
    EXPECT_TRUE(s.Commit());
    return working;
}

TEST(WorkingCopyProcess, a_change_that_never_reached_the_file_is_kept_at_the_next_start)
{
    storage_rules::Install();
    Program program;
    program.WriteCollection("mine.reel");
    const std::string collection = (program.dir() / "mine.reel").string();
    const std::string saved = testsupport::ReadFile(collection);

    const fs::path working = CutSessionWithAnUnsavedChange(program);
    ASSERT_FALSE(working.empty());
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

TEST(WorkingCopyProcess, the_question_at_start_has_a_window_title)
{
    storage_rules::Install();
    Program program;
    program.WriteCollection("mine.reel");
    ASSERT_FALSE(CutSessionWithAnUnsavedChange(program).empty());
    // Asked as a user is: in a window.
    testinstall::StartOptions options;
    options.m_Arguments = {"mine.reel"};
    options.m_MessagesOnStderr = false;
    ASSERT_TRUE(program.PortableInstall::Start(options)) << program.program().Error();
    EXPECT_TRUE(WindowAppears("^Working copy of an earlier session$", 20)) << program.Err();
    program.Kill();
}

TEST(WorkingCopyProcess, enter_at_the_question_keeps_the_change_in_the_collection)
{
    storage_rules::Install();
    Program program;
    program.WriteCollection("mine.reel");
    const fs::path collection = program.dir() / "mine.reel";
    const std::string saved = testsupport::ReadFile(collection.string());
    const int savedFlags = MovieFlagWord(collection);
    const fs::path working = CutSessionWithAnUnsavedChange(program);
    ASSERT_FALSE(working.empty());
    ASSERT_NE(savedFlags, 8 + 5);

    // Asked as a user is, in a window that has the keyboard; the user only
    // presses Enter.
    testprocess::WindowManager windowManager;
    ASSERT_TRUE(windowManager.Start((program.dir() / "openbox").string())) << windowManager.Error();
    testinstall::StartOptions options;
    options.m_Arguments = {"mine.reel"};
    options.m_MessagesOnStderr = false;
    ASSERT_TRUE(program.PortableInstall::Start(options)) << program.program().Error();
    unsigned long question = 0;
    ASSERT_TRUE(road::Eventually(
        [&] {
            question = xwindow::Find("^Working copy of an earlier session$");
            return question != 0 && road::ActiveWindow() == question;
        },
        20))
        << "the question did not come up with the keyboard: " << program.Err();
    road::Xdotool("key Return");

    // The session's change is in the collection file, the file as it was in
    // the backups, and no copy of the session is left aside.
    ASSERT_TRUE(WindowAppears(kTitle, 20)) << program.Err();
    EXPECT_EQ(MovieFlagWord(collection), 8 + 5) << "Enter did not keep the change in the collection";
    bool backedUp = false;
    for (const fs::path& backup : Backups(program.dir()))
        backedUp = backedUp || testsupport::ReadFile(backup.string()) == saved;
    EXPECT_TRUE(backedUp) << "the collection as it was is in no backup";
    EXPECT_FALSE(fs::exists(working.string() + ".kept"));

    const unsigned long window = xwindow::Find(kTitle);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(xwindow::RequestClose(window));
    EXPECT_TRUE(program.Ends(20)) << "the program did not end after its window was closed";
    EXPECT_EQ(MovieFlagWord(collection), 8 + 5);
}

} // namespace
