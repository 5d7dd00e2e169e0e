// The things that may bear a file's name without being a file the program
// may read, each with the reason the program gives for it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

struct NotAFile {
    const char* tag;
    std::function<void(const std::string& path)> make;
    const char* reason;
};

inline std::vector<NotAFile> ThingsThatAreNoFile()
{
    return {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         "it is a named pipe (FIFO), not a file"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); },
         "it is a folder, not a file"},
        {"a loop of links", [](const std::string& path) { std::filesystem::create_symlink(path, path); },
         "Too many levels of symbolic links"},
    };
}

} // namespace testsupport
