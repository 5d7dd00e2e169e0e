// CInputPopdown: the suggestion list window of the word search.
#include "search/input_popdown.h"

#include "ui/app_support.h"
#include "app/schema.h"
#include "search/page_links.h"
#include "search/grid.h"
#include "search/input.h"
#include "search/nb_results.h"
#include "ui/globals.h"
#include "ui/scrollbar.h"
#include "search/search_globals.h"
#include "ui/mouse_capture.h"

#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/pen.h>

#include <algorithm>

// Shows the word search's suggestions, lets the mouse choose one and puts the results into the
// title or name grid. Matching is left to m_Search, whose list may still be filling: a match that
// comes back Pending is continued from m_WaitTimer, while ShowSuggestions and Choose calls made
// meanwhile queue in m_Deferred and run in order afterwards. Outcomes go through Apply, and a
// match is scrolled to, drawn and shown by Matched. Draw renders rows into the back buffer, which
// OnPaint copies; setting m_DrawnFirstRow to -999 beforehand makes it redo the whole page.
CInputPopdown* TitleSearchPopdown = nullptr;
CInputPopdown* NameSearchPopdown = nullptr;
int SearchDingCount = 0;

wxBEGIN_EVENT_TABLE(CInputPopdown, CScrolledWindow)
    EVT_PAINT(CInputPopdown::OnPaint)
    EVT_MOTION(CInputPopdown::OnMotion)
    EVT_LEFT_DOWN(CInputPopdown::OnLeftDown)
    EVT_MOUSE_CAPTURE_LOST(CInputPopdown::OnCaptureLost)
wxEND_EVENT_TABLE()

namespace {

constexpr int kRowHeight = 18;
constexpr int kWaitPoll = 20; // ms between looks at a list a pass still fills

wxFont ListFont(bool bold = false) { return ProgramFont(10, bold); }

} // namespace

CInputPopdown::CInputPopdown(wxWindow* panel, CInput* box, bool listsMovies)
    : CScrolledWindow(panel), m_Box(box), m_ListsMovies(listsMovies),
      m_Search(listsMovies ? TitleWordSearch() : NameWordSearch())
{
    m_RowHeight = kRowHeight;
    m_RowCount = 0;
    m_Scrollbar->m_LineHeight = kRowHeight;
    m_Scrollbar->SetSize(0, 0, 17, 92);
    m_WaitTimer.SetOwner(this);
    // Bound by the timer's id, so that ticks of another timer owned by this window do not arrive
    // in OnWaitTimer.
    Bind(wxEVT_TIMER, &CInputPopdown::OnWaitTimer, this, m_WaitTimer.GetId());
    SetBackgroundColour(wxColour(232, 232, 248));
}

CInputPopdown::~CInputPopdown()
{
    m_WaitTimer.Stop();
    GiveMouseBack(this);
    if (ActiveSearchPopdown == this)
        ActiveSearchPopdown = nullptr;
    if (TitleSearchPopdown == this)
        TitleSearchPopdown = nullptr;
    if (NameSearchPopdown == this)
        NameSearchPopdown = nullptr;
}

bool CInputPopdown::Show(bool show)
{
    // Hide() comes through here too, so hiding by either way releases the mouse; a hidden window
    // holding it would keep taking the program's clicks.
    if (!show)
        GiveMouseBack(this);
    return CScrolledWindow::Show(show);
}

void CInputPopdown::Ding()
{
    ++m_Dings;
    ++SearchDingCount;
    PlayDingSound();
}

// Measures the chosen words in the same bold font the box paints them with, plus 7 pixels: words
// 40 wide give an offset of 47. Without a box or chosen words it is 0.
int CInputPopdown::TextOffsetFor() const
{
    if (!m_Box || m_Box->m_Chosen.empty())
        return 0;
    wxClientDC dc(const_cast<CInputPopdown*>(this));
    dc.SetFont(ListFont(true));
    return dc.GetTextExtent(m_Box->m_Chosen).GetWidth() + 7;
}

// ---- The word search -----------------------------------------------------------

void CInputPopdown::StartSearch(wxUniChar c)
{
    // Steps queued for the old search go first, or they would run against the new one.
    m_Deferred.clear();
    m_WaitTimer.Stop();
    m_Search.StartSearch(c);
    m_RowCount = m_Search.RowCount();
    m_FirstRow = 0;
    m_PixelOffset = 0;
    m_DrawnFirstRow = -999;
}

