// The X requests of x_window.h, through Xlib.
#include "tests/gui/x_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>
#include <sys/select.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xwindow {

// The search runs `xdotool` through a shell and takes the first window id it prints, so with
// several matches the others are ignored. The pattern is a regular expression placed between
// single quotes, so it must not hold a single quote itself. Without a match there is no number to
// read and the answer is 0, which callers such as a polling loop take as "not there yet".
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

// When the display cannot be opened or the attributes cannot be read, the Size comes back as it
// was constructed. The width and height the server reports leave out the window's border.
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

namespace {

// Errors on this connection (a window that is gone) are expected.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Runs the requests with this connection's errors ignored: the handler is
// the process's, the toolkit's comes back at once.
template <typename Requests>
void IgnoringErrors(Display* display, Requests requests)
{
    // Errors still due from earlier requests are delivered here, to the handler that was set
    // before, so that only the errors of `requests` are swallowed.
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler(IgnoreError);
    requests();
    // Xlib buffers requests and errors come back later, so the round trip must come before the old
    // handler returns. Without it an error of `requests` could reach that handler, and Xlib's
    // default one ends the process.
    XSync(display, False);
    XSetErrorHandler(previous);
}

} // namespace

// An empty string stands for a missing display, a window that is gone and a window without a name
// alike. The name read is the WM_NAME property.
std::string NameOf(unsigned long window)
{
    std::string name;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return name;
    IgnoringErrors(display, [&] {
        char* fetched = nullptr;
        if (XFetchName(display, window, &fetched) && fetched)
            name = fetched;
        if (fetched)
            XFree(fetched);
    });
    XCloseDisplay(display);
    return name;
}

// A window counts only when it and its ancestors are all mapped: a mapped window inside an
// unmapped parent is IsUnviewable and gives false. A window that is gone gives false too.
bool Viewable(unsigned long window)
{
    bool viewable = false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    IgnoringErrors(display, [&] {
        XWindowAttributes attributes;
        viewable = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    });
    XCloseDisplay(display);
    return viewable;
}

// The held keys and buttons are first collected as `xdotool` commands, and these run only after
// the connection is closed. The result is the number of releases asked for, so 0 means nothing was
// found held or there was no display.
int ReleaseHeldInput()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    std::vector<std::string> releases;
    // The keymap is a bit per keycode, 32 bytes for 256 codes.
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // X keycodes start at 8, so the lower bits are skipped. Code 38, for example, is bit 6 of byte
    // 4.
    for (int code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8))))
            continue;
        // The symbol is taken from the first group without modifiers, so a held Shift does not
        // change the name given to `xdotool`. A key without a symbol name is neither released nor
        // counted.
        const char* name = XKeysymToString(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
        if (name)
            releases.push_back(std::string("keyup ") + name);
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // The button masks are consecutive bits, so button 3 is tested with Button1Mask shifted by 2,
    // which is Button3Mask.
    for (int button = 1; button <= 5; ++button)
        if (mask & (Button1Mask << (button - 1)))
            releases.push_back("mouseup " + std::to_string(button));
    XCloseDisplay(display);
    for (const std::string& release : releases)
        std::system(("xdotool " + release + " 2>/dev/null").c_str());
    return static_cast<int>(releases.size());
}

// This asks for the close as a window manager does when its close button is pressed, so the
// program runs its ordinary exit path. True means only that the request was sent; a caller has to
// wait for the window or the process to go.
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
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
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
    // Xlib takes format 32 data as an array of long, even where a long has 64 bits, so the array
    // must not be made of 32-bit integers. The order left, right, top, bottom is the property's
    // own.
    const long extents[4] = {left, right, top, bottom};
    XChangeProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

// The array is written only when the property is there as four 32-bit cardinals; on false it keeps
// what the caller had in it.
bool FrameExtents(unsigned long window, long extents[4])
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool got = XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                                  XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
               format == 32 && count == 4 && data;
    if (got)
        for (int i = 0; i < 4; ++i)
            extents[i] = reinterpret_cast<long*>(data)[i];
    if (data)
        XFree(data);
    // The round trip brings in any error still due while it is ignored, before the former handler
    // is put back.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return got;
}

