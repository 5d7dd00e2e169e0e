// Starts of a fresh portable copy as desktops other than a bare X server
// give them: a Wayland compositor (sway on its headless backend, started by
// the test in a folder of its own), and a start-up message before the main
// window under X11 and openbox. The window passes through sizes it holds
// only for a moment before its maximized one (on Wayland the maximized
// state comes with the restored size first); what the grids store at exit
// must be what the maximized window shows.
#include "tests/gui/portable_install.h"
#include "tests/gui/reference_picture.h"
#include "tests/gui/program_process.h"
#include "tests/gui/road_steps.h"
#include "tests/gui/x_window.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using road::Eventually;

namespace {

// The columns the automatic layout gives the movie and the person grids of
// the slots of a main window whose client area is that wide: a slot is
// (width - 30) / 2 wide, its grid 20 less, and a cell of 131 (movies) or
// 144 (persons) pixels beside the scroll bar's 18.
int MovieColumns(int clientWidth) { return std::max(1, ((clientWidth - 30) / 2 - 38) / 131); }
int PersonColumns(int clientWidth) { return std::max(1, ((clientWidth - 30) / 2 - 38) / 144); }

// The lines of the program's stderr that the toolkit wrote as a warning or
// a critical message ("Gdk-WARNING **", "Gtk-CRITICAL **", ...).
std::string ToolkitWarnings(const std::string& err)
{
    std::istringstream in(err);
    std::string line, found;
    int count = 0;
    static const std::regex warning("(Gdk|Gtk|GLib|GLib-GObject|Pango|GdkPixbuf)-(WARNING|CRITICAL)");
    while (std::getline(in, line))
        if (std::regex_search(line, warning) && ++count <= 3)
            found += line + "\n";
    if (count > 3)
        found += "... " + std::to_string(count) + " lines in all\n";
    return found;
}

// sway on its headless backend, in a folder of its own: its runtime folder
// (with its Wayland and IPC sockets) and its configuration. sway refuses to
// run as root: run as root, the test starts it as an ordinary user (65534).
class HeadlessSway {
public:
    HeadlessSway()
    {
        m_AsOtherUser = ::geteuid() == 0;
        m_Dir = testsupport::MakeScratchFolder("reelkeeper-sway-", m_AsOtherUser ? testsupport::ScratchReach::OtherUsers
                                                                                : testsupport::ScratchReach::Owner);
    }
    ~HeadlessSway()
    {
        m_Process.Stop();
        std::error_code ignored;
        if (!m_Dir.empty())
            fs::remove_all(m_Dir, ignored);
    }

