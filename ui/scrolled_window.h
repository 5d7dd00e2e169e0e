// CScrolledWindow, the base of every list the program draws itself and
// scrolls by whole rows (the result grid, the pop-down lists, the suggestion
// list, the description box), and the process-wide scroll-request queue that
// every key, wheel and scroll-bar scroll goes through.
//
// How a subclass uses the base:
// - Layout: LayoutRows() for a list that fills its window; otherwise set
//   m_ClientWidth, m_ClientHeight, m_RowHeight, m_RowCount, m_RowsPerPage
//   and m_BufferRows, then call LayoutScrollbar() (places and shows the bar
//   when the rows do not fit, sets m_ContentWidth), ResizeBackBuffer() and
//   Draw().
// - Drawing: override Draw() and call DrawChangedRows() with a function that
//   draws one row at a y of the back buffer; rows still in the buffer are
//   copied, only the rows that came into view are drawn. The base paints the
//   back buffer at (m_BufferLeft, m_BufferTop + m_PixelOffset); a subclass
//   with its own paint handler draws it there itself.
// - Content change: set m_DrawnFirstRow to -999 and call Draw().
//
// Scroll requests are served on the GUI thread by SmoothScroll() as timed
// steps (a timer of the window; no nested event loop): while a request is
// served the queue stays busy (CurrentScrollRequest is not -1), and key ups,
// wheel notches and new requests arriving between the steps only change the
// queue. A subclass that serves requests itself (the grid) overrides
// SmoothScroll(), drives its own steps with RunServing(), and ends each
// serving with EndServing().
#pragma once

#include "storage/mk4.h"
#include "ui/scroll_logic.h"

#include <wx/bitmap.h>
#include "ui/timer.h"
#include <wx/window.h>

#include <functional>

class CScrollbar;
class wxDC;
class wxPaintEvent;
class wxEraseEvent;
class wxMouseCaptureLostEvent;
class wxTimerEvent;

// The program's queue of scroll requests; its current index is
// CurrentScrollRequest (ui/globals.h).
extern ScrollQueue ScrollRequestQueue;

class CScrolledWindow : public wxWindow {
public:
    explicit CScrolledWindow(wxWindow* parent);
    // Forgets the window's queue slots (a request being served ends and the
    // queue moves on) before the window goes.
    ~CScrolledWindow() override;

    // Serves the current request of ScrollRequestQueue, which is this
    // window's. Called by whoever starts a request and by the end of the
    // previous serving; returns after the first timed step.
    virtual void SmoothScroll();
    // Renders the visible rows into the back buffer and asks for a repaint.
    // Empty in the base.
    virtual void Draw() {}
    // The end of a thumb drag on this window's bar (the grid requests its
    // missing pictures). Nothing in the base.
    virtual void ThumbDragEnded() {}
    // The number of lines the window scrolls through: m_RowCount in the
    // base; a window of several cells a line (the grid, whose m_RowCount
    // counts cells) gives its number of lines. The bar's extent, the clamps
    // and the back buffer's rows count lines.
    virtual int ScrollLineCount() const { return m_RowCount; }

    // The whole layout of a list of rows filling a client area of this size:
    // sets the client size, the row height, the rows per page (the whole
    // rows that fit) and the buffer rows (one more), lays out the bar, makes
    // the back buffer and draws. For windows without margins; others set the
    // fields themselves and call the three steps.
    void LayoutRows(int clientWidth, int clientHeight, int rowHeight);
    // Places the bar at the right edge (x = width - 18, y = 1, 17 wide,
    // height - 2 high), shown only when the rows do not fit in
    // `visibleHeight` pixels (default: m_RowsPerPage whole rows, or the
    // client height while that is 0); sets m_ContentWidth and the bar's
    // extent and position.
    void LayoutScrollbar(int visibleHeight = -1);
    bool IsScrollbarShown() const;
    // The scroll position in pixels: m_FirstRow * m_RowHeight - m_PixelOffset.
    int ScrollPosition() const;
    // Shows the row at the top (limited to the list), without animation.
    void ScrollToRow(int row);
    // A back buffer of m_ContentWidth x (m_BufferRows * m_RowHeight), filled
    // with the background colour; nothing in it is reusable afterwards.
    void ResizeBackBuffer();
    // Whether a served request of this window is still running.
    bool IsServing() const { return m_ServingActive; }