void CInputPopdown::ClearSuggestions()
{
    m_Deferred.clear();
    m_WaitTimer.Stop();
    m_Search.ClearSuggestions();
    m_RowCount = 0;
    Hide();
}

void CInputPopdown::ShowSuggestions(const wxString& t)
{
    // The queued step holds its own copy of t, since the caller's string may be gone when it runs.
    if (IsWaiting()) {
        Defer([this, t] { ShowSuggestions(t); });
        return;
    }
    // Taken before Apply, because Matched reads it to decide on scrolling.
    m_RowCount = m_Search.RowCount();
    Apply(m_Search.ShowSuggestions(t, *m_Box));
}

void CInputPopdown::Apply(MatchResult result)
{
    switch (result) {
    case MatchResult::Matched:
        Matched();
        break;
    case MatchResult::NoMatch:
        Ding();
        break;
    case MatchResult::Pending:
        // Returns without running the queue: the queued steps must wait for this match, which
        // OnWaitTimer brings back through Apply.
        if (!m_WaitTimer.IsRunning())
            m_WaitTimer.Start(kWaitPoll);
        return;
    }
    RunDeferred();
}

void CInputPopdown::Matched()
{
    m_DrawnFirstRow = -999;
    if (m_RowCount >= 6 && IsScrollbarShown()) {
        ScrollToRow(m_Search.m_FirstRow);
        // Set again because scrolling may have recorded a drawn page, and the selection has still
        // to be painted.
        m_DrawnFirstRow = -999;
    }
    if (!IsShown()) {
        // Sized before it is shown, so that the list does not appear in its old place;
        // Layout(false) does not show it itself.
        Layout(false);
        Show();
    }
    Draw();
    if (m_Box)
        m_Box->Redraw();
}

void CInputPopdown::RunDeferred()
{
    // A step's own match that ends at once runs this again: the loop below
    // goes on with the next step instead.
    if (m_RunningDeferred)
        return;
    m_RunningDeferred = true;
    while (!m_Search.HasPendingMatch() && !m_Deferred.empty()) {
        // Taken off the queue before it runs, as a step may itself clear or extend m_Deferred. If
        // a step leaves a match pending, the loop ends and the rest stay queued for the match's
        // end.
        std::function<void()> step = std::move(m_Deferred.front());
        m_Deferred.pop_front();
        step();
    }
    m_RunningDeferred = false;
}

void CInputPopdown::OnWaitTimer(wxTimerEvent&)
{
    const int available = m_Search.AvailableRows();
    // Entries that came since the page was drawn are drawn now.
    if (available != m_DrawnAvailable && IsShown()) {
        m_DrawnFirstRow = -999;
        Draw();
    }
    if (m_Search.HasPendingMatch()) {
        // With no entry published yet there is nothing to match against, unless RowsReady says the
        // list is ready as it stands.
        if (available > 0 || m_Search.RowsReady(m_RowCount)) {
            Apply(m_Search.ContinueMatch(*m_Box));
            if (m_Search.HasPendingMatch())
                return;
        }
        // The timer is left running even when the match has just ended; the next tick decides
        // below whether the page still lacks entries.
        return;
    }
    // Stops once the pass is over or the page is covered. With 500 rows, first row 40 and 10
    // buffer rows it needs 50 entries; with 45 rows, 45 are enough.
    if (!m_Search.Filling() || m_Search.AvailableRows() >= std::min(m_RowCount, m_FirstRow + m_BufferRows))
        m_WaitTimer.Stop();
}

void CInputPopdown::Choose(int n)
{
    if (IsWaiting()) {
        Defer([this, n] { Choose(n); });
        return;
    }
    const ChooseResult r = m_Search.Choose(n, *m_Box);
    // A refusal leaves the list's layout and the grid as they were.
    if (r.m_Refused) {
        Ding();
        return;
    }
    GiveMouseBack(this);
    // The choice may have moved the search to another list, so the count is read again before the
    // layout.
    m_RowCount = m_Search.RowCount();
    if (!r.m_HasSuggestions)
        Hide();
    else
        Layout(true);
    if (m_Box)
        m_Box->Redraw();
    ShowOnGrid(r);
}

