// The program's assertion handler: the assertion is written to stderr as
// one line, and the program goes on; no character can make the line itself
// fail.
#include "app/assertions.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

TEST(Assertions, the_line_names_the_place_the_condition_and_the_message)
{
    EXPECT_EQ(AssertionLine("src/common/strconv.cpp", 42, "ToUTF8", "c <= 0x10FFFF",
                            "trying to encode undefined Unicode character"),
              "reelkeeper: assertion failed in ToUTF8 (src/common/strconv.cpp:42): c <= 0x10FFFF: "
              "trying to encode undefined Unicode character");
    // An empty function name is written as "?", and an empty message takes its leading ": " away
    // with it, so the line ends at the condition.
    EXPECT_EQ(AssertionLine("path.cpp", 7, "", "!basedir.empty()", ""),
              "reelkeeper: assertion failed in ? (path.cpp:7): !basedir.empty()");
    // The characters UTF-8 cannot hold are written as "?".
    EXPECT_EQ(AssertionLine("f", 1, "g", "c", "x" + wxString(wxUniChar(0x110000)) + wxString::FromUTF8("\xC3\xA9")),
              "reelkeeper: assertion failed in g (f:1): c: x?\xC3\xA9");
}

TEST(Assertions, the_program_s_handler_writes_to_stderr_and_goes_on)
{
    char path[] = "/tmp/reelkeeper-assert-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // Text still buffered must go out before descriptor 2 is switched, or it would land in the
    // scratch file.
    std::fflush(stderr);
    // dup2 closes the old descriptor 2, so this duplicate is what keeps the real stderr open to be
    // put back.
    const int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    // Setting a handler returns the one in force, which is kept here to be restored after the
    // test.
    const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
    InstallAssertionHandler(AssertionMode::Report);
    bool wentOn = false;
    wxFAIL_MSG("a test assertion");
    wentOn = true;
    wxSetAssertHandler(previous);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string written(4096, '\0');
    // The handler's writes moved the offset that both descriptors share; pread starts at 0
    // regardless, where a plain read would find the end of the file.
    written.resize(static_cast<size_t>(pread(file, &written[0], written.size(), 0)));
    close(file);
    unlink(path);
    EXPECT_TRUE(wentOn);
    EXPECT_NE(written.find("reelkeeper: assertion failed in "), std::string::npos) << written;
    EXPECT_NE(written.find("a test assertion\n"), std::string::npos) << written;
}

TEST(AssertionsDeathTest, the_fuzzers_handler_aborts)
{
    // The block runs in a child process, so the aborting handler is not left installed for other
    // tests.
    EXPECT_DEATH(
        {
            InstallAssertionHandler(AssertionMode::Abort);
            wxFAIL_MSG("fatal here");
        },
        "assertion failed.*fatal here");
}

} // namespace
