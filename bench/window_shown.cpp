// window_shown: waits until a top-level window whose name starts with the
// given text is mapped on the X display (directly on the root, or inside a
// window manager's frame), and prints the moment it was
// (CLOCK_REALTIME, in nanoseconds). It is ready once it has printed
// "ready" on its first line: a program started after that cannot map its
// window unseen.
//
//   window_shown <name prefix> <timeout in ms>
//
// Exits 1 when no such window is shown within the time, 2 without a display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>

namespace {

long long Now()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;   // a window may be gone before it is asked about
}

// The window's title: its UTF-8 name when it has one, else its plain name.
std::string NameOf(Display* d, Window w)
{
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        name.assign((const char*)data, count);
        XFree(data);
        if (!name.empty())
            return name;
    }
    char* plain = nullptr;
    if (XFetchName(d, w, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

// Whether the window, or a window inside it, is viewable and named with the
// prefix. Without a window manager the program's window is mapped on the
// root itself; under one the manager maps a frame of its own there, unnamed,
// with the program's window inside it (a level or two down).
bool Shown(Display* d, Window w, const char* prefix, int depth = 0)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return false;
    if (NameOf(d, w).compare(0, strlen(prefix), prefix) == 0)
        return true;
    if (depth >= 3)
        return false;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    bool found = false;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = Shown(d, children[i], prefix, depth + 1);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: window_shown <name prefix> <timeout in ms>\n");
        return 2;
    }
    const char* prefix = argv[1];
    const long long deadline = Now() + atoll(argv[2]) * 1000000LL;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "window_shown: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    // a window shown before the watch began counts at once
    Window parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            if (Shown(d, children[i], prefix)) {
                printf("ready\n%lld\n", Now());
                return 0;
            }
        }
        if (children)
            XFree(children);
    }
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify) {
                const long long at = Now();
                if (Shown(d, e.xmap.window, prefix)) {
                    printf("%lld\n", at);
                    return 0;
                }
                // A manager's frame mapped before the window inside it: the
                // window's own mapping is reported by the frame.
                if (e.xmap.event == root)
                    XSelectInput(d, e.xmap.window, SubstructureNotifyMask);
            }
        }
        const long long left = deadline - Now();
        if (left <= 0)
            return 1;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, (int)(left / 1000000 + 1));
    }
}
