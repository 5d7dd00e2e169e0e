// Where scratch folders are made: for the tests and the benchmarks alike
// (nothing here needs the test framework).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Who must reach a scratch folder: only the process that made it, or also
// the ordinary user that a test run as root acts as, so that the folder's
// permission bits apply to it.
enum class ScratchReach { Owner, OtherUsers };

// Whether a user that is neither owner nor group may pass every folder from
// the root down to `folder`, `folder` itself included.
inline bool OthersMayPass(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::path at = std::filesystem::canonical(folder, ec);
    if (ec)
        return false;
    for (;;) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (at == at.root_path())
            return true;
        at = at.parent_path();
    }
}

// The folder to make a scratch folder in: the temporary folder, unless the
// scratch folder must be reached by another user and a folder above the
// temporary one is closed to others (a clone under /root, mode 0700). Then
// it is the folder that the test command makes for them in /tmp and removes
// at its end, with whatever a killed test left in it (REELKEEPER_OPEN_TMPDIR),
// else /tmp itself. Only root acts as another user, so only root's scratch
// folders move.
inline std::filesystem::path ScratchParent(ScratchReach reach)
{
    const std::filesystem::path tmp = std::filesystem::temp_directory_path();
    if (reach == ScratchReach::Owner || ::geteuid() != 0 || OthersMayPass(tmp))
        return tmp;
    const char* open = std::getenv("REELKEEPER_OPEN_TMPDIR");
    return open && *open ? std::filesystem::path(open) : std::filesystem::path("/tmp");
}

// Makes a new folder <parent>/<prefix>XXXXXX, mode 0700; "" when it cannot.
inline std::string MakeScratchFolder(const std::string& prefix, ScratchReach reach)
{
    std::string pattern = (ScratchParent(reach) / (prefix + "XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace testsupport
