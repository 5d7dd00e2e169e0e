// Where the toolkit shows a tooltip: GTK marks its tooltip windows with the
// tooltip window type, and the test reads their place from the X server as a
// user's screen shows them.
#pragma once

namespace xwindow {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The screen rectangle of the tooltip on the screen; false when none shows.
bool TooltipRect(Rect* rect);

} // namespace xwindow