void CInputPopdown::ShowOnGrid(const ChooseResult& r)
{
    CGrid* grid = m_ListsMovies ? TitleSearchGrid : PersonNameGrid;
    if (!grid)
        return;
    grid->m_PictureState.clear();
    RowList& list = m_Search.Results(r.m_Level);
    grid->m_Rows = c4_View();
    // The grid is bound to the word search's own list, not to a copy, so that list must stay alive
    // while the grid shows it; the grid's own rows are emptied.
    grid->m_BoundList = &list;
    grid->m_RowCount = list.Count();
    grid->m_FirstRow = 0;
    grid->m_Selection = -1;
    if (ActiveResultSentence)
        ActiveResultSentence->Update();
    const int d = r.m_FirstResult;
    // A negative first result leaves the current page alone, and so does one that is already
    // current. Without a page callback only the global is set.
    if (d >= 0) {
        if (m_ListsMovies && d != CurrentMovie) {
            grid->m_SelectedItem = d;
            if (ThePageLinks.m_ShowMovie)
                ThePageLinks.m_ShowMovie(d);
            else
                CurrentMovie = d;
        } else if (!m_ListsMovies && d != CurrentPerson) {
            grid->m_SelectedItem = d;
            if (ThePageLinks.m_ShowPerson)
                ThePageLinks.m_ShowPerson(d);
            else
                CurrentPerson = d;
        }
    }
    grid->UpdateLayout(true);
    HidePictureZoom();
}

void CInputPopdown::TakeBack(bool escape)
{
    if (!m_Box)
        return;
    // A queued choice or suggestion was meant for the text before this step back, so it is
    // dropped, not run later.
    m_Deferred.clear();
    m_WaitTimer.Stop();
    const TakeBackResult r = m_Search.TakeBack(escape, *m_Box);
    if (!r.m_Acted)
        return;
    m_RowCount = m_Search.RowCount();
    if (r.m_LevelChanged) {
        if (CGrid* grid = m_ListsMovies ? TitleSearchGrid : PersonNameGrid) {
            grid->m_PictureState.clear();
            // Either the grid goes back to showing everything or it is bound to the results of the
            // level returned to.
            if (r.m_ShowAll) {
                grid->ShowAll();
            } else {
                RowList& list = m_Search.Results(r.m_Level);
                grid->m_Rows = c4_View();
                grid->m_BoundList = &list;
                grid->m_RowCount = list.Count();
            }
            grid->m_Selection = -1;
            grid->UpdateLayout(true);
        }
        if (r.m_HideList) {
            Hide();
        } else {
            // The layout comes before the match: it scrolls to the top, and Matched may then
            // scroll down to the matched row.
            Layout(true);
            Apply(r.m_Match);
        }
        if (ActiveResultSentence)
            ActiveResultSentence->Update();
    } else if (r.m_HideList) {
        Hide();
    } else {
        Apply(r.m_Match);
    }
    m_Box->Redraw();
}

// ---- Layout and drawing ----------------------------------------------------------

void CInputPopdown::Layout(bool full)
{
    m_RowCount = m_Search.RowCount();
    // A full layout starts at the top with a new plan and hides or shows the window. The other one
    // adjusts the width of the existing plan, keeps the scroll position and leaves showing to the
    // caller.
    if (full) {
        m_FirstRow = 0;
        m_PixelOffset = 0;
        m_TextOffset = TextOffsetFor();
        m_Plan = PlanPopdown(m_RowCount, m_AvailableWidth, m_TextOffset);
        if (m_Plan.m_Hidden) {
            Hide();
            return;
        }
    } else {
        m_Plan = PlanPopdownWidth(m_Plan, m_RowCount, m_AvailableWidth, m_TextOffset);
        if (m_Plan.m_Hidden)
            return;
    }
    m_RowsPerPage = m_Plan.m_RowsPerPage;
    m_BufferRows = m_Plan.m_BufferRows;
    m_ClientWidth = m_Plan.m_Width;
    m_ClientHeight = m_Plan.m_Height;
    // A plan's width or height of 0 or less becomes one pixel.
    SetSize(m_Plan.m_X, m_Plan.m_Y, std::max(1, m_Plan.m_Width), std::max(1, m_Plan.m_Height));
    LayoutScrollbar(m_RowsPerPage * kRowHeight);
    if (m_Plan.m_Scrollbar && IsScrollbarShown())
        m_Scrollbar->SetSize(m_Plan.m_ScrollbarX, 0, 17, 92);
    m_ContentWidth = std::max(1, m_Plan.m_ContentWidth);
    ResizeBackBuffer();
    Draw();
    if (full && !IsShown())
        Show();
}

