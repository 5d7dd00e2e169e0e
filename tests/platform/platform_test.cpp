// Tests of the Linux layer: the freedesktop folders and MIME lookup, the
// proxy, opening through xdg-open (a fake one that records its arguments)
// and starting processes from an argument vector.
#include "platform/desktop_files.h"
#include "platform/fake_platform.h"
#include "platform/keyboard_groups.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/toolkit_environment.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Readable wxString values in failure messages.
static void PrintTo(const wxString& text, std::ostream* out) { *out << '"' << text.utf8_str() << '"'; }

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Sets (or, with nullptr, unsets) an environment variable for the life of
// the object.
class CScopedEnv {
public:
    // The old value is copied into a string before the change, because the pointer getenv returns
    // may not outlive a setenv of the same name.
    CScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old;
        // A null value and an empty one differ here: nullptr removes the variable, while "" leaves
        // it set but empty. The table rows tagged "unset" and "empty" depend on that difference.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back exactly what the constructor found. Two objects for the same variable must go in
    // the reverse order of their making, as nested blocks do, or the older value would be
    // overwritten by the newer one.
    ~CScopedEnv()
    {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    // Empty when the variable was not set at all, which is not the same as set to an empty string;
    // the destructor unsets it in the first case.
    std::optional<std::string> m_Old;
};

// The freedesktop folders a test lays out in place of the machine's: the
// user's data folder, the shared ones and the user's configuration folder;
// the shared configuration folders are `empty`, and no desktop is named.
class CScopedDesktopFolders {
public:
    // The strings may be temporaries, since setenv copies them. The shared configuration folders
    // are pointed at an empty folder rather than unset, because an unset XDG_CONFIG_DIRS means
    // /etc/xdg and would let the machine's own defaults answer.
    CScopedDesktopFolders(const std::string& dataHome, const std::string& dataDirs, const std::string& configHome,
                          const std::string& empty)
        : m_DataHome("XDG_DATA_HOME", dataHome.c_str()), m_DataDirs("XDG_DATA_DIRS", dataDirs.c_str()),
          m_ConfigHome("XDG_CONFIG_HOME", configHome.c_str()), m_ConfigDirs("XDG_CONFIG_DIRS", empty.c_str()),
          m_Desktop("XDG_CURRENT_DESKTOP", nullptr)
    {
    }

private:
    CScopedEnv m_DataHome, m_DataDirs, m_ConfigHome, m_ConfigDirs, m_Desktop;
};

// The mode is set by chmod after writing, so the umask of the test run cannot take the execute
// bits away.
void MakeExecutable(const std::string& path, const std::string& script)
{
    WriteFile(path, script);
    ::chmod(path.c_str(), 0755);
}

// Waits for a file that a detached process writes; the limit only keeps a
// broken run from hanging.
bool WaitForFile(const std::string& path)
{
    // 500 rounds of 10 ms make about five seconds at most. The file's mere existence ends the
    // wait, so a writer should build its output under another name and rename it when complete, as
    // the recording script below does.
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Each NUL ends a part, so an empty argument comes back as an empty string: two NULs in a row
// after "a" give "a" and "". Bytes after the last NUL are dropped, because a record without its
// end is incomplete.
std::vector<std::string> SplitNul(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : bytes) {
        if (c == '\0') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return parts;
}

// Decodes the items as UTF-8 whatever the locale, so arguments with accents reach the program with
// the same bytes.
wxArrayString Argv(std::initializer_list<const char*> items)
{
    wxArrayString argv;
    for (const char* item : items)
        argv.push_back(wxString::FromUTF8(item));
    return argv;
}

// A PATH whose first folder holds the recording xdg-open.
class CFakeOpener {
public:
    // The members are initialised in the order they are declared, not as listed here: the folder,
    // the two paths, then Make through m_Made, and the environment last. PATH therefore changes
    // only once the recording script is in place. Destruction runs backwards, so PATH is restored
    // before the folder goes.
    CFakeOpener()
        : m_Bin(m_Dir.file("bin")), m_Log(m_Dir.file("opened")),
          m_Path(("PATH"), (m_Bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str()),
          m_LogEnv("REELKEEPER_FAKE_OPEN_LOG", m_Log.c_str())
    {
    }
    // Waits because the opener runs as a process of its own and may still be writing when OpenPath
    // returns. When nothing arrives in time the marker text is returned, so the comparison fails
    // with a readable value instead of an empty list.
    std::vector<std::string> Recorded() const
    {
        if (!WaitForFile(m_Log))
            return {"<nothing recorded>"};
        return SplitNul(ReadFile(m_Log));
    }
    // Looks once and does not wait, unlike Recorded, so a refusal test need not sit out the five
    // seconds for a log that is not expected.
    bool AnythingRecorded() const { return std::filesystem::exists(m_Log); }

private:
    TempDir m_Dir;
    std::string m_Bin;
    std::string m_Log;
    // The value itself is of no interest; the member is there so that Make runs between m_Log and
    // m_Path. Moving it above m_Bin would make Make use a string not yet constructed.
    bool m_Made = Make();
    CScopedEnv m_Path;
    CScopedEnv m_LogEnv;

    bool Make()
    {
        std::filesystem::create_directories(m_Bin);
        // The script is copied into the temporary folder and made executable there, so the mode of
        // the source file does not matter.
        MakeExecutable(m_Bin + "/xdg-open", ReadFile(testsupport::DataPath("../platform/fake-bin/xdg-open")));
        return true;
    }
};

} // namespace

TEST(DesktopFiles, mime_type_comes_from_the_heaviest_matching_glob)
{
    // Two lines claim *.mkv with weights 80 and 40 to show that weight decides. The last two lines
    // have no usable fields or no numeric weight, and they must be passed over without spoilling
    // the lines before them.
    const wxString globs =
        "# comment line\n"
        "50:video/x-msvideo:*.avi\n"
        "50:video/mp4:*.mp4\n"
        "80:video/x-matroska:*.mkv\n"
        "40:video/x-other:*.mkv\n"
        "50:text/x-c:*.C:cs\n"
        "50:text/x-csrc:*.c\n"
        "garbage line\n"
        "x:broken/weight:*.bad\n";
    struct Row {
        const char* tag;
        const char* extension;
        const char* type;
    } rows[] = {
        {"plain", "avi", "video/x-msvideo"},
        {"leading dot", ".mp4", "video/mp4"},
        {"case folded", "AVI", "video/x-msvideo"},
        {"heavier wins", "mkv", "video/x-matroska"},
        {"case-sensitive glob", "C", "text/x-c"},
        {"case-sensitive glob not folded", "c", "text/x-csrc"},
        {"unknown", "xyz", ""},
        {"bad weight ignored", "bad", ""},
        {"empty", "", ""},
        {"only a dot", ".", ""},
    };
    // "AVI" is folded and finds *.avi. "C" meets the glob flagged cs, which matches its exact case
    // only, so "c" passes it by and finds *.c. An extension that is empty, or only a dot, yields
    // an empty type.
    for (const Row& row : rows)
        EXPECT_EQ(MimeTypeFromGlobs(globs, row.extension), row.type) << row.tag;
}

TEST(DesktopFiles, program_is_the_first_argument_of_exec_in_the_entry_group)
{
    struct Row {
        const char* tag;
        const char* entry;
        const char* program;
    } rows[] = {
        {"plain", "[Desktop Entry]\nName=VLC\nExec=/usr/bin/vlc --started-from-file %U\n", "/usr/bin/vlc"},
        {"name only", "[Desktop Entry]\nExec=mpv -- %U\n", "mpv"},
        {"quoted with space", "[Desktop Entry]\nExec=\"/opt/My Player/play\" %f\n", "/opt/My Player/play"},
        {"escaped quote", "[Desktop Entry]\nExec=\"/opt/a\\\"b\" %f\n", "/opt/a\"b"},
        {"spaces around =", "[Desktop Entry]\nExec = totem %U\n", "totem"},
        {"other group ignored", "[Desktop Action New]\nExec=other\n[Desktop Entry]\nExec=main %f\n", "main"},
        {"first Exec wins", "[Desktop Entry]\nExec=first\nExec=second\n", "first"},
        {"hidden entry", "[Desktop Entry]\nExec=vlc\nHidden=true\n", ""},
        {"no Exec", "[Desktop Entry]\nName=Nothing\n", ""},
        {"no group", "Exec=vlc\n", ""},
        {"a shell wrapper", "[Desktop Entry]\nExec=sh -c \"mpv \\\"$1\\\"\" _ %f\n", "sh"},
        {"an env wrapper", "[Desktop Entry]\nExec=env GDK_BACKEND=x11 mpv %U\n", "env"},
        {"the file as program", "[Desktop Entry]\nExec=%f\n", ""},
        {"a quote left open", "[Desktop Entry]\nExec=\"/opt/play %f\n", ""},
    };
    // The program is the first argument after unquoting, so a wrapper such as sh or env is
    // reported as itself. An entry that is hidden, or whose command is refused, gives an empty
    // string just like one without Exec.
    for (const Row& row : rows)
        EXPECT_EQ(ProgramFromDesktopEntry(row.entry), row.program) << row.tag;
    // ExecFromDesktopEntry trims the blanks around the equals sign but undoes no escapes. That is
    // left to CommandFromDesktopExec; undoing them in both places would strip one level of
    // backslashes too many.
    EXPECT_EQ(ExecFromDesktopEntry("[Desktop Entry]\nExec = sh -c \"mpv \\\"$1\\\"\" _ %f\n"),
              "sh -c \"mpv \\\"$1\\\"\" _ %f")
        << "the value as written, escapes and all";
}

// The file of every row: quotes, a command substitution, a semicolon and
// backquotes, none of which may turn into a command.
const char* const HostileFile = "/films/The \"Best\"; $(touch pwned) `id` 100%.mkv";

TEST(DesktopFiles, exec_lines_become_argument_vectors_with_the_file_as_one_argument)
{
    // The name also holds a percent sign before ".mkv". Were field codes looked for again after
    // the file was put in, that sign would be read as a code and the rows would fail.
    const std::string F = HostileFile;
    struct Row {
        const char* tag;
        // Two layers of escapes are undone in order, first those of the string value, then those
        // inside quotes. In the row with four escapes the entry holds four backslashes before the
        // "e"; the first layer leaves two and the second one.
        const char* exec; // the value as a .desktop file holds it
        std::vector<std::string> argv;
    } rows[] = {
        {"vlc's own entry", "/usr/bin/vlc --started-from-file %U", {"/usr/bin/vlc", "--started-from-file", F}},
        {"mpv's own entry", "mpv --player-operation-mode=pseudo-gui -- %U",
         {"mpv", "--player-operation-mode=pseudo-gui", "--", F}},
        {"a file code", "totem %f", {"totem", F}},
        {"a list code", "celluloid %F", {"celluloid", F}},
        {"an address code gives the path", "smplayer %u", {"smplayer", F}},
        {"no field code: the file goes last", "/usr/bin/mplayer -fs", {"/usr/bin/mplayer", "-fs", F}},
        {"a quoted program with spaces", "\"/opt/My Player/play\" %f", {"/opt/My Player/play", F}},
        {"the four escapes inside quotes", "\"/opt/a\\\"b\\`c\\$d\\\\\\\\e\" %f", {"/opt/a\"b`c$d\\e", F}},
        {"another backslash inside quotes is kept", "play \"a\\\\xb\" %f", {"play", "a\\xb", F}},
        {"string escapes come first", "\"/opt/a\\sb\" \"tab\\there\" %f", {"/opt/a b", "tab\there", F}},
        {"an escaped space outside quotes separates", "mpv\\s%f", {"mpv", F}},
        {"a partly quoted argument", "play --title=\"My Film\" %f", {"play", "--title=My Film", F}},
        {"an empty quoted argument stays", "play \"\" %f", {"play", "", F}},
        {"runs of blanks", "  mpv   %f   ", {"mpv", F}},
        {"a file code inside a word", "play --file=%f", {"play", "--file=" + F}},
        {"the file twice", "cmp %f %u", {"cmp", F, F}},
        {"%% is a percent sign", "play --volume=50%% %f", {"play", "--volume=50%", F}},
        {"%% inside quotes", "play \"50%%\" %f", {"play", "50%", F}},
        {"icon, name and entry codes are dropped", "play %i --name %c %k %f", {"play", "--name", F}},
        {"deprecated codes are dropped", "play %d %D %n %N %v %m %f", {"play", F}},
        {"a dropped code inside a word", "play --caption=%c %f", {"play", "--caption=", F}},
        {"a shell that gets the file as $1", "sh -c \"mpv \\\"$1\\\"\" _ %f", {"sh", "-c", "mpv \"$1\"", "_", F}},
        {"an env wrapper", "env GDK_BACKEND=x11 mpv %U", {"env", "GDK_BACKEND=x11", "mpv", F}},
        {"env with an option", "/usr/bin/env -u DISPLAY mpv %f", {"/usr/bin/env", "-u", "DISPLAY", "mpv", F}},
        {"env splitting a string", "env -S \"mpv --fs\" %f", {"env", "-S", "mpv --fs", F}},
    };
    for (const Row& row : rows) {
        // The file name is decoded from UTF-8 and passed beside the command, not pasted into it,
        // so its quotes and semicolons are not parsed as part of the line.
        const DesktopCommand command = CommandFromDesktopExec(wxString::FromUTF8(row.exec), wxString::FromUTF8(F));
        std::vector<std::string> argv;
        for (const wxString& a : command.m_Argv)
            argv.push_back(std::string(a.utf8_str()));
        EXPECT_EQ(argv, row.argv) << row.tag;
        EXPECT_EQ(command.m_Problem, "") << row.tag;
        // Index 0 is the program, so the file must stand at 1 or later. This is an ASSERT because
        // the next line uses the number as an index.
        ASSERT_GE(command.m_FileArgument, 1) << row.tag;
        // Searches inside the argument rather than comparing it, since "--file=%f" leaves the path
        // as the tail of a longer word.
        EXPECT_NE(argv.at(static_cast<size_t>(command.m_FileArgument)).find(F), std::string::npos) << row.tag;
    }
}

TEST(DesktopFiles, an_exec_line_that_would_run_the_file_or_needs_a_shell_is_refused)
{
    struct Row {
        const char* tag;
        const char* exec;
        // Matching only a part leaves the wording around it free to change, while still proving
        // that the line was refused for the expected reason and not for another.
        const char* problem; // a part of the reason
    } rows[] = {
        {"the file as program", "%f", "run the file itself"},
        {"the list as program", "%U --fullscreen", "run the file itself"},
        {"the file inside the program's name", "%f.sh", "run the file itself"},
        {"a dropped code before the file", "%i %f", "run the file itself"},
        {"env running the file", "env %f", "run the file itself"},
        {"env after assignments", "env A=1 B=2 %U", "run the file itself"},
        {"env after an option", "/usr/bin/env -i %f", "run the file itself"},
        {"env after --", "env -- %f", "run the file itself"},
        {"env taking the file as an option's value", "env -C %f mpv", "run the file itself"},
        {"the file named as program", "/films/a.mkv", "run the file itself"},
        {"an empty program", "\"\" %f", "names no program"},
        {"only blanks", "   ", "names no program"},
        {"nothing", "", "names no program"},
        {"the file pasted into a shell script", "sh -c \"mpv %f\"", "inside a quoted argument"},
        {"the file pasted into quotes", "sh -c \"mpv \\\"%f\\\"\"", "inside a quoted argument"},
        {"a second command", "mpv %f; rm -rf ~", "\";\" outside quotes"},
        {"a pipe", "mpv %f | tee /tmp/log", "\"|\" outside quotes"},
        {"a redirection", "mpv %f > /dev/null", "\">\" outside quotes"},
        {"a variable", "mpv $HOME/x %f", "\"$\" outside quotes"},
        {"a command substitution", "mpv `id` %f", "\"`\" outside quotes"},
        {"single quotes", "sh -c 'mpv \"$1\"' _ %f", "\"'\" outside quotes"},
        {"a backslash outside quotes", "mpv \\\"x %f", "\"\\\" outside quotes"},
        {"a line break by escape", "mpv %f\\nrm -rf ~", "line break"},
        {"a quote left open", "mpv --title=\"My Film %%", "not closed"},
        {"a backslash at the end of a quote", "mpv \"abc\\", "not closed"},
        {"an unknown field code", "mpv %x", "unknown field code %x"},
        {"an unknown field code in quotes", "mpv \"%y\"", "unknown field code %y"},
        {"a lone percent sign", "mpv 100%", "lone"},
        {"a lone percent sign before a blank", "mpv % %f", "lone"},
        {"a list code inside a word", "mpv --files=%F", "not an argument of its own"},
        {"a list code run into another", "mpv %F%f", "not an argument of its own"},
    };
    for (const Row& row : rows) {
        // The file is a plain path here, so that the row naming "/films/a.mkv" itself as the
        // program meets the very file being opened. That line has no field code, yet it would run
        // the file.
        const DesktopCommand command = CommandFromDesktopExec(wxString::FromUTF8(row.exec), "/films/a.mkv");
        // A refusal leaves nothing a caller could start by mistake: the vector is empty, the file
        // index is -1 and the reason is filled in.
        EXPECT_TRUE(command.m_Argv.empty()) << row.tag;
        EXPECT_EQ(command.m_FileArgument, -1) << row.tag;
        EXPECT_NE(command.m_Problem.Find(wxString::FromUTF8(row.problem)), wxNOT_FOUND)
            << row.tag << ": " << command.m_Problem.utf8_str();
    }
}

TEST(DesktopFiles, a_shell_entry_gets_a_hostile_file_name_as_data_never_as_code)
{
    TempDir dir;
    // No file of this name is created; the shell only prints the name. The touch commands in it
    // would leave traces if any part of the name were run as code.
    const std::string file = dir.file("x; $(touch pwned) `touch pwned2` \"q\".mkv");
    // The entry's shell prints its $1 between brackets.
    const DesktopCommand command =
        CommandFromDesktopExec("sh -c \"cd \\\"$0\\\" && printf '[%%s]' \\\"$1\\\"\" " + wxString(dir.path()) + " %f",
                               wxString::FromUTF8(file));
    // The quoted script receives the folder as $0 and the file as $1, since sh -c numbers the
    // arguments after the script from zero. The doubled percent sign becomes one, so printf sees
    // "[%s]". The script changes into the temporary folder first, so a touch that ran would leave
    // its file where the last two checks look.
    ASSERT_EQ(command.m_Problem, "");
    wxString output;
    EXPECT_EQ(RunProcessForOutput(command.m_Argv, output), 0);
    EXPECT_EQ(std::string(output.utf8_str()), "[" + file + "]");
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned2")));
}

TEST(Process, programs_are_found_on_path_but_never_in_the_current_folder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("bin"));
    MakeExecutable(dir.file("bin/tool"), "#!/bin/sh\n");
    WriteFile(dir.file("bin/plain"), "not executable");
    std::filesystem::create_directories(dir.file("bin/folder"));
    // The search path has a relative entry, an empty one and the absolute folder. The first two
    // must be passed over and the search must go on, or the tool in the third would not be found.
    const wxString path = "relative/bin::" + wxString(dir.file("bin"));

    EXPECT_EQ(FindProgram("tool", path), wxString(dir.file("bin/tool")));
    EXPECT_EQ(FindProgram("plain", path), "") << "not executable";
    EXPECT_EQ(FindProgram("folder", path), "") << "a folder is no program";
    EXPECT_EQ(FindProgram("missing", path), "");
    // A name with a folder in it is checked where it stands instead of being looked up on PATH,
    // and it still has to be executable, as the next line shows.
    EXPECT_EQ(FindProgram(wxString(dir.file("bin/tool"))), wxString(dir.file("bin/tool"))) << "full path";
    EXPECT_EQ(FindProgram(wxString(dir.file("bin/plain"))), "");

    // A program in the current folder is not found through an empty PATH entry.
    auto cwd = std::filesystem::current_path();
    // The current folder is now the one that holds the tool. In a shell's reading an empty PATH
    // entry means the current folder, so "::relative" would find the tool if that reading were
    // used.
    std::filesystem::current_path(dir.file("bin"));
    EXPECT_EQ(FindProgram("tool", "::relative"), "");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow. The check before it is an EXPECT, which does not leave the test when it fails.
    std::filesystem::current_path(cwd);
}

TEST(Process, arguments_reach_the_program_unchanged_and_no_shell_runs)
{
    TempDir dir;
    const std::string log = dir.file("args");
    // The recorder ends each argument with a NUL and writes to a ".part" file, which it renames
    // when done. WaitForFile thus sees either no log or a complete one.
    MakeExecutable(dir.file("record"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + log +
                                           ".part\"\nmv \"" + log + ".part\" \"" + log + "\"\n");
    const std::string marker = dir.file("pwned");
    // The list holds a line break and an empty string as well. Neither could be told apart in a
    // log of lines, whereas a NUL cannot occur inside an argument and so marks the ends without
    // doubt.
    const std::string hostile[] = {"two words", "; touch " + marker, "$(touch " + marker + ")", "`touch " + marker + "`",
                                   "it's \"quoted\"", "line\nbreak", "-v", ""};
    wxArrayString argv;
    argv.push_back(wxString(dir.file("record")));
    for (const auto& a : hostile)
        argv.push_back(wxString::FromUTF8(a));

    // True tells only that the program was started, not that it has finished, hence the wait for
    // its log before reading.
    ASSERT_TRUE(StartDetachedProcess(argv));
    ASSERT_TRUE(WaitForFile(log));
    std::vector<std::string> got = SplitNul(ReadFile(log));
    // Must hold before the loop, which uses the positions of the recorded list to index the
    // expected one.
    ASSERT_EQ(got.size(), std::size(hostile));
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], hostile[i]) << "argument " << i;
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Process, a_program_that_cannot_run_is_reported)
{
    TempDir dir;
    WriteFile(dir.file("plain"), "#!/bin/sh\n");
    std::filesystem::create_directories(dir.file("folder"));
    // This file exists and is executable, so the lookup accepts it; the kernel then refuses to run
    // it because the interpreter is missing. The last check therefore needs the failure of exec
    // itself to come back to the caller.
    MakeExecutable(dir.file("badinterp"), "#!/nonexistent/interpreter\n");
    EXPECT_FALSE(StartDetachedProcess(wxArrayString())) << "empty argv";
    EXPECT_FALSE(StartDetachedProcess(Argv({"reelkeeper-no-such-program"}))) << "not on PATH";
    EXPECT_FALSE(StartDetachedProcess(Argv({dir.file("plain").c_str()}))) << "not executable";
    EXPECT_FALSE(StartDetachedProcess(Argv({dir.file("folder").c_str()}))) << "a folder";
    EXPECT_FALSE(StartDetachedProcess(Argv({dir.file("badinterp").c_str()}))) << "exec fails";
}

