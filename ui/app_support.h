// What the application offers every window: the message boxes of start-up
// and of the crash handler, the registration of the program's fonts, and its
// two sounds. The application object (shell/app.h) uses them as the windows do.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

// The message boxes of start-up and of the crash handler ("Message",
// "Fatal Error !"; OK button, centred). Tests, and runs with the environment
// variable REELKEEPER_MESSAGES=stderr, get the texts on stderr instead, so
// that no modal dialog can hang a run without a user.
extern std::function<void(const wxString& text, const wxString& caption)> StartupMessageHook;
void ShowStartupMessage(const wxString& text, const wxString& caption);
// A modal message box with an OK button that keeps its caption as its title
// (the start-up messages' box, also the few plain boxes of a running program).
// Its text is wrapped to fit the screen it opens on: at most two thirds of
// its width, a path too long for a line broken after a '/'; all of it shows.
void ShowTitledMessageBox(const wxString& text, const wxString& caption, wxWindow* parent);
// The box's layout: its margin around the text, the room its lines have on
// a screen that wide, and its lines for a measure of their width in pixels.
constexpr int kMessageBoxMargin = 12;
int MessageBoxTextRoom(int screenWidth);
std::vector<wxString> MessageBoxLines(const wxString& text, const std::function<int(const wxString&)>& measure,
                                      int room);

// Registers the program's fonts that the system may lack ("Tahoma" from the
// Wine fonts when they are installed); a missing file is no error, the
// layouts hold with the font the system picks instead.
// BeginProgramFontRegistration starts the registration on a thread of its
// own; RegisterProgramFonts waits for it (or registers on the spot when it
// was not started) and must run before the first window or message box.
void BeginProgramFontRegistration();
void RegisterProgramFonts();

// Idle and update-interface events only for the windows that ask for them
// (wxWS_EX_PROCESS_IDLE): otherwise every turn of the event loop that ends
// its events looks up handlers in each of the program's hundreds of windows,
// up to once a frame of a smooth scroll.
void SendIdleEventsOnlyWhereAsked();

// The two sounds (StartSoundPath, DingSoundPath), played once and
// asynchronously; an empty path plays nothing. PlaySoundAsync is true when
// the sound started. The ding rings the desktop's bell instead where no
// sound file is installed or none could be played: it tells of a refusal.
bool PlaySoundAsync(const wxString& path);
void PlayStartSound();
void PlayDingSound();

// The sound files looked up in the program's sound folder, first choice
// first; the path of the first that exists, else empty.
wxString FindSound(const wxString& folder, const char* first, const char* second);
