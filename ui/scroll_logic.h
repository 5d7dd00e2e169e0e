// The plain logic of scrolling, apart from any window: the process-wide queue
// of scroll requests with its producer and release rules, the serving of one
// request as a sequence of timed steps, the 200-step animation, the plan by
// which a back buffer reuses the rows it still holds, and the scroll bar's
// thumb maths, zones and sub-steps. Nothing here draws or includes the
// toolkit; CScrolledWindow (scrolled_window.h) and CScrollbar (scrollbar.h)
// drive these classes from their events and timers, and the tests drive them
// with a fake clock: every timed step returns the pause it wants before the
// next one, instead of sleeping.
#pragma once

#include <cstdint>

class CScrolledWindow;

// What a scroll request asks for (ScrollCode). Codes of 0 and above are the
// index of a clicked grid cell.
enum ScrollCode : int {
    ScrollLeft = -1,      // Left key (grids)
    ScrollRight = -2,     // Right key (grids)
    ScrollLineUp = -3,    // Up key, the bar's up button
    ScrollLineDown = -4,  // Down key, the bar's down button
    ScrollPageUp = -5,    // Page Up key, the track above the thumb
    ScrollPageDown = -6,  // Page Down key, the track below the thumb
    ScrollHome = -7,
    ScrollEnd = -8,
    ScrollThumbDrag = -9, // the bar's thumb is dragged (never queued)
    ScrollWheel = -10,
    ScrollNoAction = -11, // a scroll bar doing nothing (never queued)
};

// One slot of the queue. A slot whose window is null is free.
struct ScrollRequest {
    CScrolledWindow* window = nullptr;
    int code = ScrollNoAction;
    bool repeat = false;    // the key or bar button is still held: serve again after each step
    bool byPointer = false; // made by the wheel or a scroll bar (else by the keyboard)
    int wheelNotches = 0;   // wheel only: notches not yet served, positive away from the user

    bool IsFree() const { return window == nullptr; }
};

// What a producer's call did. Started: the request is in slot 0 and is now
// the current one; the caller must call the window's SmoothScroll at once
// (the helpers of scrolled_window.h do).
enum class ScrollRequestResult { Started, Queued, Merged, Dropped };

// ScrollQueue: four request slots and the index of the slot being served
// (-1 idle). At most one request is served at a time; a request made while
// another is served is queued or dropped by its producer's rule, never served
// in a nested call. The program has one, ScrollRequestQueue, whose index is
// the process-wide CurrentScrollRequest; tests make their own.
//
// Slots hold plain pointers to their windows: a CScrolledWindow calls
// Forget from its destructor, so no slot outlives its window.
class ScrollQueue {
public:
    static constexpr int SlotCount = 4;

    // `current` is the index of the slot being served; the queue makes it -1.
    explicit ScrollQueue(int& current);

    bool IsIdle() const { return m_Current == -1; }
    int CurrentIndex() const { return m_Current; }
    // The request being served; null when idle or during a thumb drag, which
    // keeps the queue busy without a request.
    ScrollRequest* CurrentRequest();
    ScrollRequest& Slot(int index) { return m_Slots[index]; }
    const ScrollRequest& Slot(int index) const { return m_Slots[index]; }
    bool InThumbDrag() const { return m_ThumbDrag; }

    // ---- Producers --------------------------------------------------------
    // A key down (arrows, Home, End, Page Up, Page Down) on the current list,
    // an edited combo's pop-down list or the video editor's element grid:
    // start when idle, else queue in the first free slot, else drop.
    // Repeating, by keyboard.
    ScrollRequestResult AddKeyRequest(CScrolledWindow* window, int code);
    // The wheel over a window whose scroll bar is shown: start when idle;
    // when busy, add the notches to the current request if it is a wheel
    // request for the same window, else drop.
    ScrollRequestResult AddWheelRequest(CScrolledWindow* window, int notches);
    // A press on a scroll bar's buttons or track: start when idle; when busy,
    // drop when the current request has the same code or is by pointer, else
    // queue in the first free slot. Repeating, by pointer.
    ScrollRequestResult AddBarRequest(CScrolledWindow* window, int code);
    // A click on a grid cell: start only when idle, else drop.
    ScrollRequestResult AddCellRequest(CScrolledWindow* window, int cell);

