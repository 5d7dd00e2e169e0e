// editor_paints: measures, from outside the program, a key's way to the last
// paint of the window it opens. The key goes in through XTest as a real
// key press; the new top-level window is seen when it is mapped (directly
// on the root, or inside a window manager's frame) and every paint of it is
// seen through the server's damage reports. When no paint has come for the
// quiet time, the milliseconds from the key to the window's mapping and to
// its last paint are printed, with the paints counted and the CPU time the
// program's GUI thread spent from the key to then (from its schedstat).
// Given a window, the paints of that window already shown are watched as
// well, for a key or click that changes a window instead of opening one
// (its mapping is then printed as 0).
//
//   editor_paints <pid> <keysym name | click> [quiet ms] [timeout ms] [window id]
//
// Exits 1 when no window came within the time, 2 without a display or its
// extensions. libXdamage is the server library the toolkit already loads;
// its few calls, and XTest's, are declared here, as their headers are not
// always installed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>

extern "C" {
typedef XID Damage;
Bool XDamageQueryExtension(Display*, int* eventBase, int* errorBase);
Status XDamageQueryVersion(Display*, int* major, int* minor);
Damage XDamageCreate(Display*, Drawable, int level);
Bool XTestQueryExtension(Display*, int* eventBase, int* errorBase, int* major, int* minor);
int XTestFakeKeyEvent(Display*, unsigned keycode, Bool isPress, unsigned long delay);
int XTestFakeButtonEvent(Display*, unsigned button, Bool isPress, unsigned long delay);
}

namespace {

const int kDamageReportRawRectangles = 0;
const int kDamageNotify = 0;

double NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double GuiCpuMs(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e6;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;   // a window may be gone before it is asked about
}

// The client windows now viewable on the root or one level down (a frame).
void Toplevels(Display* d, Window root, std::set<Window>& out)
{
    Window r, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &r, &parent, &kids, &n))
        return;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable)
            continue;
        out.insert(kids[i]);
        Window r2, p2, *inner = nullptr;
        unsigned m = 0;
        if (XQueryTree(d, kids[i], &r2, &p2, &inner, &m)) {
            for (unsigned j = 0; j < m; ++j)
                out.insert(inner[j]);
            if (inner)
                XFree(inner);
        }
    }
    if (kids)
        XFree(kids);
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_paints <pid> <keysym> [quiet ms] [timeout ms] [window id]\n");
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const double quietMs = argc > 3 ? std::atof(argv[3]) : 1000;
    const double timeoutMs = argc > 4 ? std::atof(argv[4]) : 20000;
    const Window shown = argc > 5 ? std::strtoul(argv[5], nullptr, 0) : 0;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    XSetErrorHandler(IgnoreErrors);
    int damageEvent = 0, damageError = 0, major = 1, minor = 1;
    int xtEvent, xtError, xtMajor, xtMinor;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError) || !XDamageQueryVersion(d, &major, &minor) ||
        !XTestQueryExtension(d, &xtEvent, &xtError, &xtMajor, &xtMinor))
        return 2;
    const Window root = DefaultRootWindow(d);
    std::set<Window> before;
    Toplevels(d, root, before);
    // Maps on the root and inside every frame there is or comes.
    XSelectInput(d, root, SubstructureNotifyMask);
    for (Window w : before)
        XSelectInput(d, w, SubstructureNotifyMask);
    const bool click = std::string(argv[2]) == "click";
    const KeySym sym = click ? NoSymbol : XStringToKeysym(argv[2]);
    const KeyCode code = click ? 0 : XKeysymToKeycode(d, sym);
    if (!click && !code)
        return 2;
    const bool shifted = !click && XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    if (shown)
        XDamageCreate(d, shown, kDamageReportRawRectangles);
    XSync(d, False);

    const double cpu0 = GuiCpuMs(pid);
    const double t0 = NowMs();
    if (shifted)
        XTestFakeKeyEvent(d, shift, True, 0);
    if (click) {
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
    } else {
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
    }
    if (shifted)
        XTestFakeKeyEvent(d, shift, False, 0);
    XFlush(d);

    std::set<Window> watched;
    double mapped = shown ? 0 : -1, last = -1, cpuAtLast = cpu0;
    int paints = 0;
    const int fd = ConnectionNumber(d);
    for (;;) {
        const double now = NowMs();
        if (last >= 0 && now - last >= quietMs)
            break;
        if (now - t0 > timeoutMs)
            break;
        if (!XPending(d)) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 5);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        const double at = NowMs();
        if (e.type == MapNotify) {
            const Window w = e.xmap.window;
            if (before.count(w) || watched.count(w))
                continue;
            XSelectInput(d, w, SubstructureNotifyMask);
            XDamageCreate(d, w, kDamageReportRawRectangles);
            watched.insert(w);
            if (mapped < 0)
                mapped = at - t0;
        } else if (e.type == damageEvent + kDamageNotify) {
            last = at;
            cpuAtLast = GuiCpuMs(pid);
            ++paints;
        }
    }
    XCloseDisplay(d);
    if (mapped < 0 || last < 0)
        return 1;
    std::printf("%.1f %.1f %d %.1f\n", mapped, last - t0, paints, cpuAtLast - cpu0);
    return 0;
}
