// The program's typeface: the Tahoma faces registered at start-up, bold that
// renders bold, tab captions narrow enough to leave the separators between
// the tabs in view, and the tests' faces held whatever a machine installs.
#include "tests/gui/gui_fixture.h"

#include "ui/button.h"
#include "ui/message_panel.h"

#include <wx/dcmemory.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace guitest;

namespace {

class FontsTest : public ShellTest {};

// The number of dark pixels and the inked width of a text drawn black on
// white in the font.
struct Ink {
    int pixels = 0;
    int width = 0;
};

Ink InkOf(const wxFont& font, const wxString& text)
{
    wxBitmap bitmap(400, 40);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, 5, 5);
    }
    wxImage image = bitmap.ConvertToImage();
    Ink ink;
    int left = 400, right = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.GetRed(x, y) < 128) {
                ++ink.pixels;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ink.width = right < left ? 0 : right - left + 1;
    return ink;
}

TEST_F(FontsTest, the_tahoma_faces_are_registered_and_chosen)
{
    EXPECT_EQ(ProgramFontFace(), "Tahoma");
    wxFont regular = ProgramFont(8);
    wxFont bold = ProgramFont(8, true);
    EXPECT_EQ(regular.GetFaceName(), "Tahoma");
    EXPECT_EQ(bold.GetFaceName(), "Tahoma");
    EXPECT_EQ(bold.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(regular.GetPointSize(), 8);
}

TEST_F(FontsTest, bold_headings_render_bold)
{
    for (int points : {8, 10, 16}) {
        Ink regular = InkOf(ProgramFont(points), "Owned Videos");
        Ink bold = InkOf(ProgramFont(points, true), "Owned Videos");
        ASSERT_GT(regular.pixels, 0) << points;
        // Tahoma Bold has strokes about twice as thick and runs wider.
        EXPECT_GT(bold.pixels, regular.pixels * 13 / 10) << points << " pt: " << bold.pixels << " vs "
                                                         << regular.pixels;
        EXPECT_GT(bold.width, regular.width) << points;
    }
}

TEST_F(FontsTest, tab_captions_keep_the_separators_between_the_tabs_in_view)
{
    CFrameMain* main = MakeMain(900, 650);
    // The first list tab ends before the first separator, the second before
    // the second.
    CButton* first = main->m_TabButtons[0];
    CButton* second = main->m_TabButtons[1];
    EXPECT_LT(first->GetPosition().x + first->m_Width, 150) << "width " << first->m_Width;
    EXPECT_LT(second->GetPosition().x + second->m_Width, 270) << "width " << second->m_Width;
    EXPECT_GT(main->m_TabButtons[2]->GetPosition().x, 270);

    // Composed as the window shows them (the band, then every tab over
    // it), the separators stay black pixels of the tab band.
    wxBitmap band(main->m_ClientWidth, 26);
    {
        wxMemoryDC dc(band);
        main->DrawShell(dc);
        for (CButton* tab : main->m_TabButtons) {
            dc.SetDeviceOrigin(tab->GetPosition().x, tab->GetPosition().y);
            tab->Draw(dc);
        }
    }
    for (int x : {150, 270})
        for (int y : {6, 12, 19})
            EXPECT_TRUE(SameColour(PixelAt(band, x, y), *wxBLACK))
                << "separator at " << x << "," << y << ": " << ColourText(PixelAt(band, x, y));
}

// The family fontconfig gives a pattern in the configuration.
std::string MatchedFamily(FcConfig* config, const char* asked)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(asked));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string family = "(none)";
    FcChar8* name = nullptr;
    if (font && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (font)
        FcPatternDestroy(font);
    return family;
}

