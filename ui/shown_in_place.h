// Showing and hiding a child window where it stands, without the toolkit's
// repaint of its parent.
#pragma once

class wxWindow;

// Shows or hides `window`, a child of a window of the program, as Show does,
// but repaints only the window's own area. GTK's own show and hide also lay
// the parent out anew and repaint all of it, with every other child in it:
// a page switched in one slot of the main window repainted the page beside
// it, the tabs and the frame. Here the window stays "shown" to the toolkit's
// layout (its place and size are kept as they are set) and is mapped or
// unmapped, as a notebook does with its pages; IsShown follows it. Returns
// whether the state changed. Falls back to Show when the toolkit offers no
// such switch.
bool ShowInPlace(wxWindow* window, bool show);