namespace {

// The window a window's _NET_SUPPORTING_WM_CHECK names, 0 when it has none
// or the window is gone.
Window CheckWindowOf(Display* display, Window window, Atom check)
{
    // No error handler is set here, so the call belongs inside IgnoringErrors: the window may be
    // gone.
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

} // namespace

bool WindowManagerRuns()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool runs = false;
    IgnoringErrors(display, [&] {
        const Window named = CheckWindowOf(display, DefaultRootWindow(display), check);
        // The root's property can outlive the window manager that set it, so its word alone is not
        // enough. The window it names must still exist and name itself: if the root names window
        // 77, then 77 must name 77 as well.
        runs = named != 0 && CheckWindowOf(display, named, check) == named;
    });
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
    // At most the first 32 atoms are read. When the property is missing or of another type, the
    // item count is 0 and the answer is false.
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

// The caller may pass null to learn only whether a tooltip is shown. The rectangle is written only
// when one is found.
bool TooltipRect(Rect* rect)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    bool found = false;
    // A tooltip that goes while it is looked at makes errors on this
    // connection, which are expected.
    IgnoringErrors(display, [&] {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // Only the root's direct children are looked at. That suffices for tooltips, which bypass
        // the window manager and so are not put inside a frame.
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable ||
                !PropertyHolds(display, children[i], type, tooltip))
                continue;
            // The position is relative to the parent, which is the root here, so these are screen
            // coordinates.
            if (rect)
                *rect = Rect{a.x, a.y, a.width, a.height};
            found = true;
        }
        if (children)
            XFree(children);
    });
    XCloseDisplay(display);
    return found;
}

bool TooltipShown() { return TooltipRect(nullptr); }

// The result is the time to the answer in whole milliseconds, so 0 is a valid, quick answer, and
// -1 means no display or no answer within `seconds`.
int Ping(unsigned long window, double seconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    XSync(display, False);
    // A window that goes while it is pinged makes errors on this connection.
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer goes to the root window, to whoever listens there for the
    // changes of its children (the window manager, and this connection).
    XSelectInput(display, root, SubstructureNotifyMask);
    // Each ping of this process gets its own stamp, 1001, then 1002 and so on, so a late answer to
    // an earlier ping is not taken for this one's.
    static long serial = 0;
    const long stamp = ++serial + 1000;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    int took = -1;
    const int fd = ConnectionNumber(display);
    while (took < 0 && std::chrono::steady_clock::now() < end) {
        // Events that Xlib has already read into its queue no longer make the socket readable, so
        // the queue is emptied before `select` waits. Other changes under the root arrive here too
        // and are dropped by the comparison below.
        while (took < 0 && XPending(display)) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
                static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == stamp &&
                static_cast<Window>(answer.xclient.data.l[2]) == window)
                took = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
        }
        if (took >= 0)
            break;
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        // The wait is 20 ms at most, so the deadline is looked at regularly even when nothing
        // arrives. The set and the timeout are built anew each round because `select` may change
        // both.
        timeval wait{0, 20000};
        select(fd + 1, &read, nullptr, nullptr, &wait);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return took;
}

// The state is given without its prefix: "MAXIMIZED_VERT" asks for the atom
// _NET_WM_STATE_MAXIMIZED_VERT.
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

// Being maximized is two states, one per direction; a window stretched in only one of them gives
// false.
bool Maximized(unsigned long window) { return HasState(window, "MAXIMIZED_VERT") && HasState(window, "MAXIMIZED_HORZ"); }

unsigned long ServerTime()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    // A property changed on a window of this connection comes back as an
    // event stamped with the server's time.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // The window is never mapped, so nothing shows on the screen. Its event mask is set at
    // creation, before the property changes, so the notification cannot be missed.
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                                        InputOnly, CopyFromParent, CWEventMask, &attributes);
    const Atom property = XInternAtom(display, "REELKEEPER_TEST_TIME", False);
    const unsigned char none = 0;
    // Writing no data is enough, since the server reports the write itself and not a difference in
    // the value.
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace, &none, 0);
    XEvent event{};
    // This sends the buffered requests and blocks until the event is there.
    XWindowEvent(display, window, PropertyChangeMask, &event);
    const unsigned long time = event.xproperty.time;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return time;
}