// On a machine whose "Verdana" is another face (installed under that name,
// or made of it by an alias that prefers another face, as here) the tests'
// configuration still draws the badges' "Verdana" in DejaVu Sans, as the
// reference pictures were drawn, and leaves the other faces as they were.
TEST_F(FontsTest, the_faces_the_pictures_were_drawn_with_hold_against_the_machines_aliases)
{
    const char* pinned = std::getenv("FONTCONFIG_FILE");
    ASSERT_TRUE(pinned && *pinned);
    std::string tests = testsupport::ReadFile(pinned);
    const size_t include = tests.find("<include");
    ASSERT_NE(include, std::string::npos) << tests;
    const size_t from = tests.find('>', include) + 1;
    const size_t to = tests.find("</include>", from);
    ASSERT_NE(to, std::string::npos) << tests;
    const std::string machine = tests.substr(from, to - from);

    testsupport::TempDir dir;
    std::string aliased = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<fontconfig>\n  <include ignore_missing=\"no\">" + machine + "</include>\n";
    aliased += "  <alias binding=\"same\"><family>Verdana</family><prefer><family>Liberation Sans</family></prefer>"
               "</alias>\n"
               "  <alias binding=\"same\"><family>Tahoma</family><prefer><family>DejaVu Sans</family></prefer>"
               "</alias>\n</fontconfig>\n";
    testsupport::WriteFile(dir.file("machine.conf"), aliased);
    tests.replace(from, to - from, dir.file("machine.conf"));

    FcConfig* config = FcConfigCreate();
    ASSERT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(tests.c_str()), FcTrue));
    ASSERT_TRUE(FcConfigBuildFonts(config));
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    const struct {
        const char* asked;
        const char* drawn;
    } cases[] = {
        {"Verdana:weight=bold:pixelsize=7", "DejaVu Sans"}, // the badges' 5-point bold
        {"Verdana", "DejaVu Sans"},
        {"Liberation Sans", "Liberation Sans"}, // the alias's own face
        {"Tahoma:weight=bold", "Tahoma"},
        {"Tahoma", "Tahoma"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchedFamily(config, c.asked), c.drawn) << c.asked;
    FcConfigDestroy(config);
}

// The test program started on a machine that makes other faces of the
// pictures' names (by an alias that prefers another face, and by a rule that
// replaces the name) and asks FreeType for its older TrueType interpreter
// and for stem darkening: once its fonts are set up it still draws each
// name in the face the pictures were drawn with, with FreeType's own
// settings.
TEST_F(FontsTest, the_test_program_draws_the_pictures_faces_whatever_the_machines_fonts_and_freetype_settings)
{
    const char* pinned = std::getenv("FONTCONFIG_FILE");
    ASSERT_TRUE(pinned && *pinned);
    const std::string tests = testsupport::ReadFile(pinned);
    const size_t include = tests.find("<include");
    ASSERT_NE(include, std::string::npos) << tests;
    const size_t from = tests.find('>', include) + 1;
    const size_t to = tests.find("</include>", from);
    ASSERT_NE(to, std::string::npos) << tests;
    testsupport::TempDir dir;
    std::string machine = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                          "<fontconfig>\n  <include ignore_missing=\"no\">" +
                          tests.substr(from, to - from) + "</include>\n";
    for (const char* name : {"Tahoma", "Arial", "sans-serif", "Sans"})
        machine += std::string("  <alias binding=\"strong\"><family>") + name +
                   "</family><prefer><family>Liberation Serif</family></prefer></alias>\n";
    for (const char* name : {"Verdana", "Liberation Sans", "DejaVu Sans"})
        machine += std::string("  <match target=\"pattern\"><test name=\"family\"><string>") + name +
                   "</string></test><edit name=\"family\" mode=\"assign_replace\" binding=\"strong\">"
                   "<string>DejaVu Serif</string></edit></match>\n";
    machine += "</fontconfig>\n";
    testsupport::WriteFile(dir.file("machine.conf"), machine);

    // The environment of this process but for the machine's settings.
    const auto replaced = [](const char* variable) {
        for (const char* name : {"FONTCONFIG_FILE=", "FREETYPE_PROPERTIES=", "REELKEEPER_FONT_PROBE="})
            if (std::strncmp(variable, name, std::strlen(name)) == 0)
                return true;
        return false;
    };
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v)
        if (!replaced(*v))
            variables.push_back(*v);
    variables.push_back("FONTCONFIG_FILE=" + dir.file("machine.conf"));
    variables.push_back("FREETYPE_PROPERTIES=truetype:interpreter-version=35 cff:no-stem-darkening=0 "
                        "autofitter:no-stem-darkening=0");
    variables.push_back("REELKEEPER_FONT_PROBE=" + dir.file("probe.txt"));
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    char program[] = "tests_gui";
    char* arguments[] = {program, nullptr};

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string probe = testsupport::ReadFile(dir.file("probe.txt"));
    for (const char* line :
         {"Tahoma=Tahoma\n", "Verdana=DejaVu Sans\n", "Arial=Liberation Sans\n", "Liberation Sans=Liberation Sans\n",
          "DejaVu Sans=DejaVu Sans\n", "Sans=DejaVu Sans\n", "sans-serif=DejaVu Sans\n",
          "truetype:interpreter-version=40\n", "cff:no-stem-darkening=1\n", "autofitter:no-stem-darkening=1\n"})
        EXPECT_NE(probe.find(line), std::string::npos) << line << "in:\n" << probe;
}

} // namespace
