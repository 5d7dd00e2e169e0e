// Taking and giving back the mouse. The toolkit can only grab the pointer for
// a window that is on the screen: for one that is not yet (a window manager
// may hold a new frame back until it has framed it) or no longer, the
// capture fails with an assertion, yet the toolkit counts it as held, and
// destroying the window later fails again. Every control of the program that
// holds the mouse (the menu, the pop-down lists, the scroll bars, the
// pictures) takes it through these.
#pragma once

class wxWindow;

// Captures the mouse for the window unless it holds it already; false (and
// nothing captured) when the window is not on the screen.
bool TakeMouse(wxWindow* window);
// Releases the window's capture when it holds it.
void GiveMouseBack(wxWindow* window);