bool TakeServerTimeAsInputTime()
{
    // The toolkit's display keeps the time of the last input it was handed;
    // it is set through one of its top-level windows: the group leader,
    // which it makes (never mapped) as it opens the display.
    using DefaultDisplay = void* (*)();
    using DefaultGroup = void* (*)(void*);
    using SetUserTime = void (*)(void*, unsigned int);
    // The toolkit's functions are looked up by name in the running process, once, so this code
    // needs none of its headers. A name that is not loaded gives null, and the function then
    // returns false.
    static const auto defaultDisplay = reinterpret_cast<DefaultDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto defaultGroup = reinterpret_cast<DefaultGroup>(dlsym(RTLD_DEFAULT, "gdk_display_get_default_group"));
    static const auto setUserTime = reinterpret_cast<SetUserTime>(dlsym(RTLD_DEFAULT, "gdk_x11_window_set_user_time"));
    if (!defaultDisplay || !defaultGroup || !setUserTime)
        return false;
    void* const display = defaultDisplay();
    void* const leader = display ? defaultGroup(display) : nullptr;
    const unsigned long time = ServerTime();
    if (!leader || time == 0)
        return false;
    // X server times have 32 bits, so the narrowing loses nothing.
    setUserTime(leader, static_cast<unsigned int>(time));
    return true;
}

// The result is 0 for a null widget, for a process without these toolkit functions, and for a
// widget that has no window yet because it is not realized.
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

bool GrabScreen(Display* connection, int x, int y, int width, int height, std::vector<unsigned char>& rgb)
{
    // The buffer gets its full size, three bytes a pixel, before anything can fail, and starts
    // black. Parts of the rectangle that lie off the screen stay so, and a negative width or
    // height counts as 0.
    rgb.assign(static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 3, 0);
    Display* const display = connection ? connection : XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Only a connection opened here is closed, on every way out; one handed in by the caller stays
    // open.
    struct Closer {
        Display* own;
        ~Closer()
        {
            if (own)
                XCloseDisplay(own);
        }
    } closer{connection ? nullptr : display};
    const int screen = DefaultScreen(display);
    // The rectangle is cut to the screen because XGetImage fails with an error for an area
    // reaching outside the root window. With x = -10 and width = 100 the columns read are 0 to 89.
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(x + width, DisplayWidth(display, screen));
    const int bottom = std::min(y + height, DisplayHeight(display, screen));
    // A rectangle wholly off the screen is no failure: the black buffer is the result.
    if (right <= left || bottom <= top)
        return true;
    XImage* image = XGetImage(display, RootWindow(display, screen), left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The shifts of the visual's colour masks (TrueColor, as Xvfb's).
    auto shift = [](unsigned long mask) {
        // The count of zero bits below the mask is how far a channel must move down: 0xff00 gives
        // 8. The test for a zero mask keeps the loop from running forever.
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
    for (int row = top; row < bottom; ++row) {
        // The offset is counted from the uncut rectangle, so pixels keep their place in it. With x
        // = -10 the first visible column is 0, and each row starts writing 10 pixels, or 30 bytes,
        // in.
        unsigned char* out = rgb.data() + (static_cast<size_t>(row - y) * width + (left - x)) * 3;
        for (int col = left; col < right; ++col) {
            // The image's own coordinates start at the cut corner, unlike those of the buffer.
            const unsigned long p = XGetPixel(image, col - left, row - top);
            *out++ = static_cast<unsigned char>((p & image->red_mask) >> rs);
            *out++ = static_cast<unsigned char>((p & image->green_mask) >> gs);
            *out++ = static_cast<unsigned char>((p & image->blue_mask) >> bs);
        }
    }
    XDestroyImage(image);
    return true;
}

} // namespace xwindow
