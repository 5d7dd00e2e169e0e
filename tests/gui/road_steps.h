// What the main-road tests share: the built program started in a portable
// installation on the sample database under openbox, driven by real input
// through xdotool and judged by grabs of the screen.
//
//     class MyRoad : public road::RoadTest {
//     protected:
//         MyRoad() : RoadTest("my-road") {}
//     };
//     TEST_F(MyRoad, ...)
//     {
//         m_Install.WriteSettings("auto = N\n");
//         const road::Placed w = road::Place(StartMainWindow());
//         ASSERT_NE(w.id, 0u);
//         road::Xdotool("key ctrl+p");
//         ...
//         CloseProgram(w.id);
//     }
#pragma once

#include "tests/gui/portable_install.h"
#include "tests/gui/program_process.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace road {

void Sleep(int ms);
// What a shell command writes on its standard output.
std::string Run(const std::string& command);
// xdotool with these arguments; a failure fails the test.
void Xdotool(const std::string& arguments);
// A click as a quick hand makes it: the pointer warped onto (x, y) of the
// screen, 100 ms, then the button pressed and released at once.
void QuickClick(int x, int y);
// A click after the pointer has come to (x, y) in six small steps from 30
// pixels below and to the left.
void MovingClick(int x, int y);
// Waits until the condition holds, at most the seconds.
bool Eventually(const std::function<bool()>& condition, double seconds = 10);

// A window's client area: its origin on the screen and its size.
struct Placed {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};
// Where the window is; only the id when it cannot be read.
Placed Place(unsigned long id);
// Where the window is once it has the size given, at most the seconds (a
// window found by its title may still be on its way to its size): as last
// read when it does not come to it.
Placed PlaceSized(unsigned long id, int width, int height, double seconds = 10);
// Where a main window is once the window manager has maximized it (its
// client area as wide as the screen), at most the seconds: the window is
// found by its title as soon as it maps, before the manager has sized it.
// As last read when it does not come to it.
Placed PlaceMaximized(unsigned long id, double seconds = 20);
// The window that has the keyboard, 0 none.
unsigned long ActiveWindow();
// '+' typed on the main window: the editor of a new video, once it has the
// keyboard; 0 when none came.
unsigned long OpenNewVideoEditor(unsigned long mainWindow);

// The pixels of a rectangle of the screen, as 0xRRGGBB values.
std::vector<unsigned long> Grab(int x, int y, int width, int height);
// The same as a picture (not Ok when the screen cannot be read).
wxImage GrabImage(int x, int y, int width, int height);
// A grab of the rectangle once it holds still (two grabs a turn apart
// alike) and shows what is wanted, or the last grab when the seconds pass
// first: what a program paints in its own time is judged when painted.
std::vector<unsigned long> Settled(
    int x, int y, int width, int height,
    const std::function<bool(const std::vector<unsigned long>&)>& wanted = [](const std::vector<unsigned long>&) {
        return true;
    },
    double seconds = 10);
// The share of pixels that differ between two grabs of one rectangle.
double Changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b);

// A new user's portable installation on the sample database, and openbox
// on the test's display.
class RoadTest : public ::testing::Test {
protected:
    // The installation's folder takes the name; it is kept for a look when
    // REELKEEPER_KEEP_ROAD is set.
    explicit RoadTest(const std::string& name);
    void SetUp() override;

    // A start as a user's: messages show as windows.
    static testinstall::StartOptions UserStart();
    // Starts the program and waits for its main window: its id, 0 (after a
    // failure) when none came.
    unsigned long StartMainWindow(const testinstall::StartOptions& options = UserStart());
    // Closes the main window as its close box does and waits for the end.
    void CloseProgram(unsigned long mainWindow);

    testinstall::PortableInstall m_Install;
    testprocess::WindowManager m_WindowManager;
    std::unique_ptr<testprocess::ProgramProcess> m_Program;
};

} // namespace road
