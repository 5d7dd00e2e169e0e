// Talking to the X server as a window manager would, for the tests that run
// the program as a whole process: there is no window manager under Xvfb
// unless a test starts one (tests/gui/program_process.h).
#pragma once

#include <string>

namespace xwindow {

// The id of the first visible window whose name matches the pattern, 0 when
// none does.
unsigned long Find(const std::string& namePattern);
// The window's size, {-1, -1} when it cannot be read.
struct Size {
    int width = -1, height = -1;
};
Size SizeOf(unsigned long window);
// Asks the window to close, as a window manager's close box does
// (WM_DELETE_WINDOW); false when the display cannot be opened.
bool RequestClose(unsigned long window);
// Sets the window's _NET_FRAME_EXTENTS (left, right, top, bottom) as a
// window manager says how wide its frame around the window is; false when
// the display cannot be opened.
bool SetFrameExtents(unsigned long window, long left, long right, long top, long bottom);
// Whether a window manager manages the screen: the root window's
// _NET_SUPPORTING_WM_CHECK names a window that exists and names itself.
bool WindowManagerRuns();
// Whether a tooltip shows: a top-level window on the screen whose
// _NET_WM_WINDOW_TYPE is the tooltip type, as GTK marks its tooltips.
bool TooltipShown();

} // namespace xwindow