    // ---- Fields (the subclasses' layout and drawing set and read them) ---
    CScrollbar* m_Scrollbar = nullptr;
    wxBitmap m_BackBuffer;
    c4_View m_Rows;
    int m_ClientWidth = 0;
    int m_ClientHeight = 0;
    int m_ContentWidth = 0;
    int m_DrawnFirstRow = -999;   // first row the back buffer holds; -999: nothing reusable
    int m_BufferRows = 0;         // rows per page + one partly visible row
    int m_PixelOffset = 0;        // 0 or negative: -(scroll position mod row height)
    int m_RowCount = -1;
    int m_RowsPerPage = 0;
    int m_FirstRow = 0;
    int m_RowHeight = 1;
    int m_HoverRow = -999;
    int m_BufferLeft = 0;         // where the base paint handler draws the buffer
    int m_BufferTop = 0;

protected:
    // The Draw contract in one call: when the buffer already holds
    // m_FirstRow, only repaints; otherwise copies the rows still valid inside
    // the buffer, calls drawRow for each row that came into view (dc on the
    // buffer, the row, its y in the buffer), clears the slots past the last
    // row, sets m_DrawnFirstRow and repaints.
    void DrawChangedRows(const std::function<void(wxDC& dc, int row, int y)>& drawRow);

    // Timed steps of a serving: calls `step` at once, then again after each
    // pause it returns (milliseconds; 0 lets the event loop run first) until
    // it returns SmoothScrollServing::Ended. Replaces any steps running.
    void RunServing(std::function<int()> step);
    // Ends the serving of this window's request: stops the steps, frees the
    // slot while it is still this window's, and, with `handOver`, serves the
    // lowest queued request, if any. A step returning Ended ends this way
    // with the hand-over; an override that must end without it (the grid
    // when its editor refuses the move) calls EndServing(false) itself and
    // then returns Ended. A step may also free the slot earlier
    // (ScrollRequestQueue.FreeCurrent()) and go on with work that needs none.
    void EndServing(bool handOver = true);
    // The keyboard requests of a combo box's pop-down list move its
    // highlight (see ScrollHost); -1: this window has none.
    virtual int ScrollHighlight() const { return -1; }
    virtual void MoveScrollHighlight(int from, int to) {}

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event) {}
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) {}

private:
    class Host : public ScrollHost {
    public:
        explicit Host(CScrolledWindow& window) : m_Window(window) {}
        int HostFirstRow() const override;
        int HostRowCount() const override;
        int HostRowsPerPage() const override;
        int HostRowHeight() const override;
        void HostScrollTo(int position) override;
        void HostPaintNow() override;
        int HostHighlight() const override;
        void HostMoveHighlight(int from, int to) override;

    private:
        CScrolledWindow& m_Window;
    };

    void OnServingTimer(wxTimerEvent& event);
    void RunServingStep();

    Host m_Host;
    SmoothScrollServing m_Serving;
    CTimer m_ServingTimer;
    std::function<int()> m_ServingStep;
    bool m_ServingActive = false;
    unsigned m_ServingGeneration = 0;
    wxBitmap m_SpareBuffer; // the other half of the buffer pair that Draw copies between

    wxDECLARE_EVENT_TABLE();
};

// Draws a one-line text at (x, y) in the DC's font and text colour, for the
// rows of the program's own lists. On the graphics-context DCs of GTK 3 it
// leaves out what wxDC::DrawText adds to the drawing, a second layout of the
// text for the DC's bounding box, which costs as much as the drawing; the
// pixels are the same. A DC that fills text backgrounds draws as usual.
void DrawRowText(wxDC& dc, const wxString& text, int x, int y);

// ---- Producers of scroll requests (GUI thread) ------------------------------
// Each applies its rule of ScrollQueue and, when the request starts, calls
// the window's SmoothScroll. They return what the queue did.

// A navigation key went down for the window (the main window's key router,
// the video editor). `code` from ScrollCodeForKey.
ScrollRequestResult RequestKeyScroll(CScrolledWindow* window, int code);
// The key went up: ends its requests (ScrollQueue::ReleaseKey).
void ReleaseKeyScroll(int code);
// The wheel over `window`: requested only when its scroll bar is shown.
ScrollRequestResult RequestWheelScroll(CScrolledWindow* window, int notches);
// The wheel over any window: scrolls the CScrolledWindow it is or lies in
// (when that one's bar is shown). Returns whether a scrolled window was
// found. Fits WheelScrollHook (ui/frame.h).
bool ScrollWheelAt(wxWindow* underPointer, int notches);
// A click on a grid cell (only when idle).
ScrollRequestResult RequestCellScroll(CScrolledWindow* window, int cell);
