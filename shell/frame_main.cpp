// CFrameMain: construction, layout, painting, activation and the wiring of
// the tabs to the movie filter panel and the pop-up menu.
#include "shell/frame_main.h"

#include "shell/app.h"
#include "shell/menu_actions.h"
#include "pages/message_answers.h"
#include "pages/page_switch.h"
#include "shell/frame_panels.h"
#include "ui/panel.h"
#include "ui/bitmaps.h"
#include "app/settings.h"
#include "app/schema.h"
#include "app/shell_layout.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "search/grid.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "services/panel_update.h"
#include "services/thread.h"
#include "ui/button.h"
#include "shell/collection_links.h"
#include "ui/context_menu.h"
#include "ui/globals.h"
#include "ui/picture.h"
#include "ui/picture_contribution.h"
#include "ui/picture_queue.h"
#include "ui/picture_zoom.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"
#include "shell/thread_events.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/tooltip.h>

wxBEGIN_EVENT_TABLE(CFrameMain, CFrame)
    EVT_MOVE(CFrameMain::OnMove)
    EVT_SIZE(CFrameMain::OnSize)
    EVT_PAINT(CFrameMain::OnPaint)
    EVT_KEY_DOWN(CFrameMain::OnKeyDown)
    EVT_MENU(wxID_ANY, CFrameMain::OnThreadEvent)
wxEND_EVENT_TABLE()

CFrameMain::CFrameMain(const wxString& title, int x, int y, int width, int height, bool maximized)
    : CFrameMainBase(title, wxPoint(x, y), wxSize(width, height))
{
    m_FirstSize = true;
    m_RestartOnExit = false;
    m_InstallOnExit = false;
    SetSizeHints(MainWindowMinWidth, MainWindowMinHeight);
    m_SavedX = x;
    m_SavedY = y;
    m_SavedWidth = width;
    m_SavedHeight = height;
    wxToolTip::SetDelay(10);
    if (maximized) {
        // The panels and their grids are made for the size the window will
        // have, not for the restored size it has until the window manager
        // maximizes it: a grid made too narrow loses the columns it keeps.
        Maximize(true);
        m_AwaitingMaximize = true;
        // Until the maximized size comes, every layout is for a size the
        // window holds only for a moment.
        MainLayoutSettled = false;
        const wxSize frame = GetSize(), client = GetClientSize();
        const wxSize work(std::max(WorkAreaWidth, MainWindowMinWidth), std::max(WorkAreaHeight, MainWindowMinHeight));
        ComputeLayoutFor(work, work - (frame - client));
    } else {
        // Under a window manager the window passes through other sizes
        // before the one it is opened at.
        m_AwaitingFirstSize = true;
        MainLayoutSettled = false;
        ComputeLayout();
    }
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        event.Skip();
        if (event.IsIconized())
            WindowGoes();
    });
    m_MaximizeWait.SetOwner(this, wxWindow::NewControlId());
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            if (!m_AwaitingMaximize && !m_AwaitingFirstSize)
                return;
            // No maximized size came, or not the size the window was opened
            // at (no window manager, a slow one, or one of its own mind): the
            // slots follow the present size, which still decides nothing
            // stored until a size event settles it.
            m_AwaitingMaximize = false;
            m_AwaitingFirstSize = false;
            ApplySize(false);
        },
        m_MaximizeWait.GetId());

    for (const TabInfo& tab : MainTabs()) {
        CButton* button = new CButton(this, tab.id, tab.caption, true);
        button->Move(tab.x, tab.y);
        m_TabButtons[tab.id] = button;
    }

    const int left = 10, top = 26, right = m_ClientWidth - m_PanelWidth - 10;
    ItemPanel = new CPanelItem(this, right, top, m_PanelWidth, m_PanelHeight);
    ItemPanel->SwitchInPlace();
    CastGrid->m_ShowPriceSignal = false;

    PersonPanel = new CPanelPerson(this, left, top, m_PanelWidth, m_PanelHeight);
    PersonPanel->SwitchInPlace();
    PersonPanel->Hide();
    FilmographyGrid->m_ShowPriceSignal = ShowPriceInFilmography;

    ItemFilteredSearchPanel = new CPanelItemFilteredSearch(this, left, top, m_PanelWidth, m_PanelHeight);
    ItemFilteredSearchPanel->SwitchInPlace();
    ItemFilteredSearchPanel->Hide();
    MovieFilterGrid->m_ShowPriceSignal = ShowPriceInResults;
    MovieFilterGrid->m_SelectedItem = CurrentMovie;

    ItemStringSearchPanel = new CPanelItemStringSearch(this, left, top, m_PanelWidth, m_PanelHeight);
    ItemStringSearchPanel->SwitchInPlace();
    ItemStringSearchPanel->Hide();
    TitleSearchGrid->m_ShowPriceSignal = ShowPriceInResults;
    TitleSearchGrid->m_SelectedItem = CurrentMovie;

    PersonFilteredSearchPanel = new CPanelPersonFilteredSearch(this, right, top, m_PanelWidth, m_PanelHeight);
    PersonFilteredSearchPanel->SwitchInPlace();
    PersonFilteredSearchPanel->Hide();
    PersonFilterGrid->m_ShowPriceSignal = false;

    PersonStringSearchPanel = new CPanelPersonStringSearch(this, right, top, m_PanelWidth, m_PanelHeight);
    PersonStringSearchPanel->SwitchInPlace();
    PersonStringSearchPanel->Hide();
    PersonNameGrid->m_ShowPriceSignal = false;

    ContextMenu = new CContextMenu(this);
    ContextMenu->Hide();
    PictureZoom = new CPictureZoom(this);
    PictureZoomSecond = new CPictureZoom(this);
    HidePictureZoom();

    ConnectButtonLinks();
    ConnectMenuActions();
    ConnectSearchPageLinks();
    ConnectFrameLinks();
    ConnectMessageLinks();
    ConnectPictureControlLinks();
}

