// A top-level window's close request from the window manager (its close
// box, Alt+F4) heard while the window is disabled.
#pragma once

#include <functional>

class wxTopLevelWindow;

// The toolkit drops the close request of a disabled window, as it drops all
// of its input. Once this is called, such a request goes to `heard` instead,
// on the GUI thread as the request comes; an enabled window's request goes
// its usual way. Does nothing when the toolkit offers no way to hear it.
void HearCloseWhileDisabled(wxTopLevelWindow* window, std::function<void()> heard);

// Puts the window above the others without making it the active window (the
// keyboard stays where it is). Does nothing when the toolkit offers no way.
void RaiseWithoutActivating(wxTopLevelWindow* window);

// The server time of the last key or pointer press that the display gave the
// program, 0 when none came or the display does not tell (not X11).
unsigned LastUserInputTime();
