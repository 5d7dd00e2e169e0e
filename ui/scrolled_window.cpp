// CScrolledWindow: the bar, the back buffer pair, the timed serving of scroll
// requests, and the producers that feed the queue.
#include "ui/scrolled_window.h"

#include "ui/globals.h"
#include "ui/scrollbar.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <algorithm>
#include <climits>
#include <utility>

// One queue serves every scrolled window: the producers below add requests, the window named in
// the current request serves it, and EndServing frees it and starts the next.
ScrollQueue ScrollRequestQueue(CurrentScrollRequest);

wxBEGIN_EVENT_TABLE(CScrolledWindow, wxWindow)
    EVT_PAINT(CScrolledWindow::OnPaint)
    EVT_ERASE_BACKGROUND(CScrolledWindow::OnEraseBackground)
    EVT_MOUSE_CAPTURE_LOST(CScrolledWindow::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

CScrolledWindow::CScrolledWindow(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"),
      m_Host(*this), m_Serving(ScrollRequestQueue, m_Host)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_Scrollbar = new CScrollbar(this);
    m_Scrollbar->Hide();
    m_ServingTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CScrolledWindow::OnServingTimer, this, m_ServingTimer.GetId());
}

CScrolledWindow::~CScrolledWindow()
{
    m_ServingTimer.Stop();
    // Timer and serving stop before the bar is deleted, since a step scrolls through m_Scrollbar.
    m_Serving.Abort();
    m_ServingActive = false;
    // The bar goes first, while this window is still whole (it may end a
    // thumb drag of this window).
    delete m_Scrollbar;
    m_Scrollbar = nullptr;
    if (CScrolledWindow* next = ScrollRequestQueue.Forget(this)) {
        // Served from the event loop, not from inside a destruction; a next
        // window destroyed meanwhile forgets its request the same way.
        next->CallAfter([next] {
            // The current request may have changed before the event loop gets here, so it is
            // checked again; next serves only a request that is still its own.
            if (ScrollRequestQueue.CurrentRequest() && ScrollRequestQueue.CurrentRequest()->window == next)
                next->SmoothScroll();
        });
    }
}

// ---- Serving ---------------------------------------------------------------

void CScrolledWindow::SmoothScroll()
{
    m_Serving.Begin();
    RunServing([this] { return m_Serving.Run(); });
}

// Replaces whatever this window was serving. The new generation number tells a RunServingStep
// still on the stack that its serving is over. The first step runs at once, inside this call;
// later ones come from the timer.
void CScrolledWindow::RunServing(std::function<int()> step)
{
    m_ServingTimer.Stop();
    m_ServingStep = std::move(step);
    m_ServingActive = true;
    ++m_ServingGeneration;
    RunServingStep();
}

void CScrolledWindow::RunServingStep()
{
    const unsigned generation = m_ServingGeneration;
    // A copy: the step may end this serving and start the next one of this
    // window, which replaces m_ServingStep.
    std::function<int()> step = m_ServingStep;
    int wait = step ? step() : SmoothScrollServing::Ended;
    // If the step called EndServing, the generation went, say, from 4 to 5; carrying on would end
    // the serving twice or start the timer for a serving that is gone.
    if (generation != m_ServingGeneration || !m_ServingActive)
        return; // the step ended or replaced this serving itself
    if (wait == SmoothScrollServing::Ended) {
        EndServing();
        return;
    }
    // A wait of 0 becomes 1 ms, so the next step still comes from the event loop.
    m_ServingTimer.StartOnce(std::max(wait, 1));
}

void CScrolledWindow::OnServingTimer(wxTimerEvent&)
{
    // A timer event already on its way when the serving ended is ignored here.
    if (m_ServingActive)
        RunServingStep();
}

// This window's own state is cleared before the queue moves on, because the next request may be
// for this same window: its SmoothScroll sets m_ServingActive again, and a later clean-up would
// undo that. With handOver false the request is freed but no next one is started.
void CScrolledWindow::EndServing(bool handOver)
{
    m_ServingTimer.Stop();
    m_ServingActive = false;
    ++m_ServingGeneration;
    m_Serving.Abort();
    const ScrollRequest* current = ScrollRequestQueue.CurrentRequest();
    // Another window's request may be the current one; it must stay in the queue.
    if (current && current->window == this)
        ScrollRequestQueue.FreeCurrent();
    if (!handOver)
        return;
    if (CScrolledWindow* next = ScrollRequestQueue.StartNext())
        next->SmoothScroll();
}

int CScrolledWindow::Host::HostFirstRow() const { return m_Window.m_FirstRow; }
int CScrolledWindow::Host::HostRowCount() const { return m_Window.ScrollLineCount(); }
int CScrolledWindow::Host::HostRowsPerPage() const { return m_Window.m_RowsPerPage; }
int CScrolledWindow::Host::HostRowHeight() const { return std::max(m_Window.m_RowHeight, 1); }
int CScrolledWindow::Host::HostHighlight() const { return m_Window.ScrollHighlight(); }

