/*
 * Looks for a tooltip over an X connection opened for each call, apart from the toolkit's own.
 * TooltipRect walks the root window's direct children, asks IsTooltip about the viewable ones and
 * stops at the first match; without one, the caller's rectangle stays untouched.
 */
#include "tests/gui/tooltip_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace xwindow {

namespace {

// Errors on this connection (a tooltip that went while it was looked at)
// are expected.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool IsTooltip(Display* display, Window window, Atom type, Atom tooltip)
{
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool is = false;
    // Reads at most 8 atoms; a property of another type yields zero items, so no match.
    if (XGetWindowProperty(display, window, type, 0, 8, False, XA_ATOM, &actual, &format, &items, &after, &data) ==
            Success &&
        data) {
        // Xlib returns 32-bit items as longs, which is Atom's size on 64-bit systems too.
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long k = 0; k < items; ++k)
            is = is || atoms[k] == tooltip;
        XFree(data);
    }
    return is;
}

} // namespace

bool TooltipRect(Rect* rect)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSync(display, False);
    // The handler is process-wide, so the previous one must come back.
    XErrorHandler previous = XSetErrorHandler(IgnoreErrors);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
                !IsTooltip(display, children[i], type, tooltip))
                continue;
            // The parent is the root, so these are screen coordinates.
            rect->x = a.x;
            rect->y = a.y;
            rect->width = a.width;
            rect->height = a.height;
            found = true;
        }
        if (children)
            XFree(children);
    }
    // Flushes out late errors while IgnoreErrors still catches them.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

} // namespace xwindow
