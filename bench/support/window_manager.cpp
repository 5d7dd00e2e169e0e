#include "bench/support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The check window of a manager that has ended no longer exists: asking it
// is an error, which would end the program.
bool g_BadWindow = false;
int NoteError(Display*, XErrorEvent*)
{
    g_BadWindow = true;
    return 0;
}

// The window that `window`'s check property names, or None.
Window CheckWindowOf(Display* display, Window window, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && items == 1 && data)
        named = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return named;
}

} // namespace

// A manager names its check window on the root window, and that window
// names itself; a manager that has ended leaves the root window's name.
bool WindowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool runs = false;
    if (check != None) {
        const Window named = CheckWindowOf(display, DefaultRootWindow(display), check);
        if (named != None) {
            XSync(display, False);
            g_BadWindow = false;
            XErrorHandler before = XSetErrorHandler(NoteError);
            const Window self = CheckWindowOf(display, named, check);
            XSync(display, False);
            XSetErrorHandler(before);
            runs = !g_BadWindow && self == named;
        }
    }
    XCloseDisplay(display);
    return runs;
}
