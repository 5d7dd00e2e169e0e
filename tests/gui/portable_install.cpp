/*
 * Builds a throwaway folder around the built program, fills it with settings and databases, runs
 * the program there and reads back what it left behind. The constructor lays out the folder and
 * default settings, so a test adds a database or replaces the settings before Start, which hands
 * the result of MakeLaunch to the program object. Settings, messages and opened addresses come
 * back through files in that folder, read afresh at each call. The destructor stops the program,
 * checks its stderr files for toolkit messages, and then removes the folder unless it is to be
 * kept.
 */
#include "tests/gui/portable_install.h"

#include "app/schema.h"
#include "app/storage_rules.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testinstall {

// A regular expression for WindowAppears: the anchors demand the whole title, the doubled
// backslashes leave \. for a literal dot, and both spaces before the v count.
const char* const kPortableTitle = "^Portable Reelkeeper Movie Database  v2\\.99\\.4$";
const char* const kNoServer = "http://127.0.0.1:9";

namespace {

// <build>, where the program and the sample database are built.
fs::path BuildFolder() { return fs::path(testprocess::BuiltProgramPath()).parent_path(); }

// A hard link cannot cross file systems, so any failure falls back to a copy. That copy takes no
// error code and throws when it fails too.
void Link(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec)
        fs::copy_file(from, to);
}

} // namespace

