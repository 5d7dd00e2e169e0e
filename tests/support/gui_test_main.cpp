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
#include "app/paths.h"
#include "ui/app_support.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>


#include <fontconfig/fontconfig.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
// How glyphs are rendered, written out: grey antialiasing, slight hinting by
// the font's own instructions, no subpixel order, the default LCD filter. The
// reference pictures were drawn so; a machine's own choices (a subpixel
// order or full hinting set system-wide, in the user's fontconfig file or in
// the X resources the toolkit reads) would otherwise change every glyph.
constexpr const char* kRenderEdits =
    "    <edit name=\"antialias\" mode=\"assign\" binding=\"strong\"><bool>true</bool></edit>\n"
    "    <edit name=\"hinting\" mode=\"assign\" binding=\"strong\"><bool>true</bool></edit>\n"
    "    <edit name=\"hintstyle\" mode=\"assign\" binding=\"strong\"><const>hintslight</const></edit>\n"
    "    <edit name=\"autohint\" mode=\"assign\" binding=\"strong\"><bool>false</bool></edit>\n"
    "    <edit name=\"rgba\" mode=\"assign\" binding=\"strong\"><const>none</const></edit>\n"
    "    <edit name=\"lcdfilter\" mode=\"assign\" binding=\"strong\"><const>lcddefault</const></edit>\n";

// The faces the reference pictures were drawn with, by the names the
// program asks for: each is held to its face whatever the machine's rules
// make of the name (an alias that prefers another face, a rule that
// replaces it, a face installed under it).
struct PinnedFace {
    const char* asked;
    const char* drawn;
};
constexpr PinnedFace kPinnedFaces[] = {
    {"Tahoma", "Tahoma"},                   // the program's own, registered from its files
    {"Verdana", "DejaVu Sans"},             // the badges
    {"Arial", "Liberation Sans"},           // the icons' numbers
    {"Liberation Sans", "Liberation Sans"}, // the program's face where Tahoma is missing
    {"DejaVu Sans", "DejaVu Sans"},
    {"Sans", "DejaVu Sans"}, // the toolkit's own texts
    {"sans-serif", "DejaVu Sans"},
};

// The pattern's mark of a pinned name, which the machine's rules neither
// know nor change, however they rewrite the families.
constexpr const char* kPinMark = "reelkeepertestface";

// The FreeType settings the pictures were drawn with (FreeType's own
// defaults): set before the drawing library starts FreeType, whatever
// FREETYPE_PROPERTIES the machine's environment gives (another TrueType
// interpreter, stem darkening) would change every glyph. The programs the
// tests start inherit it.
constexpr const char* kFreeTypeProperties = "truetype:interpreter-version=40 cff:no-stem-darkening=1 "
                                            "type1:no-stem-darkening=1 t1cid:no-stem-darkening=1 "
                                            "autofitter:no-stem-darkening=1";

// The tests' font configuration, in the folder of this run: the machine's
// own (its fonts) and, after everything it sets, the faces and the
// rendering above. Set before anything reads the font configuration.
void PinFontRendering(const std::string& folder)
{
    setenv("FREETYPE_PROPERTIES", kFreeTypeProperties, 1);
    // The configuration the machine would load (FONTCONFIG_FILE when set).
    // Not asked of fontconfig, which would load it on the spot.
    const char* given = std::getenv("FONTCONFIG_FILE");
    const std::string included = given && *given ? given : "/etc/fonts/fonts.conf";
    const std::string path = folder + "/fonts.conf";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    // Each pinned name is marked before the machine's rules run; after them
    // its face comes first, before whatever families they made of it (an
    // alias that prefers another face, a rule that replaces the families),
    // which stay behind it for the glyphs it lacks.
    for (const PinnedFace& face : kPinnedFaces)
        out << "  <match target=\"pattern\">\n    <test name=\"family\"><string>" << face.asked
            << "</string></test>\n"
            << "    <edit name=\"" << kPinMark << "\" mode=\"assign\"><string>" << face.asked
            << "</string></edit>\n  </match>\n";
    out << "  <include ignore_missing=\"no\">" << included << "</include>\n";
    for (const PinnedFace& face : kPinnedFaces)
        out << "  <match target=\"pattern\">\n    <test name=\"" << kPinMark << "\"><string>" << face.asked
            << "</string></test>\n"
            << "    <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>" << face.drawn
            << "</string></edit>\n  </match>\n";
    out << "  <match target=\"pattern\">\n" << kRenderEdits << "  </match>\n"
        << "  <match target=\"font\">\n" << kRenderEdits << "  </match>\n";
    // As Debian's own rules have it: the Vera and DejaVu faces unhinted below
    // 7.5 pixels (their tiny texts, the video standards beside a medium).
    for (const char* family : {"Bitstream Vera Sans", "Bitstream Vera Serif", "Bitstream Vera Sans Mono",
                               "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu LGC Sans",
                               "DejaVu LGC Serif", "DejaVu LGC Sans Mono"})
        out << "  <match target=\"font\">\n    <test name=\"family\"><string>" << family << "</string></test>\n"
            << "    <test compare=\"less\" name=\"pixelsize\"><double>7.5</double></test>\n"
            << "    <edit name=\"hinting\" mode=\"assign\" binding=\"strong\"><bool>false</bool></edit>\n"
            << "  </match>\n";
    out << "</fontconfig>\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "note: the tests' font configuration could not be written to %s\n", path.c_str());
        return;
    }
    setenv("FONTCONFIG_FILE", path.c_str(), 1);
}

