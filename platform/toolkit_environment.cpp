// The environment variables the program sets for the toolkit's own start.
#include "platform/toolkit_environment.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variables this process set itself, to be taken back.
bool SetGl = false;
bool SetBridge = false;

bool Empty(const char* value) { return !value || !*value; }

} // namespace

bool SessionBusReachable(const char* address, const char* runtimeDir, const char* searchPath)
{
    if (!Empty(address))
        return true;
    struct stat st {};
    if (!Empty(runtimeDir) && ::stat((std::string(runtimeDir) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return true;
    if (Empty(searchPath))
        return false;
    const std::string path = searchPath;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry names the current folder, as the bus library's
        // search takes it.
        std::string folder = end > start ? path.substr(start, end - start) : std::string(".");
        const std::string program = folder + "/dbus-launch";
        if (::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(program.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void SetToolkitStartVariables()
{
    if (!std::getenv("GDK_GL")) {
        ::setenv("GDK_GL", "disable", 0);
        SetGl = true;
    }
    if (!std::getenv("NO_AT_BRIDGE") &&
        !SessionBusReachable(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                             std::getenv("PATH"))) {
        ::setenv("NO_AT_BRIDGE", "1", 0);
        SetBridge = true;
    }
}

void RestoreToolkitStartVariables()
{
    if (SetGl)
        ::unsetenv("GDK_GL");
    if (SetBridge)
        ::unsetenv("NO_AT_BRIDGE");
    SetGl = SetBridge = false;
}