PortableInstall::PortableInstall(const std::string& name, const char* keepVariable)
{
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer. It creates just the
    // last folder of the path; <build>/tests must already exist.
    std::string pattern = (BuildFolder() / "tests" / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    m_Dir = pattern;
    // Being set is enough: a variable with an empty value keeps the folder too.
    m_Keep = keepVariable && std::getenv(keepVariable);
    Link(testprocess::BuiltProgramPath(), m_Dir / "reelkeeper");
    for (const char* folder : {"home", "run", "bin"})
        fs::create_directories(m_Dir / folder);
    // The program opens files and pages through xdg-open: this one records
    // its argument and opens nothing.
    const fs::path open = m_Dir / "bin" / "xdg-open";
    // The shell sees printf '%s\n' "$1", so the address is data and not a format, and >> adds one
    // line per call.
    testsupport::WriteFile(open.string(), "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + OpenedLog().string() + "'\n");
    // Without the execute bit the PATH search would pass over this script and could reach the real
    // xdg-open.
    fs::permissions(open, fs::perms::owner_all);
    WriteSettings("auto = N\n");
}

PortableInstall::~PortableInstall()
{
    // Stopped first, so that the stderr files are complete when read and the program is not
    // writing into a folder being removed.
    m_Program.Stop(5);
    // Every start of the installation wrote its stderr to a file of its own
    // here; none may hold a toolkit message.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(m_Dir, ec)) {
        const std::string name = e.path().filename().string();
        // The length test comes first because size() - 7 would wrap round for a shorter name. A
        // start with no prefix writes exactly "err.txt", seven characters, and is checked too.
        if (name.size() < 7 || name.compare(name.size() - 7, 7, "err.txt") != 0)
            continue;
        std::string found;
        for (const std::string& line : testprocess::ToolkitMessageLines(testsupport::ReadFile(e.path().string())))
            found += "\n  " + line;
        if (!found.empty())
            ADD_FAILURE() << "the program printed toolkit messages to " << name << ":" << found;
    }
    if (m_Keep)
        return;
    fs::remove_all(m_Dir, ec);
}

bool PortableInstall::LinkSampleDatabase()
{
    const fs::path sample = BuildFolder() / "Databases";
    // The movie file decides the result; the prices file is linked when present and its absence is
    // no failure.
    if (!fs::exists(sample / "english.movies.dat"))
        return false;
    fs::create_directories(m_Dir / "Databases");
    for (const char* name : {"english.movies.dat", "english.movies.prices.dat"})
        if (fs::exists(sample / name))
            Link(sample / name, m_Dir / "Databases" / name);
    return true;
}

void PortableInstall::WriteDatabase(const std::vector<std::string>& persons, const std::vector<Movie>& movies)
{
    fs::create_directories(m_Dir / "Databases");
    storage_rules::Install();
    c4_Storage db((m_Dir / "Databases" / "english.movies.dat").string().c_str(), 1);
    c4_View views[schema::kDatabaseViewCount];
    BindDatabaseLayout(db, views);
    // Row 3 is written next, so the view needs at least four rows.
    views[0].SetSize(4);
    col::InfoValue(views[0][3]) = 1000;
    // One row more than there are persons: persons[0] goes to row 1, and row 0 stays as the
    // placeholder. Movies are shifted the same way below.
    views[1].SetSize(static_cast<int>(persons.size()) + 1);
    for (size_t r = 0; r < persons.size(); ++r)
        col::Text(views[1][static_cast<int>(r) + 1]) = persons[r].c_str();
    views[2].SetSize(static_cast<int>(movies.size()) + 1);
    for (size_t r = 0; r < movies.size(); ++r) {
        col::Title(views[2][static_cast<int>(r) + 1]) = movies[r].m_Title.c_str();
        col::Year(views[2][static_cast<int>(r) + 1]) = movies[r].m_Year;
    }
    // Metakit writes the changes to the file on Commit. A failed ASSERT returns from this function
    // alone; the calling test runs on.
    ASSERT_TRUE(db.Commit());
}

void PortableInstall::WriteNumberedDatabase(int movies, int persons)
{
    std::vector<std::string> personRows;
    // Counting starts at 1 because WriteDatabase adds row 0: persons = 3 gives "Person 1" and
    // "Person 2", three rows in all. With 0 or 1 just the placeholder is left.
    for (int r = 1; r < persons; ++r)
        personRows.push_back("Person " + std::to_string(r));
    std::vector<Movie> movieRows;
    for (int r = 1; r < movies; ++r)
        movieRows.push_back({"Movie " + std::to_string(r), 1950 + r});
    WriteDatabase(personRows, movieRows);
}

void PortableInstall::WriteCollection(const std::string& name, int movieRow,
                                      const std::vector<std::pair<int, int>>& information)
{
    storage_rules::Install();
    c4_Storage storage((m_Dir / name).string().c_str(), 1);
    c4_View v[schema::kCollectionViewCount];
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        v[i] = storage.GetAs(schema::CollectionViewDescription(i));
    // Rows named in `information` must therefore lie between 0 and 38.
    v[0].SetSize(39);
    for (const auto& [row, value] : information)
        col::InfoValue(v[0][row]) = value;
    v[1].SetSize(1);
    // The persons are a view nested in row 0 of v[1], so that row has to exist before its block is
    // taken. The movies follow the same pattern.
    c4_View persons = col::Block(v[1][0]);
    persons.SetSize(1);
    v[2].SetSize(1);
    c4_View movies = col::Block(v[2][0]);
    // Row 0 is again a placeholder; the one record is row 1.
    movies.SetSize(2);
    col::DatabaseRow(movies[1]) = movieRow;
    col::FlagWord(movies[1]) = 8; // wished
    for (int i : {3, 4, 5, 18, 16, 17})
        v[i].SetSize(1);
    ASSERT_TRUE(storage.Commit());
}

void PortableInstall::WriteSettings(const std::string& text, const std::string& serverBase)
{
    // `text` must end with a newline, or its last line would run into the first server setting:
    // "auto = N" would become "auto = Nsite = ...".
    testsupport::WriteFile((m_Dir / "Portable.txt").string(), text + ServerSettings(serverBase));
}

std::string PortableInstall::ServerSettings(const std::string& serverBase)
{
    std::string lines;
    for (const char* key : {"site", "imdb", "episodes", "videos", "wall", "update1", "update2", "update3", "updatepage"})
        lines += std::string(key) + " = " + serverBase + "/" + key + "/\n";
    // Gives pictures1 to pictures3, each with its own path. The poster test serves its picture
    // indexes at these paths, so the two must change together.
    for (int i = 1; i <= 3; ++i) {
        const std::string key = "pictures" + std::to_string(i);
        lines += key + " = " + serverBase + "/" + key + "/RivuzoDev/\n";
    }
    return lines;
}

std::string PortableInstall::SettingsText() const { return testsupport::ReadFile((m_Dir / "Portable.txt").string()); }

std::map<std::string, std::string> PortableInstall::Settings() const
{
    std::map<std::string, std::string> values;
    std::istringstream in(SettingsText());
    std::string line;
    while (std::getline(in, line)) {
        // The first " = " splits the line, so a value may contain another. Lines without it are
        // skipped, and of a repeated key the last value stays.
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return values;
}

Environment PortableInstall::ProgramEnvironment() const
{
    const std::string home = (m_Dir / "home").string();
    // The test's own PATH follows the bin folder, so the recording xdg-open is found first while
    // other tools stay reachable.
    const char* path = std::getenv("PATH");
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_DIRS", home + "/share"},
            {"XDG_RUNTIME_DIR", (m_Dir / "run").string()},
            {"PATH", (m_Dir / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")}};
}

testprocess::Launch PortableInstall::MakeLaunch(const StartOptions& options) const
{
    testprocess::Launch launch;
    launch.m_Program = (m_Dir / "reelkeeper").string();
    launch.m_Arguments = options.m_Arguments;
    launch.m_Directory = m_Dir.string();
    launch.m_Environment = ProgramEnvironment();
    if (options.m_MessagesOnStderr)
        launch.m_Environment.emplace_back("REELKEEPER_MESSAGES", "stderr");
    // Appended last, so that a test's variable wins over the installation's, REELKEEPER_MESSAGES
    // included.
    launch.m_Environment.insert(launch.m_Environment.end(), options.m_Environment.begin(), options.m_Environment.end());
    launch.m_Unset = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    // Leaving the variable out would not be enough, since the test's own environment may hold it.
    if (!options.m_MessagesOnStderr)
        launch.m_Unset.push_back("REELKEEPER_MESSAGES");
    launch.m_Stdout = (m_Dir / (options.m_LogPrefix + "out.txt")).string();
    launch.m_Stderr = (m_Dir / (options.m_LogPrefix + "err.txt")).string();
    launch.m_TimeLimitSeconds = options.m_TimeLimitSeconds;
    return launch;
}

bool PortableInstall::Start(const StartOptions& options) { return m_Program.Start(MakeLaunch(options)); }

std::string PortableInstall::Messages(const std::string& logPrefix) const
{
    return testsupport::ReadFile((m_Dir / (logPrefix + "err.txt")).string());
}

std::vector<std::string> PortableInstall::Opened() const
{
    std::vector<std::string> lines;
    // The log appears with the first call of the opener; until then nothing has been opened.
    if (!fs::exists(OpenedLog()))
        return lines;
    // Whole lines only: the opener may be between its write's start and end.
    std::string text = testsupport::ReadFile(OpenedLog().string());
    // Cuts after the last newline: "a\nb" becomes "a\n", and text without a newline becomes empty.
    const size_t end = text.rfind('\n');
    text.resize(end == std::string::npos ? 0 : end + 1);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

bool WindowAppears(const std::string& pattern, int seconds)
{
    // xdotool ends at once on an X error when a window goes while it looks
    // (a question that has just been answered): it is asked again until the
    // time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // Rounded down to whole seconds: a limit of 10 starts at 9. Zero must not reach the
        // command, because timeout takes 0 as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Single quotes keep the shell away from the pattern's backslashes and $, so the pattern
        // itself may not contain one.
        const std::string cmd = "timeout " + std::to_string(left.count()) +
                                " xdotool search --sync --onlyvisible --name '" + pattern + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
            return true;
        // Keeps the loop from spinning when xdotool fails at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace testinstall