namespace {

// Closes every listed video editor. Closing a frame removes its rows from
// the lists, so the walk stays on the position whose row was removed; a row
// whose window is gone, or that a close left in place, is passed over.
void CloseOpenVideoEditors()
{
    for (c4_View& list : OpenEditorLists) {
        int r = 0;
        while (r < list.GetSize()) {
            const int rows = list.GetSize();
            wxWindow* editor = wxWindow::FindWindowById(col::WindowId(list[r]));
            wxWindow* top = editor ? wxGetTopLevelParent(editor) : nullptr;
            if (top && !top->IsBeingDeleted())
                top->Close(false);
            if (list.GetSize() == rows)
                ++r;
        }
    }
}

// The main window's share of the exit; the files are the program's steps.
class CMainWindowExitSteps : public CProgramExitSteps {
public:
    explicit CMainWindowExitSteps(CFrameMain& frame) : m_Frame(frame) {}

    void ClearMainFrame() override
    {
        // Workers are told to end before the window goes, so that none of
        // them posts to it; the picture thread sees the window gone and ends.
        StopWorkers();
        DetachMainFrame(&m_Frame);
        // The update window goes after this exit; what it runs is stopped
        // now, so that the wait for the workers covers it.
        if (UpdatePanel)
            UpdatePanel->StopOwnWorkers();
    }
    void CloseVideoEditors() override { CloseOpenVideoEditors(); }
    void WriteSettings() override
    {
        WindowGeometry g;
        g.m_Maximized = m_Frame.MaximizedAtExit();
        g.m_X = m_Frame.m_SavedX;
        g.m_Y = m_Frame.m_SavedY;
        g.m_Width = m_Frame.m_SavedWidth;
        g.m_Height = m_Frame.m_SavedHeight;
        m_Frame.Hide();
        wxString message;
        if (!WriteSettingsAtExit(g, &message) && !message.empty())
            ShowStartupMessage(message, "Message");
    }
    void StopQueueTimer() override
    {
        m_Frame.m_QueueTimer.Stop();
        QueueTimerRunning = false;
        m_Frame.m_CaretTimer.Stop();
    }
    bool PictureThreadRunning() override { return PictureThread.load() != nullptr; }
    int RunningWorkers() override { return ::RunningWorkers.load(); }

private:
    CFrameMain& m_Frame;
};

} // namespace

