// The start-up message boxes, the program's fonts and its sounds.
#include "ui/app_support.h"

#include "app/message_text.h"
#include "app/startup.h"
#include "platform/platform.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/sound.h>
#include <wx/window.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

bool MessagesToStderr()
{
    const char* v = std::getenv("REELKEEPER_MESSAGES");
    return v && wxString(v) == "stderr";
}

void DefaultStartupMessage(const wxString& text, const wxString& caption)
{
    if (MessagesToStderr() || !wxTheApp) {
        std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(caption.utf8_str()),
                     static_cast<const char*>(text.utf8_str()));
        std::fflush(stderr);
        return;
    }
    ShowTitledMessageBox(text, caption, nullptr);
}

} // namespace

int MessageBoxTextRoom(int screenWidth)
{
    // The box at most two thirds of the screen wide, its text inside the
    // box's margins.
    return std::max(120, screenWidth * 2 / 3 - 2 * kMessageBoxMargin);
}

std::vector<wxString> MessageBoxLines(const wxString& text, const std::function<int(const wxString&)>& measure,
                                      int room)
{
    CMessageText laid(measure, 0, room, 0);
    laid.Lay(text);
    return laid.Lines();
}

namespace {

// The work area of the screen the box opens on: its parent's, else the
// one under the pointer.
wxRect ScreenArea(wxWindow* parent)
{
    int index = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (index == wxNOT_FOUND || index >= static_cast<int>(wxDisplay::GetCount()))
        index = 0;
    return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

wxString Joined(const std::vector<wxString>& lines)
{
    wxString text;
    for (size_t i = 0; i < lines.size(); ++i)
        text << (i ? "\n" : "") << lines[i];
    return text;
}

} // namespace

void ShowTitledMessageBox(const wxString& text, const wxString& caption, wxWindow* parent)
{
    // A dialog of the program's own rather than the toolkit's message box:
    // the native box on GTK leaves its window untitled when the caption is
    // its own default, "Message", the caption of most of these messages,
    // and the generic one lays the text out as one line per line break, as
    // wide as its longest, past the screen's edge for a long path.
    wxDialog box(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    const wxRect area = ScreenArea(parent);
    auto* label = new wxStaticText(&box, wxID_ANY, wxString());
    const auto measure = [label](const wxString& s) { return label->GetTextExtent(s).GetWidth(); };
    // Wrapped to two thirds of the screen; a text too long for that height
    // takes the screen's whole width before it would run off its foot.
    const int lineHeight = std::max(1, label->GetTextExtent("Ag").GetHeight());
    std::vector<wxString> lines;
    for (const int room : {MessageBoxTextRoom(area.width), std::max(120, area.width - 4 * kMessageBoxMargin)}) {
        lines = MessageBoxLines(text, measure, room);
        if (static_cast<int>(lines.size()) * lineHeight + 120 <= area.height)
            break;
    }
    label->SetLabelText(Joined(lines));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, wxSizerFlags().Border(wxALL, kMessageBoxMargin));
    auto* ok = new wxButton(&box, wxID_OK, "OK");
    ok->SetDefault();
    sizer->Add(ok, wxSizerFlags().Centre().Border(wxLEFT | wxRIGHT | wxBOTTOM, kMessageBoxMargin));
    box.SetSizerAndFit(sizer);
    // Centred on that screen, wholly on it.
    const wxSize size = box.GetSize();
    box.Move(area.x + std::max(0, (area.width - size.x) / 2), area.y + std::max(0, (area.height - size.y) / 2));
    ok->SetFocus();
    box.ShowModal();
}

std::function<void(const wxString&, const wxString&)> StartupMessageHook = DefaultStartupMessage;

void ShowStartupMessage(const wxString& text, const wxString& caption)
{
    RegisterProgramFonts(); // a message box reads the font configuration too
    if (StartupMessageHook)
        StartupMessageHook(text, caption);
}

namespace {

// The program's fonts go into the system's font configuration itself, as
// application fonts, before the toolkit's text layer first reads it. (The
// toolkit's own AddPrivateFont builds a second configuration with every
// system font for them, which costs as much again as the first.)
void AddProgramFontFiles()
{
    FcConfig* config = FcConfigGetCurrent(); // loads the system configuration once
    if (!config)
        return;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (::access(file, R_OK) == 0)
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
}

std::mutex FontLock;
std::thread FontThread; // started by BeginProgramFontRegistration, joined by RegisterProgramFonts
std::atomic<bool> FontsRegistered{false}; // read without the lock once set (the crash handler)

} // namespace

void BeginProgramFontRegistration()
{
    std::lock_guard<std::mutex> guard(FontLock);
    if (FontsRegistered || FontThread.joinable())
        return;
    try {
        FontThread = std::thread(AddProgramFontFiles);
    } catch (const std::system_error&) {
        // RegisterProgramFonts does it on the spot.
    }
}

void RegisterProgramFonts()
{
    if (FontsRegistered.load())
        return;
    std::lock_guard<std::mutex> guard(FontLock);
    if (FontsRegistered.load())
        return;
    if (FontThread.joinable())
        FontThread.join();
    else
        AddProgramFontFiles();
    FontsRegistered = true;
}

wxString FindSound(const wxString& folder, const char* first, const char* second)
{
    if (folder.empty())
        return wxString();
    for (const char* name : {first, second}) {
        wxString path = wxFileName(folder, name).GetFullPath();
        if (wxFileName::FileExists(path))
            return path;
    }
    return wxString();
}

bool PlaySoundAsync(const wxString& path)
{
    if (path.empty())
        return false;
    wxLogNull quiet; // no sound device is no error
    return wxSound::Play(path, wxSOUND_ASYNC);
}

void PlayStartSound() { PlaySoundAsync(StartSoundPath); }

void PlayDingSound()
{
    // The ding tells of a refusal (a typed letter no word continues, a
    // value a box does not take): where it cannot sound, the desktop's bell
    // rings instead, so that a refusal is never silent.
    if (!PlaySoundAsync(DingSoundPath))
        Platform().RingBell();
}

void SendIdleEventsOnlyWhereAsked()
{
    wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
}
