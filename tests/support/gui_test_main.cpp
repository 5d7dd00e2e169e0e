// Entry point of the GUI test program. It runs the program's real windows, so
// it needs a display; without one it fails instead of skipping, so that a run
// without Xvfb never passes for a run of the GUI tests.
//
// The test command spreads the GUI tests over several X servers: ctest hands
// each test process one of them as the resource "displays" (see
// scripts/test.sh). Whatever display a process ends on, it holds that
// display's lock file while it runs, so that test processes started side by
// side without ctest's allotment (ctest -j without the resource file, or two
// runs of one build at once on a display given to both) take turns on a
// display rather than share its pointer, keyboard focus and screen.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
class CTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The display of the resource group "displays" that ctest gave this process
// ("id:93,slots:1" names display :93), or empty when it gave none.
std::string AllottedDisplay()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    for (int i = 0; count && i < std::atoi(count); ++i) {
        const std::string group = "CTEST_RESOURCE_GROUP_" + std::to_string(i);
        const char* type = std::getenv(group.c_str());
        const char* given = std::getenv((group + "_DISPLAYS").c_str());
        if (!type || std::strcmp(type, "displays") != 0 || !given)
            continue;
        const std::string text = given;
        const size_t id = text.find("id:");
        if (id == std::string::npos)
            continue;
        const size_t end = text.find(',', id);
        return ":" + text.substr(id + 3, end == std::string::npos ? std::string::npos : end - id - 3);
    }
    return std::string();
}

// Waits for this display's lock and keeps it until the process ends. The
// descriptor is closed on exec, so that a program a test starts never holds
// it. False when the lock file cannot be opened (the tests then run
// unguarded, which is what a lone run needs anyway).
bool LockDisplay(const char* display)
{
    std::string name = display;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    // Beside the test programs in the build folder: nothing is left in the
    // machine's shared temporary folder, where another user's lock file of
    // the same name could not be opened.
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(".");
    folder = folder.substr(0, folder.rfind('/'));
    const std::string path = folder + "/gui-display" + name + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}
} // namespace

wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // As in the program: no window draws with OpenGL.
    setenv("GDK_GL", "disable", 0);
    // Settings written outside portable mode go to a folder of this run,
    // never to the user's own configuration (which other runs share).
    testsupport::UseOwnHome();
    // Listing the tests (at discovery time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // Set before the toolkit opens the display, so that the programs, the
    // screenshots and the X requests of the tests use the same one.
    const std::string allotted = AllottedDisplay();
    if (!allotted.empty())
        setenv("DISPLAY", allotted.c_str(), 1);
    if (const char* display = std::getenv("DISPLAY"); display && *display && !LockDisplay(display))
        std::fprintf(stderr, "note: no lock on display %s; run no other GUI test on it meanwhile\n", display);
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "GUI tests need a display (start Xvfb and set DISPLAY)\n");
        return 1;
    }
    testsupport::InstallToolkitHooks();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
