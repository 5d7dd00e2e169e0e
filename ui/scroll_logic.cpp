// The scroll-request queue, the serving steps, the animation positions, the
// back buffer's reuse plan and the scroll bar's maths.
#include "ui/scroll_logic.h"

#include <wx/defs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// Works out what to scroll, how far and when, and leaves the drawing to others. ScrollQueue holds
// the requests in a fixed set of slots and marks the one being served; SmoothScrollServing turns
// that one into a target row and plays a ScrollAnimation towards it, giving back control between
// rows. The frame timing, the back buffer plan and the scroll bar's sums stand on their own. Where
// 64-bit results return to int through ToInt, they stop at the limits of int instead of wrapping.
int ToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}
} // namespace

// ---- ScrollQueue -----------------------------------------------------------

ScrollQueue::ScrollQueue(int& current) : m_Current(current)
{
    // The index lives with the caller and is held by reference; -1 means that no request is being
    // served.
    m_Current = -1;
}

ScrollRequest* ScrollQueue::CurrentRequest()
{
    // During a thumb drag m_Current is 0 without slot 0 being served, hence the test of the flag.
    if (m_ThumbDrag || m_Current < 0 || m_Current >= SlotCount || m_Slots[m_Current].IsFree())
        return nullptr;
    return &m_Slots[m_Current];
}

ScrollRequestResult ScrollQueue::Start(const ScrollRequest& request)
{
    // Overwrites slot 0 whatever it holds, so callers check IsIdle first.
    m_Current = 0;
    m_Slots[0] = request;
    return ScrollRequestResult::Started;
}

ScrollRequestResult ScrollQueue::Queue(const ScrollRequest& request)
{
    for (ScrollRequest& slot : m_Slots) {
        if (slot.IsFree()) {
            slot = request;
            return ScrollRequestResult::Queued;
        }
    }
    return ScrollRequestResult::Dropped;
}

ScrollRequestResult ScrollQueue::AddKeyRequest(CScrolledWindow* window, int code)
{
    if (!window)
        return ScrollRequestResult::Dropped;
    // A key request repeats until ReleaseKey clears its flag; while another is served it waits in
    // a free slot.
    ScrollRequest request{window, code, true, false, 0};
    return IsIdle() ? Start(request) : Queue(request);
}

ScrollRequestResult ScrollQueue::AddWheelRequest(CScrolledWindow* window, int notches)
{
    if (!window || notches == 0)
        return ScrollRequestResult::Dropped;
    if (IsIdle())
        return Start(ScrollRequest{window, ScrollWheel, false, true, notches});
    ScrollRequest* current = CurrentRequest();
    if (current && current->code == ScrollWheel && current->window == window) {
        // Turns of the wheel add up in the request being served, which picks them up at its next
        // plan: 2 waiting and -1 more leave 1. A wheel request that cannot merge is dropped and
        // never waits.
        current->wheelNotches += notches;
        return ScrollRequestResult::Merged;
    }
    return ScrollRequestResult::Dropped;
}

ScrollRequestResult ScrollQueue::AddBarRequest(CScrolledWindow* window, int code)
{
    if (!window)
        return ScrollRequestResult::Dropped;
    ScrollRequest request{window, code, true, true, 0};
    if (IsIdle())
        return Start(request);
    const ScrollRequest* current = CurrentRequest();
    // While the pointer's own request is served, or one with the same code, another press of the
    // bar adds nothing.
    if (current && (current->code == code || current->byPointer))
        return ScrollRequestResult::Dropped;
    return Queue(request);
}

ScrollRequestResult ScrollQueue::AddCellRequest(CScrolledWindow* window, int cell)
{
    if (!window || cell < 0 || !IsIdle())
        return ScrollRequestResult::Dropped;
    // The code field carries the cell's number here. Such a request neither repeats nor waits
    // behind others.
    return Start(ScrollRequest{window, cell, false, false, 0});
}