    // Starts sway on one 1280 x 1024 output and returns once its sockets
    // are there; false (with Error()) when it does not come.
    bool Start()
    {
        if (m_Dir.empty())
            return Fail("no scratch folder for sway");
        const fs::path run = m_Dir / "run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        testsupport::WriteFile((m_Dir / "sway.conf").string(),
                               "xwayland disable\noutput HEADLESS-1 resolution 1280x1024\n");
        testprocess::Launch launch;
        launch.m_Program = "sway";
        launch.m_Arguments = {"-c", (m_Dir / "sway.conf").string()};
        if (m_AsOtherUser) {
            fs::permissions(m_Dir, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
            fs::permissions(m_Dir / "sway.conf", fs::perms::others_read, fs::perm_options::add);
            if (::chown(run.c_str(), 65534, 65534) != 0)
                return Fail("the runtime folder cannot be given to user 65534");
            launch.m_Program = "setpriv";
            launch.m_Arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "sway", "-c",
                                  (m_Dir / "sway.conf").string()};
        }
        launch.m_Directory = m_Dir.string();
        launch.m_Environment = {{"HOME", m_Dir.string()},
                                {"XDG_CONFIG_HOME", m_Dir.string()},
                                {"XDG_RUNTIME_DIR", run.string()},
                                {"WLR_BACKENDS", "headless"},
                                {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                {"WLR_RENDERER", "pixman"}};
        launch.m_Unset = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SWAYSOCK"};
        launch.m_Stdout = launch.m_Stderr = (m_Dir / "sway.log").string();
        launch.m_TimeLimitSeconds = 180;
        if (!m_Process.Start(launch))
            return Fail(m_Process.Error() + " (scripts/setup.sh installs sway)");
        const bool up = Eventually(
            [&] {
                std::error_code ec;
                for (const auto& entry : fs::directory_iterator(run, ec)) {
                    const std::string name = entry.path().filename().string();
                    if (entry.is_socket(ec) && name.rfind("wayland-", 0) == 0)
                        m_Socket = entry.path().string();
                    if (entry.is_socket(ec) && name.rfind("sway-ipc.", 0) == 0)
                        m_Ipc = entry.path().string();
                }
                return !m_Socket.empty() && !m_Ipc.empty();
            },
            20);
        if (!up)
            return Fail("sway did not start: " + testsupport::ReadFile((m_Dir / "sway.log").string()));
        return true;
    }
    const std::string& Error() const { return m_Error; }
    // The Wayland display to name in WAYLAND_DISPLAY (a path).
    const std::string& Socket() const { return m_Socket; }
    // A sway command through its IPC socket; what swaymsg wrote.
    std::string Command(const std::string& command) const
    {
        return road::Run("swaymsg -s '" + m_Ipc + "' '" + command + "' 2>&1");
    }

private:
    bool Fail(const std::string& error)
    {
        m_Error = error;
        return false;
    }
    bool m_AsOtherUser = false;
    fs::path m_Dir;
    std::string m_Socket, m_Ipc, m_Error;
    testprocess::ProgramProcess m_Process;
};

// The last size the compositor gave the window (xdg_toplevel.configure,
// not 0 x 0), and whether the program has drawn itself at it since
// (xdg_surface.set_window_geometry of that size after it), in the protocol
// log WAYLAND_DEBUG=client writes.
struct Configured {
    int width = 0, height = 0;
    bool drawn = false;
};
Configured LastConfigure(const std::string& log)
{
    Configured c;
    static const std::regex configure(R"(xdg_toplevel@\d+\.configure\((\d+), (\d+),)");
    size_t at = std::string::npos;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), configure); it != std::sregex_iterator(); ++it) {
        const int w = std::stoi((*it)[1]), h = std::stoi((*it)[2]);
        if (w > 0 && h > 0) {
            c.width = w;
            c.height = h;
            at = static_cast<size_t>(it->position() + it->length());
        }
    }
    if (at != std::string::npos)
        c.drawn = log.find("set_window_geometry(0, 0, " + std::to_string(c.width) + ", " + std::to_string(c.height) +
                               ")",
                           at) != std::string::npos;
    return c;
}

} // namespace

// A fresh portable copy with only WAYLAND_DISPLAY set: its window is tiled
// to the whole output, and the grids it laid out store the columns of that
// size, not those of the 795 x 550 restored size GTK reports with the
// maximized state first. The close the compositor asks for ends the program
// as its close box does, with no toolkit warning on its stderr.
TEST(WaylandDesktop, a_fresh_copy_stores_the_columns_of_its_tiled_window_and_closes_without_a_toolkit_warning)
{
    HeadlessSway sway;
    ASSERT_TRUE(sway.Start()) << sway.Error();
    testinstall::PortableInstall install("wayland", "REELKEEPER_KEEP_ROAD");
    ASSERT_TRUE(install.LinkSampleDatabase()) << "the build makes the sample database";
    install.WriteSettings("auto = N\n");
    testinstall::StartOptions options;
    options.m_MessagesOnStderr = false;
    options.m_TimeLimitSeconds = 90;
    options.m_Environment = {{"WAYLAND_DISPLAY", sway.Socket()}, {"WAYLAND_DEBUG", "client"}};
    testprocess::Launch launch = install.MakeLaunch(options);
    for (const char* name : {"DISPLAY", "GDK_BACKEND", "WAYLAND_SOCKET", "XAUTHORITY"})
        launch.m_Unset.push_back(name);
    testprocess::ProgramProcess program;
    ASSERT_TRUE(program.Start(launch)) << program.Error();

    Configured shown;
    ASSERT_TRUE(Eventually(
        [&] {
            shown = LastConfigure(install.Messages());
            return shown.drawn && shown.width > 1000;
        },
        60))
        << "the window was not drawn at the output's size (" << shown.width << " x " << shown.height << ")";
    EXPECT_NE(sway.Command("[app_id=\"reelkeeper\"] kill").find("\"success\": true"), std::string::npos);
    ASSERT_TRUE(program.Wait(30)) << "the program did not end on the compositor's close";
    EXPECT_EQ(program.ExitCode(), 0);

    const auto s = install.Settings();
    ASSERT_TRUE(s.count("Columns.Item.Filtered") && s.count("Columns.Person")) << install.SettingsText();
    EXPECT_EQ(std::stoi(s.at("Columns.Item.Filtered")), MovieColumns(shown.width)) << "window " << shown.width;
    EXPECT_EQ(std::stoi(s.at("Columns.Person")), PersonColumns(shown.width)) << "window " << shown.width;
    EXPECT_EQ(s.at("maximized"), "Y");
    EXPECT_EQ(ToolkitWarnings(install.Messages()), "");
}

