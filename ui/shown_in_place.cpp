// ShowInPlace, through GTK's child visibility.
#include "ui/shown_in_place.h"

#include <wx/event.h>
#include <wx/window.h>

#include <dlfcn.h>

namespace {

// gtk_widget_set_child_visible (GtkWidget*, gboolean), found in the GTK the
// toolkit has loaded, so that no GTK development files are needed to build.
using SetChildVisible = void (*)(void* widget, int visible);

SetChildVisible FindSetChildVisible()
{
    static const SetChildVisible found =
        reinterpret_cast<SetChildVisible>(dlsym(RTLD_DEFAULT, "gtk_widget_set_child_visible"));
    return found;
}

} // namespace

bool ShowInPlace(wxWindow* window, bool show)
{
    const SetChildVisible setChildVisible = FindSetChildVisible();
    void* widget = window->GetHandle();
    if (!setChildVisible || !widget)
        return window->wxWindow::Show(show);
    if (window->IsShown() == show)
        return false;
    // The toolkit's own show first, when the window was hidden its way
    // before it switched in place: it is then mapped below.
    if (show && !window->wxWindowBase::IsShown())
        window->wxWindow::Show(true);
    setChildVisible(widget, show ? 1 : 0);
    wxShowEvent event(window->GetId(), show);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    return true;
}