void ScrollQueue::ReleaseKey(int code)
{
    for (int i = 0; i < SlotCount; ++i) {
        ScrollRequest& slot = m_Slots[i];
        if (slot.IsFree() || slot.byPointer || slot.code != code)
            continue;
        // The request being served loses its repeat flag and can finish its movement; waiting ones
        // are emptied. In a thumb drag none is being served, so slot 0 is emptied like the rest.
        if (i == m_Current && !m_ThumbDrag)
            slot.repeat = false;
        else
            slot = ScrollRequest();
    }
}

// Works like ReleaseKey but for one window's pointer request, and stops at the first one it finds.
void ScrollQueue::ReleasePointer(CScrolledWindow* window)
{
    for (int i = 0; i < SlotCount; ++i) {
        ScrollRequest& slot = m_Slots[i];
        if (slot.IsFree() || !slot.byPointer || slot.window != window)
            continue;
        if (i == m_Current && !m_ThumbDrag)
            slot.repeat = false;
        else
            slot = ScrollRequest();
        return;
    }
}

void ScrollQueue::BeginThumbDrag()
{
    m_ThumbDrag = true;
    // Marks the queue as occupied without touching the slots, so requests in them can be served
    // after EndThumbDrag.
    m_Current = 0;
}

CScrolledWindow* ScrollQueue::EndThumbDrag()
{
    if (!m_ThumbDrag)
        return nullptr;
    m_ThumbDrag = false;
    // Must come before StartNext, which does nothing unless the queue is idle.
    m_Current = -1;
    return StartNext();
}

void ScrollQueue::FreeCurrent()
{
    if (m_Current >= 0 && m_Current < SlotCount)
        m_Slots[m_Current] = ScrollRequest();
    m_Current = -1;
}

// Makes the filled slot with the lowest index current and returns its window, or null when nothing
// waits. The order is that of the slots, not of arrival: a request placed in a freed earlier slot
// goes ahead of an older one further on.
CScrolledWindow* ScrollQueue::StartNext()
{
    if (!IsIdle())
        return nullptr;
    for (int i = 0; i < SlotCount; ++i) {
        if (!m_Slots[i].IsFree()) {
            m_Current = i;
            return m_Slots[i].window;
        }
    }
    return nullptr;
}

CScrolledWindow* ScrollQueue::Forget(CScrolledWindow* window)
{
    if (!window)
        return nullptr;
    const ScrollRequest* current = CurrentRequest();
    // Read before the slots are emptied, since CurrentRequest gives null for a free slot.
    bool wasServed = current && current->window == window;
    for (ScrollRequest& slot : m_Slots)
        if (slot.window == window)
            slot = ScrollRequest();
    if (!wasServed)
        return nullptr;
    m_Current = -1;
    return StartNext();
}

void ScrollQueue::Clear()
{
    for (ScrollRequest& slot : m_Slots)
        slot = ScrollRequest();
    m_ThumbDrag = false;
    m_Current = -1;
}

// ---- Targets ---------------------------------------------------------------

int BaseRowDelta(int code, int rowsPerPage, int rowCount)
{
    // A page keeps two rows of the previous page in view, but always moves at
    // least one row its own way, also on a page of one or two rows.
    int page = std::max(rowsPerPage - 2, 1);
    switch (code) {
    case ScrollLineUp: return -1;
    case ScrollLineDown: return 1;
    case ScrollPageUp: return -page;
    case ScrollPageDown: return page;
    // The whole row count reaches past the first row from wherever the list stands; the clamping
    // of the result brings it back into range.
    case ScrollHome: return -std::max(rowCount, 0);
    default: return std::max(rowCount, 0); // End, and codes the base does not know
    }
}

int ClampFirstRow(int64_t target, int rowsPerPage, int rowCount)
{
    // With 100 rows and 10 to a page, a target of 95 becomes 90. With 5 rows it becomes -5, which
    // the next test lifts to 0, so the order of the two tests matters.
    if (target + rowsPerPage > static_cast<int64_t>(rowCount) - 1)
        target = static_cast<int64_t>(rowCount) - rowsPerPage;
    if (target < 0)
        target = 0;
    return ToInt(target);
}

// ---- ScrollAnimation -------------------------------------------------------

void ScrollAnimation::Begin(int start, int end)
{
    m_Start = start;
    m_End = end;
    m_Step = 0;
}