CFrameMain::~CFrameMain()
{
    if (m_WriteSettingsAtExit) {
        // The whole exit, in its order (see app/shutdown.h).
        CMainWindowExitSteps steps(*this);
        const ExitKind kind =
            m_InstallOnExit ? ExitKind::Install : m_RestartOnExit ? ExitKind::Restart : ExitKind::Normal;
        const wxString report = ProgramExitReportText(RunExitSequence(steps, ProgramExitRequest(kind)));
        // A price installer the update window ran is ended by now, or is
        // about to be: the program does not end before it.
        JoinUpdateWindowStoppers();
        // Nothing of the update stays in Tmp, whatever bears its names.
        RemoveUpdateLeftovers();
        if (!report.empty())
            ShowStartupMessage(report, "Message");
    } else {
        StopWorkers();
        DetachMainFrame(this);
        if (UpdatePanel)
            UpdatePanel->StopOwnWorkers();
        JoinUpdateWindowStoppers();
        RemoveUpdateLeftovers();
        m_QueueTimer.Stop();
        QueueTimerRunning = false;
        m_CaretTimer.Stop();
    }
    TheButtonLinks = ButtonLinks();
    DisconnectCollectionSeams();
    for (CButton*& tab : m_TabButtons)
        tab = nullptr;
    // The panels go now, while the pointers to them are still cleared in
    // order; the toolkit would destroy them after this destructor.
    DestroyChildren();
    ItemPanel = nullptr;
    PersonPanel = nullptr;
    ItemFilteredSearchPanel = nullptr;
    ItemStringSearchPanel = nullptr;
    PersonFilteredSearchPanel = nullptr;
    PersonStringSearchPanel = nullptr;
    ContextMenu = nullptr;
    PictureZoom = nullptr;
    PictureZoomSecond = nullptr;
    CurrentList = nullptr;
    PageCoveredBySearch = false;
    MainLayoutSettled = true;
}

void CFrameMain::ConnectButtonLinks()
{
    TheButtonLinks.m_PopupMenu = [](int kind, int screenX, int screenY) {
        if (!ContextMenu)
            return;
        ContextMenu->m_Kind = kind;
        ContextMenu->Popup(screenX, screenY);
    };
    TheButtonLinks.m_IsMenuShown = [] { return ContextMenu && ContextMenu->IsShown(); };
    TheButtonLinks.m_PresetMovieList = [](int tab) {
        CPanelItemFilteredSearch* panel = ItemFilteredSearchPanel;
        if (!panel)
            return;
        panel->ResetFilters();
        if (tab == 1)
            panel->SetStatusFilter(StatusOwned, "owned", true);
        else if (tab == 2)
            panel->SetStatusFilter(StatusInStores, "existing video is available in stores", true);
        panel->Search(true);
    };
    TheButtonLinks.m_PlayStartSound = [] { PlayStartSound(); };
}

void CFrameMain::ComputeLayout()
{
    ComputeLayoutFor(GetSize(), GetClientSize());
}

void CFrameMain::ComputeLayoutFor(const wxSize& window, const wxSize& client)
{
    m_WindowWidth = window.GetWidth();
    m_WindowHeight = window.GetHeight();
    // On GTK a maximized window's client area is exactly what the toolkit
    // reports (no border lies off screen), so the first layout takes it as is.
    MainLayout l = ComputeMainLayout(m_WindowWidth, m_WindowHeight, client.GetWidth(), client.GetHeight(), false);
    m_ClientWidth = l.clientWidth;
    m_ClientHeight = l.clientHeight;
    m_PanelWidth = l.panelWidth;
    m_PanelHeight = l.panelHeight;
    PagePictureHeight = l.pagePictureHeight;
    PagePictureWidth = l.pagePictureWidth;
    RebuildBackgrounds();
}