TEST(Process, output_and_exit_code_are_collected_and_a_hung_program_is_killed)
{
    wxString output;
    // The program gets a backslash and an n and turns them into a line feed itself. The output is
    // decoded as UTF-8 and keeps that line feed at its end.
    EXPECT_EQ(RunProcessForOutput(Argv({"printf", "%s\\n", "caf\xC3\xA9"}), output), 0);
    EXPECT_EQ(output, wxString::FromUTF8("caf\xC3\xA9\n"));
    // The return value is the program's own exit code, and the output replaces what the string
    // held from the call before.
    EXPECT_EQ(RunProcessForOutput(Argv({"sh", "-c", "echo out; echo err >&2; exit 3"}), output), 3);
    EXPECT_EQ(output, "out\n") << "error output is not mixed in";
    // Bytes that are not strictly UTF-8 are taken as Latin-1, each its own
    // character: the toolkit's decoder would make one code point of them
    // that no path or command can hold.
    const std::pair<const char*, const char*> loose[] = {
        {"\\355\\240\\200", "\xED\xA0\x80"},           // a surrogate
        {"\\364\\220\\200\\200", "\xF4\x90\x80\x80"}, // past U+10FFFF
        {"\\300\\257", "\xC0\xAF"},                     // an overlong form
    };
    for (const auto& [escaped, bytes] : loose) {
        EXPECT_EQ(RunProcessForOutput(Argv({"printf", escaped}), output), 0) << escaped;
        // Latin-1 maps each byte to the character of the same number, so the three bytes of the
        // surrogate must come back as three characters and the four of the next row as four.
        EXPECT_EQ(output, wxString(bytes, wxConvISO8859_1)) << escaped;
    }
    EXPECT_EQ(RunProcessForOutput(Argv({"reelkeeper-no-such-program"}), output), -1);
    // The program would sleep for 30 seconds but gets 200 milliseconds. -1 also stands for a
    // program that never started, as in the line before, so it cannot be mistaken for an exit
    // code.
    EXPECT_EQ(RunProcessForOutput(Argv({"sleep", "30"}), output, 200), -1) << "killed at the timeout";
}

