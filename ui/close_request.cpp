// HearCloseWhileDisabled, through the GTK window's "event" signal, which
// comes before the "delete-event" that the toolkit answers.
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
