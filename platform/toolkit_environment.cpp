// The environment variables the program sets for the toolkit's own start.
#include "platform/toolkit_environment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variables this process set itself, to be taken back.
bool SetGl = false;
bool SetBridge = false;

bool Empty(const char* value) { return !value || !*value; }

} // namespace

// Only looks, cheapest test first, and neither connects nor starts anything. A non-empty address
// is taken at its word.
bool SessionBusReachable(const char* address, const char* runtimeDir, const char* searchPath)
{
    if (!Empty(address))
        return true;
    struct stat st {};
    if (!Empty(runtimeDir) && ::stat((std::string(runtimeDir) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return true;
    // Without this return, an empty search path would pass through the loop once as an empty entry
    // and look in the current folder.
    if (Empty(searchPath))
        return false;
    const std::string path = searchPath;
    // The test is <= so that a trailing colon still yields its empty entry: "/bin:" has size 5,
    // the first round leaves start at 5, and the second looks in ".". For "/bin" start becomes 5
    // with size 4, and the loop ends.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry names the current folder, as the bus library's
        // search takes it.
        std::string folder = end > start ? path.substr(start, end - start) : std::string(".");
        const std::string program = folder + "/dbus-launch";
        // A folder can pass the X_OK test too, so the entry must also be a regular file.
        if (::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(program.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void SetToolkitStartVariables()
{
    ::setenv("G_FILENAME_ENCODING", "UTF-8", 1);
    // Only a missing variable is filled in. One set to an empty value counts as the user's choice,
    // and as the flag then stays false, RestoreToolkitStartVariables leaves it alone.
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

wxString NonUtf8LocaleName()
{
    const char* name = nullptr;
    // A variable set to nothing counts as unset, so an empty LC_ALL lets LC_CTYPE decide.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (!Empty(name))
            break;
    }
    if (Empty(name) || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
        return wxString();
    // The character set as the installed locale gives it, else as its name
    // spells it ("de_DE.ISO-8859-1", "de_DE@euro" names none).
    std::string charset;
    // A locale object of its own leaves the process's current locale untouched. The name of the
    // character set is copied before freelocale, since it may go with the object.
    if (locale_t loc = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) {
        charset = ::nl_langinfo_l(CODESET, loc);
        ::freelocale(loc);
    } else if (const char* dot = std::strchr(name, '.')) {
        charset.assign(dot + 1, std::strcspn(dot + 1, "@"));
    }
    std::string folded;
    for (char c : charset)
        if (c != '-' && c != '_')
            folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // "UTF-8" and "utf8" both fold to "utf8". The character set stays empty when the locale is not
    // installed and its name has no dot; nothing is reported then.
    if (charset.empty() || folded == "utf8")
        return wxString();
    return wxString::FromUTF8(name);
}

void SetProgramLocale()
{
    // LC_ALL has to come first: it sets every category and would undo the two calls below.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
}

void RestoreToolkitStartVariables()
{
    if (SetGl)
        ::unsetenv("GDK_GL");
    if (SetBridge)
        ::unsetenv("NO_AT_BRIDGE");
    // Cleared flags make a second call harmless to variables set in the meantime.
    SetGl = SetBridge = false;
}