void CInputPopdown::Draw()
{
    const int available = m_Search.AvailableRows();
    // Remembered so that OnWaitTimer can tell when entries have arrived since this drawing.
    m_DrawnAvailable = available;
    const int selected = m_Search.m_Selected;
    const int hover = m_HoverRow >= 0 ? m_HoverRow : -1;
    DrawChangedRows([&](wxDC& dc, int row, int y) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(232, 232, 248)));
        dc.DrawRectangle(0, y, m_ContentWidth, kRowHeight);
        // The row is already cleared to the background, and its text is not asked for before it is
        // published.
        if (row >= available)
            return; // drawn when the pass has published it
        const wxString s = m_Search.EntryText(row);
        dc.SetFont(ListFont());
        const wxSize extent = dc.GetTextExtent(s);
        const int tw = extent.GetWidth(), th = extent.GetHeight();
        const int top = y + 2;
        // m_Selected counts from the list's start, the hover row from the page's: with first row
        // 40, hover 2 means row 42. A row that is both gets the selected look.
        if (row == selected) {
            dc.SetBrush(wxBrush(wxColour(216, 208, 200)));
            dc.DrawRectangle(2, top, tw + 2, th);
        } else if (row - m_FirstRow == hover) {
            // The frame encloses the same area as the selected band: for text 50 wide, both run
            // from x 2 to 53, with the text starting at 3.
            dc.SetPen(wxPen(wxColour(193, 181, 168), 1));
            dc.DrawLine(2, top, tw + 4, top);
            dc.DrawLine(2, top + th - 1, tw + 4, top + th - 1);
            dc.DrawLine(2, top, 2, top + th);
            dc.DrawLine(tw + 3, top, tw + 3, top + th);
        }
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(wxColour(0, 35, 255));
        dc.DrawText(s, 3, top - 1 + TextTopShift(dc)); // on Tahoma's baseline (see TextTopShift)
    });
    // Entries of this page that the pass has not published yet.
    if (available < std::min(m_RowCount, m_FirstRow + m_BufferRows) && m_Search.Filling() &&
        !m_WaitTimer.IsRunning())
        m_WaitTimer.Start(kWaitPoll);
}

void CInputPopdown::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(232, 232, 248)));
    dc.Clear();
    // Copied one pixel in, leaving the left border free, and shifted by the part-row scroll; the
    // clearing above fills what the shifted buffer leaves open.
    if (m_BackBuffer.IsOk())
        dc.DrawBitmap(m_BackBuffer, 1, m_PixelOffset, false);
    dc.SetPen(wxPen(wxColour(148, 167, 235), 1));
    dc.DrawLine(0, 0, 0, m_ClientHeight);
    dc.DrawLine(m_ClientWidth - 1, 0, m_ClientWidth - 1, m_ClientHeight);
    dc.DrawLine(0, m_ClientHeight - 1, m_ClientWidth, m_ClientHeight - 1);
}

void CInputPopdown::OnMotion(wxMouseEvent& event)
{
    const int row = PopdownRowAt(event.GetX(), event.GetY(), m_ContentWidth, m_ClientHeight, m_RowsPerPage);
    const int present = m_HoverRow >= 0 ? m_HoverRow : -1;
    if (row == present)
        return;
    // The mouse is taken when a row is first hovered, so that moves outside the window still
    // arrive and can end the hover; passing from row to row keeps it.
    if (present < 0) {
        TakeMouse(this);
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else if (row < 0) {
        GiveMouseBack(this);
        SetCursor(wxNullCursor);
    }
    m_HoverRow = row;
    // During a scroll request the new hover row is just noted and not drawn here.
    if (CurrentScrollRequest == -1) {
        m_DrawnFirstRow = -999;
        Draw();
    }
}

void CInputPopdown::OnLeftDown(wxMouseEvent& event)
{
    if (m_HoverRow < 0 || CurrentScrollRequest != -1)
        return;
    const int n = m_HoverRow + m_FirstRow;
    // Cleared before Choose, whose layout draws the next list and would otherwise frame a row
    // there; n was worked out first for that reason.
    m_HoverRow = -1;
    GiveMouseBack(this);
    SetCursor(wxNullCursor);
    Choose(n);
}
