// HearCloseWhileDisabled, through the GTK window's "event" signal, which
// comes before the "delete-event" that the toolkit answers; a raise that
// leaves the activation where it is, and the time of the last user input.
#include "ui/close_request.h"

#include <wx/toplevel.h>

#include <dlfcn.h>

namespace {

// g_signal_connect_data and its callback types, found in the GLib the
// toolkit has loaded, so that no GTK development files are needed to build.
using EventHandler = int (*)(void* widget, void* event, void* data);
using DestroyNotify = void (*)(void* data, void* closure);
using ConnectData = unsigned long (*)(void* instance, const char* signal, void (*handler)(), void* data,
                                      DestroyNotify destroy, int flags);

// GdkEventType's GDK_DELETE, the first field of every GdkEvent.
constexpr int GdkDeleteEvent = 0;

struct Listener {
    wxTopLevelWindow* m_Window;
    std::function<void()> m_Heard;
};

int OnEvent(void*, void* event, void* data)
{
    auto* listener = static_cast<Listener*>(data);
    if (*static_cast<const int*>(event) != GdkDeleteEvent || listener->m_Window->IsEnabled())
        return 0;
    listener->m_Heard();
    return 1;
}

void Forget(void* data, void*) { delete static_cast<Listener*>(data); }

} // namespace

void HearCloseWhileDisabled(wxTopLevelWindow* window, std::function<void()> heard)
{
    static const auto connect = reinterpret_cast<ConnectData>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    void* widget = window->GetHandle();
    if (!connect || !widget)
        return;
    connect(widget, "event", reinterpret_cast<void (*)()>(&OnEvent), new Listener{window, std::move(heard)},
            &Forget, 0);
}

void RaiseWithoutActivating(wxTopLevelWindow* window)
{
    // The toolkit's own raise of a top-level window also asks the window
    // manager to activate it; the GDK window's raise only restacks it.
    using GetWindow = void* (*)(void* widget);
    using RaiseWindow = void (*)(void* window);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto raise = reinterpret_cast<RaiseWindow>(dlsym(RTLD_DEFAULT, "gdk_window_raise"));
    void* widget = window ? window->GetHandle() : nullptr;
    void* gdkWindow = widget && getWindow ? getWindow(widget) : nullptr;
    if (gdkWindow && raise)
        raise(gdkWindow);
}

unsigned LastUserInputTime()
{
    using GetDisplay = void* (*)();
    using GetType = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using GetTime = unsigned (*)(void* display);
    static const auto display = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto x11Type = reinterpret_cast<GetType>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_type"));
    static const auto isA = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto userTime = reinterpret_cast<GetTime>(dlsym(RTLD_DEFAULT, "gdk_x11_display_get_user_time"));
    if (!display || !x11Type || !isA || !userTime)
        return 0;
    void* current = display();
    // Asked of another display the function would warn.
    return current && isA(current, x11Type()) ? userTime(current) : 0;
}
