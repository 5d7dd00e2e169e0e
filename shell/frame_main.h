// CFrameMain, the program's one main window: the tab bar of seven buttons
// and the two panel slots below it, each showing one of three panels.
#pragma once

#include "storage/mk4.h"
#include "ui/frame_main_base.h"
#include "ui/key_router_logic.h"

#include <wx/timer.h>

class CButton;
class wxPaintEvent;
class wxMoveEvent;
class wxSizeEvent;
class wxCommandEvent;

// The main window. It makes the six main panels, the pop-up menu and the two
// zoom pop-ups at construction and keeps them for its whole life, only
// showing, hiding and resizing them; they are reached through the pointers
// of ui/globals.h and the rooms' own headers; what the windows below may
// read of it is CFrameMainBase (ui/frame_main_base.h).
class CFrameMain : public CFrameMainBase {
public:
    CFrameMain(const wxString& title, int x, int y, int width, int height, bool maximized);
    ~CFrameMain() override;

    // Sizes of the client area, the slots and the page picture, and the two
    // slot backgrounds, for the window's present size.
    void ComputeLayout();
    // The same for a window of `window` outer and `client` inner size.
    void ComputeLayoutFor(const wxSize& window, const wxSize& client);

    void OnChar(wxKeyEvent& event) override;
    void OnKeyUp(wxKeyEvent& event) override;
    void OnActivate(wxActivateEvent& event) override;

    // Opens the picture-search pages of a contribution (the message of
    // MessageKind 8 confirms it).
    void SearchPicturesOnWeb() override;

    // Paints the tab band and the margins on any device context.
    void DrawShell(wxDC& dc);

    // The keyboard's actions (frame_main_keys.cpp).
    void OnKeyDown(wxKeyEvent& event);
    void NavigationKey(int scrollCode);
    void EditSearchText(bool escape);
    void TypedCharacter(int keyCode, bool control);
    void MediaKey(bool play);
    void AddVideoKey(bool control);
    // Ctrl+L: replaces a text in the Location of every owned video.
    void EditLocations();
    // Ctrl+P: writes the locations to "Locations.txt" in the Export folder
    // and opens it; false (reported) when it could not be written.
    bool ListLocations(wxString* writtenPath = nullptr);
    // The window lost the keyboard: no key stays held.
    void KeyboardLost();
    // Going to the task bar, by the program or the window manager: the
    // pages' pictures drop their tooltips and their contribute look (the
    // Control key may come up in another window), and the zoom goes.
    void Iconize(bool iconize = true) override;
    void WindowGoes();

    // Hiding the window keeps whether it was maximized: the toolkit hides
    // the main window as soon as it is closed while another window shows (an
    // open video editor), before the exit asks, and a hidden window is not
    // maximized for GTK once the window manager has let it go.
    bool Show(bool show = true) override;
    // Whether the window is maximized, or was when it was last hidden.
    bool MaximizedAtExit() const { return IsShown() ? IsMaximized() : m_MaximizedWhenHidden; }
    // Opened maximized, it still waits for its maximized size.
    bool AwaitingMaximize() const { return m_AwaitingMaximize; }

    c4_View m_ThreadWorkView; // the thread events' work view
    int m_SavedX = 0, m_SavedY = 0, m_SavedWidth = 0, m_SavedHeight = 0;
    int m_LastKey = 0;
    int m_EventPictureId = 0, m_EventMovieId = 0;
    int m_EventId = 0;
    wxString m_EventText;
    wxString m_LastCharacterPictureName;
    HeldKeys m_HeldKeys;      // the keys held down
    bool m_KeyRepeat = false;
    bool m_FirstSize = true;
    // Start-up sets it: the window then runs the program's exit when it goes
    // (settings, waits, the exit save and the backup; see app/shutdown.h).
    bool m_WriteSettingsAtExit = false;

private:
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    // Lays the slots out again for the window's present size (force: also
    // when the size is the one they were laid out for).
    void ApplySize(bool force);
    void OnPaint(wxPaintEvent& event);
    void OnThreadEvent(wxCommandEvent& event);
    // Gives the slot backgrounds the slots' size.
    void RebuildBackgrounds();
    void ConnectButtonLinks();

    // A window that opens maximized is laid out for the work area at once,
    // and waits for its maximized size before it follows size events (see
    // JudgeMainSize); the timer ends the wait when none comes.
    bool m_AwaitingMaximize = false;
    // An unmaximized window waits so for the size it was opened at.
    bool m_AwaitingFirstSize = false;
    CTimer m_MaximizeWait;
    bool m_MaximizedWhenHidden = false;

    wxDECLARE_EVENT_TABLE();
};

// The main window as the shell knows it (MainFrame holds it as its base).
inline CFrameMain* TheFrameMain() { return static_cast<CFrameMain*>(MainFrame.load()); }
