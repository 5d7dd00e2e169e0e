// A portable installation of the built program for the tests that run it as
// its own process: a scratch folder in <build>/tests holding the program
// (hard-linked when it can be), "Portable.txt" with every server on the
// loopback interface, a database (the sample one of the build, or one the
// test writes), and the environment a start gets there: home, configuration,
// data and runtime folders inside the folder, no proxy, and an xdg-open first
// on PATH that only records the address it is given.
//
//     testinstall::PortableInstall install("road");
//     ASSERT_TRUE(install.LinkSampleDatabase());
//     install.WriteSettings("auto = N\n");
//     ASSERT_TRUE(install.Start()) << install.program().Error();
//     ...
//     EXPECT_TRUE(install.program().Wait(20)) << install.Messages();
//     EXPECT_EQ(install.Settings().at("maximized"), "Y");
#pragma once

#include "tests/gui/program_process.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testinstall {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The title of the main window of a portable installation.
extern const char* const kPortableTitle;

// Where no server listens (the discard port): the servers' default base.
extern const char* const kNoServer;

// How a start goes.
struct StartOptions {
    std::vector<std::string> m_Arguments;
    // Variables over the installation's own environment (later ones win).
    Environment m_Environment;
    // REELKEEPER_MESSAGES=stderr: messages are written to stderr instead of
    // being shown as windows.
    bool m_MessagesOnStderr = true;
    double m_TimeLimitSeconds = 60;
    // The start's stdout and stderr go to <prefix>out.txt and <prefix>err.txt.
    std::string m_LogPrefix;
};

class PortableInstall {
public:
    // The folder <build>/tests/<name>-XXXXXX with the program, its home and
    // runtime folders, and "Portable.txt" of the servers and "auto = N". It is
    // removed with the installation unless `keepVariable` names a variable
    // set in the environment (to look at it after a failure).
    explicit PortableInstall(const std::string& name, const char* keepVariable = nullptr);
    // Stops the program started by Start, then removes the folder.
    ~PortableInstall();
    PortableInstall(const PortableInstall&) = delete;
    PortableInstall& operator=(const PortableInstall&) = delete;

    const std::filesystem::path& dir() const { return m_Dir; }

    // Links the sample database of the build (<build>/Databases) into the
    // installation; false when the build has not made it.
    bool LinkSampleDatabase();

    struct Movie {
        std::string m_Title;
        int m_Year = 0;
    };
    // A movie database of these persons and movies, from row 1 on (row 0 a
    // placeholder in each).
    void WriteDatabase(const std::vector<std::string>& persons, const std::vector<Movie>& movies);
    // A movie database of `movies` rows ("Movie r", 1950 + r) and `persons`
    // rows ("Person r"), row 0 counted.
    void WriteNumberedDatabase(int movies, int persons);
    // A collection with one movie record, wished, of the database row; the
    // rows of its information view given values.
    void WriteCollection(const std::string& name, int movieRow,
                         const std::vector<std::pair<int, int>>& information = {});

    // "Portable.txt": the text, then every server setting (the site, the page
    // links, the wall viewer and the three picture servers) at a path of its
    // own below `serverBase`.
    void WriteSettings(const std::string& text, const std::string& serverBase = kNoServer);
    static std::string ServerSettings(const std::string& serverBase);
    // "Portable.txt" as it is now, as text and as its values.
    std::string SettingsText() const;
    std::map<std::string, std::string> Settings() const;

    // The environment of a start: the test's, with these over it.
    Environment ProgramEnvironment() const;
    // What Start starts; for a program object of the test's own.
    testprocess::Launch MakeLaunch(const StartOptions& options = StartOptions()) const;
    // Starts the installation's program; false (with program().Error())
    // when it could not be started.
    bool Start(const StartOptions& options = StartOptions());
    testprocess::ProgramProcess& program() { return m_Program; }

    // The start's stderr (its messages, with REELKEEPER_MESSAGES=stderr).
    std::string Messages(const std::string& logPrefix = "") const;
    // The addresses the fake xdg-open was given, in the order of its calls.
    std::vector<std::string> Opened() const;
    std::filesystem::path OpenedLog() const { return m_Dir / "opened.txt"; }

private:
    std::filesystem::path m_Dir;
    bool m_Keep = false;
    // Stopped by the destructor before the folder goes.
    testprocess::ProgramProcess m_Program;
};

// Whether a visible window whose name matches the pattern (xdotool's
// regular expression) appears within the time.
bool WindowAppears(const std::string& pattern, int seconds);

} // namespace testinstall
