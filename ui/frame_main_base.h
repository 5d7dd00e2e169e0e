// CFrameMainBase: what the windows know of the program's main window. The
// main window itself (CFrameMain, with its panels, keys and menu actions)
// lives in the shell above every room; the controls, searches and pages reach
// it only through this base, which MainFrame holds.
#pragma once

#include "ui/frame.h"
#include "ui/timer.h"

#include <wx/timer.h>

#include <atomic>

class CButton;

// The main window's shared state: the sizes its layout computes, the two
// timers that other parts borrow (the caret timer by the combo box being
// edited, the picture-queue timer by the application object), the list tabs
// and the exit flags. CFrameMain fills and keeps them.
class CFrameMainBase : public CFrame {
public:
    CFrameMainBase(const wxString& title, const wxPoint& pos, const wxSize& size) : CFrame(nullptr, title, pos, size) {}

    // Opens the picture-search pages of a contribution (the message of
    // MessageKind 8 confirms it).
    virtual void SearchPicturesOnWeb() = 0;

    CButton* m_TabButtons[7] = {};
    CTimer m_CaretTimer;
    CTimer m_QueueTimer;
    int m_ClientWidth = 0, m_ClientHeight = 0;
    int m_PanelWidth = 0, m_PanelHeight = 0;
    bool m_InstallOnExit = false;
    bool m_RestartOnExit = false;
};

// The main window; set by start-up once it is built, cleared first thing by
// its destructor (which also tells the picture thread to end).
extern std::atomic<CFrameMainBase*> MainFrame;