int ScrollAnimation::PositionAt(int start, int end, int i)
{
    // The fraction below never reaches the whole distance, so the last step returns the end
    // itself.
    if (i >= StepCount - 1)
        return end;
    // Widened before subtracting, as the distance between two ints can exceed an int.
    int64_t distance = static_cast<int64_t>(end) - start;
    return ToInt(start + static_cast<int64_t>(i) * distance / StepCount);
}

int ScrollAnimation::Next()
{
    int position = PositionAt(m_Start, m_End, m_Step);
    // The count stops at StepCount, so further calls keep returning the end.
    if (m_Step < StepCount)
        ++m_Step;
    return position;
}

// ---- ScrollFrames ----------------------------------------------------------

void ScrollFrames::Begin(int start, int end, int rowHeight, int64_t now)
{
    m_Start = start;
    m_End = end;
    m_Begin = now;
    const int64_t h = std::max(rowHeight, 1);
    const int64_t distance = std::abs(static_cast<int64_t>(end) - start);
    // Part of a row counts as a whole one: 50 pixels at a row height of 20 give 3 rows. MaxRows
    // caps the time a long jump takes.
    const int64_t rows = std::clamp<int64_t>((distance + h - 1) / h, 1, MaxRows);
    m_Duration = ToInt(rows * MsPerRow);
    // No distance means no frames; the shortest real movement still gets one.
    m_FrameCount = distance == 0 ? 0 : std::max(1, m_Duration / FrameInterval);
    m_Frame = 0;
}

int64_t ScrollFrames::DueTime(int k) const
{
    if (m_FrameCount <= 0)
        return 0;
    // Computed from the start, not by adding up intervals, so rounding does not pile up: 100 ms in
    // 6 frames are due at 16, 33, 50, 66, 83 and 100.
    return static_cast<int64_t>(m_Duration) * k / m_FrameCount;
}

int ScrollFrames::FrameAt(int64_t now)
{
    if (IsDone())
        return m_End;
    const int64_t elapsed = std::max<int64_t>(now - m_Begin, 0);
    // The latest frame that is due, and never one already shown.
    int k = m_Duration > 0 ? ToInt(std::min<int64_t>(elapsed * m_FrameCount / m_Duration, m_FrameCount))
                           : m_FrameCount;
    // The estimate can be one frame short through rounding. With 100 ms and 6 frames, 16 ms gives
    // 96 / 100 = 0, though frame 1 is due at 16.
    while (k < m_FrameCount && DueTime(k + 1) <= elapsed)
        ++k;
    // Called again before the next frame is due, it repeats the position already shown.
    if (k <= m_Frame)
        return m_Frame == 0 ? m_Start
                            : ToInt(m_Start + (static_cast<int64_t>(m_End) - m_Start) * m_Frame / m_FrameCount);
    // Frames missed by a late call are skipped: 50 ms into 100 ms with 6 frames goes straight to
    // frame 3, halfway.
    m_Frame = k;
    if (IsDone())
        return m_End;
    return ToInt(m_Start + (static_cast<int64_t>(m_End) - m_Start) * k / m_FrameCount);
}

int ScrollFrames::PauseAfter(int64_t now) const
{
    if (IsDone())
        return 1;
    const int64_t left = m_Begin + DueTime(m_Frame + 1) - now;
    // An overdue frame still waits 1 ms, and a clock set back cannot stretch the wait beyond the
    // duration plus 1.
    return ToInt(std::clamp<int64_t>(left, 1, m_Duration + 1));
}

// ---- SmoothScrollServing ---------------------------------------------------

void SmoothScrollServing::Begin()
{
    const ScrollRequest* request = m_Queue.CurrentRequest();
    // Slot and window are remembered so that Own can later tell this request from another that has
    // become current.
    m_Slot = m_Queue.CurrentIndex();
    m_Window = request ? request->window : nullptr;
    m_Code = request ? request->code : ScrollNoAction;
    m_ByPointer = request && request->byPointer;
    m_State = request ? State::Plan : State::Idle;
}