    // ---- Release rules ----------------------------------------------------
    // Key up: every keyboard request with this code stops: the one being
    // served finishes its step and ends (repeat cleared), queued ones are
    // dropped. `code` is the released key's ScrollCode.
    void ReleaseKey(int code);
    // The bar released, or the pointer left the pressed zone: the first
    // by-pointer request for the window gets the same treatment.
    void ReleasePointer(CScrolledWindow* window);

    // ---- Thumb drag ------------------------------------------------------
    // Pressing a thumb makes the queue busy without filling a slot, so that
    // requests made during the drag wait.
    void BeginThumbDrag();
    // Releasing it makes the queue idle again and returns the window of the
    // first request queued during the drag (now current: call its
    // SmoothScroll), or null. A drag that did not begin changes nothing.
    CScrolledWindow* EndThumbDrag();

    // ---- End of serving ----------------------------------------------------
    // Frees the slot being served and makes the queue idle.
    void FreeCurrent();
    // When idle, makes the lowest-numbered occupied slot current and returns
    // its window (call its SmoothScroll), or returns null. Queued requests
    // are so served in slot order, not strictly in arrival order.
    CScrolledWindow* StartNext();

    // A window being destroyed: frees all its slots. When one of them was
    // being served the queue moves on; the window of the request now current
    // is returned (call its SmoothScroll), or null.
    CScrolledWindow* Forget(CScrolledWindow* window);

    // Frees every slot and makes the queue idle.
    void Clear();

private:
    ScrollRequestResult Start(const ScrollRequest& request);
    ScrollRequestResult Queue(const ScrollRequest& request);

    int& m_Current;
    bool m_ThumbDrag = false;
    ScrollRequest m_Slots[SlotCount];
};

// The ScrollCode of a navigation key (WXK_UP, WXK_HOME, ...), or 0 for any
// other key. Left and Right only when `withLeftRight` (the main window).
int ScrollCodeForKey(int keyCode, bool withLeftRight);

// The rows a request moves in the base serving: -1, +1, 2 - page, page - 2,
// -rows (Home), +rows (End and any code the base does not know).
int BaseRowDelta(int code, int rowsPerPage, int rowCount);

// A target first row limited to the list: at most rowCount - rowsPerPage,
// then at least 0 (so a list shorter than a page stays at its top).
int ClampFirstRow(int64_t target, int rowsPerPage, int rowCount);

// The 200-step animation from one scroll position (pixels) to another: step
// i lies at start + i * distance / 200 (64-bit, so that an End on a list of
// millions of rows cannot overflow), and the last step exactly at the end.
class ScrollAnimation {
public:
    static constexpr int StepCount = 200;

    void Begin(int start, int end);
    bool IsDone() const { return m_Step >= StepCount; }
    int StepIndex() const { return m_Step; }
    // The position of the next step; advances.
    int Next();
    // The position of step i of an animation from start to end.
    static int PositionAt(int start, int end, int i);

private:
    int m_Start = 0;
    int m_End = 0;
    int m_Step = StepCount;
};

// The grid's smooth scroll as frames paced by the clock: the scroll takes
// 10 ms for every row it crosses (at most 200 rows' worth, 2 s, however far
// it goes), shown in frames no closer than 16 ms apart (the display shows no
// more), the last one exactly at the end. A scroll of one row is so one
// frame 10 ms after it starts. A frame that comes late (a slow paint, a busy
// event loop) shows the position of its own moment, so that a slow machine
// shows fewer frames, not a longer scroll. Times are in milliseconds of any
// steady clock; the tests give their own.
class ScrollFrames {
public:
    static constexpr int MsPerRow = 10;
    static constexpr int MaxRows = 200;
    static constexpr int FrameInterval = 16;

