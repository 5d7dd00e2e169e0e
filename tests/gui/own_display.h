// An X server of the test's own, for the tests that change what a display
// holds (its keyboard map, its locked keyboard group), which no other test
// may meet on the displays the test command shares among them; and the
// keyboard of such a display driven below the keysyms, as a person's keys
// come.
//
//     testdisplay::OwnDisplay display;
//     ASSERT_TRUE(display.Start(folder)) << display.Error();   // DISPLAY names it now
//     ASSERT_TRUE(testdisplay::SetKeyboardLayouts("us,ru"));
//     ASSERT_TRUE(testdisplay::LockKeyboardGroup(1));
//     testdisplay::BellCounter bells;                          // from now on
//     testdisplay::PressKeys({"Control_L", "p"});              // the keys, whatever group reads them
//     ... bells.Rings() ...
//     display.Stop();                                          // DISPLAY as it was
#pragma once

#include "tests/gui/program_process.h"

#include <optional>
#include <string>
#include <vector>

// Xlib's connection, declared alone: its header's macros (None, Status)
// would reach every test.
struct _XDisplay;

namespace testdisplay {

// Xvfb on a display number it finds free, its screen by default as the test
// command's (1280x1024, 24 bits). While it runs, DISPLAY names it, so that
// the programs the test starts (the program, openbox, xdotool) and the
// test's X helpers (road_steps.h, x_window.h) use it; the test's own
// toolkit stays on the display it opened at start.
class OwnDisplay {
public:
    OwnDisplay() = default;
    // Stops the server if it runs.
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Starts the server (its messages in <folder>/xvfb.log) and returns once
    // it takes connections, at most `seconds` later; false (with Error())
    // when it did not. It does not reset when its last client goes, so that
    // a keyboard map set before the first program starts stays.
    bool Start(const std::string& folder, double seconds = 20, int width = 1280, int height = 1024);
    const std::string& Error() const { return m_Error; }
    // ":N".
    const std::string& Name() const { return m_Name; }
    // Stops the server and gives DISPLAY back its value of before.
    void Stop();

private:
    testprocess::ProgramProcess m_Server;
    std::string m_Name;
    std::string m_Error;
    bool m_Replaced = false;
    std::optional<std::string> m_Previous;
};

// setxkbmap -layout `layouts` on DISPLAY; false when it failed.
bool SetKeyboardLayouts(const std::string& layouts);
// Locks the keyboard group (0 the first layout) on DISPLAY, as a layout
// switch does; false when the server does not show it locked after.
bool LockKeyboardGroup(int group);
// The keyboard group in effect on DISPLAY, -1 when it cannot be read.
int KeyboardGroup();

// Presses the keys in order and lets them go in the reverse order, through
// the X server's test extension: the hardware keys that the first group
// reads as these keysyms ("Control_L", "p"), which the locked group then
// reads as it reads them (xdotool instead switches the group to the one of
// the keysym it is given). False when a keysym has no key or the display
// cannot be opened.
bool PressKeys(const std::vector<std::string>& keysyms);

// Counts the rings of the bell on DISPLAY from its creation on, as the X
// server tells each client that asks (XKB's bell notification): a
// program's bell is seen whether or not the display can sound.
class BellCounter {
public:
    BellCounter();
    ~BellCounter();
    BellCounter(const BellCounter&) = delete;
    BellCounter& operator=(const BellCounter&) = delete;

    // False when the display cannot be opened or has no XKB.
    bool Watching() const { return m_Display != nullptr; }
    // The rings told so far.
    int Rings();

private:
    ::_XDisplay* m_Display = nullptr;
    int m_EventBase = 0;
    int m_Rings = 0;
};

} // namespace testdisplay