namespace {

class StartupMessageRoad : public road::RoadTest {
protected:
    StartupMessageRoad() : RoadTest("startup-message") {}
};

} // namespace

// A message at start-up (the last exit could not save the collection) holds
// the start until it is answered; the main window that then opens maximized
// stores the columns of its maximized size.
TEST_F(StartupMessageRoad, the_grids_after_a_start_up_message_store_the_columns_of_the_maximized_window)
{
    m_Install.WriteSettings("auto = N\n");
    // The note an exit leaves beside the working copy when it could not save.
    std::string workingCopy = (m_Install.dir() / "MyReelkeeping.reel").string();
    std::replace(workingCopy.begin(), workingCopy.end(), '/', '_');
    std::replace(workingCopy.begin(), workingCopy.end(), ' ', '_');
    fs::create_directories(m_Install.dir() / "Tmp");
    testsupport::WriteFile((m_Install.dir() / "Tmp" / (workingCopy + ".unsaved.txt")).string(),
                           "No space left on device");

    m_Program = std::make_unique<testprocess::ProgramProcess>();
    ASSERT_TRUE(m_Program->Start(m_Install.MakeLaunch(UserStart()))) << m_Program->Error();
    ASSERT_TRUE(testinstall::WindowAppears("^Message$", 30)) << m_Install.Messages();
    const unsigned long message = xwindow::Find("^Message$");
    ASSERT_NE(message, 0u);
    ASSERT_TRUE(xwindow::RequestClose(message));

    unsigned long id = 0;
    ASSERT_TRUE(Eventually([&id] { return (id = xwindow::Find(testinstall::kPortableTitle)) != 0; }, 30))
        << m_Install.Messages();
    const int screenWidth = wxGetDisplaySize().GetWidth();
    road::Placed w;
    ASSERT_TRUE(Eventually(
        [&] {
            w = road::Place(id);
            return w.width == screenWidth;
        },
        20))
        << "not maximized: " << w.width;
    // The movie page is laid out for that width once the right edge of the
    // window shows it (its background and texts), not the plain margin of a
    // narrower layout.
    const auto colours = [](const std::vector<unsigned long>& grab) {
        std::vector<unsigned long> sorted = grab;
        std::sort(sorted.begin(), sorted.end());
        return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    };
    const std::vector<unsigned long> edge = road::Settled(
        w.x + w.width - 40, w.y + 40, 28, 200, [&](const std::vector<unsigned long>& g) { return colours(g) > 3; }, 20);
    ASSERT_GT(colours(edge), 3) << "the movie page is not drawn at the window's right edge";
    CloseProgram(id);

    const auto s = m_Install.Settings();
    EXPECT_EQ(std::stoi(s.at("Columns.Item.Filtered")), MovieColumns(w.width)) << "window " << w.width;
    EXPECT_EQ(std::stoi(s.at("Columns.Person")), PersonColumns(w.width)) << "window " << w.width;
}