void CFrameMain::RebuildBackgrounds()
{
    if (m_PanelWidth <= 0 || m_PanelHeight <= 0)
        return;
    PanelBackground.SetSize(m_PanelWidth, m_PanelHeight);
    SearchPanelBackground.SetSize(m_PanelWidth, m_PanelHeight);
}

void CFrameMain::DrawShell(wxDC& dc)
{
    dc.SetBrush(wxBrush(wxColour(240, 240, 240)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, m_ClientWidth, 26);
    dc.DrawRectangle(0, 26, 10, m_ClientHeight);
    dc.DrawRectangle(m_PanelWidth + 10, 26, m_ClientWidth - 2 * m_PanelWidth - 20, m_ClientHeight);
    dc.DrawRectangle(m_ClientWidth - 10, 26, 10, m_ClientHeight);
    dc.DrawRectangle(0, m_ClientHeight - 10, m_ClientWidth, 10);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(150, 5, 150, 20);
    dc.DrawLine(270, 5, 270, 20);
    dc.SetPen(*wxTRANSPARENT_PEN);
}

void CFrameMain::OnPaint(wxPaintEvent&)
{
    if (UpdateOnlyUnderChild(*this))
        return;
    wxAutoBufferedPaintDC dc(this);
    DrawShell(dc);
}

void CFrameMain::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (IsIconized() || IsMaximized())
        return;
    wxPoint p = GetPosition();
    m_SavedX = p.x;
    m_SavedY = p.y;
}

void CFrameMain::OnSize(wxSizeEvent& event)
{
    // The first size event is not ignored here as on the system the program
    // was made for: GTK delivers the size of a maximized window after
    // creation, and the slots must follow it. An unchanged size stops below.
    m_FirstSize = false;
    const wxSize size = GetSize(), client = GetClientSize();
    switch (JudgeMainSize(size.GetWidth(), size.GetHeight(), IsMaximized(), m_AwaitingMaximize, client.GetWidth(),
                          client.GetHeight(), m_SavedWidth, m_SavedHeight, m_AwaitingFirstSize)) {
    case MainSizeStep::Ignore:
        return;
    case MainSizeStep::Wait:
        if (!m_MaximizeWait.IsRunning())
            m_MaximizeWait.StartOnce(300);
        return;
    case MainSizeStep::LayOut:
        m_AwaitingMaximize = false;
        m_AwaitingFirstSize = false;
        m_MaximizeWait.Stop();
        break;
    }
    // The first real size lays the slots out again even when it is the
    // size they were made for: their grids' layouts so far were passing.
    const bool settling = !MainLayoutSettled;
    MainLayoutSettled = true;
    ApplySize(settling);
}

