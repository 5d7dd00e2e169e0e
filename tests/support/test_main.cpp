// Entry point of the headless test programs.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    testsupport::InstallToolkitHooks();
    return RUN_ALL_TESTS();
}