// Returns the request only while the same slot is current and belongs to the same window. It can
// vanish between two calls of Run, so the states ask again instead of keeping a pointer.
ScrollRequest* SmoothScrollServing::Own()
{
    ScrollRequest* request = m_Queue.CurrentRequest();
    if (!request || m_Queue.CurrentIndex() != m_Slot || request->window != m_Window)
        return nullptr;
    return request;
}

int SmoothScrollServing::End()
{
    // If another request has become current, its slot must not be freed here.
    if (Own())
        m_Queue.FreeCurrent();
    m_State = State::Idle;
    return Ended;
}

// Moves through the states until there is something to wait for, then returns the pause before the
// next call, or Ended. Plan leads to Animate and AfterAnimation, and from there back to Plan while
// the request goes on; AfterNoMove handles a plan that leaves the first row where it is.
int SmoothScrollServing::Run()
{
    for (;;) {
        switch (m_State) {
        case State::Idle:
            return Ended;

        case State::Plan: {
            ScrollRequest* request = Own();
            if (!request) { // the request went with its window
                m_State = State::Idle;
                return Ended;
            }
            const int first = m_Host.HostFirstRow();
            const int rows = m_Host.HostRowCount();
            const int page = m_Host.HostRowsPerPage();
            int64_t target;
            if (m_Code == ScrollWheel) {
                // Positive notches scroll up: from row 20, 3 notches aim at 17. They are then
                // cleared, so those merged during the animation count for the next plan.
                target = static_cast<int64_t>(first) - request->wheelNotches;
                request->wheelNotches = 0;
            } else {
                int64_t delta = BaseRowDelta(m_Code, page, rows);
                int highlight = m_Host.HostHighlight();
                if (highlight >= 0 && !m_ByPointer) {
                    int moved = ToInt(std::clamp<int64_t>(highlight + delta, 0, std::max(rows - 1, 0)));
                    // The highlight is already at the end it was sent to, so even a held key has
                    // nothing left to do.
                    if (moved == highlight)
                        return End();
                    m_Host.HostMoveHighlight(highlight, moved);
                    // Keeps two rows in view above the highlight: with 8 rows a page, Page Down
                    // moves a highlight from 10 to 16 and aims at row 14.
                    target = static_cast<int64_t>(moved) - 2;
                } else {
                    target = first + delta;
                }
            }
            int targetRow = ClampFirstRow(target, page, rows);
            if (targetRow == first) {
                m_State = State::AfterNoMove;
                return NoMovePause;
            }
            int64_t height = m_Host.HostRowHeight();
            // Rows become pixels here; the product is formed in 64 bits and limited afterwards.
            m_Animation.Begin(ToInt(first * height), ToInt(targetRow * height));
            m_State = State::Animate;
            break;
        }

        case State::Animate:
            // Steps that leave the first row unchanged are passed over without painting or
            // pausing.
            while (!m_Animation.IsDone()) {
                int before = m_Host.HostFirstRow();
                m_Host.HostScrollTo(m_Animation.Next());
                if (m_Host.HostFirstRow() != before) {
                    // Set now, so the next call does not go through Animate again for an extra
                    // paint and turn.
                    if (m_Animation.IsDone())
                        m_State = State::AfterAnimation;
                    m_Host.HostPaintNow();
                    return RowPause;
                }
            }
            // The last step moved no row: one turn of the event loop.
            m_Host.HostPaintNow();
            m_State = State::AfterAnimation;
            return 0;

        case State::AfterNoMove: {
            const ScrollRequest* request = Own();
            // Near the top the highlight can go from 0 to 1 without the list scrolling, so a held
            // key must carry on. Without a highlight, or for the pointer, no movement means the
            // end is reached.
            bool heldOnList = request && request->repeat && !m_ByPointer && m_Host.HostHighlight() >= 0;
            if (!heldOnList)
                return End();
            m_State = State::AfterAnimation;
            break;
        }

        case State::AfterAnimation: {
            const ScrollRequest* request = Own();
            if (!request) {
                m_State = State::Idle;
                return Ended;
            }
            // Goes round again for a key or button still held, or for notches merged in the
            // meantime.
            if (request->repeat || request->wheelNotches != 0) {
                m_State = State::Plan;
                break;
            }
            return End();
        }
        }
    }
}

