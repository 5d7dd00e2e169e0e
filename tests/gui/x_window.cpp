// The X requests of x_window.h, through Xlib.
#include "tests/gui/x_window.h"

#include <cstdio>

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

} // namespace xwindow
