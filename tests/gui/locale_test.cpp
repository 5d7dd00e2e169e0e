// The program in the user's own locale: the toolkit's dialogs speak the
// user's language while the program's own texts and numbers stay as in the C
// locale, and file names are UTF-8 in every locale (an export named
// "liste-été" under de_DE.ISO-8859-1 is written and opened under its UTF-8
// name, the built program run as its own process). The locales are made
// for the run in a folder of its own (LOCPATH).
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/locales.h"
#include "tests/support/test_support.h"

#include "app/format.h"
#include "app/textkeys.h"
#include "platform/toolkit_environment.h"

#include <wx/string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <libintl.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The process's locale as it was, given back however the test ends.
class SavedLocale {
public:
    SavedLocale() : m_Name(std::setlocale(LC_ALL, nullptr)) {}
    ~SavedLocale() { std::setlocale(LC_ALL, m_Name.c_str()); }

private:
    std::string m_Name;
};

TEST(UserLocale, the_toolkits_dialogs_speak_the_users_language_and_the_programs_texts_and_numbers_stay)
{
    testsupport::TempDir locales;
    ASSERT_TRUE(testsupport::MakeLocale(locales.path(), "de_DE", "UTF-8", "de_DE.UTF-8"));
    const SavedLocale saved;
    const testsupport::ScopedEnvironment environment({{"LOCPATH", locales.path().c_str()},
                                                      {"LC_ALL", "de_DE.UTF-8"},
                                                      {"LANG", "de_DE.UTF-8"},
                                                      {"LANGUAGE", nullptr}});
    SetProgramLocale();

    // The toolkit's own texts (its file and folder choosers' buttons) come
    // from its installed translation.
    EXPECT_STREQ(setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(dgettext("gtk30", "_Cancel"), "_Abbrechen");
    EXPECT_STREQ(dgettext("gtk30", "_Open"), "\xC3\x96_ffnen");

    // The program's numbers, case changes and sorting stay in the C locale.
    for (int category : {LC_NUMERIC, LC_COLLATE, LC_TIME, LC_MONETARY})
        EXPECT_STREQ(setlocale(category, nullptr), "C") << category;
    EXPECT_EQ(wxString::Format("%.1f / 10 %d", 7.5, 1234567), "7.5 / 10 1234567");
    EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_EQ(FormatCents(1999), "$19.99");
    EXPECT_EQ(FormatDate(MakeDateValue(2010, 4, 31)), "MAY 31, 2010");
    EXPECT_EQ(AsciiLower(wxString::FromUTF8("AVI \xC3\x89T\xC3\x89")), wxString::FromUTF8("avi \xC3\x89t\xC3\x89"));
    EXPECT_EQ(MakeSortKey(wxString::FromUTF8("\xC3\x89mile  Zola")), wxString::FromUTF8("\xC3\xA9mile zola"));
    EXPECT_EQ(CompareKeyToTitle(MakeSortKey("emile"), wxString::FromUTF8("\xC3\x89mile")), 0)
        << "accents fold by the program's own groups";
}

// ---------------------------------------------------------------------------

class LatinLocaleRoad : public road::RoadTest {
protected:
    LatinLocaleRoad() : RoadTest("latin1-road") {}
};

TEST_F(LatinLocaleRoad, an_export_under_a_latin1_locale_is_written_and_opened_under_its_utf8_name)
{
    const std::string locales = (m_Install.dir() / "locales").string();
    ASSERT_TRUE(testsupport::MakeLocale(locales, "de_DE", "ISO-8859-1", "de_DE.ISO-8859-1"));
    // The export panel's name, as the user last typed it.
    m_Install.WriteSettings("auto = N\nprint = liste-\xC3\xA9t\xC3\xA9\n");
    testinstall::StartOptions options = UserStart();
    for (const char* variable : {"LC_ALL", "LANG"})
        options.m_Environment.push_back({variable, "de_DE.ISO-8859-1"});
    options.m_Environment.push_back({"LOCPATH", locales});
    const unsigned long id = StartMainWindow(options);
    ASSERT_NE(id, 0u);
    road::Eventually([id] { return road::ActiveWindow() == id; }, 10);
    const road::Placed w = road::PlaceMaximized(id);
    // Laid out for that size before the click comes.
    ASSERT_GE(xwindow::Ping(id, 10), 0) << "the main window does not answer";
    // "Print List" under the movie filter's boxes opens the export panel;
    // Enter exports the list as a text file and opens it.
    road::QuickClick(w.x + 360, w.y + 182);
    unsigned long panel = 0;
    ASSERT_TRUE(road::Eventually([&] { return (panel = xwindow::Find("^Choose file name and type$")) != 0; }, 10))
        << "Print List opened no export panel";
    ASSERT_TRUE(road::Eventually([&] { return road::ActiveWindow() == panel; }, 5)) << "the panel has no keyboard";
    road::Xdotool("key Return");
    const fs::path utf8Name = m_Install.dir() / "Export" / "liste-\xC3\xA9t\xC3\xA9.txt";
    EXPECT_TRUE(road::Eventually([&] { return fs::exists(utf8Name); }, 10)) << m_Install.Messages();
    EXPECT_FALSE(fs::exists(m_Install.dir() / "Export" / "liste-\xE9t\xE9.txt")) << "written under a Latin-1 name";
    EXPECT_TRUE(road::Eventually([&] { return !m_Install.Opened().empty(); }, 10)) << m_Install.Messages();
    EXPECT_EQ(m_Install.Opened(), std::vector<std::string>{utf8Name.string()}) << "handed to xdg-open the same";
    CloseProgram(id);
}

} // namespace
