// Locales a test needs, made in a folder of its own run (LOCPATH), so that
// nothing of the machine's own locales is touched, and the environment of a
// locale set for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

// Compiles the locale `source` (a file of /usr/share/i18n/locales, such as
// "de_DE") in the character set `charmap` into folder/name with localedef,
// from the Debian package "locales"; false (with a test failure naming
// what went wrong) when it could not.
inline bool MakeLocale(const std::string& folder, const std::string& source, const std::string& charmap,
                       const std::string& name)
{
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/" + name;
    const pid_t pid = fork();
    if (pid == 0) {
        // localedef warns of what the source leaves out, and then says so
        // by its exit code: the files it wrote are what counts.
        const char* argv[] = {"localedef", "-i", source.c_str(), "-f", charmap.c_str(), target.c_str(), nullptr};
        execvp(argv[0], const_cast<char**>(argv));
        _exit(127);
    }
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0) {
    }
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        ADD_FAILURE() << "localedef could not run (the package \"locales\" installs it)";
        return false;
    }
    if (!std::filesystem::exists(target + "/LC_CTYPE") || !std::filesystem::exists(target + "/LC_MESSAGES")) {
        ADD_FAILURE() << "localedef made no locale " << name << " from " << source << " in " << charmap
                      << " (exit code " << WEXITSTATUS(status) << ")";
        return false;
    }
    return true;
}

// Sets environment variables for the length of its life (null unsets one)
// and gives back what was there before.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::vector<std::pair<const char*, const char*>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name);
            m_Before.push_back({name, before != nullptr, before ? before : ""});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_Before.rbegin(); it != m_Before.rend(); ++it) {
            if (it->m_Set)
                setenv(it->m_Name.c_str(), it->m_Value.c_str(), 1);
            else
                unsetenv(it->m_Name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Before {
        std::string m_Name;
        bool m_Set;
        std::string m_Value;
    };
    std::vector<Before> m_Before;
};

} // namespace testsupport