void CScrolledWindow::Host::HostScrollTo(int position)
{
    // Going through the bar keeps the thumb, the pixel offset and the first row in step.
    m_Window.m_Scrollbar->SetThumbPosition(position);
}

void CScrolledWindow::Host::HostPaintNow()
{
    // Paints the invalid area now, so that each step of the animation is seen rather than merged
    // with later ones.
    m_Window.Update(); // the bar too: it is a child of the window
}

void CScrolledWindow::Host::HostMoveHighlight(int from, int to)
{
    m_Window.MoveScrollHighlight(from, to);
}

// ---- Layout ----------------------------------------------------------------

int CScrolledWindow::ScrollPosition() const
{
    // m_PixelOffset is negative when the first row is partly scrolled off the top: row 3 at height
    // 20 with offset -5 gives 65. The product is taken in 64 bits because many rows can overflow
    // an int.
    int64_t position = static_cast<int64_t>(m_FirstRow) * std::max(m_RowHeight, 1) - m_PixelOffset;
    return static_cast<int>(std::clamp<int64_t>(position, 0, INT_MAX));
}

bool CScrolledWindow::IsScrollbarShown() const
{
    return m_Scrollbar && m_Scrollbar->IsShown();
}

void CScrolledWindow::LayoutScrollbar(int visibleHeight)
{
    // Whole rows by default, so that the last position shows the last row
    // exactly at the bottom of the page.
    const int visible = visibleHeight >= 0 ? visibleHeight
                        : m_RowsPerPage > 0 ? m_RowsPerPage * std::max(m_RowHeight, 1)
                                            : m_ClientHeight;
    const int64_t total64 = static_cast<int64_t>(std::max(ScrollLineCount(), 0)) * std::max(m_RowHeight, 1);
    const int total = static_cast<int>(std::min<int64_t>(total64, INT_MAX));
    // With a client height of 105 and rows of 20, visible is 5 * 20 = 100: five rows need no bar,
    // six do.
    const bool show = total > visible;
    m_Scrollbar->m_LineHeight = std::max(m_RowHeight, 1);
    if (!show) {
        m_Scrollbar->Hide();
        m_ContentWidth = m_ClientWidth;
        // Without a bar everything fits, so any old scroll position is dropped.
        m_FirstRow = 0;
        m_PixelOffset = 0;
        return;
    }
    // The bar's 17 pixels and one free pixel at the right edge: at width 200 it covers x 182 to
    // 198. It also leaves one pixel free above and below.
    m_ContentWidth = std::max(m_ClientWidth - 18, 0);
    const int barHeight = std::max(m_ClientHeight - 2, 0);
    m_Scrollbar->SetSize(m_ClientWidth - 18, 1, ScrollbarMaths::Width, barHeight);
    // The track length must be set before SetScrollbar, which sizes the thumb from it.
    m_Scrollbar->SetBarHeight(barHeight);
    m_Scrollbar->Show();
    // When rows have gone, the old position may lie past the end: 160 becomes 100 for a total of
    // 200 and 100 visible.
    m_Scrollbar->SetScrollbar(std::min(ScrollPosition(), total - visible), visible, total);
}

void CScrolledWindow::LayoutRows(int clientWidth, int clientHeight, int rowHeight)
{
    m_ClientWidth = clientWidth;
    m_ClientHeight = clientHeight;
    m_RowHeight = std::max(rowHeight, 1);
    m_RowsPerPage = clientHeight / m_RowHeight;
    // One row more than a page, for the row that comes partly into view at the bottom while
    // scrolling.
    m_BufferRows = m_RowsPerPage + 1;
    // The order matters: this sets m_ContentWidth, from which ResizeBackBuffer takes the bitmap
    // width, and Draw then fills the emptied buffer.
    LayoutScrollbar();
    ResizeBackBuffer();
    Draw();
}

void CScrolledWindow::ScrollToRow(int row)
{
    int first = ClampFirstRow(row, m_RowsPerPage, ScrollLineCount());
    if (IsScrollbarShown()) {
        m_Scrollbar->SetThumbPosition(static_cast<int>(
            std::min<int64_t>(static_cast<int64_t>(first) * std::max(m_RowHeight, 1), INT_MAX)));
        return;
    }
    m_PixelOffset = 0;
    // -999 means the buffer holds no rows, so it is drawn even when the first row stays the same.
    if (first != m_FirstRow || m_DrawnFirstRow == -999) {
        m_FirstRow = first;
        Draw();
    }
}

