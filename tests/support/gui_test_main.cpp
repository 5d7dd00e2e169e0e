// Entry point of the GUI test program. It runs the program's real windows, so
// it needs a display; without one it fails instead of skipping, so that a run
// without Xvfb never passes for a run of the GUI tests.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
class CTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

wxIMPLEMENT_APP_NO_MAIN(CTestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // As in the program: no window draws with OpenGL.
    setenv("GDK_GL", "disable", 0);
    // Settings written outside portable mode go to a folder of this run,
    // never to the user's own configuration (which other runs share).
    static testsupport::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // Listing the tests (at discovery time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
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
