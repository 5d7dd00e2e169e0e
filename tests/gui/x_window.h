// Talking to the X server as a window manager would, for the tests that run
// the program as a whole process: there is no window manager under Xvfb
// unless a test starts one (tests/gui/program_process.h).
#pragma once

#include <string>
#include <vector>

// Xlib's connection, declared alone: its header's macros would reach every test.
struct _XDisplay;

namespace xwindow {

// The id of the first visible window whose name matches the pattern, 0 when
// none does.
unsigned long Find(const std::string& namePattern);
// The window's size, {-1, -1} when it cannot be read.
struct Size {
    int width = -1, height = -1;
};
Size SizeOf(unsigned long window);
// The window's name (its title), empty when it has none or is gone.
std::string NameOf(unsigned long window);
// Whether the window is on the screen (mapped, its parents too); false
// once it is gone.
bool Viewable(unsigned long window);
// Asks the window to close, as a window manager's close box does
// (WM_DELETE_WINDOW); false when the display cannot be opened.
bool RequestClose(unsigned long window);
// Pings the window as a window manager does (_NET_WM_PING) and waits for its
// answer, which the program's GUI thread gives as it handles its events:
// the milliseconds the answer took, -1 when none came within the seconds
// (a window that is gone answers none).
int Ping(unsigned long window, double seconds);
// Sets the window's _NET_FRAME_EXTENTS (left, right, top, bottom) as a
// window manager says how wide its frame around the window is; false when
// the display cannot be opened.
bool SetFrameExtents(unsigned long window, long left, long right, long top, long bottom);
// The window's _NET_FRAME_EXTENTS (left, right, top, bottom) as the window
// manager set them; false when it set none.
bool FrameExtents(unsigned long window, long extents[4]);
// Whether a window manager manages the screen: the root window's
// _NET_SUPPORTING_WM_CHECK names a window that exists and names itself.
bool WindowManagerRuns();
// Releases the keys and mouse buttons held down on the display, which a
// test before this one may have left so: a held key repeats, and each
// repeat takes a tooltip away and starts its wait anew. Returns how many
// were held.
int ReleaseHeldInput();
// Whether a tooltip shows: a top-level window on the screen whose
// _NET_WM_WINDOW_TYPE is the tooltip type, as GTK marks its tooltips.
bool TooltipShown();
// The X server's time now (its clock of milliseconds that stamps events), 0
// when the display cannot be opened.
unsigned long ServerTime();
// Takes the X server's time now as that of the last input this process's
// toolkit was handed. The toolkit asks for the keyboard with that time
// (when a window is raised), and the server refuses a request older than
// its last change of the keyboard's window: a client that moved the
// keyboard since this process's last input (a test's window manager, a
// program a test started) would otherwise leave a window this process
// raises without the keyboard, where a fresh process, which has had no
// input and asks without a time, gets it. False when the toolkit's display
// is not open or the time cannot be read.
bool TakeServerTimeAsInputTime();
// The X window of a toolkit widget (a top-level window's handle), 0 while
// it has none. The toolkit's own functions are looked up in the process,
// which has them loaded: the tests are built without the toolkit's headers.
unsigned long WidgetWindow(void* widget);
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The screen rectangle of the tooltip on the screen (when `rect` is not
// null); false when none shows.
bool TooltipRect(Rect* rect);
// Whether the window's _NET_WM_STATE, as the window manager keeps it, holds
// the state (its name without the "_NET_WM_STATE_" prefix: "HIDDEN" for a
// minimized window, "MAXIMIZED_VERT", "MAXIMIZED_HORZ"); false when the
// window is gone.
bool HasState(unsigned long window, const std::string& state);
// Both maximized states.
bool Maximized(unsigned long window);

// The pixels of a rectangle of the screen as RGB bytes, row after row (the
// part off the screen black), read from the root window through the
// connection given (the toolkit's, whose drawing is then read in order), or
// through one of its own to the DISPLAY when none is; false when the display
// cannot be opened or read.
bool GrabScreen(::_XDisplay* connection, int x, int y, int width, int height, std::vector<unsigned char>& rgb);

} // namespace xwindow
