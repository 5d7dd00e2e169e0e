// The video editor on the main road: the built program started as its own
// process in a portable folder with the sample database, under openbox,
// driven by xdotool. '+' opens the editor of a new video for the shown
// movie; a media type and a location typed, Enter stores it; the movie page
// shows it, the exported locations list it, and both hold after a restart.
#include "tests/gui/portable_install.h"
#include "tests/gui/program_process.h"
#include "tests/gui/x_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

void Xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

bool Eventually(const std::function<bool()>& condition, double seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        Sleep(100);
    }
    return condition();
}

// A window's client origin on the screen and its size.
struct Placed {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

Placed Place(unsigned long id)
{
    Placed p;
    p.id = id;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return p;
    XWindowAttributes a;
    Window child;
    if (XGetWindowAttributes(d, id, &a)) {
        XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
        p.width = a.width;
        p.height = a.height;
    }
    XCloseDisplay(d);
    return p;
}

unsigned long ActiveWindow()
{
    const std::string out = Run("xdotool getactivewindow 2>/dev/null");
    return out.empty() ? 0 : std::strtoul(out.c_str(), nullptr, 10);
}

std::vector<unsigned long> Grab(int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return pixels;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return pixels;
}

double Changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return static_cast<double>(n) / static_cast<double>(a.size());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MediaEditorRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Install.LinkSampleDatabase()) << "the build makes the sample database";
        ASSERT_TRUE(m_WindowManager.Start((m_Install.dir() / "openbox").string()))
            << m_WindowManager.Error() << " (scripts/setup.sh installs openbox)";
        m_Install.WriteSettings("auto = N\n");
    }

    Placed StartProgram()
    {
        testinstall::StartOptions options;
        options.m_MessagesOnStderr = false;
        options.m_TimeLimitSeconds = 90;
        m_Program = std::make_unique<testprocess::ProgramProcess>();
        EXPECT_TRUE(m_Program->Start(m_Install.MakeLaunch(options))) << m_Program->Error();
        unsigned long id = 0;
        Eventually([&id] { return (id = xwindow::Find("Reelkeeper Movie Database")) != 0; }, 20);
        EXPECT_NE(id, 0u) << m_Install.Messages();
        // The main window is the active one once start-up is over.
        Eventually([id] { return ActiveWindow() == id; }, 10);
        Sleep(800);
        return Place(id);
    }

    void CloseProgram(const Placed& w)
    {
        ASSERT_TRUE(xwindow::RequestClose(w.id));
        EXPECT_TRUE(m_Program->Wait(20)) << m_Install.Messages();
        EXPECT_EQ(m_Program->ExitCode(), 0) << m_Install.Messages();
        m_Program.reset();
    }

    // The exported locations of the owned videos (Ctrl+P on the main window).
    std::string ExportedLocations(const Placed& w)
    {
        const fs::path file = m_Install.dir() / "Export" / "Locations.txt";
        fs::remove(file);
        Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
        Xdotool("key ctrl+p");
        Eventually([&file] { return fs::exists(file) && fs::file_size(file) > 0; }, 5);
        return ReadFile(file);
    }

    testinstall::PortableInstall m_Install{"editor-road", "REELKEEPER_KEEP_ROAD"};
    testprocess::WindowManager m_WindowManager;
    std::unique_ptr<testprocess::ProgramProcess> m_Program;
};

TEST_F(MediaEditorRoad, a_video_added_from_the_movie_page_shows_on_it_and_stays_after_a_restart)
{
    Placed w = StartProgram();
    ASSERT_NE(w.id, 0u);
    const int slotWidth = (w.width - 30) / 2;
    const int rightSlotX = w.width - slotWidth - 10;
    // The movie page's video boxes under its header (whose icons stay dim
    // after a start until the pointer comes).
    auto page = [&] { return Grab(w.x + rightSlotX, w.y + 26 + 215, slotWidth, 55); };
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    Sleep(300);
    const std::vector<unsigned long> before = page();
    EXPECT_EQ(ExportedLocations(w).find("shelf nine"), std::string::npos);

    // '+' opens the editor of a new video; it takes the keyboard.
    Xdotool("key plus");
    unsigned long editorId = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            editorId = ActiveWindow();
            return editorId != 0 && editorId != w.id;
        },
        10))
        << "'+' opened no editor";
    Sleep(500);
    const Placed editor = Place(editorId);
    ASSERT_GE(editor.width, 604);
    // The media type (second row, right of the disc count) and the
    // location (left column under the one silent track and subtitle line).
    Xdotool("mousemove " + std::to_string(editor.x + 300) + " " + std::to_string(editor.y + 86) + " click 1");
    Sleep(300);
    Xdotool("type --delay 50 dvd");
    Xdotool("key Return");
    Sleep(300);
    Xdotool("mousemove " + std::to_string(editor.x + 150) + " " + std::to_string(editor.y + 302) + " click 1");
    Sleep(300);
    Xdotool("type --delay 50 'shelf nine'");
    Xdotool("key Return");
    Sleep(300);
    // Enter presses "Add as Owned", the highlighted button.
    Xdotool("key Return");
    Sleep(800);
    ASSERT_TRUE(xwindow::RequestClose(editorId));
    Sleep(800);

    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    Sleep(300);
    std::vector<unsigned long> after;
    EXPECT_TRUE(Eventually([&] { return Changed(before, after = page()) > 0.01; }, 5))
        << "the movie page does not show the new video";
    EXPECT_NE(ExportedLocations(w).find("shelf nine"), std::string::npos)
        << "the stored video's location is not in the collection";
    CloseProgram(w);

    w = StartProgram();
    ASSERT_NE(w.id, 0u);
    Xdotool("mousemove " + std::to_string(w.x + 300) + " " + std::to_string(w.y + 5));
    Sleep(500);
    const std::vector<unsigned long> again = page();
    EXPECT_LT(Changed(after, again), 0.002) << "the page after a restart differs";
    EXPECT_NE(ExportedLocations(w).find("shelf nine"), std::string::npos) << "the video was not kept";
    CloseProgram(w);
}

} // namespace
