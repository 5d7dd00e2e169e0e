// ChooseFolder: the dialog's location field is read through GTK's own
// functions, found in the process that has them loaded, so that no GTK
// development files are needed to build.
#include "ui/folder_dialog.h"

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace {

using GType = unsigned long;
using Callback = void (*)(void* widget, void* data);
struct Gtk {
    void (*forall)(void* container, Callback callback, void* data) = nullptr;
    GType (*containerType)() = nullptr;
    int (*isA)(void* instance, GType type) = nullptr;
    const char* (*typeName)(GType type) = nullptr;
    void* (*focus)(void* window) = nullptr;
    const char* (*entryText)(void* entry) = nullptr;
    int (*selection)(void* editable, int* start, int* end) = nullptr;
    char* (*currentFolder)(void* chooser) = nullptr;
    void* (*currentEvent)() = nullptr;
    int (*eventType)(const void* event) = nullptr;
    int (*eventKey)(const void* event, unsigned* key) = nullptr;
    unsigned (*eventTime)(const void* event) = nullptr;
    void (*freeEvent)(void* event) = nullptr;
    void (*free)(void* memory) = nullptr;
    unsigned long (*connect)(void* instance, const char* signal, void (*handler)(), void* data, void* destroy,
                             int flags) = nullptr;
    void (*disconnect)(void* instance, unsigned long id) = nullptr;

    bool Found() const
    {
        return forall && containerType && isA && typeName && focus && entryText && selection && currentFolder &&
               currentEvent && eventType && eventKey && eventTime && freeEvent && free && connect && disconnect;
    }
};

const Gtk& Functions()
{
    static const Gtk gtk = [] {
        Gtk g;
        const auto find = [](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(RTLD_DEFAULT, name));
        };
        find(g.forall, "gtk_container_forall");
        find(g.containerType, "gtk_container_get_type");
        find(g.isA, "g_type_check_instance_is_a");
        find(g.typeName, "g_type_name");
        find(g.focus, "gtk_window_get_focus");
        find(g.entryText, "gtk_entry_get_text");
        find(g.selection, "gtk_editable_get_selection_bounds");
        find(g.currentFolder, "gtk_file_chooser_get_current_folder");
        find(g.currentEvent, "gtk_get_current_event");
        find(g.eventType, "gdk_event_get_event_type");
        find(g.eventKey, "gdk_event_get_keyval");
        find(g.eventTime, "gdk_event_get_time");
        find(g.freeEvent, "gdk_event_free");
        find(g.free, "g_free");
        find(g.connect, "g_signal_connect_data");
        find(g.disconnect, "g_signal_handler_disconnect");
        return g;
    }();
    return gtk;
}

// GdkEventType's GDK_KEY_PRESS, and the key values of Enter.
constexpr int GdkKeyPress = 8;
bool IsEnter(unsigned key) { return key == 0xFF0D || key == 0xFF8D || key == 0xFE34; }

// The type name of a GObject instance: its class's first field is its type.
const char* TypeName(const Gtk& gtk, void* instance)
{
    const GType type = **static_cast<GType**>(instance);
    return gtk.typeName(type);
}

struct Search {
    const Gtk* gtk = nullptr;
    void* entry = nullptr;
};

void Visit(void* widget, void* data)
{
    auto* search = static_cast<Search*>(data);
    if (search->entry)
        return;
    const char* name = TypeName(*search->gtk, widget);
    if (name && std::string(name) == "GtkFileChooserEntry") {
        search->entry = widget;
        return;
    }
    // Internal children too: the location field lies inside the chooser's
    // own widgets.
    if (search->gtk->isA(widget, search->gtk->containerType()))
        search->gtk->forall(widget, &Visit, data);
}

// What one showing of the dialog heard: the text typed into the location
// field when Enter was pressed there, and the folder it names when that
// Enter answered the dialog.
struct Watch {
    const Gtk* gtk = nullptr;
    wxString typed;
    unsigned enterTime = 0;
    wxString answer;
};

// Whether the answer comes from the Enter pressed at `enterTime`: during
// the key's own handling, or from the chooser's check of the typed name that
// it started, which has no event of its own (the event being handled is then
// none, or one older than the key: the click that opened the dialog, whose
// handler runs it). A click on a button or a row after the key has one of
// its own, a later one.
bool AnsweredByEnter(const Gtk& gtk, unsigned enterTime)
{
    void* event = gtk.currentEvent();
    if (!event)
        return true;
    unsigned key = 0;
    const unsigned time = gtk.eventTime(event);
    const bool enter = (gtk.eventType(event) == GdkKeyPress && gtk.eventKey(event, &key) && IsEnter(key)) ||
                       (time != 0 && static_cast<int>(time - enterTime) < 0);
    gtk.freeEvent(event);
    return enter;
}

// The dialog's keys, before the field that has the focus sees them: at
// Enter in the location field, the text as typed, without the completion
// that the field shows selected after it; any other key forgets it.
int OnKeyPress(void* dialog, void* event, void* data)
{
    auto* watch = static_cast<Watch*>(data);
    const Gtk& gtk = *watch->gtk;
    watch->typed.clear();
    unsigned key = 0;
    if (!gtk.eventKey(event, &key) || !IsEnter(key))
        return 0;
    Search search{&gtk};
    Visit(dialog, &search);
    if (!search.entry || gtk.focus(dialog) != search.entry)
        return 0;
    const char* bytes = gtk.entryText(search.entry);
    // Text that is not UTF-8 names no folder here.
    wxString text = bytes ? wxString::FromUTF8(bytes) : wxString();
    int start = 0, end = 0;
    if (gtk.selection(search.entry, &start, &end) && start < end && end == static_cast<int>(text.length()))
        text = text.Left(static_cast<size_t>(start));
    watch->typed = text;
    watch->enterTime = gtk.eventTime(event);
    return 0;
}

// The dialog's answer: when Enter in the location field gave it, the folder
// typed is the one chosen (the field has by now completed its text to the
// subfolder, which the chooser answers with).
void OnResponse(void* dialog, int, void* data)
{
    auto* watch = static_cast<Watch*>(data);
    const Gtk& gtk = *watch->gtk;
    watch->answer.clear();
    if (watch->typed.empty() || !AnsweredByEnter(gtk, watch->enterTime))
        return;
    wxString base;
    if (char* current = gtk.currentFolder(dialog)) {
        base = wxString::FromUTF8(current);
        gtk.free(current);
    }
    const wxString folder = FolderOfLocationText(watch->typed, base, wxGetHomeDir());
    if (!folder.empty() && wxFileName::DirExists(folder))
        watch->answer = folder;
}

} // namespace

wxString ChooseFolder(wxWindow* parent, const wxString& message, const wxString& start)
{
    wxDirDialog dialog(parent, message, start, wxDD_DEFAULT_STYLE, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    dialog.Centre(wxBOTH);
    const Gtk& gtk = Functions();
    void* widget = dialog.GetHandle();
    Watch watch;
    watch.gtk = &gtk;
    unsigned long keys = 0, response = 0;
    if (gtk.Found() && widget) {
        keys = gtk.connect(widget, "key-press-event", reinterpret_cast<void (*)()>(&OnKeyPress), &watch, nullptr, 0);
        response = gtk.connect(widget, "response", reinterpret_cast<void (*)()>(&OnResponse), &watch, nullptr, 0);
    }
    const bool chosen = dialog.ShowModal() == wxID_OK;
    for (unsigned long id : {keys, response})
        if (id)
            gtk.disconnect(widget, id);
    if (!chosen)
        return wxString();
    return watch.answer.empty() ? dialog.GetPath() : watch.answer;
}
