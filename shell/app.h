// CApp, the program's application object: the whole start-up in one pass,
// the single-instance check, the picture-queue timer's events and the crash
// handler; with the sounds and the message boxes of start-up.
#pragma once

#include "ui/app_support.h"

#include <wx/app.h>
#include <wx/string.h>

#include <memory>

class CFrameMain;
class CInstanceLock;
class wxTimerEvent;

// The application object. OnInit runs the start-up steps in their fixed
// order (see app.cpp) and returns false at the first that fails; every
// failure but a second instance says why in a message box first.
class CApp : public wxApp {
public:
    CApp();
    ~CApp() override;

    bool OnInit() override;
    void OnFatalException() override;
    // Left to right: the program never leaves the "C" interface locale, and
    // the toolkit's own answer builds its whole language table for it when
    // the first window is made.
    wxLayoutDirection GetLayoutDirection() const override { return wxLayout_LeftToRight; }

    std::unique_ptr<CInstanceLock> m_InstanceLock;

private:
    bool RunStartup();
    void OnQueueTimer(wxTimerEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// Start-up steps 16 to 18.5, once the databases and the collection are open:
// the default skin, the remembered window geometry clamped to the work area,
// the remembered movie and person rows (rows outside the database fall back
// to row 1), the popularity scale, and the main window (MainFrame), shown
// with the movie list of the remembered "mode" preset and with that movie
// and person on the pages; its first paint begins the person page's
// warm-up.
CFrameMain* OpenMainWindow();

// The name under which one running instance is found by the next: the name
// of its lock file (see InstanceLockFolder).
extern const char* const InstanceCheckerName;

// The crash handler's work, apart from the application object: on an
// unsupported system only the supported-systems message; otherwise the
// closing message, a debug report in the crash folder, and the folder opened
// with its default program. Returns the report's folder (empty when none
// was written).
wxString ReportFatalException(const wxString& lowerCaseOsDescription);
