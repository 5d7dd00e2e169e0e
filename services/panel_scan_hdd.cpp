// CPanelScanHDD, the disk scan window.
#include "services/panel_scan_hdd.h"

#include "app/collection_seams.h"
#include "app/save_collection.h"
#include "app/settings.h"
#include "services/scan_report.h"
#include "ui/app_support.h"
#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/message_panel.h"

#include <wx/control.h>
#include <wx/dcclient.h>

ScanWalkLinks ScanWindowLinks;
int ScanStepMilliseconds = 10;

namespace {
// The pause between two steps: long enough that the toolkit's paint, which
// waits below timers in its event loop, runs between them.
constexpr int kStepGapMs = 1;
} // namespace

wxBEGIN_EVENT_TABLE(CPanelScanHDD, CPanel)
    EVT_PAINT(CPanelScanHDD::OnPaint)
    EVT_BUTTON(wxID_ANY, CPanelScanHDD::OnScanButton)
    EVT_TIMER(wxID_ANY, CPanelScanHDD::OnTimer)
wxEND_EVENT_TABLE()

CPanelScanHDD::CPanelScanHDD(CFrame* frame) : CPanel(frame, 0, 0, 0, 0), m_Timer(this)
{
    m_Width = kScanPanelWidth;
    m_Height = kScanPanelHeight;
    FitFrameCentred();
    m_Folder = LastScanFolder;

    m_FirstButton = new CButton(this, 10, "Scan preview", true);
    m_RealScanButton = new CButton(this, 11, "Real scan", false);
    const int w1 = m_FirstButton->m_Width, w2 = m_RealScanButton->m_Width;
    m_FirstButton->Move(ScanFirstChoiceX(w1, w2), kScanChoiceButtonY);
    m_RealScanButton->Move(ScanSecondChoiceX(w1, w2), kScanChoiceButtonY);

    SetFont(ProgramFont(10));
    GetTextExtent(ScanBoxText, &m_TextWidth, &m_TextHeight);
    m_SubfoldersBox = new CCheckBox(this, 0, wxPoint(ScanBoxX(m_TextWidth), kScanBoxY), true);

    // The close box must not take the panel away from under its scan.
    m_Frame->Bind(wxEVT_CLOSE_WINDOW, &CPanelScanHDD::OnFrameClose, this);
}

CPanelScanHDD::~CPanelScanHDD()
{
    // The worker is stopped and joined before anything it uses goes.
    m_Timer.Stop();
    m_Worker.reset();
}

CButton* CPanelScanHDD::MakeSingleButton(const wxString& caption)
{
    CButton* button = new CButton(this, 10, caption, true);
    button->Move(ScanCentredX(button->m_Width), kScanSingleButtonY);
    return button;
}

void CPanelScanHDD::OnScanButton(wxCommandEvent& event) { PressButton(event.GetId()); }

void CPanelScanHDD::PressButton(int id)
{
    switch (m_State) {
    case ScanPanelState::Choosing:
        if (id == 10 || id == 11)
            StartScan(id == 10);
        return;
    case ScanPanelState::Scanning:
        // The walk stops once the folder in hand is done.
        m_AbortRequested = true;
        if (m_Worker)
            m_Worker->RequestAbort();
        return;
    case ScanPanelState::Finished: ReportAndClose(); return;
    }
}

void CPanelScanHDD::StartScan(bool preview)
{
    m_Preview = preview;
    m_IncludeSubfolders = m_SubfoldersBox->GetValue();
    m_SubfoldersBox->Hide();
    // The press that got here came from one of these buttons: they go in
    // the first step, once its handler has returned (or with the panel).
    for (CButton* button : {m_FirstButton, m_RealScanButton}) {
        button->Hide();
        m_Retired.push_back(button);
    }
    m_RealScanButton = nullptr;
    m_FirstButton = MakeSingleButton("Abort");
    m_State = ScanPanelState::Scanning;
    Refresh(false);
    m_Frame->SetTitle(ScanTitleFor(preview));
    m_Worker = std::make_unique<CScanWorker>(LastScanFolder, m_IncludeSubfolders, m_Preview, ScanWindowLinks);
    m_Worker->Start();
    m_Timer.StartOnce(kStepGapMs);
}

void CPanelScanHDD::OnTimer(wxTimerEvent&) { Step(); }

void CPanelScanHDD::TakeCounts()
{
    const ScanCounts& counts = m_Worker->Tally().m_Counts;
    const bool changed = counts.m_Added != m_AddedCount || counts.m_Already != m_AlreadyCount ||
                         counts.m_Failed != m_FailedCount;
    m_AddedCount = counts.m_Added;
    m_AlreadyCount = counts.m_Already;
    m_FailedCount = counts.m_Failed;
    m_ExaminedCount = m_Worker->Examined();
    m_Folder = m_Worker->CurrentFolder();
    if (changed)
        Refresh(false);
}

