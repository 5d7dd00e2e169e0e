/*
 * Drives the program from outside, as a separate process, with input sent through xdotool and
 * results read from the X server. Sending input does not wait for the program to react, so the
 * waiting helpers poll through Eventually until a window or a picture is as wanted. The free
 * functions keep no state between calls; the fixture owns the installation, the window manager and
 * the running program. SetUp comes first, then StartMainWindow, whose window id the other steps
 * and CloseProgram take.
 */
#include "tests/gui/road_steps.h"

#include "tests/gui/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace road {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The exit status is dropped: a command that cannot be started gives an empty string, just like
// one that prints nothing.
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

void QuickClick(int x, int y)
{
    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    Sleep(100); // paces the input only: the pointer rests before the click
    Xdotool("click 1");
}

void MovingClick(int x, int y)
{
    // For a click at (100, 200) the pointer visits (70, 230), (76, 224) and so on up to (100, 200)
    // itself at step 0.
    for (int step = 5; step >= 0; --step) {
        Xdotool("mousemove " + std::to_string(x - step * 6) + " " + std::to_string(y + step * 6));
        Sleep(30); // paces the input only, as a hand moves
    }
    Sleep(100);
    Xdotool("click 1");
}

// The condition runs about every 100 ms, so it must bear being called many times. The steady clock
// keeps the limit right when the system time is changed.
bool Eventually(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        Sleep(100);
    }
    // One last look after the limit, so that a change during the final sleep still counts.
    return condition();
}

std::vector<unsigned long> Settled(int x, int y, int width, int height,
                                   const std::function<bool(const std::vector<unsigned long>&)>& wanted, double seconds)
{
    std::vector<unsigned long> last = Grab(x, y, width, height);
    std::vector<unsigned long> now = last;
    Eventually(
        [&] {
            // Each grab is compared with the one just before it, so a picture that keeps moving
            // never passes. A failed grab is empty, and two of them are alike: `wanted` must cope
            // with an empty vector.
            now = Grab(x, y, width, height);
            const bool still = now == last;
            last = now;
            return still && wanted(now);
        },
        seconds);
    return now;
}

Placed Place(unsigned long id)
{
    Placed p;
    p.id = id;
    if (!id)
        return p;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return p;
    XWindowAttributes a;
    Window child;
    if (XGetWindowAttributes(d, id, &a)) {
        // The attributes give a position relative to the parent, which may be a frame of the
        // window manager. Translating the client's (0, 0) to the root window gives its place on
        // the screen.
        XTranslateCoordinates(d, id, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
        p.width = a.width;
        p.height = a.height;
    }
    XCloseDisplay(d);
    return p;
}

Placed PlaceSized(unsigned long id, int width, int height, double seconds)
{
    Placed p;
    Eventually(
        [&] {
            p = Place(id);
            return p.width == width && p.height == height;
        },
        seconds);
    return p;
}

Placed PlaceMaximized(unsigned long id, double seconds)
{
    Placed p = Place(id);
    // Without a window there is nothing to wait for, so the full time limit is not spent.
    if (!id)
        return p;
    int screenWidth = 0;
    if (Display* d = XOpenDisplay(nullptr)) {
        screenWidth = DisplayWidth(d, DefaultScreen(d));
        XCloseDisplay(d);
    }
    Eventually(
        [&] {
            p = Place(id);
            // Both are asked for, so that a window marked as maximized but not yet resized is not
            // taken for ready.
            return xwindow::Maximized(id) && p.width == screenWidth;
        },
        seconds);
    return p;
}

unsigned long ActiveWindow()
{
    const std::string out = Run("xdotool getactivewindow 2>/dev/null");
    // The number is read as decimal up to the line's end: "41943047" gives 41943047, and text that
    // is no number gives 0.
    return out.empty() ? 0 : std::strtoul(out.c_str(), nullptr, 10);
}

unsigned long OpenNewVideoEditor(unsigned long mainWindow)
{
    // The key goes to whichever window has the keyboard, so the main window must have it. The
    // first other window to take the keyboard is then taken for the editor.
    Xdotool("key plus");
    unsigned long editor = 0;
    if (!Eventually(
            [&] {
                editor = ActiveWindow();
                return editor != 0 && editor != mainWindow;
            },
            10))
        return 0;
    return editor;
}

std::vector<unsigned long> Grab(int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    std::vector<unsigned char> rgb;
    if (!xwindow::GrabScreen(nullptr, x, y, width, height, rgb))
        return pixels;
    pixels.reserve(rgb.size() / 3);
    // The bytes 0x12, 0x34, 0x56 become 0x123456.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back((static_cast<unsigned long>(rgb[i]) << 16) | (static_cast<unsigned long>(rgb[i + 1]) << 8) |
                         rgb[i + 2]);
    return pixels;
}

wxImage GrabImage(int x, int y, int width, int height)
{
    std::vector<unsigned char> rgb;
    if (width <= 0 || height <= 0 || !xwindow::GrabScreen(nullptr, x, y, width, height, rgb))
        return wxImage();
    wxImage image(width, height);
    memcpy(image.GetData(), rgb.data(), rgb.size());
    return image;
}

double Changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    // Grabs of unequal size or without pixels count as wholly changed, which also keeps the
    // division below from dividing by zero. Otherwise 5 differing pixels of 200 give 0.025.
    if (a.size() != b.size() || a.empty())
        return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return static_cast<double>(n) / static_cast<double>(a.size());
}

RoadTest::RoadTest(const std::string& name) : m_Install(name, "REELKEEPER_KEEP_ROAD") {}

void RoadTest::SetUp()
{
    // A fatal failure in SetUp makes GoogleTest skip the test's body.
    ASSERT_TRUE(m_Install.LinkSampleDatabase()) << "the build makes the sample database";
    ASSERT_TRUE(m_WindowManager.Start((m_Install.dir() / "openbox").string()))
        << m_WindowManager.Error() << " (scripts/setup.sh installs openbox)";
}

testinstall::StartOptions RoadTest::UserStart()
{
    testinstall::StartOptions options;
    options.m_MessagesOnStderr = false;
    options.m_TimeLimitSeconds = 90;
    return options;
}

unsigned long RoadTest::StartMainWindow(const testinstall::StartOptions& options)
{
    m_Program = std::make_unique<testprocess::ProgramProcess>();
    // ASSERT macros need a function returning void, so failures are added here and the caller has
    // to check for 0.
    if (!m_Program->Start(m_Install.MakeLaunch(options))) {
        ADD_FAILURE() << m_Program->Error();
        return 0;
    }
    unsigned long id = 0;
    Eventually([&id] { return (id = xwindow::Find(testinstall::kPortableTitle)) != 0; }, 20);
    EXPECT_NE(id, 0u) << m_Install.Messages();
    return id;
}

// Needs a program started by StartMainWindow. The exit code is read only after the wait for the
// program's end.
void RoadTest::CloseProgram(unsigned long mainWindow)
{
    ASSERT_TRUE(xwindow::RequestClose(mainWindow));
    EXPECT_TRUE(m_Program->Wait(20)) << m_Install.Messages();
    EXPECT_EQ(m_Program->ExitCode(), 0) << m_Install.Messages();
    m_Program.reset();
}

} // namespace road