namespace {

class TextScaleRoad : public road::RoadTest {
protected:
    TextScaleRoad() : RoadTest("text-scale") {}
};

// The left slot of the main window at start, in window coordinates.
wxRect LeftSlot() { return wxRect(0, 0, 505, 760); }

// That slot as the 96-dpi reference picture of the main window at start
// draws it (not Ok when the picture cannot be read). The PNG reader is
// taken away again if this added it.
wxImage LeftSlotAt96Dpi()
{
    const bool added = !wxImage::FindHandler(wxBITMAP_TYPE_PNG);
    if (added)
        wxImage::AddHandler(new wxPNGHandler);
    wxImage reference;
    const bool read =
        reference.LoadFile(guitest::ReferencePictureFolder() + "/main_window_start.png", wxBITMAP_TYPE_PNG);
    if (added)
        wxImage::RemoveHandler("PNG file");
    return read ? reference.GetSubImage(LeftSlot()) : wxImage();
}

} // namespace

// The built program under a desktop's text scale of 1.25 and 1.5
// (GDK_DPI_SCALE, as a settings daemon's "Large Text" sets the same
// resolution): the tabs, the encyclopedia's heading and the movie grid of
// the left slot are drawn as the 96-dpi reference picture of the main window
// at start draws them, nothing cut, nothing grown into its neighbour.
TEST_F(TextScaleRoad, the_left_slot_and_the_tabs_are_drawn_as_at_96_dpi_under_a_larger_text_scale)
{
    const wxRect slot = LeftSlot();
    const wxImage wanted = LeftSlotAt96Dpi();
    ASSERT_TRUE(wanted.IsOk());
    // The grid bar's wall icon, which only a start of the program shows.
    const wxRect wallIcon(464, 720, 24, 24);
    for (const char* scale : {"1.25", "1.5"}) {
        SCOPED_TRACE(std::string("GDK_DPI_SCALE=") + scale);
        // The window's size is the reference picture's (the size stored is
        // the frame's, openbox's title bar and borders included).
        m_Install.WriteSettings("auto = N\nmaximized = N\nwidth = 1002\nheight = 785\nx = 0\ny = 0\n");
        testinstall::StartOptions options = UserStart();
        options.m_Environment = {{"GDK_DPI_SCALE", scale}};
        const unsigned long id = StartMainWindow(options);
        ASSERT_NE(id, 0u);
        // Openbox passes the window through its smallest size on the way.
        road::Placed w;
        ASSERT_TRUE(Eventually(
            [&] {
                w = road::Place(id);
                return w.width == 1000 && w.height == 760;
            },
            20))
            << w.width << " x " << w.height << "\n" << m_Install.Messages();
        road::Xdotool("mousemove 1275 1019");
        wxImage shown;
        guitest::PictureDifference difference;
        const bool drawn = Eventually(
            [&] {
                shown = road::GrabImage(w.x + slot.x, w.y + slot.y, slot.width, slot.height);
                difference = guitest::ComparePictures(wanted, shown, {wallIcon});
                return !difference.m_SizeDiffers && difference.m_Pixels == 0;
            },
            20);
        if (!drawn) {
            const fs::path output = fs::path(guitest::NewPictureFolder()).parent_path();
            fs::create_directories(output);
            const std::string saved = (output / (std::string("text_scale_") + scale + ".png")).string();
            shown.SaveFile(saved, wxBITMAP_TYPE_PNG);
            ADD_FAILURE() << difference.m_Pixels << " pixels differ from main_window_start.png's left slot in "
                          << saved;
        }
        CloseProgram(id);
    }
}

namespace {

// An X server of the test's own, whose resources the test sets as a
// desktop's settings do (xrdb), kept from its first client to its last
// (-noreset), so that the program reads them when it opens the display.
class OwnXServer {
public:
    explicit OwnXServer(const fs::path& folder) : m_Folder(folder) {}
    ~OwnXServer() { m_Process.Stop(); }

