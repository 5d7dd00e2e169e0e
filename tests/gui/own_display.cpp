// The X server of a test's own and its keyboard, through Xvfb, setxkbmap,
// XKB and the test extension.
#include "tests/gui/own_display.h"

#include "tests/gui/road_steps.h"

#include <cstdlib>
#include <fstream>

#include <dlfcn.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace testdisplay {

OwnDisplay::~OwnDisplay() { Stop(); }

// Runs in three steps: launch the server, poll the file that receives its standard output until a
// display number appears, then point DISPLAY at it. A failure in either of the first two returns
// before the environment is touched, so m_Replaced stays false and Stop() leaves DISPLAY alone.
bool OwnDisplay::Start(const std::string& folder, double seconds, int width, int height)
{
    const std::string numberFile = folder + "/xvfb-display.txt";
    testprocess::Launch launch;
    launch.m_Program = "Xvfb";
    // -displayfd: the server takes the first free number and writes it
    // there once it takes connections.
    launch.m_Arguments = {"-displayfd", "1", "-screen", "0",
                          std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"};
    launch.m_Stdout = numberFile;
    launch.m_Stderr = folder + "/xvfb.log";
    launch.m_TimeLimitSeconds = 900;
    if (!m_Server.Start(launch)) {
        m_Error = m_Server.Error() + " (scripts/setup.sh installs xvfb)";
        return false;
    }
    int number = -1;
    const bool ready = road::Eventually(
        [&] {
            // Opened afresh at each poll, since the file may not exist yet or may still be empty;
            // both count as not ready.
            std::ifstream in(numberFile);
            std::string line;
            if (!std::getline(in, line) || line.empty())
                return false;
            number = std::atoi(line.c_str());
            return true;
        },
        seconds);
    if (!ready || number < 0) {
        // Asked before the Stop below, which would make a server that was merely slow look like
        // one that had ended.
        m_Error = m_Server.Running() ? "Xvfb gave no display number in time" : "Xvfb ended at start";
        m_Error += "; see " + launch.m_Stderr;
        m_Server.Stop(2);
        return false;
    }
    m_Name = ":" + std::to_string(number);
    // Copied into a string now, because setenv may invalidate the pointer getenv returned. With
    // DISPLAY unset, m_Previous stays empty and Stop() unsets the variable again.
    if (const char* previous = std::getenv("DISPLAY"))
        m_Previous = previous;
    setenv("DISPLAY", m_Name.c_str(), 1);
    m_Replaced = true;
    return true;
}

void OwnDisplay::Stop()
{
    // The flag makes a second call harmless, as when the destructor follows an explicit Stop():
    // DISPLAY is put back only once.
    if (m_Replaced) {
        if (m_Previous)
            setenv("DISPLAY", m_Previous->c_str(), 1);
        else
            unsetenv("DISPLAY");
        m_Replaced = false;
    }
    m_Server.Stop(5);
}

bool SetKeyboardLayouts(const std::string& layouts)
{
    const std::string command = "setxkbmap -layout '" + layouts + "'";
    return std::system(command.c_str()) == 0;
}

bool LockKeyboardGroup(int group)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group));
    XSync(display, False);
    XkbStateRec state;
    // XkbLockGroup reports only that the request was sent, so the state is read back. A group
    // beyond the loaded layouts is brought into range by the server and then fails this
    // comparison.
    const bool locked = XkbGetState(display, XkbUseCoreKbd, &state) == Success && state.locked_group == group;
    XCloseDisplay(display);
    return locked;
}

int KeyboardGroup()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    XkbStateRec state;
    // The effective group, which combines the base, latched and locked ones, so it can differ from
    // the locked_group compared above.
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : -1;
    XCloseDisplay(display);
    return group;
}

bool PressKeys(const std::vector<std::string>& keysyms)
{
    // The test extension's function, found in the library the toolkit has
    // loaded (the tests are built without its headers).
    using FakeKeyEvent = int (*)(Display*, unsigned keycode, Bool press, unsigned long delay);
    static const auto fakeKey = reinterpret_cast<FakeKeyEvent>(dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent"));
    if (!fakeKey)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Every name is resolved before the first press, so an unknown one returns with no key left
    // held down.
    std::vector<unsigned> keys;
    for (const std::string& name : keysyms) {
        const KeySym keysym = XStringToKeysym(name.c_str());
        const unsigned key = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (!key) {
            XCloseDisplay(display);
            return false;
        }
        keys.push_back(key);
    }
    for (unsigned key : keys)
        fakeKey(display, key, True, 0);
    // For Control_L and p the server sees Control down, p down, p up, Control up.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        fakeKey(display, *key, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

BellCounter::BellCounter()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    // The mask is given twice: first the bits to change, then their new values.
    if (!XkbQueryExtension(display, &opcode, &m_EventBase, &error, &major, &minor) ||
        !XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        XCloseDisplay(display);
        return;
    }
    // Waits until the server has taken the selection, so a bell rung right after construction is
    // counted.
    XSync(display, False);
    m_Display = display;
}

BellCounter::~BellCounter()
{
    if (m_Display)
        XCloseDisplay(m_Display);
}

int BellCounter::Rings()
{
    if (!m_Display)
        return 0;
    // The round trip brings in the notifications already sent; False keeps them queued for the
    // loop below.
    XSync(m_Display, False);
    while (XPending(m_Display)) {
        XEvent event;
        XNextEvent(m_Display, &event);
        // XKB events share a single event code, so the subtype must be checked too.
        if (event.type == m_EventBase && reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify)
            ++m_Rings;
    }
    // A running total, not the count since the last call: two rings, then one more, give 2 and
    // then 3.
    return m_Rings;
}

} // namespace testdisplay