// Writes to `path` the family each pinned name is drawn in and the FreeType
// settings glyphs are drawn with, as this process has them once its fonts
// are set up ("Tahoma=Tahoma", "truetype:interpreter-version=40"): the run
// of this program that REELKEEPER_FONT_PROBE asks for, which needs no
// display. 0 when written.
int WriteFontProbe(const char* path)
{
    RegisterProgramFonts();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const PinnedFace& face : kPinnedFaces) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.asked));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        FcChar8* family = nullptr;
        out << face.asked << "="
            << (font && FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch
                    ? reinterpret_cast<const char*>(family)
                    : "(none)")
            << "\n";
        if (font)
            FcPatternDestroy(font);
        FcPatternDestroy(pattern);
    }
    // A FreeType library of its own, set up as the drawing library's is,
    // from the environment.
    using Init = int (*)(void**);
    using Done = int (*)(void*);
    using Get = int (*)(void*, const char*, const char*, void*);
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FT_Init_FreeType"));
    const auto done = reinterpret_cast<Done>(dlsym(RTLD_DEFAULT, "FT_Done_FreeType"));
    const auto get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "FT_Property_Get"));
    void* library = nullptr;
    if (init && done && get && init(&library) == 0) {
        unsigned int version = 0;
        if (get(library, "truetype", "interpreter-version", &version) == 0)
            out << "truetype:interpreter-version=" << version << "\n";
        for (const char* module : {"cff", "type1", "t1cid", "autofitter"}) {
            unsigned char off = 0;
            if (get(library, module, "no-stem-darkening", &off) == 0)
                out << module << ":no-stem-darkening=" << static_cast<int>(off) << "\n";
        }
        done(library);
    }
    out.close();
    return out ? 0 : 1;
}

// The X resources the drawing library takes its glyph rendering from, and
// the toolkit's own settings, say the same as the font configuration:
// whatever xrdb or a desktop's settings daemon set on the display
// ("Xft.rgba: rgb", "Xft.hintstyle: hintfull", "Xft.dpi: 120") or the
// screen reports as its subpixel order. The toolkit has read the display's
// resources when it opened it, the drawing library reads them when it
// first draws on the display: this runs in between, before any window.
void PinDisplayFontSettings()
{
    using DefaultDisplay = Display* (*)();
    using DefaultSettings = void* (*)();
    using SetProperties = void (*)(void*, const char*, ...);
    const auto display = reinterpret_cast<DefaultDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    const auto settings = reinterpret_cast<DefaultSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    const auto set = reinterpret_cast<SetProperties>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!display || !settings || !set || !display() || !settings()) {
        std::fprintf(stderr, "note: the display's font settings could not be pinned\n");
        return;
    }
    // The drawing library asks the display's resource database: it is made
    // again of the display's resource text without its "Xft." lines, and
    // with no subpixel order, so that the screen's is not asked either.
    // Everything else of the text stays.
    Display* x = display();
    std::string kept;
    if (const char* given = XResourceManagerString(x)) {
        const std::string text = given;
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            const size_t name = line.find_first_not_of(" \t");
            if (name == std::string::npos || line.compare(name, 3, "Xft") != 0)
                kept += line + "\n";
            at = end + 1;
        }
    }
    XrmInitialize();
    XrmSetDatabase(x, XrmGetStringDatabase((kept + "Xft.rgba: none\n").c_str()));
    // The toolkit's settings as the application's own, above the display's
    // resources, a settings daemon's and the settings files.
    set(settings(), "gtk-xft-antialias", 1, "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", "gtk-xft-rgba",
        "none", "gtk-xft-dpi", 96 * 1024, static_cast<const char*>(nullptr));
}
// After each test the program's folders are a scratch folder of the whole
// run again: a test that pointed them at a folder of its own, removed with
// the test, would otherwise have the tests after it in the process write
// into that folder's place and leave it behind.
class ProgramFoldersReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!ProgramPaths::IsInitialized())
            return;
        static testsupport::TempDir scratch;
        const wxString root = wxString::FromUTF8(scratch.path()) + "/";
        ProgramPaths::Init(root, root);
    }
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
    testsupport::UseOwnHome();
    static testsupport::TempDir fonts;
    PinFontRendering(fonts.path());
    if (const char* probe = std::getenv("REELKEEPER_FONT_PROBE"); probe && *probe)
        return WriteFontProbe(probe);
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
    PinDisplayFontSettings();
    testsupport::InstallToolkitHooks();
    // The program's fonts are in the configuration before any test reads
    // it, whichever test runs first: a fixture that registered them later
    // would find the text layer set up without them.
    RegisterProgramFonts();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramFoldersReset);
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