void CPanelScanHDD::Step()
{
    for (CButton* button : m_Retired)
        button->Destroy();
    m_Retired.clear();
    if (m_State != ScanPanelState::Scanning || !m_Worker)
        return;
    const bool done =
        m_Worker->Drain([end = TimerClockNow() + ScanStepMilliseconds] { return TimerClockNow() >= end; });
    TakeCounts();
    if (done)
        EndScan();
    else
        m_Timer.StartOnce(kStepGapMs);
}

void CPanelScanHDD::EndScan()
{
    m_State = ScanPanelState::Finished;
    m_Worker->Join(); // it has ended: this returns at once
    // Called from the timer, never from the button's own handler.
    m_FirstButton->Destroy();
    m_FirstButton = MakeSingleButton("Finished");
    PlayDingSound();
    Refresh(false);
    // One save for the whole scan; an aborted or closed real scan keeps
    // what it recorded. SaveCollection shows its own failures.
    if (!m_Preview && m_Worker->Tally().m_Recorded > 0 && !m_Saved) {
        m_Saved = true;
        SaveCollection();
        ShowRecordedMovies();
    }
    if (m_CloseRequested)
        m_Frame->Close(false);
}

void CPanelScanHDD::ShowRecordedMovies()
{
    // The windows that show these movies follow, as after a store of the
    // video editor.
    if (Seams().MoviesChanged)
        Seams().MoviesChanged(m_Worker->Tally().m_RecordedMovies);
}

void CPanelScanHDD::ReportAndClose()
{
    const wxString report =
        BuildScanReport(m_Worker->Tally().m_AddedText, m_Worker->Tally().m_NotAddedText, m_Preview);
    m_ReportFailure.clear();
    if (!report.empty() && !WriteAndOpenScanReport(report, &m_ReportFailure)) {
        // The scan's records are saved already; only the report is missing.
        ShowMessageLines("Message", "The scan report could not be written or opened:", m_ReportFailure);
    }
    m_Frame->Close(false);
}

void CPanelScanHDD::OnFrameClose(wxCloseEvent& event)
{
    if (m_State == ScanPanelState::Scanning && m_Worker) {
        m_CloseRequested = true;
        m_AbortRequested = true;
        m_Worker->StopNow();
        if (event.CanVeto()) {
            // The next step ends the walk and closes the window.
            event.Veto();
            m_Timer.StartOnce(kStepGapMs);
            return;
        }
        // A close that cannot wait: end here, on this thread, before the
        // window goes.
        m_Timer.Stop();
        m_Worker->Join();
        m_Worker->Drain([] { return false; });
        m_State = ScanPanelState::Finished;
        if (!m_Preview && m_Worker->Tally().m_Recorded > 0 && !m_Saved && MainFrame.load()) {
            m_Saved = true;
            SaveCollection();
        }
    }
    event.Skip();
}

void CPanelScanHDD::OnChar(int keyCode)
{
    switch (ScanKeyFor(keyCode, m_State)) {
    case ScanKeyAction::MoveHighlight:
        if (m_FirstButton && m_RealScanButton) {
            m_FirstButton->m_Bold = !m_FirstButton->m_Bold;
            m_RealScanButton->m_Bold = !m_FirstButton->m_Bold;
            m_FirstButton->Redraw();
            m_RealScanButton->Redraw();
        }
        return;
    case ScanKeyAction::PressHighlighted:
        PressButton(m_FirstButton && m_FirstButton->m_Bold ? 10 : 11);
        return;
    case ScanKeyAction::None: return;
    }
}

void CPanelScanHDD::Draw(wxDC& dc)
{
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The lines keep the baseline Tahoma gave them (see TextTopShift).
    const int shift = TextTopShift(dc);
    auto centred = [&](const ScanTextLine& line) {
        const wxSize size = dc.GetTextExtent(line.m_Text);
        dc.DrawText(line.m_Text, ScanCentredX(size.GetWidth()), line.m_Y + shift);
    };
    if (m_State == ScanPanelState::Choosing) {
        for (const ScanTextLine& line : ScanChoosingLines())
            centred(line);
        const wxSize size = dc.GetTextExtent(ScanBoxText);
        dc.DrawText(ScanBoxText, ScanBoxTextX(size.GetWidth()), kScanBoxTextY + shift);
        // The folder the scan will walk, its control characters escaped as the
        // report shows them; a long path loses its middle.
        const int room = kScanFolderLineWidth - dc.GetTextExtent(ScanFolderPrefix).GetWidth();
        const wxString path = wxControl::Ellipsize(ReportPathText(m_Folder), dc, wxELLIPSIZE_MIDDLE, room);
        centred({ScanFolderPrefix + path, kScanFolderLineY});
        return;
    }
    ScanCounts counts;
    counts.m_Added = m_AddedCount;
    counts.m_Already = m_AlreadyCount;
    counts.m_Failed = m_FailedCount;
    const wxString chosen = m_Worker ? m_Worker->ChosenFolder() : LastScanFolder;
    for (const ScanTextLine& line : ScanProgressLines(chosen, m_IncludeSubfolders, counts))
        centred(line);
}

void CPanelScanHDD::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}