void CFrameMain::ApplySize(bool force)
{
    const int oldWidth = m_WindowWidth, oldHeight = m_WindowHeight;
    const int oldClientWidth = m_ClientWidth, oldClientHeight = m_ClientHeight;
    ComputeLayout();
    // A window the window manager has not sized yet (its maximize still on
    // the way) leaves no room for the slots; a panel given a negative size
    // makes GTK complain. The size that follows lays them out.
    if (m_PanelWidth <= 0 || m_PanelHeight <= 0)
        return;
    // GTK sends a size event of the unchanged size when a child is shown
    // (a combo's list opening): only a real resize ends the combo's edit.
    const bool unchanged = m_WindowWidth == oldWidth && m_WindowHeight == oldHeight &&
                           m_ClientWidth == oldClientWidth && m_ClientHeight == oldClientHeight;
    if (unchanged && !force)
        return;
    if (!unchanged)
        EndActiveComboEdit();
    if (!IsMaximized() && !IsIconized()) {
        m_SavedWidth = m_WindowWidth;
        m_SavedHeight = m_WindowHeight;
    }
    Freeze();
    auto resize = [this](CPanel* p) {
        p->m_Width = m_PanelWidth;
        p->m_Height = m_PanelHeight;
        p->SetSize(m_PanelWidth, m_PanelHeight);
    };
    if (PersonPanel->IsShown()) {
        resize(PersonPanel);
        PersonPanel->UpdateLayout();
        PersonPanel->LayoutGrid();
    } else if (ItemFilteredSearchPanel->IsShown()) {
        resize(ItemFilteredSearchPanel);
        ItemFilteredSearchPanel->Layout(false);
    } else if (ItemStringSearchPanel->IsShown()) {
        resize(ItemStringSearchPanel);
        ItemStringSearchPanel->Layout(false);
    }
    const int right = m_ClientWidth - m_PanelWidth - 10;
    auto place = [&](CPanel* p) {
        p->m_Width = m_PanelWidth;
        p->m_Height = m_PanelHeight;
        p->SetSize(right, 26, m_PanelWidth, m_PanelHeight);
    };
    if (ItemPanel->IsShown()) {
        place(ItemPanel);
        ItemPanel->LayoutPicture();
        ItemPanel->LayoutMedias();
    } else if (PersonFilteredSearchPanel->IsShown()) {
        place(PersonFilteredSearchPanel);
        PersonFilteredSearchPanel->Layout(false);
    } else if (PersonStringSearchPanel->IsShown()) {
        place(PersonStringSearchPanel);
        PersonStringSearchPanel->Layout(false);
    }
    Thaw();
    Refresh();
}

bool CFrameMain::Show(bool show)
{
    if (!show && IsShown()) {
        m_MaximizedWhenHidden = IsMaximized();
        // Pop-ups go before the window they stand on: a Wayland compositor
        // unmaps a pop-up with its parent, and GTK warns of a parent hidden
        // under a pop-up still shown.
        HidePictureZoom();
    }
    return CFrameMainBase::Show(show);
}

void CFrameMain::Iconize(bool iconize)
{
    if (iconize)
        WindowGoes();
    CFrameMainBase::Iconize(iconize);
}

void CFrameMain::WindowGoes()
{
    HidePictureZoom();
    for (CPicture* picture : {MoviePagePicture, PersonPagePicture})
        if (picture) {
            picture->SetContributeLook(false);
            picture->HoldToolTip();
        }
}

void CFrameMain::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!IsShown())
        return;
    bool active = event.GetActive();
    m_Active = active;
    if (!active)
        KeyboardLost();
    else
        TakeKeyboard();
    if (ContextMenu && ContextMenu->IsShown())
        ContextMenu->Hide();
    HidePictureZoom();
    if (!active) {
        if (ItemPanel->HeaderIconsDimmed())
            ItemPanel->LightHeaderIcons();
        else if (PersonPanel->HeaderIconsDimmed())
            PersonPanel->LightHeaderIcons();
    }
    EndActiveComboEdit();
    if (ItemPanel->IsShown()) {
        ItemPanel->Enable(active);
        if (!active)
            CastGrid->m_HoverCell = -999;
    } else {
        PersonFilteredSearchPanel->Enable(active);
        if (!active)
            PersonFilterGrid->m_HoverCell = -999;
    }
    if (PersonPanel->IsShown()) {
        PersonPanel->Enable(active);
        if (!active)
            FilmographyGrid->m_HoverCell = -999;
    } else {
        ItemFilteredSearchPanel->Enable(active);
        if (!active)
            MovieFilterGrid->m_HoverCell = -999;
    }
}

void CFrameMain::OnThreadEvent(wxCommandEvent& event)
{
    m_EventId = event.GetId();
    m_EventText = event.GetString();
    HandleThreadEvent(m_EventId, m_EventText);
}

void CFrameMain::SearchPicturesOnWeb() { ::SearchPicturesOnWeb(*this, m_LastCharacterPictureName); }
