// CPanelScanHDD, the disk scan window (FrameKind 5): asks whether to make a
// scan preview (nothing is stored) or a real scan, and whether subfolders
// are included; then walks the chosen folder while its three counters move,
// and once the user presses "Finished" writes "Scan Report.txt" into the Tmp
// folder, opens it and closes.
//
// The walk and its matching run on a worker (CScanWorker, services/
// scan_walk.h); the panel's timer takes what the worker found, a few
// milliseconds' worth at a time, and records it on the GUI thread, so that
// the window repaints, "Abort" and Enter are served and the close box works
// at every moment without any nested event loop. The close box during a
// scan asks the walk to stop after the item in hand; the window closes once
// it has (and a real scan has saved what it recorded). The destructor stops
// the worker and joins it before the panel's members go.
#pragma once

#include "services/scan_panel_logic.h"
#include "services/scan_walk.h"
#include "ui/panel.h"
#include "ui/timer.h"

#include <wx/string.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class CButton;
class CCheckBox;
class wxCloseEvent;
class wxCommandEvent;
class wxDC;
class wxPaintEvent;
class wxTimerEvent;

// What the scan windows give their walks (tests put a matcher or a recorder
// of their own here); empty members take the real ones.
extern ScanWalkLinks ScanWindowLinks;
// How long one timer step may apply the worker's outcomes before the window
// gets its turn (0: one outcome a step).
extern int ScanStepMilliseconds;

class CPanelScanHDD : public CPanel {
public:
    explicit CPanelScanHDD(CFrame* frame);
    ~CPanelScanHDD() override;

    void OnChar(int keyCode) override;
    // Button 10 or 11 while choosing starts the scan (10: the preview);
    // during the scan any press asks for the abort; after it, writes the
    // report and closes.
    void PressButton(int id);
    // One step: applies what the worker found (the timer calls it).
    void Step();
    void Draw(wxDC& dc);

    ScanPanelState State() const { return m_State; }
    CScanWorker* Worker() const { return m_Worker.get(); }
    // Why the last report could not be written or opened ("" when it was).
    const wxString& ReportFailure() const { return m_ReportFailure; }

    CButton* m_FirstButton = nullptr;
    CButton* m_RealScanButton = nullptr;
    CCheckBox* m_SubfoldersBox = nullptr;
    int m_TextWidth = 0;
    int m_TextHeight = 0;
    unsigned int m_AddedCount = 0;
    unsigned int m_AlreadyCount = 0;
    unsigned int m_FailedCount = 0;
    unsigned int m_ExaminedCount = 0;
    wxString m_Folder;
    bool m_IncludeSubfolders = false;
    bool m_Preview = false;
    bool m_AbortRequested = false;
    // The close box was used during the scan: the window closes at its end.
    bool m_CloseRequested = false;

private:
    void OnPaint(wxPaintEvent& event);
    void OnScanButton(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnFrameClose(wxCloseEvent& event);

    void StartScan(bool preview);
    void EndScan();
    // After the save: the pages and lists that show a recorded movie show it anew.
    void ShowRecordedMovies();
    void ReportAndClose();
    void TakeCounts();
    CButton* MakeSingleButton(const wxString& caption);

    ScanPanelState m_State = ScanPanelState::Choosing;
    std::unique_ptr<CScanWorker> m_Worker;
    std::vector<CButton*> m_Retired; // hidden, destroyed by the next step
    CTimer m_Timer;
    bool m_Saved = false;
    wxString m_ReportFailure;

    wxDECLARE_EVENT_TABLE();
};
