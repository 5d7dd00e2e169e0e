// The X requests of x_window.h, through Xlib.
#include "tests/gui/x_window.h"

#include <cstdio>

#include <dlfcn.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace xwindow {

unsigned long Find(const std::string& namePattern)
{
    std::string cmd = "xdotool search --onlyvisible --name '" + namePattern + "' 2>/dev/null";
    FILE* out = popen(cmd.c_str(), "r");
    if (!out)
        return 0;
    unsigned long id = 0;
    if (std::fscanf(out, "%lu", &id) != 1)
        id = 0;
    pclose(out);
    return id;
}

Size SizeOf(unsigned long window)
{
    Size size;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return size;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
        size.width = attributes.width;
        size.height = attributes.height;
    }
    XCloseDisplay(display);
    return size;
}

bool RequestClose(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

bool SetFrameExtents(unsigned long window, long left, long right, long top, long bottom)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const long extents[4] = {left, right, top, bottom};
    XChangeProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

namespace {

// The window a window's _NET_SUPPORTING_WM_CHECK names, 0 when it has none
// or the window is gone.
Window CheckWindowOf(Display* display, Window window, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return named;
}

// Errors on this connection (a check window that is gone) are expected.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

bool WindowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // The handler is the process's; the toolkit's comes back at once.
    XSync(display, False);
    auto previous = XSetErrorHandler(IgnoreError);
    const Window named = CheckWindowOf(display, DefaultRootWindow(display), check);
    const bool runs = named != 0 && CheckWindowOf(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return runs;
}

namespace {

// Whether the window's atom-list property (a window type, a state) holds
// the atom.
bool PropertyHolds(Display* display, Window window, Atom property, Atom wanted)
{
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool holds = false;
    if (XGetWindowProperty(display, window, property, 0, 32, False, XA_ATOM, &actual, &format, &items, &after,
                           &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long k = 0; k < items; ++k)
            holds = holds || atoms[k] == wanted;
        XFree(data);
    }
    return holds;
}

} // namespace

bool TooltipRect(Rect* rect)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSync(display, False);
    // A tooltip that goes while it is looked at makes errors on this
    // connection, which are expected.
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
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
                !PropertyHolds(display, children[i], type, tooltip))
                continue;
            if (rect)
                *rect = Rect{a.x, a.y, a.width, a.height};
            found = true;
        }
        if (children)
            XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

bool TooltipShown() { return TooltipRect(nullptr); }

bool HasState(unsigned long window, const std::string& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSync(display, False);
    // A window that goes while it is looked at makes errors on this
    // connection, which are expected.
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    const bool has = PropertyHolds(display, window, XInternAtom(display, "_NET_WM_STATE", False),
                                   XInternAtom(display, ("_NET_WM_STATE_" + state).c_str(), False));
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return has;
}

bool Maximized(unsigned long window) { return HasState(window, "MAXIMIZED_VERT") && HasState(window, "MAXIMIZED_HORZ"); }

unsigned long WidgetWindow(void* widget)
{
    using WidgetGdkWindow = void* (*)(void*);
    using GdkWindowXid = unsigned long (*)(void*);
    static const auto widgetWindow = reinterpret_cast<WidgetGdkWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto windowXid = reinterpret_cast<GdkWindowXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    if (!widgetWindow || !windowXid || !widget)
        return 0;
    void* gdkWindow = widgetWindow(widget);
    return gdkWindow ? windowXid(gdkWindow) : 0;
}

} // namespace xwindow