// ---- Back buffer -----------------------------------------------------------

BackBufferPlan PlanBackBuffer(int drawnFirst, int first, int bufferRows, int rowCount)
{
    BackBufferPlan plan;
    if (drawnFirst == first)
        return plan;
    plan.changed = true;
    const int lastRow = std::min(first + bufferRows - 1, rowCount - 1);
    // Slots from here on have no row to show: first row 95 of 100 in a buffer of 10 fills 5 slots,
    // and clearing starts at slot 5.
    plan.clearFromSlot = std::clamp(lastRow - first + 1, 0, std::max(bufferRows, 0));
    plan.drawFirst = first;
    plan.drawLast = lastRow;
    // Nothing usable was drawn before, so the plan stays at drawing the whole range.
    if (drawnFirst == -999 || drawnFirst < 0)
        return plan;
    // The rows both views share are copied. With 10 slots and enough rows, going from row 10 to 13
    // copies 7 slots from slot 3 to 0 and draws 20 to 22; going from 10 to 8 copies 8 from slot 0
    // to 2 and draws 8 and 9.
    const int validFirst = std::max(first, drawnFirst);
    const int validLast = std::min(drawnFirst + bufferRows - 1, lastRow);
    if (validFirst > validLast)
        return plan;
    plan.copyFromSlot = validFirst - drawnFirst;
    plan.copyToSlot = validFirst - first;
    plan.copySlots = validLast - validFirst + 1;
    if (validFirst > first) {
        plan.drawFirst = first;
        plan.drawLast = validFirst - 1;
    } else {
        // Near the end of the list this can exceed drawLast, which means there is nothing to draw.
        plan.drawFirst = validLast + 1;
        plan.drawLast = lastRow;
    }
    return plan;
}

// ---- ScrollbarMaths --------------------------------------------------------

void ScrollbarMaths::SetBarHeight(int barHeight)
{
    // SetExtent has to follow a change of height, because the thumb's length is worked out there
    // from the track.
    m_TrackLength = std::max(barHeight - 2 * ButtonLength, 0);
}

void ScrollbarMaths::SetExtent(int visible, int total)
{
    m_Visible = std::max(visible, 0);
    m_MaxPosition = std::max(total - m_Visible, 0);
    // The thumb takes the visible share of the track: 50 of 400 on a track of 200 gives 25, before
    // the minimum applies. An empty list gets the full track.
    int64_t thumb = total > 0 ? static_cast<int64_t>(m_TrackLength) * m_Visible / total : m_TrackLength;
    thumb = std::max<int64_t>(thumb, MinThumbLength);
    // On a bar too short for the minimum thumb the thumb fills the track.
    m_ThumbLength = ToInt(std::min<int64_t>(thumb, m_TrackLength));
}

int ScrollbarMaths::ThumbTravel() const
{
    return std::max(m_TrackLength - m_ThumbLength, 0);
}

int ScrollbarMaths::ThumbTopFor(int position) const
{
    const int travel = ThumbTravel();
    // Also keeps the division below from dividing by zero.
    if (travel <= 0 || m_MaxPosition <= 0)
        return ButtonLength;
    uint64_t p = static_cast<uint64_t>(std::clamp(position, 0, m_MaxPosition));
    int offset = static_cast<int>(p * static_cast<uint64_t>(travel) / static_cast<uint64_t>(m_MaxPosition));
    if (offset == 0 && p != 0)
        offset = 1; // the thumb leaves the top as soon as the position does
    return ButtonLength + offset;
}

int ScrollbarMaths::PositionForThumbTop(int thumbTop) const
{
    const int travel = ThumbTravel();
    if (travel <= 0 || m_MaxPosition <= 0)
        return 0;
    // Clamped first, so the difference cannot be negative when it becomes unsigned.
    uint64_t offset = static_cast<uint64_t>(ClampThumbTop(thumbTop) - ButtonLength);
    // Not an exact inverse of ThumbTopFor: with a travel of 150 and a maximum of 1000, position 3
    // shows at offset 1, which reads back as 6.
    uint64_t position = offset * static_cast<uint64_t>(m_MaxPosition) / static_cast<uint64_t>(travel);
    return static_cast<int>(std::min<uint64_t>(position, static_cast<uint64_t>(m_MaxPosition)));
}