    // From position start to end (pixels) on rows of that height, at `now`.
    void Begin(int start, int end, int rowHeight, int64_t now);
    bool IsDone() const { return m_Frame >= m_FrameCount; }
    // The position the frame shown at `now` shows (the start before the
    // first frame is due, the end once the time is over); advances.
    int FrameAt(int64_t now);
    // Milliseconds from `now` to the next frame (at least 1).
    int PauseAfter(int64_t now) const;
    int Duration() const { return m_Duration; }
    int FrameCount() const { return m_FrameCount; }
    // When frame k (1 .. FrameCount) is due, from the start.
    int64_t DueTime(int k) const;

private:
    int m_Start = 0;
    int m_End = 0;
    int64_t m_Begin = 0;
    int m_Duration = 0;
    int m_FrameCount = 0;
    int m_Frame = 0;
};

// What serving a request needs of the window it scrolls (the serving reads
// the window afresh at every step, since events run between steps).
class ScrollHost {
public:
    virtual ~ScrollHost() = default;
    virtual int HostFirstRow() const = 0;
    virtual int HostRowCount() const = 0;
    virtual int HostRowsPerPage() const = 0;
    virtual int HostRowHeight() const = 0;
    // Moves the thumb to the pixel position (which sets the first row and
    // the pixel offset and draws what came into view into the back buffer).
    virtual void HostScrollTo(int position) = 0;
    // Paints the window now, at the end of a run of steps.
    virtual void HostPaintNow() {}
    // The pop-down list of the combo box being edited: keyboard requests move
    // its highlighted entry. -1 for every other window.
    virtual int HostHighlight() const { return -1; }
    // Moves the highlight (redraws the list and, where the combo holds typed
    // text, its first entry).
    virtual void HostMoveHighlight(int from, int to) {}
};

// SmoothScrollServing: the base serving of the current request for one
// window, as timed steps. Begin() reads the request's code once; Run() goes
// on until the next pause and returns its length in milliseconds (0: only
// let the event loop run), or Ended once the slot has been freed (the caller
// then hands over with ScrollQueue::StartNext). The order and timings:
//
//   1. target: wheel: first row - notches (the notches are taken from the
//      slot); an edited combo's list by keyboard: the highlight moves by the
//      code's delta, ending at once when it cannot, and the target puts it
//      third on the page; otherwise first row + the code's delta;
//   2. the target is limited to the list;
//   3. a target equal to the first row: a pause of 20 ms, then the end (or,
//      for a held key on a combo's list, on to 5);
//   4. 200 steps, each moving the thumb, with a pause of 10 ms after every
//      step that changed the first row, then one turn of the event loop;
//      the window is painted before each pause (steps between two pauses
//      follow one another at once, so painting each of them would only
//      hold up the event loop with frames no one sees);
//   5. back to 1 while the slot's repeat flag is set or notches wait;
//   6. the slot is freed.
class SmoothScrollServing {
public:
    static constexpr int Ended = -1;
    static constexpr int RowPause = 10;    // ms after a step that changed the first row
    static constexpr int NoMovePause = 20; // ms when the target is the first row

    SmoothScrollServing(ScrollQueue& queue, ScrollHost& host) : m_Queue(queue), m_Host(host) {}

    void Begin();
    int Run();
    bool IsServing() const { return m_State != State::Idle; }
    // The window is going away: stop without touching the queue.
    void Abort() { m_State = State::Idle; }

private:
    enum class State { Idle, Plan, Animate, AfterAnimation, AfterNoMove };
    // The request begun with, while it is still the queue's current one
    // (a window forgotten meanwhile has lost it).
    ScrollRequest* Own();
    int End();

    ScrollQueue& m_Queue;
    ScrollHost& m_Host;
    State m_State = State::Idle;
    int m_Slot = -1;
    CScrolledWindow* m_Window = nullptr;
    int m_Code = ScrollNoAction;
    bool m_ByPointer = false;
    ScrollAnimation m_Animation;
};

