// Whether a window manager runs on the display the window benchmarks use.
// Apart from the benchmarks' own headers, so that Xlib's macros reach no
// other code.
#pragma once

// True when the display (DISPLAY) names a window manager's check window on
// its root window, as every EWMH manager does.
bool WindowManagerRuns();