// The launcher the test command runs the tests through adopts what they
// leave behind and waits for all of it: nothing reaches the process above
// it (process 1 in a container, which may reap nothing), neither the
// orphans that end by themselves nor those still running when the command
// ends, which it stops. Its status is the command's.
TEST(Reaper, orphans_of_the_command_are_waited_for_and_stopped_and_its_status_kept)
{
    TempDir dir;
    const std::string pids = dir.file("pids");
    // Two orphans through a double fork, as a detached helper is started:
    // one ends soon, one would run for a minute.
    const std::string script = "(sleep 0.3 & echo $! >>'" + pids + "') ; (sleep 60 & echo $! >>'" + pids +
                               "') ; sleep 0.1; exit 7";
    // This test process stands in for process 1: orphans the launcher fails
    // to keep would come here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // The longer orphan would sleep for a minute, so staying under 20 seconds shows that the
    // launcher stopped it instead of waiting it out.
    const auto start = std::chrono::steady_clock::now();
    const pid_t launcher = ::fork();
    ASSERT_GE(launcher, 0);
    // After the fork the child only replaces itself with the launcher, or leaves by _exit so that
    // it does not go on running the tests. The status 126 differs from the expected 7, so a failed
    // start is noticed below.
    if (launcher == 0) {
        ::execl(REELKEEPER_REAPER, REELKEEPER_REAPER, "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(126);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(launcher, &status, 0), launcher);
    ASSERT_TRUE(WIFEXITED(status));
    // The script exits with 7 while both orphans may still be running. The launcher must keep that
    // status through its clearing up and not report the status of an orphan.
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Gives a process that slipped past the launcher a moment to show up as a child of this one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int other = 0;
    // With WNOHANG the call returns 0 for a child still running and a process id for one that
    // ended. Only -1 with ECHILD says there is no child at all, so both kinds of leftover are
    // caught.
    const pid_t adopted = ::waitpid(-1, &other, WNOHANG);
    EXPECT_EQ(adopted, -1) << "process " << adopted << " was left to the process above the launcher";
    EXPECT_EQ(errno, ECHILD);
    std::istringstream list(ReadFile(pids));
    int count = 0;
    // Signal 0 delivers nothing and only asks whether the process exists. The count is checked
    // afterwards, because an empty list of ids would pass this loop without testing anything.
    for (pid_t pid = 0; list >> pid; ++count)
        EXPECT_NE(::kill(pid, 0), 0) << "orphan " << pid << " still exists";
    EXPECT_EQ(count, 2);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A test that, run as root, acts as an ordinary user gets a scratch folder
// that user can reach, also when the temporary folder lies under one closed
// to others (a clone under /root); the folder goes with what the user made
// in it. Without root nobody else acts, and it stays in the temporary folder.
TEST(ScratchFolder, one_for_another_user_is_reached_by_that_user_and_removed_with_its_files)
{
    TempDir closed; // mode 0700, as /root is
    const std::string tmp = closed.file("tmp");
    // This folder is open to others, but its parent is not, so another user still cannot get in.
    // That is the case the shared scratch folder has to handle.
    ASSERT_EQ(::mkdir(tmp.c_str(), 0755), 0);
    std::string made;
    {
        // Declared before the two temporary folders, so it goes after them and TMPDIR stays
        // changed until both are removed. The block ends before the final check, which needs the
        // folder to be gone.
        CScopedEnv env("TMPDIR", tmp.c_str());
        TempDir own;
        // rfind with a start position of 0 can match at the beginning only, so a result of 0 means
        // that the path starts with the prefix.
        EXPECT_EQ(own.path().rfind(tmp + "/", 0), 0u) << own.path();
        TempDir shared(testsupport::ScratchReach::OtherUsers);
        made = shared.path();
        // Only root can give the folder to another user and act as one. Otherwise asking for a
        // folder others can reach must make no difference to where it lies.
        if (::geteuid() != 0) {
            EXPECT_EQ(made.rfind(tmp + "/", 0), 0u) << made;
        } else {
            // The kernel takes any number as an id, so no account with these numbers has to exist
            // on the machine.
            constexpr uid_t kUser = 4323;
            constexpr gid_t kGroup = 4400;
            ASSERT_EQ(::chown(made.c_str(), kUser, kGroup), 0);
            const std::string file = shared.file("the user's file");
            // A child gives up root, because a process that has done so for good could not take it
            // back for the rest of the tests.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                (void)::setgroups(0, nullptr);
                // The group goes first: once the user has changed, the process has no right to
                // change its group any more. The supplementary groups of root are dropped before
                // both, so they cannot grant an access the user would lack.
                const bool dropped = ::setgid(kGroup) == 0 && ::setuid(kUser) == 0;
                // The exit status carries the result to the parent: 2 when the identity could not
                // be changed, 1 when the file could not be made, 0 when it was.
                const int fd = dropped ? ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600) : -1;
                ::_exit(!dropped ? 2 : fd < 0 ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            // Kept apart from the next check so that a machine that does not allow the change of
            // user is not reported as an unreachable folder.
            ASSERT_NE(WEXITSTATUS(status), 2) << "cannot become user " << kUser;
            EXPECT_EQ(WEXITSTATUS(status), 0) << "user " << kUser << " cannot make a file in " << made;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(made)) << made;
}

TEST(LinuxPlatform, shared_data_and_config_folders_follow_the_xdg_variables)
{
    // One object serves the whole test while the variables change around it, so the folders have
    // to be worked out at each call and not kept from the construction.
    auto platform = MakeLinuxPlatform();
    struct Row {
        const char* tag;
        const char* dataDirs;
        // The order counts, since earlier folders are asked first. An empty variable gives the
        // same two defaults as an unset one, and the entries that remain keep their order once
        // relative and empty ones are left out.
        std::vector<wxString> expected;
    } rows[] = {
        {"unset", nullptr, {"/usr/local/share", "/usr/share"}},
        {"empty", "", {"/usr/local/share", "/usr/share"}},
        {"trailing slashes dropped", "/opt/share/:/usr/share/", {"/opt/share", "/usr/share"}},
        {"relative entries ignored", "share:/a::/b", {"/a", "/b"}},
    };
    for (const Row& row : rows) {
        CScopedEnv env("XDG_DATA_DIRS", row.dataDirs);
        wxArrayString got = platform->GetSharedDataFolders();
        EXPECT_EQ(std::vector<wxString>(got.begin(), got.end()), row.expected) << row.tag;
    }

    // Fixes the home folder for the checks below, where a missing or relative XDG_CONFIG_HOME
    // falls back to ".config" inside it.
    CScopedEnv home("HOME", "/home/tester");
    {
        CScopedEnv env("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(platform->GetConfigFolder(), "/home/tester/.config");
    }
    {
        CScopedEnv env("XDG_CONFIG_HOME", "/tmp/conf/");
        EXPECT_EQ(platform->GetConfigFolder(), "/tmp/conf");
    }
    {
        CScopedEnv env("XDG_CONFIG_HOME", "relative/conf");
        EXPECT_EQ(platform->GetConfigFolder(), "/home/tester/.config") << "a relative value is invalid";
    }
}

TEST(LinuxPlatform, documents_folder_is_the_user_dir_else_documents_in_home)
{
    TempDir home;
    CScopedEnv homeEnv("HOME", home.path().c_str());
    CScopedEnv config("XDG_CONFIG_HOME", home.file("config").c_str());
    auto platform = MakeLinuxPlatform();
    // The configuration folder does not exist yet, so the answer has to be the default inside
    // HOME.
    EXPECT_EQ(platform->GetDocumentsFolder(), wxString(home.file("Documents"))) << "nothing configured";

    std::filesystem::create_directories(home.file("config"));
    WriteFile(home.file("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    // The configured folder is asked for through this helper program. The skip stands after the
    // default was checked, so that part is tested on machines without the helper too.
    if (FindProgram("xdg-user-dir").empty())
        GTEST_SKIP() << "xdg-user-dir is not installed";
    // The same platform object must now give another answer, with $HOME in the setting replaced by
    // the home folder.
    EXPECT_EQ(platform->GetDocumentsFolder(), wxString(home.file("Papers")));
}

TEST(LinuxPlatform, proxy_comes_from_http_proxy_then_HTTP_PROXY)
{
    auto platform = MakeLinuxPlatform();
    struct Row {
        const char* tag;
        const char* lower;
        const char* upper;
        const char* expected;
    } rows[] = {
        {"neither", nullptr, nullptr, ""},
        {"lower case", "http://proxy:3128", nullptr, "http://proxy:3128"},
        {"upper case", nullptr, "http://upper:8080", "http://upper:8080"},
        {"lower case wins", "http://lower:1", "http://upper:2", "http://lower:1"},
        {"empty lower falls back", "", "http://upper:2", "http://upper:2"},
    };
    for (const Row& row : rows) {
        // Both variables are set or cleared for every row, so a proxy configured on the machine
        // cannot change the result. An empty lower-case value counts as none, and the upper-case
        // one is used.
        CScopedEnv lower("http_proxy", row.lower);
        CScopedEnv upper("HTTP_PROXY", row.upper);
        EXPECT_EQ(platform->GetProxyAddress(), row.expected) << row.tag;
    }
}

TEST(LinuxPlatform, sound_folder_lies_beside_the_executable_and_linux_is_supported)
{
    auto platform = MakeLinuxPlatform();
    wxString exe = platform->GetExecutablePath();
    // Holds while the test program is called tests_platform; renaming the program in the build
    // means changing this line too.
    EXPECT_TRUE(exe.EndsWith("/tests_platform")) << exe;
    // The sounds are looked for beside the program file and not in the current folder, so the
    // place the program is started from makes no difference.
    EXPECT_EQ(platform->GetSoundFolder(), exe.BeforeLast('/') + "/sounds");
    EXPECT_TRUE(platform->IsSupportedSystem());
}

TEST(LinuxPlatform, opening_a_file_hands_its_path_to_xdg_open)
{
    // Has to exist before OpenPath is called, so that the search path leads to the recording
    // script and no real desktop program opens.
    CFakeOpener opener;
    auto platform = MakeLinuxPlatform();
    ASSERT_TRUE(platform->OpenPath("/home/u/My Films/a; b.avi"));
    // One recorded element shows that the blank and the semicolon neither split the path nor ended
    // a command.
    EXPECT_EQ(opener.Recorded(), std::vector<std::string>{"/home/u/My Films/a; b.avi"});
}

TEST(LinuxPlatform, a_path_that_looks_like_an_option_is_opened_as_a_path)
{
    CFakeOpener opener;
    auto platform = MakeLinuxPlatform();
    // The "./" in front still names the same file in the current folder, but no longer starts with
    // a dash, so xdg-open cannot read it as an option.
    ASSERT_TRUE(platform->OpenPath("--help"));
    EXPECT_EQ(opener.Recorded(), std::vector<std::string>{"./--help"});
}

TEST(LinuxPlatform, addresses_open_in_the_browser_only_for_http_and_https)
{
    auto platform = MakeLinuxPlatform();
    {
        CFakeOpener opener;
        ASSERT_TRUE(platform->OpenAddress("https://www.imdb.com/find?q=the+abyss"));
        EXPECT_EQ(opener.Recorded(), std::vector<std::string>{"https://www.imdb.com/find?q=the+abyss"});
    }
    const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "--version", "/usr/bin/xterm", ""};
    for (const char* address : refused) {
        // Each address gets an opener with a log of its own, so a log left by one address cannot
        // be blamed on the next.
        CFakeOpener opener;
        EXPECT_FALSE(platform->OpenAddress(address)) << address;
        EXPECT_FALSE(opener.AnythingRecorded()) << address;
    }
    // An address holding a control character is refused whole, never cut at
    // a NUL or opened with a line feed in it.
    const wxString nul = wxString("http://nul.example/") + wxUniChar(0) + "the+abyss";
    // 19 characters before the NUL, the NUL itself and 9 after it make 29. Without this check a
    // string cut at the NUL would be a harmless address, and the test would prove nothing about
    // one that holds it.
    ASSERT_EQ(nul.length(), 29u);
    // Besides the NUL the list has a line feed, a tab, an escape, DEL, and U+0085, a control
    // character beyond ASCII that takes two bytes in UTF-8.
    const wxString controls[] = {nul, "https://a.example/\nb", "https://a.example/\tb", "https://a.example/\x1b[2J",
                                 "https://a.example/\x7f", wxString::FromUTF8("https://a.example/\xc2\x85")};
    for (const wxString& address : controls) {
        CFakeOpener opener;
        EXPECT_FALSE(platform->OpenAddress(address)) << address.utf8_string();
        EXPECT_FALSE(opener.AnythingRecorded()) << address.utf8_string();
    }
    EXPECT_FALSE(platform->OpenPath("")) << "an empty path opens nothing";
}

TEST(LinuxPlatform, program_of_an_extension_comes_from_the_mime_database)
{
    if (FindProgram("xdg-mime").empty())
        GTEST_SKIP() << "xdg-mime is not installed";
    TempDir dir;
    std::filesystem::create_directories(dir.file("data/mime"));
    std::filesystem::create_directories(dir.file("data/applications"));
    std::filesystem::create_directories(dir.file("config"));
    std::filesystem::create_directories(dir.file("empty"));
    // xdg-mime itself passes over an entry whose program it cannot find, and
    // it cannot follow a quoted path with spaces: the player has a plain one.
    std::filesystem::create_directories(dir.file("player"));
    MakeExecutable(dir.file("player/play"), "#!/bin/sh\n");
    WriteFile(dir.file("data/applications/rkplayer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Player\nExec=" + dir.file("player/play") + " %f\n");
    // Four types for four outcomes: one with a plain player, one without a default program, one
    // whose command is wrapped in env, and one whose player is missing.
    WriteFile(dir.file("data/mime/globs2"), "50:video/x-reelkeeper-test:*.rktest\n50:video/x-orphan:*.rkorphan\n"
                                            "50:video/x-wrapped:*.rkwrap\n50:video/x-gone:*.rkgone\n");
    WriteFile(dir.file("data/applications/rkwrapped.desktop"),
              "[Desktop Entry]\nType=Application\nName=Wrapped\nExec=env GDK_BACKEND=x11 \"" + dir.file("player/play") +
                  "\" %U\n");
    WriteFile(dir.file("data/applications/rkgone.desktop"),
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + dir.file("player/removed") + " %f\n");
    WriteFile(dir.file("config/mimeapps.list"), "[Default Applications]\nvideo/x-reelkeeper-test=rkplayer.desktop\n"
                                                "video/x-wrapped=rkwrapped.desktop\nvideo/x-gone=rkgone.desktop\n");

    // From here on xdg-mime and the platform see only the folders laid out above, so the file
    // types known to the machine cannot take part.
    CScopedDesktopFolders folders(dir.file("data"), dir.file("empty"), dir.file("config"), dir.file("empty"));
    auto platform = MakeLinuxPlatform();

    // The way goes from the extension to a type in globs2, from the type to an entry in
    // mimeapps.list, and from the entry to its Exec value, which is returned with its field code
    // still in place.
    EXPECT_EQ(platform->GetCommandForExtension(".rktest"), wxString(dir.file("player/play") + " %f"));
    // The leading dot is optional and the letter case does not matter.
    EXPECT_EQ(platform->GetCommandForExtension("RKTEST"), wxString(dir.file("player/play") + " %f"));
    EXPECT_EQ(platform->GetCommandForExtension(".rkwrap"),
              wxString("env GDK_BACKEND=x11 \"" + dir.file("player/play") + "\" %U"))
        << "the whole command, not its first word";
    // Type, default and entry all exist here, but the entry's program does not, so no command is
    // offered that could not be started.
    EXPECT_EQ(platform->GetCommandForExtension(".rkgone"), "") << "a player that is not installed";
    EXPECT_EQ(platform->GetCommandForExtension(".rkorphan"), "") << "a type without a default program";
    EXPECT_EQ(platform->GetCommandForExtension(".nosuchext"), "") << "an unknown extension";
}

// The MIME globs and the desktop entries are text from files: one that is
// not strict UTF-8 is refused whole (the log names it), as though it were
// not there, and the next folder answers. The toolkit's own decoder passed
// surrogates and code points above U+10FFFF, and said nothing when it gave
// up on a bad byte.
TEST(LinuxPlatform, a_mime_file_that_is_not_utf8_is_refused_whole_and_told)
{
    if (FindProgram("xdg-mime").empty())
        GTEST_SKIP() << "xdg-mime is not installed";
    TempDir dir;
    for (const char* folder : {"home/mime", "home/applications", "shared/mime", "shared/applications", "config",
                               "empty", "player"})
        std::filesystem::create_directories(dir.file(folder));
    MakeExecutable(dir.file("player/play"), "#!/bin/sh\n");
    MakeExecutable(dir.file("player/other"), "#!/bin/sh\n");
    const std::string globs = dir.file("home/mime/globs2"), entry = dir.file("home/applications/rkplayer.desktop");
    // The shared folder maps the extension to another type and program, and
    // holds another entry of the user's program's name: they answer once
    // the user's own files are refused.
    WriteFile(dir.file("shared/mime/globs2"), "50:video/x-rkshared:*.rkbad\n");
    // The shared rkplayer.desktop has the same name as the user's, so the type's default still
    // leads to an entry after the user's one is refused. rkother.desktop serves the type that the
    // shared globs give.
    for (const char* id : {"rkplayer", "rkother"})
        WriteFile(dir.file("shared/applications/") + id + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=Other\nExec=" + dir.file("player/other") + " %f\n");
    WriteFile(dir.file("config/mimeapps.list"),
              "[Default Applications]\nvideo/x-rkhome=rkplayer.desktop\nvideo/x-rkshared=rkother.desktop\n");
    const std::string goodGlobs = "50:video/x-rkhome:*.rkbad\n";
    const std::string goodEntry = "[Desktop Entry]\nType=Application\nName=Player\nExec=" + dir.file("player/play") +
                                  " %f\n";
    // The two commands tell which folder answered: the first can only come from the user's entry,
    // the second only from a shared one.
    const std::string mine = dir.file("player/play") + " %f", shared = dir.file("player/other") + " %f";
    struct Case {
        const char* tag;
        std::string globs, entry;
        // With the globs refused, the shared file names video/x-rkshared, which leads to
        // rkother.desktop. With the entry refused, the type is still video/x-rkhome and the shared
        // rkplayer.desktop answers. Both roads end at the same program, and the name in the log
        // tells them apart.
        std::string command;
        std::string refused; // the file the log names, or none
    } cases[] = {
        {"both well formed", goodGlobs, goodEntry, mine, ""},
        {"a bad byte on a comment line", goodGlobs + "# caf\xE9\n", goodEntry, shared, globs},
        {"a surrogate", goodGlobs + "50:video/x-rkhome:*.\xED\xA0\x80\n", goodEntry, shared, globs},
        {"above U+10FFFF", "50:video/x-rkhome:*.rkbad\xF4\x90\x80\x80\n" + goodGlobs, goodEntry, shared, globs},
        {"a cut sequence in the entry", goodGlobs, goodEntry + "Name[fr]=Lecteur \xC3\n", shared, entry},
    };
    CScopedDesktopFolders folders(dir.file("home"), dir.file("shared"), dir.file("config"), dir.file("empty"));
    auto platform = MakeLinuxPlatform();
    for (const Case& c : cases) {
        // Both files are written anew for each case, so bad bytes from the case before cannot
        // remain.
        WriteFile(globs, c.globs);
        WriteFile(entry, c.entry);
        // Made after the files are written and inside the loop, so it holds the messages of one
        // lookup only. A case in which both files are well formed must log nothing.
        testsupport::CapturedLog log;
        EXPECT_EQ(platform->GetCommandForExtension(".rkbad").utf8_string(), c.command) << c.tag;
        const std::string told = log.Text();
        if (c.refused.empty())
            EXPECT_EQ(told, "") << c.tag;
        else
            EXPECT_NE(told.find("The file " + c.refused + " was not read: it is not UTF-8 text."), std::string::npos)
                << c.tag << ": " << told;
    }
}

TEST(FakePlatform, records_what_it_was_asked_to_open_and_start)
{
    // While this object lives, Platform() reaches the fake behind it, so nothing is really opened
    // or started.
    CFakePlatformScope fake;
    // The key is the bare extension without its dot; the lookup of ".avi" below finds it all the
    // same, and an extension without an entry gives an empty command.
    fake->m_Programs["avi"] = "/usr/bin/player";
    EXPECT_TRUE(Platform().OpenPath("/films/a.avi"));
    EXPECT_TRUE(Platform().OpenAddress("https://example.org/"));
    EXPECT_TRUE(Platform().StartProcess(Argv({"/usr/bin/player", "/films/a.avi"})));
    EXPECT_EQ(Platform().GetCommandForExtension(".avi"), "/usr/bin/player");
    EXPECT_EQ(Platform().GetCommandForExtension("mkv"), "");
    // Paths and addresses go into one list in the order of the calls, so a test can check the
    // order between the two kinds too.
    EXPECT_EQ(std::vector<wxString>(fake->m_Opened.begin(), fake->m_Opened.end()),
              (std::vector<wxString>{"/films/a.avi", "https://example.org/"}));
    ASSERT_EQ(fake->m_Started.size(), 1u);
    // Each started process is kept as its whole argument vector, with the program at 0 and the
    // file at 1.
    EXPECT_EQ(fake->m_Started[0][1], "/films/a.avi");
}

namespace {

// A socket at `path`, as the user's bus leaves it; closed and removed when
// the object goes.
class CSocketFile {
public:
    // Binding is what creates the file. The check is an EXPECT because the ASSERT forms return
    // from the function, which a constructor does not allow.
    explicit CSocketFile(const std::string& path) : m_Path(path)
    {
        m_Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // copy writes no terminating NUL. The structure was zeroed and one byte is held back, so
        // the path is terminated even when it is too long and gets cut.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    }
    // Closing a bound socket leaves its file in the folder, so the file is removed separately.
    ~CSocketFile()
    {
        ::close(m_Fd);
        ::unlink(m_Path.c_str());
    }

private:
    std::string m_Path;
    int m_Fd = -1;
};

} // namespace

TEST(ToolkitEnvironment, a_session_bus_is_reachable_by_address_socket_or_dbus_launch)
{
    TempDir dir;
    const std::string withSocket = dir.file("run"), withFile = dir.file("run-file"), empty = dir.file("empty");
    const std::string launcher = dir.file("bin"), notExecutable = dir.file("bin-plain");
    for (const std::string& folder : {withSocket, withFile, empty, launcher, notExecutable})
        std::filesystem::create_directory(folder);
    // Declared after the temporary folder and so destroyed before it, which removes the socket
    // while its folder still exists.
    CSocketFile bus(withSocket + "/bus");
    WriteFile(withFile + "/bus", "");
    // The script would fail if it were run. The case that finds it is still expected to be
    // reachable, so having it on the search path is what counts.
    MakeExecutable(launcher + "/dbus-launch", "#!/bin/sh\nexit 1\n");
    WriteFile(notExecutable + "/dbus-launch", "");
    // The launcher lies in the second folder, so the search has to go on past the first.
    const std::string path = empty + ":" + launcher;
    struct Case {
        const char* tag;
        const char* address;
        const char* runtimeDir;
        const char* searchPath;
        bool reachable;
    } cases[] = {
        {"an address", "unix:path=/run/user/1000/bus", nullptr, nullptr, true},
        {"the bus socket in the runtime folder", nullptr, withSocket.c_str(), empty.c_str(), true},
        {"dbus-launch on the search path", "", empty.c_str(), path.c_str(), true},
        {"nothing at all", nullptr, nullptr, nullptr, false},
        {"an empty address, no socket, no launcher", "", empty.c_str(), empty.c_str(), false},
        {"a plain file named bus is no bus", nullptr, withFile.c_str(), empty.c_str(), false},
        {"a dbus-launch that cannot run", nullptr, empty.c_str(), notExecutable.c_str(), false},
    };
    // An address, null or empty, that names no bus leads on to the socket and then to the
    // launcher. Null is allowed for all three arguments, as the row without any of them shows.
    for (const Case& c : cases)
        EXPECT_EQ(SessionBusReachable(c.address, c.runtimeDir, c.searchPath), c.reachable) << c.tag;
}

TEST(ToolkitEnvironment, start_variables_are_set_only_where_the_user_set_none_and_taken_back)
{
    TempDir dir;
    // The three variables leave no way to a bus: no address, and a folder with neither a socket
    // nor a launcher as both runtime folder and search path.
    CScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    CScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    CScopedEnv path("PATH", dir.path().c_str());
    {
        CScopedEnv gl("GDK_GL", nullptr);
        CScopedEnv bridge("NO_AT_BRIDGE", nullptr);
        // Must come before the restoring call, which undoes only what this one set.
        SetToolkitStartVariables();
        EXPECT_STREQ(std::getenv("GDK_GL"), "disable");
        EXPECT_STREQ(std::getenv("NO_AT_BRIDGE"), "1") << "no bus can be reached";
        RestoreToolkitStartVariables();
        EXPECT_EQ(std::getenv("GDK_GL"), nullptr) << "started programs get the user's environment";
        EXPECT_EQ(std::getenv("NO_AT_BRIDGE"), nullptr);
    }
    {
        // Values chosen by the user have to survive both calls. Restoring by simply unsetting the
        // two names would pass the first block and fail in this one.
        CScopedEnv gl("GDK_GL", "gles");
        CScopedEnv bridge("NO_AT_BRIDGE", "0");
        SetToolkitStartVariables();
        RestoreToolkitStartVariables();
        EXPECT_STREQ(std::getenv("GDK_GL"), "gles") << "the user's own choice stays";
        EXPECT_STREQ(std::getenv("NO_AT_BRIDGE"), "0");
    }
    {
        // The address is not connected to; a value being there is enough to count as a bus.
        // NO_AT_BRIDGE must then stay unset, or the accessibility bridge would be switched off
        // although it could work.
        CScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
        CScopedEnv bridge("NO_AT_BRIDGE", nullptr);
        SetToolkitStartVariables();
        EXPECT_EQ(std::getenv("NO_AT_BRIDGE"), nullptr) << "with a bus the bridge loads";
        RestoreToolkitStartVariables();
    }
}

#include "platform/regular_file.h"
#include "platform/sealed_program.h"

namespace {

// What bears a file's name but is no file is refused before and at the
// open, which never waits: a named pipe nobody writes to, a socket, a
// folder, a device, and (where links are not followed) a symbolic link.
TEST(RegularFile, only_regular_files_are_opened_and_a_pipe_never_holds_the_open)
{
    TempDir dir;
    const std::string file = dir.file("file"), pipe = dir.file("pipe"), folder = dir.file("folder"),
                      socketPath = dir.file("socket"), link = dir.file("link");
    WriteFile(file, "bytes");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    // Bound but not listening, which is enough for a file of the socket kind to appear in the
    // folder.
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        // The flags decide what a link means: followed, it leads to the regular file and opens;
        // with O_NOFOLLOW the link itself is judged and refused.
        int flags;
        const char* reason; // nullptr: opened
    };
    const Case cases[] = {
        {file, O_RDONLY, nullptr},
        {link, O_RDONLY, nullptr},
        {link, O_RDONLY | O_NOFOLLOW, "it is a symbolic link, not a file"},
        {pipe, O_RDONLY, "it is a named pipe (FIFO), not a file"},
        {pipe, O_WRONLY, "it is a named pipe (FIFO), not a file"},
        {pipe, O_RDWR, "it is a named pipe (FIFO), not a file"},
        {folder, O_RDONLY, "it is a folder, not a file"},
        {socketPath, O_RDONLY, "it is a socket, not a file"},
        {"/dev/null", O_RDONLY, "it is a device, not a file"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto started = std::chrono::steady_clock::now();
        const int fd = regularfile::Open(c.path, c.flags, 0, &why);
        // A plain open of a pipe for reading waits until someone opens it for writing, and nobody
        // does here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.path;
        if (!c.reason) {
            EXPECT_GE(fd, 0) << c.path << ": " << why;
            // A descriptor opened without waiting carries O_NONBLOCK. It has to be cleared before
            // the caller gets it, since the caller expects ordinary blocking reads and writes.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path << ": left non-blocking";
            ::close(fd);
            continue;
        }
        EXPECT_LT(fd, 0) << c.path;
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(why, c.reason) << c.path << " " << c.flags;
        std::string bytes;
        // The last argument says whether links are followed and is taken from the case's flags, so
        // ReadAll has to refuse the same things as Open.
        EXPECT_FALSE(regularfile::ReadAll(c.path, bytes, 0, !(c.flags & O_NOFOLLOW))) << c.path;
    }
    EXPECT_EQ(regularfile::Problem(pipe), "it is a named pipe (FIFO), not a file");
    EXPECT_EQ(regularfile::Problem(file), "");
    // A missing file is no problem of kind, so the text is empty; an empty answer therefore does
    // not prove that the file exists.
    EXPECT_EQ(regularfile::Problem(dir.file("missing")), "");
    EXPECT_TRUE(regularfile::IsSpecial(pipe));
    // A folder is refused as a file above, yet it does not count as special, so the two questions
    // cannot replace each other.
    EXPECT_FALSE(regularfile::IsSpecial(folder));
    // Bounded reads refuse what is longer.
    std::string bytes, why;
    // The limit is inclusive: the file has five bytes, so a limit of 5 reads it whole and a limit
    // of 4 refuses it instead of returning the first four.
    EXPECT_TRUE(regularfile::ReadAll(file, bytes, 5));
    EXPECT_EQ(bytes, "bytes");
    EXPECT_FALSE(regularfile::ReadAll(file, bytes, 4, true, &why));
    EXPECT_EQ(why, "it is longer than 4 bytes");
    ::close(server);
}

// Where /proc is not mounted a script installer cannot run from its copy in
// memory (its interpreter would be given /dev/fd/<n>, which is not there):
// that is said before anything starts, while a program (ELF) still starts.
TEST(SealedProgram, a_script_without_proc_is_refused_with_its_reason_and_a_program_still_starts)
{
    TempDir dir;
    const std::string record = dir.file("ran");
    SealedProgram script;
    // The first two bytes, "#!", make it a script, which the kernel hands to an interpreter by
    // path. The record file shows later whether it really ran.
    ASSERT_TRUE(script.LoadBytes("#!/bin/sh\nprintf ran > '" + record + "'\n", nullptr));
    SealedProgram program;
    ASSERT_TRUE(program.LoadBytes(ReadFile("/bin/true"), nullptr));

    // Put back however the test ends.
    struct Restore {
        // A failed ASSERT returns from the test at once. The destructor still runs then, so later
        // tests do not inherit the missing folder.
        ~Restore() { SetDescriptorFolder(""); }
    } restore;
    // Points at a folder that was never made, which gives the effect of a system without /proc
    // while the real one stays mounted.
    SetDescriptorFolder(dir.file("no-proc") + "/");
    wxString why;
    EXPECT_FALSE(script.CanStart(&why));
    EXPECT_EQ(why, NoProcText());
    EXPECT_NE(why.Find("/proc is not mounted"), wxNOT_FOUND);
    wxArrayString argv;
    argv.Add("installer");
    argv.Add("/D=/opt/x");
    // Emptied before each call, so the text checked afterwards comes from that call and not from
    // an earlier refusal.
    why.clear();
    EXPECT_LT(script.StartInGroup(argv, &why), 0);
    EXPECT_EQ(why, NoProcText());
    why.clear();
    EXPECT_FALSE(script.StartDetached(argv, &why));
    EXPECT_EQ(why, NoProcText());
    // An ELF program is run straight from its descriptor and needs no path for an interpreter, so
    // the missing folder does not stop it.
    EXPECT_TRUE(program.CanStart(&why)) << why;
    const pid_t pid = program.StartInGroup(argv, &why);
    ASSERT_GT(pid, 0) << why;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // With /proc the script runs as ever.
    SetDescriptorFolder("");
    // The same object that was refused starts now, so the refusal must not be remembered in it and
    // its bytes must still be whole.
    EXPECT_TRUE(script.CanStart(&why)) << why;
    const pid_t ran = script.StartInGroup(argv, &why);
    ASSERT_GT(ran, 0) << why;
    ASSERT_EQ(::waitpid(ran, &status, 0), ran);
    // The wait for the process comes first, so the file is complete when it is read.
    EXPECT_EQ(ReadFile(record), "ran");
}

TEST(KeyboardGroups, a_shortcut_key_is_the_unshifted_latin_reading_of_the_lowest_group_that_has_one)
{
    // Keysyms as X names them: 'p' 0x70, Cyrillic ze 0x6DA, Greek pi 0x7F0.
    struct Row {
        const char* tag;
        // A reading is the group, the shift level and the keysym. For Latin letters and signs the
        // keysym equals the ASCII code, which is why characters can stand in the rows.
        std::vector<KeyReading> readings;
        int key;
    } rows[] = {
        {"us,ru: the P key", {{0, 0, 'p'}, {0, 1, 'P'}, {1, 0, 0x6DA}, {1, 1, 0x6FA}}, 'P'},
        {"ru,us: the Latin group comes second", {{0, 0, 0x6DA}, {0, 1, 0x6FA}, {1, 0, 'p'}, {1, 1, 'P'}}, 'P'},
        {"listed out of order", {{2, 0, 0x7F0}, {1, 0, 'q'}, {0, 0, 0x6DA}}, 'Q'},
        {"the lowest Latin group wins", {{1, 0, 'z'}, {0, 0, 'y'}}, 'Y'},
        {"the shifted level is not the key", {{0, 1, 'P'}, {0, 0, 0x6DA}}, 0},
        {"a digit", {{0, 0, '7'}, {1, 0, '7'}}, '7'},
        {"a sign", {{0, 0, '+'}}, '+'},
        {"no Latin group", {{0, 0, 0x6DA}, {1, 0, 0x7F0}}, 0},
        {"space is no shortcut key", {{0, 0, ' '}}, 0},
        {"a named key", {{0, 0, 0xFF0D}}, 0},
        {"no reading", {}, 0},
    };
    // In the row listed out of order, group 0 offers a Cyrillic letter, so group 1 wins with 'q',
    // returned as 'Q'. The position in the list does not count, and 0 means that no group had a
    // usable reading.
    for (const Row& r : rows)
        EXPECT_EQ(LatinShortcutKey(r.readings), r.key) << r.tag;
    // Without a display (no toolkit in this program) a key reads as nothing.
    EXPECT_TRUE(ReadingsOfHardwareKey(33).empty());
}

// Whether a process runs (a zombie has ended).
bool Runs(pid_t pid)
{
    // For a process that is gone the file cannot be opened, the text stays empty, no parenthesis
    // is found and the answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold blanks or parentheses, so the
    // last one is searched for. In "12 (sh) S 1" the state letter stands two places after it.
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// A group started with a watch ends when its lifeline closes, which the
// end of this process does however it ends and ReleaseGroupWatch does on
// purpose: SIGTERM first, which lets an installer finish what it writes,
// then SIGKILL for a stubborn one and its child after the grace. The
// watcher, a member of the group, keeps no other descriptor of this
// process, so that nothing of it (a pipe, a display's connection) outlives
// it.
TEST(SealedProgram, a_watched_group_ends_when_its_lifeline_closes_and_the_watcher_holds_nothing_else)
{
    TempDir dir;
    struct Case {
        const char* name;
        const char* onTerm; // the script's trap for SIGTERM
        bool killed;        // ended by SIGKILL, else by its own exit on SIGTERM
    };
    const Case cases[] = {
        {"finishes on SIGTERM", "echo term >> '%s'; exit 0", false},
        {"ignores SIGTERM", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pids = dir.file("pids"), record = dir.file("record");
        // Both cases use the same two paths. An old list of ids would end the wait below at once
        // and give the processes of the previous case.
        std::remove(pids.c_str());
        std::remove(record.c_str());
        // The second case gives an empty trap, which tells the shell to ignore SIGTERM, while the
        // first writes a line to the record and exits.
        const std::string trap = wxString::Format(c.onTerm, record).utf8_string();
        SealedProgram script;
        // The background child ignores SIGTERM in both cases, so only the SIGKILL after the grace
        // can end it, even when the shell leaves by itself. The ids are renamed into place so that
        // they are read complete.
        ASSERT_TRUE(script.LoadBytes("#!/bin/sh\ntrap \"" + trap + "\" TERM\n(trap '' TERM; sleep 60) &\necho $$ $! > '" +
                                         pids + ".part'\nmv '" + pids + ".part' '" + pids + "'\nwait\n",
                                     nullptr));
        // A pipe closed on exec: only a process that executes nothing could
        // keep it open in the program's stead.
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        wxArrayString argv;
        argv.Add("installer");
        GroupWatch watch;
        wxString why;
        // The last argument is the grace in milliseconds between the two signals, kept short so
        // that the stubborn case does not slow the run.
        const pid_t pid = script.StartInGroup(argv, &why, &watch, 300);
        ASSERT_GT(pid, 0) << why;
        ASSERT_GT(watch.m_Watcher, 0);
        EXPECT_EQ(::getpgid(watch.m_Watcher), pid) << "the watcher is a member of the group";
        ::close(pipe[1]);
        // This process has just closed its own writing end, so the pipe reports its end once no
        // other process holds one. The started script lost its copy at exec; the watcher has to
        // close its own.
        pollfd readable{pipe[0], POLLIN, 0};
        EXPECT_EQ(::poll(&readable, 1, 10000), 1);
        char byte = 0;
        // 0 bytes means the end of the pipe. Nothing was ever written, so a waiting read would
        // hang; the poll before it sets the limit of ten seconds.
        EXPECT_EQ(::read(pipe[0], &byte, 1), 0) << "someone else holds the pipe";
        ::close(pipe[0]);
        // One deadline serves both waits, the one for the list of ids and the one for the child's
        // end.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(pids) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid_t shell = 0, child = 0;
        std::istringstream(ReadFile(pids)) >> shell >> child;
        // The shell's own id equals the one StartInGroup returned, so the process waited for below
        // is the script itself and not a helper in between.
        ASSERT_EQ(shell, pid);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(Runs(child));
        // Closes the lifeline, which sets off the signals. The process ids had to be read before
        // this, because afterwards the group is on its way out.
        ReleaseGroupWatch(watch);
        EXPECT_EQ(watch.m_Watcher, -1);
        EXPECT_EQ(watch.m_Lifeline, -1);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The wait status tells the endings apart: the stubborn shell must have died from SIGKILL,
        // the other must have left by its own exit 0 after writing its record.
        if (c.killed) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(ReadFile(record), "term\n");
        }
        // The child belongs to the shell, so this process cannot wait for it and has to watch
        // /proc instead. It may outlive the shell by the length of the grace.
        while (Runs(child) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(Runs(child)) << "the group's child lives on";
        // Cleans up after a failed check, so that the child does not sleep on for the rest of its
        // minute.
        if (Runs(child))
            ::kill(child, SIGKILL);
    }

    // A group whose leader ended and was waited for: letting go of its
    // watcher ends nothing else, and leaves no process behind.
    SealedProgram quick;
    ASSERT_TRUE(quick.LoadBytes("#!/bin/sh\nexit 4\n", nullptr));
    wxArrayString argv;
    argv.Add("installer");
    GroupWatch watch;
    wxString why;
    // The grace is a full minute here, so a release that sat it out would show as a long stall.
    const pid_t pid = quick.StartInGroup(argv, &why, &watch, 60000);
    ASSERT_GT(pid, 0) << why;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
    // Copied first because the release sets the member to -1, and waitpid with -1 would ask about
    // any child instead of this one.
    const pid_t watcher = watch.m_Watcher;
    ReleaseGroupWatch(watch);
    // -1 means that the watcher is no longer a child of this process, so the release has already
    // collected it and no zombie is left.
    EXPECT_EQ(::waitpid(watcher, &status, WNOHANG), -1) << "the watcher was not waited for";
}

} // namespace