void CScrolledWindow::ResizeBackBuffer()
{
    const int width = std::max(m_ContentWidth, 1);
    const int height = std::max(m_BufferRows * std::max(m_RowHeight, 1), 1);
    m_BackBuffer = wxBitmap(width, height, 24);
    m_SpareBuffer = wxBitmap(width, height, 24);
    for (wxBitmap* bitmap : {&m_BackBuffer, &m_SpareBuffer}) {
        wxMemoryDC dc(*bitmap);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    m_DrawnFirstRow = -999;
}

// ---- Drawing ---------------------------------------------------------------

void CScrolledWindow::DrawChangedRows(const std::function<void(wxDC& dc, int row, int y)>& drawRow)
{
    if (!m_BackBuffer.IsOk()) {
        Refresh(false);
        return;
    }
    const BackBufferPlan plan = PlanBackBuffer(m_DrawnFirstRow, m_FirstRow, m_BufferRows, ScrollLineCount());
    if (!plan.changed) {
        // The rows are the same but the pixel offset may have moved, which needs only a repaint.
        Refresh(false);
        return;
    }
    const int h = std::max(m_RowHeight, 1);
    const int width = m_BackBuffer.GetWidth();
    if (plan.copySlots > 0) {
        // The rows still valid move by one copy into the other buffer of the
        // pair, which then becomes the back buffer.
        if (!m_SpareBuffer.IsOk() || m_SpareBuffer.GetSize() != m_BackBuffer.GetSize())
            m_SpareBuffer = wxBitmap(width, m_BackBuffer.GetHeight(), 24);
        {
            // The inner scope ends both DCs before the swap, so neither bitmap is still selected.
            // With copyFromSlot 2, copyToSlot 0, copySlots 4 and h 20, the 80 pixels from y 40
            // move to y 0.
            wxMemoryDC source(m_BackBuffer);
            wxMemoryDC target(m_SpareBuffer);
            target.Blit(0, plan.copyToSlot * h, width, plan.copySlots * h, &source, 0, plan.copyFromSlot * h);
        }
        std::swap(m_BackBuffer, m_SpareBuffer);
    }
    {
        wxMemoryDC dc(m_BackBuffer);
        // With first row 12 and h 20, row 16 is drawn at (16 - 12) * 20 = 80.
        for (int row = plan.drawFirst; row <= plan.drawLast; ++row)
            drawRow(dc, row, (row - m_FirstRow) * h);
        // Slots past the last row may hold old pixels from the other buffer, so they are painted
        // over.
        if (plan.clearFromSlot < m_BufferRows) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(GetBackgroundColour()));
            dc.DrawRectangle(0, plan.clearFromSlot * h, width, (m_BufferRows - plan.clearFromSlot) * h);
        }
    }
    m_DrawnFirstRow = m_FirstRow;
    Refresh(false);
}

void CScrolledWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    // Without a buffer, bottom stays at m_BufferTop and the background fills everything from there
    // down.
    int bottom = m_BufferTop;
    if (m_BackBuffer.IsOk()) {
        dc.DrawBitmap(m_BackBuffer, m_BufferLeft, m_BufferTop + m_PixelOffset);
        bottom = m_BufferTop + m_PixelOffset + m_BackBuffer.GetHeight();
    }
    if (bottom < size.GetHeight()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(GetBackgroundColour()));
        dc.DrawRectangle(0, bottom, size.GetWidth(), size.GetHeight() - bottom);
    }
}

void DrawRowText(wxDC& dc, const wxString& text, int x, int y)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The graphics context is used only for a single line on a transparent background; wxDC
    // handles line breaks and the opaque text background itself.
    if (!gc || text.empty() || dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT || text.find('\n') != wxString::npos) {
        dc.DrawText(text, x, y);
        return;
    }
    gc->DrawText(text, x, y);
}

// ---- Producers ---------------------------------------------------------------

namespace {
ScrollRequestResult StartIfMade(CScrolledWindow* window, ScrollRequestResult result)
{
    // Only a request that became the current one is served now; a queued one waits for EndServing
    // of the serving before it.
    if (result == ScrollRequestResult::Started)
        window->SmoothScroll();
    return result;
}
} // namespace

ScrollRequestResult RequestKeyScroll(CScrolledWindow* window, int code)
{
    // Key codes are negative, from ScrollEnd up to -1.
    if (!window || code >= 0 || code < ScrollEnd)
        return ScrollRequestResult::Dropped;
    return StartIfMade(window, ScrollRequestQueue.AddKeyRequest(window, code));
}

void ReleaseKeyScroll(int code)
{
    ScrollRequestQueue.ReleaseKey(code);
}

ScrollRequestResult RequestWheelScroll(CScrolledWindow* window, int notches)
{
    if (!window || !window->IsScrollbarShown())
        return ScrollRequestResult::Dropped;
    return StartIfMade(window, ScrollRequestQueue.AddWheelRequest(window, notches));
}

bool ScrollWheelAt(wxWindow* underPointer, int notches)
{
    for (wxWindow* w = underPointer; w; w = w->GetParent()) {
        if (CScrolledWindow* scrolled = dynamic_cast<CScrolledWindow*>(w)) {
            RequestWheelScroll(scrolled, notches);
            // The innermost scrolled window takes the wheel even if its request was dropped, so an
            // outer one never scrolls in its place.
            return true;
        }
        // Stops at the frame or dialog, so the wheel over a dialog does not scroll the window that
        // owns it.
        if (w->IsTopLevel())
            break;
    }
    return false;
}

ScrollRequestResult RequestCellScroll(CScrolledWindow* window, int cell)
{
    return StartIfMade(window, ScrollRequestQueue.AddCellRequest(window, cell));
}
