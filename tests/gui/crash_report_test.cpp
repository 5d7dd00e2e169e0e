// The crash handler's two ways: the supported-systems message alone, or the
// closing message with a debug report whose folder is then opened.
#include "shell/app.h"
#include "app/startup.h"
#include "platform/fake_platform.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <vector>

namespace {

// Runs ReportFatalException with the message hook and the platform replaced, so that the tests can
// read which message was shown and which folder was opened. Each test sets up both replacements
// before the call, then checks the returned folder and what was recorded. The unsupported system
// must yield an empty folder and open nothing, the supported one a single new zip in the folder
// opened.
struct MessageCapture {
    MessageCapture()
    {
        m_Previous = StartupMessageHook;
        // The lambda holds this, so the capture must stay where it is until its destructor puts
        // the earlier hook back.
        StartupMessageHook = [this](const wxString& text, const wxString& caption) {
            m_Texts.push_back(caption + "|" + text);
        };
    }
    ~MessageCapture() { StartupMessageHook = m_Previous; }
    std::vector<wxString> m_Texts;
    std::function<void(const wxString&, const wxString&)> m_Previous;
};

TEST(CrashReport, an_unsupported_system_gets_only_the_systems_message)
{
    MessageCapture messages;
    CFakePlatformScope fake;
    wxString folder = ReportFatalException("windows 2000 (nt 5.0)");
    EXPECT_TRUE(folder.empty());
    ASSERT_EQ(messages.m_Texts.size(), 1u);
    EXPECT_EQ(messages.m_Texts[0], wxString("Message|") + UnsupportedSystemText);
    EXPECT_TRUE(fake->m_Opened.empty()) << "no report was written, so none is opened";
}

TEST(CrashReport, linux_counts_as_supported_and_gets_a_report)
{
    MessageCapture messages;
    CFakePlatformScope fake;
    wxArrayString before;
    // Zips already in the temp folder are noted before the call, so that they are neither counted
    // nor deleted below.
    wxDir::GetAllFiles(wxFileName::GetTempDir(), &before, "*.zip", wxDIR_FILES);
    wxString folder = ReportFatalException(wxGetOsDescription().Lower());
    ASSERT_EQ(messages.m_Texts.size(), 1u);
    EXPECT_EQ(messages.m_Texts[0], wxString("Message|") + CrashText);
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(fake->m_Opened.size(), 1u);
    EXPECT_EQ(fake->m_Opened[0], folder);
    // The report stays in the folder that is opened.
    wxArrayString after;
    wxDir::GetAllFiles(folder, &after, "*.zip", wxDIR_FILES);
    int added = 0;
    for (const wxString& r : after)
        if (before.Index(r) == wxNOT_FOUND) {
            ++added;
            wxRemoveFile(r);
        }
    EXPECT_EQ(added, 1);
}

} // namespace
