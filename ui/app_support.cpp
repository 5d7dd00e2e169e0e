// The start-up message boxes, the program's fonts and its sounds.
#include "ui/app_support.h"

#include "app/startup.h"
#include "platform/platform.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
// After the base that it extends.
#include <wx/generic/msgdlgg.h>
#include <wx/sound.h>
#include <wx/window.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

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

void ShowTitledMessageBox(const wxString& text, const wxString& caption, wxWindow* parent)
{
    // The toolkit's native box on GTK leaves its window untitled when the
    // caption is its own default, "Message", the caption of most of these
    // messages; its generic box keeps every caption.
    wxGenericMessageDialog box(parent, text, caption, wxOK | wxCENTRE);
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
