// Entry point of the headless test programs.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Settings written outside portable mode go to a folder of this run,
    // never to the user's own configuration (which other runs share).
    testsupport::UseOwnHome();
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    testsupport::InstallToolkitHooks();
    return RUN_ALL_TESTS();
}