int ScrollbarMaths::ClampThumbTop(int thumbTop) const
{
    return std::clamp(thumbTop, static_cast<int>(ButtonLength), ButtonLength + ThumbTravel());
}

int ScrollbarMaths::ZoneAt(int y, int thumbTop) const
{
    // Tested from top to bottom, so each test needs just its lower edge. Points above the bar
    // count as its upper button and points below as its lower one.
    if (y < ButtonLength)
        return ScrollLineUp;
    if (y < thumbTop)
        return ScrollPageUp;
    if (y < thumbTop + m_ThumbLength)
        return ScrollThumbDrag;
    if (y < DownButtonTop())
        return ScrollPageDown;
    return ScrollLineDown;
}

bool ScrollbarMaths::InPressedZone(int action, int x, int y, int thumbTop) const
{
    // The edges are inclusive here, so neighbouring zones overlap by a pixel and a pressed zone
    // holds slightly longer than ZoneAt would say.
    if (x < 0 || x > Width)
        return false;
    switch (action) {
    case ScrollLineUp: return y >= 0 && y <= ButtonLength;
    case ScrollLineDown: return y >= DownButtonTop() && y <= DownButtonTop() + ButtonLength;
    case ScrollPageUp: return y >= ButtonLength && y <= thumbTop;
    case ScrollPageDown: return y >= thumbTop + m_ThumbLength && y <= DownButtonTop();
    default: return true;
    }
}

// ---- ScrollbarStepping -----------------------------------------------------

void ScrollbarStepping::Begin(int position, int step, int maxPosition, bool repeat)
{
    m_Position = position;
    m_Step = step;
    m_MaxPosition = std::max(maxPosition, 0);
    m_Repeat = repeat;
    m_StepCount = 0;
    // A step of 0, as BarStepForZone gives for the thumb, never starts.
    m_Running = step != 0;
}

int ScrollbarStepping::Run()
{
    if (!m_Running)
        return Ended;
    // A full round of sub-steps is done: a single press ends here, a held one begins the next
    // round.
    if (m_StepCount == SubSteps) {
        if (!m_Repeat) {
            m_Running = false;
            return Ended;
        }
        m_StepCount = 0;
    }
    const int64_t next = static_cast<int64_t>(m_Position) + m_Step;
    if (next < 0) {
        if (m_Position <= 0) {
            Abort();
            return Ended;
        }
        // Shortens the step to land exactly on the limit: position 5 with a step of -20 moves by
        // -5 to 0, and the following call ends.
        m_Step = -m_Position;
    } else if (next > m_MaxPosition) {
        if (m_Position >= m_MaxPosition) {
            Abort();
            return Ended;
        }
        m_Step = m_MaxPosition - m_Position;
    }
    m_Position += m_Step;
    ++m_StepCount;
    return SubStepPause;
}

int BarStepForZone(int action, int usableScreenHeight)
{
    switch (action) {
    case ScrollLineUp: return -3;
    case ScrollLineDown: return 3;
    // A height of 980 gives -100 here and 100 for the page down. That is the distance of one
    // sub-step, so a round covers SubSteps times as much.
    case ScrollPageUp: return (usableScreenHeight - 80) / -9;
    case ScrollPageDown: return (usableScreenHeight - 80) / 9;
    default: return 0;
    }
}

// Returns 0 for a key that does not scroll, which includes left and right unless the caller asks
// for them.
int ScrollCodeForKey(int keyCode, bool withLeftRight)
{
    switch (keyCode) {
    case WXK_UP: case WXK_NUMPAD_UP: return ScrollLineUp;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return ScrollLineDown;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return ScrollPageUp;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return ScrollPageDown;
    case WXK_HOME: case WXK_NUMPAD_HOME: return ScrollHome;
    case WXK_END: case WXK_NUMPAD_END: return ScrollEnd;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return withLeftRight ? ScrollLeft : 0;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return withLeftRight ? ScrollRight : 0;
    default: return 0;
    }
}