    bool Start(const std::string& resources)
    {
        testprocess::Launch launch;
        launch.m_Program = "Xvfb";
        launch.m_Arguments = {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
        launch.m_Stdout = (m_Folder / "xvfb-display.txt").string();
        launch.m_Stderr = (m_Folder / "xvfb.log").string();
        launch.m_TimeLimitSeconds = 180;
        if (!m_Process.Start(launch))
            return false;
        if (!Eventually(
                [&] {
                    const std::string number = testsupport::ReadFile(launch.m_Stdout);
                    if (number.empty() || number.back() != '\n')
                        return false;
                    m_Display = ":" + number.substr(0, number.size() - 1);
                    return true;
                },
                20))
            return false;
        const std::string file = (m_Folder / "resources.txt").string();
        testsupport::WriteFile(file, resources);
        road::Run("DISPLAY=" + m_Display + " xrdb -nocpp -merge '" + file + "' 2>&1");
        return road::Run("DISPLAY=" + m_Display + " xrdb -query 2>&1").find(resources.substr(0, resources.find(':'))) !=
               std::string::npos;
    }
    const std::string& Display() const { return m_Display; }

    // The pixels of a rectangle of its screen.
    wxImage Picture(const wxRect& r) const
    {
        wxImage image;
        ::Display* d = XOpenDisplay(m_Display.c_str());
        if (!d)
            return image;
        XImage* x = XGetImage(d, DefaultRootWindow(d), r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
        if (x) {
            image.Create(r.width, r.height);
            unsigned char* rgb = image.GetData();
            for (int j = 0; j < r.height; ++j)
                for (int i = 0; i < r.width; ++i) {
                    const unsigned long pixel = XGetPixel(x, i, j);
                    *rgb++ = static_cast<unsigned char>(pixel >> 16);
                    *rgb++ = static_cast<unsigned char>(pixel >> 8);
                    *rgb++ = static_cast<unsigned char>(pixel);
                }
            XDestroyImage(x);
        }
        XCloseDisplay(d);
        return image;
    }

private:
    fs::path m_Folder;
    std::string m_Display;
    testprocess::ProgramProcess m_Process;
};

} // namespace

// The built program on a display whose resources say "Xft.dpi: 120" or
// "Xft.dpi: 144" (GNOME's "Large Text" and more): the left slot of its
// window is drawn as the 96-dpi reference picture draws it. The window
// stands at the screen's corner at the reference's size (no window manager).
TEST(OwnDisplayTextScale, the_left_slot_is_drawn_as_at_96_dpi_on_a_display_of_a_larger_xft_dpi)
{
    const wxRect slot = LeftSlot();
    const wxImage wanted = LeftSlotAt96Dpi();
    ASSERT_TRUE(wanted.IsOk());
    const wxRect wallIcon(464, 720, 24, 24);
    for (const int dpi : {120, 144}) {
        SCOPED_TRACE("Xft.dpi: " + std::to_string(dpi));
        testinstall::PortableInstall install("xft-dpi", "REELKEEPER_KEEP_ROAD");
        ASSERT_TRUE(install.LinkSampleDatabase()) << "the build makes the sample database";
        install.WriteSettings("auto = N\nmaximized = N\nwidth = 1000\nheight = 760\nx = 0\ny = 0\n");
        OwnXServer server(install.dir());
        ASSERT_TRUE(server.Start("Xft.dpi: " + std::to_string(dpi) + "\n"))
            << "no X server with the resource (scripts/setup.sh installs xvfb and x11-xserver-utils)";
        testinstall::StartOptions options;
        options.m_TimeLimitSeconds = 90;
        options.m_Environment = {{"DISPLAY", server.Display()}, {"GDK_BACKEND", "x11"}};
        testprocess::Launch launch = install.MakeLaunch(options);
        launch.m_Unset.push_back("WAYLAND_DISPLAY");
        testprocess::ProgramProcess program;
        ASSERT_TRUE(program.Start(launch)) << program.Error();
        wxImage shown;
        guitest::PictureDifference difference;
        const bool drawn = Eventually(
            [&] {
                shown = server.Picture(slot);
                difference = guitest::ComparePictures(wanted, shown, {wallIcon});
                return shown.IsOk() && !difference.m_SizeDiffers && difference.m_Pixels == 0;
            },
            30);
        if (!drawn) {
            const fs::path output = fs::path(guitest::NewPictureFolder()).parent_path();
            fs::create_directories(output);
            const std::string saved = (output / ("xft_dpi_" + std::to_string(dpi) + ".png")).string();
            if (shown.IsOk())
                shown.SaveFile(saved, wxBITMAP_TYPE_PNG);
            ADD_FAILURE() << difference.m_Pixels << " pixels differ from main_window_start.png's left slot in " << saved
                          << "\n" << install.Messages();
        }
        program.Stop();
    }
}