// How a back buffer of `bufferRows` row slots moves from showing rows from
// `drawnFirst` on (-999: nothing reusable) to showing rows from `first` on:
// which slots are copied where, which rows are drawn, and which slots lie
// past the last row and are cleared. Rows still valid are never drawn again.
struct BackBufferPlan {
    bool changed = false;   // false: the buffer already shows `first`: only repaint
    int copyFromSlot = 0;   // the valid rows: slots copyFromSlot .. + copySlots - 1
    int copyToSlot = 0;     // go to slots copyToSlot ..
    int copySlots = 0;
    int drawFirst = 0;      // rows drawFirst .. drawLast are drawn (none when drawFirst > drawLast)
    int drawLast = -1;
    int clearFromSlot = 0;  // slots clearFromSlot .. bufferRows - 1 show no row
};
BackBufferPlan PlanBackBuffer(int drawnFirst, int first, int bufferRows, int rowCount);

// The scroll bar's geometry: an 18-pixel button at each end, the track
// between them, and the thumb on it, all in pixels of the bar; positions in
// pixels of the content. Every division is guarded: a bar too short for its
// thumb keeps the thumb at the top of the track and every position maps to
// the top, and a content that fits has a maximum of 0.
class ScrollbarMaths {
public:
    static constexpr int ButtonLength = 18;
    static constexpr int Width = 17;
    static constexpr int MinThumbLength = 8;

    int m_TrackLength = 0; // bar height - 36 (never below 0)
    int m_Visible = 0;
    int m_MaxPosition = 0;
    int m_ThumbLength = MinThumbLength;

    // The track of a bar of this height.
    void SetBarHeight(int barHeight);
    // Sets the maximum position and the thumb length from the extents.
    void SetExtent(int visible, int total);
    // Track pixels the thumb can travel (0 or more).
    int ThumbTravel() const;
    // The thumb's top for a position: 18 + position * travel / maximum,
    // but 19 when that offset is 0 and the position is not.
    int ThumbTopFor(int position) const;
    // The position for a thumb top (during a drag), limited to the maximum.
    int PositionForThumbTop(int thumbTop) const;
    // A thumb top limited to the track.
    int ClampThumbTop(int thumbTop) const;
    // The zone under y, as the action a press there starts: -3 up button,
    // -5 track above the thumb, -9 thumb, -6 track below, -4 down button.
    int ZoneAt(int y, int thumbTop) const;
    // Whether (x, y) still lies in the zone of the action pressed.
    bool InPressedZone(int action, int x, int y, int thumbTop) const;
    // y of the down button's top.
    int DownButtonTop() const { return m_TrackLength + ButtonLength; }
};

// The menu and editor forms step their content themselves: nine sub-steps of
// `step` pixels, each 1 ms apart, then nine more for as long as the button
// is held (repeat). A sub-step that would pass either end is shortened to
// reach it (and stays shortened); at the end itself the stepping stops.
// Run() makes one sub-step and returns the pause before the next, or Ended.
class ScrollbarStepping {
public:
    static constexpr int Ended = -1;
    static constexpr int SubSteps = 9;
    static constexpr int SubStepPause = 1; // ms

    void Begin(int position, int step, int maxPosition, bool repeat);
    int Run();
    bool IsRunning() const { return m_Running; }
    void StopRepeating() { m_Repeat = false; }
    void Abort() { m_Running = false; m_Repeat = false; }

    int m_Position = 0;
    int m_Step = 0;
    int m_MaxPosition = 0;
    bool m_Repeat = false;

private:
    int m_StepCount = 0;
    bool m_Running = false;
};

// The step of a press on the menu or editor bar, by zone: 3 pixels for the
// buttons, (usable screen height - 80) / 9 for the track.
int BarStepForZone(int action, int usableScreenHeight);
