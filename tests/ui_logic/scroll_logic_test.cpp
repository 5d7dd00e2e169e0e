// The scroll logic without windows: the queue's producer and release rules,
// the targets and clamps, the animation positions, the serving steps on a
// fake clock, the back buffer's reuse plan, and the scroll bar's maths and
// sub-steps.
#include "ui/scroll_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The queue only stores and compares window pointers; these stand for
// three windows and are never dereferenced.
char WindowStorage[3];
// The three pointers take the addresses of different chars, so they compare unequal to one another
// and to null, and a test can tell from a returned pointer which window's request was chosen.
CScrolledWindow* const A = reinterpret_cast<CScrolledWindow*>(&WindowStorage[0]);
CScrolledWindow* const B = reinterpret_cast<CScrolledWindow*>(&WindowStorage[1]);
CScrolledWindow* const C = reinterpret_cast<CScrolledWindow*>(&WindowStorage[2]);

using R = ScrollRequestResult;

class QueueTest : public ::testing::Test {
protected:
    // Must stay declared before m_Queue: members are initialised in declaration order, and the
    // queue's constructor writes its idle value into this variable. The odd start value of 5 lets
    // a test see that the write really happened.
    int m_Current = 5;
    ScrollQueue m_Queue{m_Current};
};

// Runs a table of single requests against a queue that is idle or already serving something. For
// each case it compares the result, the number of slots taken, the current index and the notches,
// then checks separately which flags and code each kind of request stores in its slot.
TEST_F(QueueTest, producers_start_when_idle_and_queue_drop_or_merge_when_busy)
{
    EXPECT_EQ(m_Current, -1) << "a new queue is idle";
    struct Case {
        const char* tag;
        std::function<void(ScrollQueue&)> busyWith; // what is being served (null: idle)
        std::function<R(ScrollQueue&)> make;
        R result;
        int slot;      // where the request went (-1: nowhere)
        int notches;   // the current request's notches afterwards
    } cases[] = {
        {"key, idle: starts in slot 0", nullptr, [](ScrollQueue& q) { return q.AddKeyRequest(A, ScrollLineDown); },
         R::Started, 0, 0},
        {"key, busy: first free slot", [](ScrollQueue& q) { q.AddKeyRequest(A, ScrollPageDown); },
         [](ScrollQueue& q) { return q.AddKeyRequest(A, ScrollEnd); }, R::Queued, 1, 0},
        {"wheel, idle: starts with its notches", nullptr, [](ScrollQueue& q) { return q.AddWheelRequest(A, -2); },
         R::Started, 0, -2},
        {"wheel, same window's wheel served: notches add up", [](ScrollQueue& q) { q.AddWheelRequest(A, 1); },
         [](ScrollQueue& q) { return q.AddWheelRequest(A, 2); }, R::Merged, -1, 3},
        {"wheel, another window's wheel served: dropped", [](ScrollQueue& q) { q.AddWheelRequest(A, 1); },
         [](ScrollQueue& q) { return q.AddWheelRequest(B, 2); }, R::Dropped, -1, 1},
        {"wheel, a key served: dropped", [](ScrollQueue& q) { q.AddKeyRequest(A, ScrollLineDown); },
         [](ScrollQueue& q) { return q.AddWheelRequest(A, 1); }, R::Dropped, -1, 0},
        {"bar, idle: starts", nullptr, [](ScrollQueue& q) { return q.AddBarRequest(A, ScrollPageUp); }, R::Started,
         0, 0},
        {"bar, same code served: dropped", [](ScrollQueue& q) { q.AddKeyRequest(B, ScrollLineUp); },
         [](ScrollQueue& q) { return q.AddBarRequest(A, ScrollLineUp); }, R::Dropped, -1, 0},
        {"bar, a pointer request served: dropped", [](ScrollQueue& q) { q.AddWheelRequest(B, 1); },
         [](ScrollQueue& q) { return q.AddBarRequest(A, ScrollLineUp); }, R::Dropped, -1, 1},
        {"bar, another key served: queued", [](ScrollQueue& q) { q.AddKeyRequest(B, ScrollEnd); },
         [](ScrollQueue& q) { return q.AddBarRequest(A, ScrollLineUp); }, R::Queued, 1, 0},
        {"cell, idle: starts", nullptr, [](ScrollQueue& q) { return q.AddCellRequest(A, 17); }, R::Started, 0, 0},
        {"cell, busy: dropped", [](ScrollQueue& q) { q.AddKeyRequest(B, ScrollEnd); },
         [](ScrollQueue& q) { return q.AddCellRequest(A, 17); }, R::Dropped, -1, 0},
        {"wheel of no notch: dropped", nullptr, [](ScrollQueue& q) { return q.AddWheelRequest(A, 0); }, R::Dropped,
         -1, 0},
    };
    for (const Case& c : cases) {
        // All cases share the fixture's one queue, so each must start from an empty one, or slots
        // taken by the previous case would shift the expected slot numbers.
        m_Queue.Clear();
        if (c.busyWith)
            c.busyWith(m_Queue);
        // Slots are counted before and after the request, so that the slot taken by busyWith is
        // not mistaken for the new one.
        int before = 0;
        for (int i = 0; i < ScrollQueue::SlotCount; ++i)
            before += !m_Queue.Slot(i).IsFree();
        EXPECT_EQ(c.make(m_Queue), c.result) << c.tag;
        int after = 0;
        for (int i = 0; i < ScrollQueue::SlotCount; ++i)
            after += !m_Queue.Slot(i).IsFree();
        // Started and Queued requests take one slot. Merged and Dropped ones take none: the second
        // wheel roll of the same window changes the notches from 1 to 3 while the count stays at
        // 1.
        EXPECT_EQ(after - before, c.slot >= 0 ? 1 : 0) << c.tag;
        // The index is 0 both when the request starts at once and when something was already being
        // served, since a queued request in slot 1 does not become current. It stays -1 for the
        // wheel roll of no notch on an idle queue.
        EXPECT_EQ(m_Current, c.busyWith || c.slot >= 0 ? 0 : -1) << c.tag;
        if (c.slot >= 0) {
            EXPECT_FALSE(m_Queue.Slot(c.slot).IsFree()) << c.tag;
        }
        // The dropped roll of no notch leaves an idle queue without a current request, so the
        // pointer has to be tested before the notches are read.
        if (m_Queue.CurrentRequest()) {
            EXPECT_EQ(m_Queue.CurrentRequest()->wheelNotches, c.notches) << c.tag;
        }
    }
    // The flags each producer sets.
    m_Queue.Clear();
    m_Queue.AddKeyRequest(A, ScrollHome);
    EXPECT_TRUE(m_Queue.Slot(0).repeat);
    EXPECT_FALSE(m_Queue.Slot(0).byPointer);
    // Home is being served and has another code, so the bar's request is queued in slot 1, where
    // its flags can be compared with those of the key's request in slot 0.
    m_Queue.AddBarRequest(B, ScrollPageDown);
    EXPECT_TRUE(m_Queue.Slot(1).repeat);
    EXPECT_TRUE(m_Queue.Slot(1).byPointer);
    m_Queue.Clear();
    m_Queue.AddWheelRequest(A, 1);
    EXPECT_FALSE(m_Queue.Slot(0).repeat);
    EXPECT_TRUE(m_Queue.Slot(0).byPointer);
    m_Queue.Clear();
    m_Queue.AddCellRequest(A, 4);
    // A cell request carries its cell number in the code field, which for keys and the bar holds a
    // scroll code.
    EXPECT_EQ(m_Queue.Slot(0).code, 4);
    EXPECT_FALSE(m_Queue.Slot(0).repeat);
    EXPECT_FALSE(m_Queue.Slot(0).byPointer);
}

// One served and three queued requests fill the four slots, so the fifth is refused. The rest
// shows that a freed slot is filled again by the next request and that StartNext goes by slot
// number.
TEST_F(QueueTest, a_fifth_key_request_is_dropped_and_queued_ones_are_served_in_slot_order)
{
    EXPECT_EQ(m_Queue.AddKeyRequest(A, ScrollPageDown), R::Started);
    EXPECT_EQ(m_Queue.AddKeyRequest(B, ScrollEnd), R::Queued);
    EXPECT_EQ(m_Queue.AddKeyRequest(C, ScrollHome), R::Queued);
    EXPECT_EQ(m_Queue.AddKeyRequest(A, ScrollLineUp), R::Queued);
    EXPECT_EQ(m_Queue.AddKeyRequest(B, ScrollLineDown), R::Dropped);

    // Slot 1 freed by its key's release, slot 1 taken again by a later key:
    // slot order, not arrival order.
    m_Queue.ReleaseKey(ScrollEnd);
    EXPECT_TRUE(m_Queue.Slot(1).IsFree());
    EXPECT_EQ(m_Queue.AddKeyRequest(B, ScrollPageUp), R::Queued);
    EXPECT_EQ(m_Queue.Slot(1).code, ScrollPageUp);

    // Freeing the current request and starting the next are separate calls: after FreeCurrent the
    // queue is idle even though three requests still wait, and nothing is served until StartNext.
    m_Queue.FreeCurrent();
    EXPECT_TRUE(m_Queue.IsIdle());
    // Slot 1 now holds B's page up, which was added after the requests in slots 2 and 3 and is
    // still served before them.
    EXPECT_EQ(m_Queue.StartNext(), B);
    EXPECT_EQ(m_Current, 1);
    m_Queue.FreeCurrent();
    EXPECT_EQ(m_Queue.StartNext(), C);
    m_Queue.FreeCurrent();
    EXPECT_EQ(m_Queue.StartNext(), A);
    EXPECT_EQ(m_Queue.CurrentRequest()->code, ScrollLineUp);
    m_Queue.FreeCurrent();
    // With no slot taken, StartNext returns null and leaves the index at -1, the same idle state
    // as in a new queue.
    EXPECT_EQ(m_Queue.StartNext(), nullptr);
    EXPECT_EQ(m_Current, -1);
}

TEST_F(QueueTest, a_release_stops_the_served_request_and_drops_the_queued_ones)
{
    m_Queue.AddKeyRequest(A, ScrollLineDown);
    // Takes slot 1 although the same key is already being served: key requests, unlike bar
    // requests, are not dropped for having the served code.
    m_Queue.AddKeyRequest(A, ScrollLineDown); // key repeat of the same key
    m_Queue.AddKeyRequest(A, ScrollPageDown);
    m_Queue.AddBarRequest(A, ScrollLineUp);
    m_Queue.ReleaseKey(ScrollLineDown);
    EXPECT_FALSE(m_Queue.Slot(0).IsFree()) << "the served request finishes its step";
    EXPECT_FALSE(m_Queue.Slot(0).repeat);
    EXPECT_TRUE(m_Queue.Slot(1).IsFree()) << "the queued one goes without scrolling";
    EXPECT_TRUE(m_Queue.Slot(2).repeat) << "another key's request stays";
    EXPECT_FALSE(m_Queue.Slot(3).IsFree()) << "a key up leaves the bar's request alone";

    // The bar's release treats only the first by-pointer request of its owner.
    m_Queue.ReleasePointer(B);
    EXPECT_FALSE(m_Queue.Slot(3).IsFree());
    m_Queue.ReleasePointer(A);
    EXPECT_TRUE(m_Queue.Slot(3).IsFree());

    m_Queue.Clear();
    m_Queue.AddBarRequest(A, ScrollPageDown);
    m_Queue.ReleasePointer(A);
    // A served request keeps its slot on release and loses only its repeat flag, so that the
    // serving under way can finish and free the slot itself.
    EXPECT_FALSE(m_Queue.Slot(0).repeat);
    EXPECT_FALSE(m_Queue.Slot(0).IsFree());
}

// A thumb drag makes the queue busy without a request of its own: the index is 0 but slot 0 stays
// free. Keys pressed meanwhile are queued, the first of them in slot 0, while wheel and cell
// requests are dropped as they are whenever the queue is busy.
TEST_F(QueueTest, requests_made_during_a_thumb_drag_wait_and_are_served_after_it)
{
    m_Queue.BeginThumbDrag();
    EXPECT_EQ(m_Current, 0);
    EXPECT_FALSE(m_Queue.IsIdle());
    // Code that reads the current request must allow for null even when the queue is not idle,
    // because a drag occupies the index and not a slot.
    EXPECT_EQ(m_Queue.CurrentRequest(), nullptr);
    EXPECT_EQ(m_Queue.AddCellRequest(A, 3), R::Dropped);
    EXPECT_EQ(m_Queue.AddWheelRequest(A, 1), R::Dropped);
    EXPECT_EQ(m_Queue.AddKeyRequest(B, ScrollLineDown), R::Queued);
    EXPECT_EQ(m_Queue.AddKeyRequest(C, ScrollEnd), R::Queued);
    // A key released during the drag drops its request: nothing serves it.
    m_Queue.ReleaseKey(ScrollLineDown);
    // The index is 0 here and the request sits in slot 0, yet it is freed and not merely stripped
    // of its repeat flag. During a drag the slot at the current index counts as queued.
    EXPECT_TRUE(m_Queue.Slot(0).IsFree());
    EXPECT_EQ(m_Queue.EndThumbDrag(), C);
    EXPECT_EQ(m_Current, 1);
    // The second call must neither stop nor skip C's request, which the first call started: it
    // returns null and leaves the index at 1.
    EXPECT_EQ(m_Queue.EndThumbDrag(), nullptr) << "a drag ends once";
    EXPECT_EQ(m_Current, 1);
}

TEST_F(QueueTest, a_forgotten_window_leaves_no_slot_and_the_queue_moves_on)
{
    m_Queue.AddKeyRequest(A, ScrollEnd);
    m_Queue.AddKeyRequest(B, ScrollLineDown);
    m_Queue.AddKeyRequest(A, ScrollHome);
    m_Queue.AddKeyRequest(C, ScrollPageUp);
    EXPECT_EQ(m_Queue.Forget(B), nullptr) << "a queued window goes quietly";
    EXPECT_TRUE(m_Queue.Slot(1).IsFree());
    EXPECT_EQ(m_Current, 0);
    // Forget returns a window only when it has started that window's request. Slot 1 was freed
    // just before and slot 2 is A's as well, so the next request found is C's in slot 3.
    EXPECT_EQ(m_Queue.Forget(A), C) << "the served window goes: the next is served";
    EXPECT_TRUE(m_Queue.Slot(0).IsFree());
    EXPECT_TRUE(m_Queue.Slot(2).IsFree());
    EXPECT_EQ(m_Current, 3);
    EXPECT_EQ(m_Queue.Forget(C), nullptr);
    EXPECT_TRUE(m_Queue.IsIdle());
}

// Adds the row delta of a scroll code to the first row and clamps the sum to the range from 0 to
// rows minus page. Page down from row 85 with a page of 10 gives 85 + 8 = 93, which is cut to 100
// - 10 = 90. With 4 rows the upper limit would be -6, so 0 wins.
TEST(ScrollTargets, deltas_and_clamps_keep_the_target_inside_the_list)
{
    struct Case {
        const char* tag;
        // A page step is the page less two rows, but at least one row: a page of 10 moves 8, while
        // pages of 2 and of 1 move 1. Without that minimum, a page of one row would give a step of
        // -1 and page up would scroll down.
        int code, first, page, rows, target;
    } cases[] = {
        {"line down", ScrollLineDown, 5, 10, 100, 6},
        {"line up at the top", ScrollLineUp, 0, 10, 100, 0},
        {"page down keeps two rows", ScrollPageDown, 0, 10, 100, 8},
        {"page up keeps two rows", ScrollPageUp, 20, 10, 100, 12},
        {"page down near the end stops at the last page", ScrollPageDown, 85, 10, 100, 90},
        {"end", ScrollEnd, 3, 10, 100, 90},
        {"home", ScrollHome, 50, 10, 100, 0},
        {"an unknown code counts as end", ScrollLeft, 3, 10, 100, 90},
        {"fewer rows than a page: the top, not below it", ScrollEnd, 0, 10, 4, 0},
        {"an empty list", ScrollLineDown, 0, 10, 0, 0},
        {"a page of two rows still moves a row", ScrollPageDown, 0, 2, 100, 1},
        {"a page of one row pages up, not down", ScrollPageUp, 5, 1, 100, 4},
        {"two million rows: end", ScrollEnd, 0, 10, 2000000, 1999990},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampFirstRow(static_cast<int64_t>(c.first) + BaseRowDelta(c.code, c.page, c.rows), c.page, c.rows),
                  c.target)
            << c.tag;
}

TEST(ScrollAnimationSteps, two_hundred_steps_end_exactly_and_never_overflow)
{
    // 2,000,000 rows of 24 pixels: a distance of 48 million pixels, whose
    // product with the step index passes 32 bits.
    const int end = 1999990 * 24;
    ScrollAnimation animation;
    animation.Begin(0, end);
    std::vector<int> positions;
    while (!animation.IsDone())
        positions.push_back(animation.Next());
    // This must be an ASSERT, since the lines below index up to 198 and would read past the vector
    // if there were fewer positions.
    ASSERT_EQ(positions.size(), 200u);
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions[100], end / 2);
    // Step i lies at i/200 of the distance, rounded towards the start, except the last. Step 199
    // goes straight to the end and so covers two hundredths at once.
    EXPECT_EQ(positions[198], static_cast<int>(198LL * end / 200));
    EXPECT_EQ(positions.back(), end);
    for (size_t i = 1; i < positions.size(); ++i)
        ASSERT_GE(positions[i], positions[i - 1]) << "step " << i;
    // Upwards, and a short distance: integer steps, the last exact.
    EXPECT_EQ(ScrollAnimation::PositionAt(400, 380, 0), 400);
    // Going up, the distance is -20: 10 * -20 / 200 is -1, so the position is 399.
    EXPECT_EQ(ScrollAnimation::PositionAt(400, 380, 10), 399);
    // The plain division would give 199 * -20 / 200 = -19 and stop at 381, one pixel short, which
    // is why the last step returns the end itself.
    EXPECT_EQ(ScrollAnimation::PositionAt(400, 380, 199), 380);
    EXPECT_EQ(ScrollAnimation::PositionAt(0, 20, 198), 19);
}

// Checks the frame times of a scroll first and then plays it on time. The duration is 10 ms for
// each row of distance, with a started row counting as a whole one and 200 rows as the most. The
// frame count is the duration divided by 16, rounded down, but at least 1: 40 ms gives 2 frames
// and 100 ms gives 6.
TEST(ScrollFramesPacing, a_scroll_takes_ten_ms_a_row_in_frames_at_least_sixteen_ms_apart)
{
    struct Case {
        const char* tag;
        int start, end, rowHeight;
        int duration, frames;
    } cases[] = {
        {"one row down", 0, 60, 60, 10, 1},
        {"one row up", 600, 540, 60, 10, 1},
        {"part of a row (a wheel notch)", 100, 127, 60, 10, 1},
        {"a notch onto the next row", 50, 77, 30, 10, 1},
        {"three rows", 0, 180, 60, 30, 1},
        {"four rows", 0, 64, 16, 40, 2},
        {"ten rows", 0, 600, 60, 100, 6},
        {"two hundred rows", 0, 200 * 20, 20, 2000, 125},
        {"an End over a million rows: no longer than 200 rows", 0, 1000000 * 60, 60, 2000, 125},
    };
    for (const Case& c : cases) {
        ScrollFrames frames;
        // The clock starts at 5000 and not at 0, so a frame time that forgot to add the start time
        // would show up in the checks below.
        frames.Begin(c.start, c.end, c.rowHeight, 5000);
        EXPECT_EQ(frames.Duration(), c.duration) << c.tag;
        EXPECT_EQ(frames.FrameCount(), c.frames) << c.tag;
        EXPECT_EQ(frames.DueTime(c.frames), c.duration) << c.tag << ": the last frame ends the time";
        // (the start shows no frame: the first comes after the first interval)
        for (int k = 2; k <= c.frames; ++k)
            EXPECT_GE(frames.DueTime(k) - frames.DueTime(k - 1), ScrollFrames::FrameInterval) << c.tag << " frame " << k;
        // Shown on time: one position a frame, moving one way, the last exact.
        int64_t now = 5000;
        // Starting from c.start makes the first frame prove that it moves too, as the comparisons
        // in the loop are strict.
        int last = c.start, shown = 0;
        while (!frames.IsDone()) {
            now += frames.PauseAfter(now);
            const int position = frames.FrameAt(now);
            // Also ends the loop if IsDone never becomes true. The longest case needs 125 frames.
            ASSERT_LT(++shown, 1000) << c.tag;
            if (c.end > c.start)
                EXPECT_GT(position, last) << c.tag;
            else
                EXPECT_LT(position, last) << c.tag;
            last = position;
        }
        EXPECT_EQ(shown, c.frames) << c.tag;
        EXPECT_EQ(last, c.end) << c.tag;
        // The pauses add up to the duration exactly, so the rounding of single frame times, such
        // as 16 and then 17 ms, does not build up.
        EXPECT_EQ(now, 5000 + c.duration) << c.tag;
    }
}

TEST(ScrollFramesPacing, a_frame_before_its_time_shows_nothing_new_and_a_late_one_catches_up)
{
    ScrollFrames frames;
    frames.Begin(0, 600, 60, 0); // 100 ms, frames at 16, 33, 50, 66, 83, 100
    EXPECT_EQ(frames.PauseAfter(0), 16);
    EXPECT_EQ(frames.FrameAt(10), 0) << "too early";
    EXPECT_FALSE(frames.IsDone());
    // The pause is measured from the time passed in to the next due frame, 16 - 10 = 6 ms, so an
    // early wake-up does not delay the frame.
    EXPECT_EQ(frames.PauseAfter(10), 6);
    // The event loop was held up: the frame at 60 ms shows the third frame's
    // position, not the first's.
    EXPECT_EQ(frames.FrameAt(60), 300);
    // At 60 ms the last frame due is the third, from 50 ms, which stands at 600 * 3 / 6 = 300. The
    // fourth is due at 66 ms, hence 6 ms more.
    EXPECT_EQ(frames.PauseAfter(60), 6);
    EXPECT_EQ(frames.FrameAt(60), 300) << "the same moment again shows the same";
    EXPECT_EQ(frames.FrameAt(5000), 600) << "long after its time the scroll is at its end";
    EXPECT_TRUE(frames.IsDone());
    // No distance: no frame at all.
    frames.Begin(120, 120, 60, 0);
    // A caller that loops until IsDone therefore shows no frame and makes no pause when the scroll
    // starts where it ends.
    EXPECT_TRUE(frames.IsDone());
    EXPECT_EQ(frames.FrameCount(), 0);
}

// A window in memory: rows of 20 pixels, and the record of what serving did.
class FakeHost : public ScrollHost {
public:
    FakeHost(int rows, int page) : m_Rows(rows), m_Page(page) {}
    // The division rounds down, so a partly scrolled row counts as the first row: position 39 is
    // still row 1. Scrolling down, the row changes when its full 20 pixels are reached; scrolling
    // up, it changes at the first pixel.
    int HostFirstRow() const override { return m_Position / 20; }
    int HostRowCount() const override { return m_Rows; }
    int HostRowsPerPage() const override { return m_Page; }
    int HostRowHeight() const override { return 20; }
    void HostScrollTo(int position) override
    {
        m_Position = position;
        ++m_Steps;
    }
    void HostPaintNow() override { ++m_Paints; }
    int HostHighlight() const override { return m_Highlight; }
    // Stores the new highlight and counts the call; the old value in from is not checked.
    void HostMoveHighlight(int from, int to) override
    {
        m_Highlight = to;
        ++m_HighlightMoves;
    }

    int m_Rows, m_Page;
    int m_Position = 0;
    int m_Steps = 0;
    int m_Paints = 0;
    // -1 stands for no highlight, and with it a key scrolls the list. The combo test sets a row
    // here to have keys move the highlight instead.
    int m_Highlight = -1;
    int m_HighlightMoves = 0;
};

// Serves the current request of the queue on a fake clock: each step's
// pause advances the clock, and the events due by then happen before the
// next step. Returns the time at which the serving ended.
struct TimedEvent {
    // Fake clock time in milliseconds. Events must be listed in ascending order, because Serve
    // looks only at the next one and a later time in front would hold back those behind it.
    int at;
    std::function<void()> action;
};

// The queue must already have a current request. Begin is called once, then Run again and again:
// each call works up to the next pause and returns its length, or Ended.
int Serve(ScrollQueue& queue, FakeHost& host, std::vector<TimedEvent> events = {})
{
    SmoothScrollServing serving(queue, host);
    serving.Begin();
    int clock = 0;
    size_t next = 0;
    for (;;) {
        int wait = serving.Run();
        if (wait == SmoothScrollServing::Ended)
            return clock;
        clock += wait;
        // Events happen only between two calls of Run. With pauses of 10 ms, an event set for 35
        // happens when the clock reaches 40.
        while (next < events.size() && events[next].at <= clock)
            events[next++].action();
        // Guards against a request that repeats for ever, such as a held key whose release was
        // left out of the events. The -1 then fails the caller's comparison.
        if (clock > 1000000)
            return -1; // never ends
    }
}

TEST(SmoothScrollServingSteps, a_line_down_takes_200_steps_and_one_10_ms_pause)
{
    // Needs no start value, as the queue's constructor sets it to -1.
    int current;
    ScrollQueue queue(current);
    FakeHost host(100, 10);
    queue.AddKeyRequest(A, ScrollLineDown);
    // Releasing the key before serving clears the repeat flag but leaves the request in slot 0, so
    // exactly one animation runs.
    queue.ReleaseKey(ScrollLineDown);
    // The 20 pixels are spread over 200 steps and the first row changes only with the last one, so
    // there is a single pause of 10 ms.
    EXPECT_EQ(Serve(queue, host), 10);
    EXPECT_EQ(host.m_Position, 20);
    EXPECT_EQ(host.m_Steps, 200);
    EXPECT_EQ(host.m_Paints, 1) << "the steps before the pause are painted once";
    EXPECT_TRUE(queue.IsIdle());
    EXPECT_TRUE(queue.Slot(0).IsFree());

    // A page (8 rows) pauses after each of its 8 rows.
    queue.AddKeyRequest(A, ScrollPageDown);
    queue.ReleaseKey(ScrollPageDown);
    EXPECT_EQ(Serve(queue, host), 80);
    EXPECT_EQ(host.m_Position, 9 * 20);
    EXPECT_EQ(host.m_Paints, 1 + 8) << "a paint at each row";
}

TEST(SmoothScrollServingSteps, a_held_key_repeats_until_released_and_stops_at_the_end)
{
    int current;
    ScrollQueue queue(current);
    FakeHost host(100, 10);
    queue.AddKeyRequest(A, ScrollLineDown);
    // Released at 35 ms: the row under way finishes, no other starts.
    int ended = Serve(queue, host, {{35, [&] { queue.ReleaseKey(ScrollLineDown); }}});
    // The rows' pauses end at 10, 20, 30 and 40 ms. The release set for 35 takes effect at 40,
    // after four rows, and the next Run ends the serving.
    EXPECT_EQ(ended, 40);
    EXPECT_EQ(host.HostFirstRow(), 4);

    // Held at the end of the list: the target is the first row, so serving
    // ends after 20 ms without a step, whatever the key does.
    host.m_Position = 90 * 20;
    host.m_Steps = 0;
    host.m_Paints = 0;
    queue.AddKeyRequest(A, ScrollLineDown);
    EXPECT_EQ(Serve(queue, host), 20);
    EXPECT_EQ(host.m_Steps, 0);
    EXPECT_EQ(host.m_Paints, 0) << "a target equal to the first row makes no repaint";
    EXPECT_TRUE(queue.IsIdle());
}

TEST(SmoothScrollServingSteps, wheel_notches_rolled_during_the_animation_are_served_as_one_more_target)
{
    int current;
    ScrollQueue queue(current);
    FakeHost host(100, 10);
    host.m_Position = 50 * 20;
    queue.AddWheelRequest(A, 1); // one notch away from the user: a row up
    // The first row up takes one pause of 10 ms, during which the events happen. The two merged
    // rolls add 1 + 2 = 3 notches and B's adds none, so the list goes from row 50 to 49 and then
    // to 46, with one pause for each of the four rows.
    int ended = Serve(queue, host, {{5, [&] {
                                         EXPECT_EQ(queue.AddWheelRequest(A, 1), R::Merged);
                                         EXPECT_EQ(queue.AddWheelRequest(A, 2), R::Merged);
                                         EXPECT_EQ(queue.AddWheelRequest(B, 1), R::Dropped);
                                     }}});
    EXPECT_EQ(host.HostFirstRow(), 46);
    EXPECT_EQ(ended, 40) << "one row, then three more in one animation";
    // Two animations of 200 steps each: the three added notches share one animation instead of
    // getting one apiece.
    EXPECT_EQ(host.m_Steps, 400);
}

TEST(SmoothScrollServingSteps, page_down_then_end_serves_end_after_the_page)
{
    int current;
    ScrollQueue queue(current);
    FakeHost host(1000, 10);
    queue.AddKeyRequest(A, ScrollPageDown);
    int ended = Serve(queue, host, {
                                       {10, [&] { EXPECT_EQ(queue.AddKeyRequest(A, ScrollEnd), R::Queued); }},
                                       {30, [&] { queue.ReleaseKey(ScrollPageDown); }},
                                   });
    EXPECT_EQ(ended, 80) << "the release only stops the page's repeating";
    EXPECT_EQ(host.HostFirstRow(), 8);
    // Serving frees its own request when it ends but does not start the next one; the caller has
    // to call StartNext before it serves again.
    EXPECT_EQ(queue.StartNext(), A);
    EXPECT_EQ(queue.CurrentIndex(), 1);
    ASSERT_NE(queue.CurrentRequest(), nullptr);
    EXPECT_EQ(queue.CurrentRequest()->code, ScrollEnd);
    EXPECT_TRUE(queue.CurrentRequest()->repeat);
    // The 982 rows are 19640 pixels, about 98 a step, so each step after the first crosses several
    // rows at once. There is one pause for a step that changes the first row, not one for each
    // row: 199 * 10 = 1990 ms.
    EXPECT_EQ(Serve(queue, host, {{100, [&] { queue.ReleaseKey(ScrollEnd); }}}), 1990)
        << "982 rows: every step but the first changes the first row";
    EXPECT_EQ(host.HostFirstRow(), 990);
}

TEST(SmoothScrollServingSteps, an_edited_combos_list_moves_its_highlight_by_keyboard)
{
    int current;
    ScrollQueue queue(current);
    FakeHost host(30, 8);
    host.m_Highlight = 29;
    host.m_Position = 22 * 20;
    queue.AddKeyRequest(A, ScrollLineDown);
    // The key is still held, but with the highlight on the last of 30 rows there is nothing to
    // move to, so serving ends without even the 20 ms wait of a list without a highlight.
    EXPECT_EQ(Serve(queue, host), 0) << "Down on the last entry ends at once";
    EXPECT_EQ(host.m_Steps, 0);
    EXPECT_EQ(host.m_HighlightMoves, 0);

    queue.AddKeyRequest(A, ScrollHome);
    queue.ReleaseKey(ScrollHome);
    Serve(queue, host);
    EXPECT_EQ(host.m_Highlight, 0);
    EXPECT_EQ(host.HostFirstRow(), 0);

    // The highlight moves to the third row of the page where it can.
    host.m_Highlight = 10;
    queue.AddKeyRequest(A, ScrollLineDown);
    queue.ReleaseKey(ScrollLineDown);
    Serve(queue, host);
    EXPECT_EQ(host.m_Highlight, 11);
    // The highlight goes from 10 to 11, and the first row becomes 11 - 2 = 9, which puts the
    // highlight in the third row of the page.
    EXPECT_EQ(host.HostFirstRow(), 9);

    // A held key on the list goes on moving the highlight where the list
    // does not move.
    host.m_Highlight = 9;
    queue.AddKeyRequest(A, ScrollLineDown);
    int ended = Serve(queue, host, {{45, [&] { queue.ReleaseKey(ScrollLineDown); }}});
    EXPECT_GT(host.m_Highlight, 11);
    // The release is set for 45 ms, so a serving that ended by 40 would have stopped while the key
    // was still held.
    EXPECT_GT(ended, 40);
    // The bar's own requests scroll the list, not the highlight.
    int highlight = host.m_Highlight;
    queue.AddBarRequest(A, ScrollPageUp);
    queue.ReleasePointer(A);
    Serve(queue, host);
    EXPECT_EQ(host.m_Highlight, highlight);
}

TEST(SmoothScrollServingSteps, a_request_whose_window_went_ends_without_touching_the_queue)
{
    int current;
    ScrollQueue queue(current);
    FakeHost host(100, 10);
    queue.AddKeyRequest(A, ScrollPageDown);
    queue.AddKeyRequest(B, ScrollEnd);
    // Driven by hand and not through Serve, because the window has to be forgotten between two
    // calls of Run and the result of that call is checked.
    SmoothScrollServing serving(queue, host);
    serving.Begin();
    EXPECT_EQ(serving.Run(), SmoothScrollServing::RowPause);
    // The index now points at B's request in slot 1, while the serving object was begun for A's.
    // The next Run has to notice the change and end; if it freed the current request as usual, B's
    // would be lost.
    EXPECT_EQ(queue.Forget(A), B);
    while (serving.Run() != SmoothScrollServing::Ended) {
    }
    EXPECT_EQ(queue.CurrentIndex(), 1) << "B's request is untouched";
    EXPECT_FALSE(queue.Slot(1).IsFree());
}

// Plans how a buffer of row slots drawn for one first row is reused for another. Moving from row 0
// to 1 with 11 slots copies the 10 slots from 1 on to slot 0 and draws row 11. An empty draw range
// has drawLast below drawFirst, and a clearFrom equal to the slot count clears nothing.
TEST(BackBuffer, rows_still_valid_are_copied_and_only_new_rows_drawn)
{
    struct Case {
        const char* tag;
        // A drawnFirst of -999 shares no row with the new view, so nothing can be copied. In the
        // step from 80 to 90 the buffer holds rows 80 to 90: row 90 moves from slot 10 to slot 0,
        // rows 91 to 99 are drawn, and slot 10 is cleared because there is no row 100.
        int drawnFirst, first, bufferRows, rows;
        bool changed;
        int copyFrom, copyTo, copySlots, drawFirst, drawLast, clearFrom;
    } cases[] = {
        {"nothing reusable: all drawn", -999, 0, 11, 100, true, 0, 0, 0, 0, 10, 11},
        {"same first row: repaint only", 5, 5, 11, 100, false, 0, 0, 0, 0, -1, 0},
        {"one row down", 0, 1, 11, 100, true, 1, 0, 10, 11, 11, 11},
        {"three rows up", 10, 7, 11, 100, true, 0, 3, 8, 7, 9, 11},
        {"a jump past the buffer", 0, 50, 11, 100, true, 0, 0, 0, 50, 60, 11},
        {"to the end: the row below the last is cleared", 80, 90, 11, 100, true, 10, 0, 1, 91, 99, 10},
        {"a short list", -999, 0, 11, 4, true, 0, 0, 0, 0, 3, 4},
    };
    for (const Case& c : cases) {
        BackBufferPlan plan = PlanBackBuffer(c.drawnFirst, c.first, c.bufferRows, c.rows);
        EXPECT_EQ(plan.changed, c.changed) << c.tag;
        EXPECT_EQ(plan.copySlots, c.copySlots) << c.tag;
        // The copy positions are compared only when something is copied; with no slots to copy
        // they have no meaning.
        if (c.copySlots) {
            EXPECT_EQ(plan.copyFromSlot, c.copyFrom) << c.tag;
            EXPECT_EQ(plan.copyToSlot, c.copyTo) << c.tag;
        }
        EXPECT_EQ(plan.drawFirst, c.drawFirst) << c.tag;
        EXPECT_EQ(plan.drawLast, c.drawLast) << c.tag;
        if (c.changed) {
            EXPECT_EQ(plan.clearFromSlot, c.clearFrom) << c.tag;
        }
    }
}

TEST(ScrollbarGeometry, thumb_length_and_top_follow_the_position)
{
    ScrollbarMaths bar;
    // The track is the bar's height less 18 pixels at each end for the buttons: 136 - 36 = 100.
    bar.SetBarHeight(136); // a track of 100
    EXPECT_EQ(bar.m_TrackLength, 100);
    bar.SetExtent(120, 1200); // 100 rows of 12, 10 visible
    // The thumb takes the visible share of the track, 100 * 120 / 1200 = 10. With ten times the
    // content that share would be 1 pixel, so the minimum of 8 applies below.
    EXPECT_EQ(bar.m_ThumbLength, 10);
    EXPECT_EQ(bar.m_MaxPosition, 1080);
    bar.SetExtent(120, 12000); // 1000 rows: the minimum, not 1
    EXPECT_EQ(bar.m_ThumbLength, 8);
    EXPECT_EQ(bar.ThumbTopFor(0), 18);
    // A plain division would leave the thumb at 18 for position 1 of 11880, as if the content were
    // still at its top.
    EXPECT_EQ(bar.ThumbTopFor(1), 19) << "the thumb leaves the top with the position";
    EXPECT_EQ(bar.ThumbTopFor(bar.m_MaxPosition), 18 + 92);
    EXPECT_EQ(bar.PositionForThumbTop(18), 0);
    EXPECT_EQ(bar.PositionForThumbTop(18 + 92), bar.m_MaxPosition);
    EXPECT_EQ(bar.PositionForThumbTop(500), bar.m_MaxPosition) << "below the track";
    EXPECT_EQ(bar.PositionForThumbTop(-50), 0) << "above the track";

    // Two million rows of 24 pixels on a tall bar: products past 32 bits.
    bar.SetBarHeight(1000);
    bar.SetExtent(960, 48000000);
    const int travel = bar.ThumbTravel();
    EXPECT_EQ(travel, 964 - 8);
    EXPECT_EQ(bar.ThumbTopFor(bar.m_MaxPosition), 18 + travel);
    EXPECT_EQ(bar.ThumbTopFor(bar.m_MaxPosition / 2), 18 + travel / 2);
    EXPECT_EQ(bar.PositionForThumbTop(18 + travel), bar.m_MaxPosition);
    EXPECT_EQ(bar.PositionForThumbTop(18 + travel / 2), bar.m_MaxPosition / 2);
}

TEST(ScrollbarGeometry, a_bar_too_short_for_its_thumb_divides_by_nothing)
{
    ScrollbarMaths bar;
    // At 44 the track is 8, just the minimum thumb, and at 40 only 4, so the thumb has to shrink
    // with it. The travel is 0 in all five cases, and a conversion that divided by it would fail.
    for (int height : {44, 40, 36, 20, 0}) {
        bar.SetBarHeight(height);
        bar.SetExtent(height, 100000);
        EXPECT_LE(bar.m_ThumbLength, bar.m_TrackLength) << height;
        EXPECT_EQ(bar.ThumbTravel(), 0) << height;
        EXPECT_EQ(bar.ThumbTopFor(5000), 18) << height;
        EXPECT_EQ(bar.PositionForThumbTop(30), 0) << height;
    }
    // A content that fits: maximum 0, the thumb at the top.
    bar.SetBarHeight(200);
    bar.SetExtent(300, 200);
    // The content is 100 pixels shorter than the view, and the maximum must be 0, not -100.
    EXPECT_EQ(bar.m_MaxPosition, 0);
    EXPECT_EQ(bar.ThumbTopFor(10), 18);
    EXPECT_EQ(bar.PositionForThumbTop(100), 0);
}

TEST(ScrollbarGeometry, zones_and_the_pressed_zone_a_pointer_may_not_leave)
{
    ScrollbarMaths bar;
    bar.SetBarHeight(200); // track 164, down button from 182
    // The thumb is 164 * 200 / 2000 = 16 pixels long, so with its top at 50 it covers 50 to 65 and
    // the page down zone starts at 66.
    bar.SetExtent(200, 2000);
    const int top = 50, length = bar.m_ThumbLength;
    struct Case {
        int y, zone;
    } zones[] = {{0, ScrollLineUp},  {17, ScrollLineUp},          {18, ScrollPageUp},  {49, ScrollPageUp},
                 {50, ScrollThumbDrag}, {50 + length - 1, ScrollThumbDrag}, {50 + length, ScrollPageDown},
                 {181, ScrollPageDown}, {182, ScrollLineDown},     {199, ScrollLineDown}};
    for (const Case& c : zones)
        EXPECT_EQ(bar.ZoneAt(c.y, top), c.zone) << "y " << c.y;
    // The arguments after the zone are x, y and the thumb's top. Both coordinates have to lie in
    // the pressed zone, with x counted from the bar's left edge, where 0 is still inside.
    EXPECT_TRUE(bar.InPressedZone(ScrollLineUp, 8, 10, top));
    EXPECT_FALSE(bar.InPressedZone(ScrollLineUp, 8, 19, top));
    EXPECT_FALSE(bar.InPressedZone(ScrollLineUp, 18, 10, top)) << "off to the right";
    EXPECT_FALSE(bar.InPressedZone(ScrollLineDown, -1, 190, top));
    EXPECT_TRUE(bar.InPressedZone(ScrollLineDown, 0, 190, top));
    EXPECT_FALSE(bar.InPressedZone(ScrollPageUp, 8, 51, top)) << "into the thumb";
    EXPECT_TRUE(bar.InPressedZone(ScrollPageDown, 8, 181, top));
    EXPECT_FALSE(bar.InPressedZone(ScrollPageDown, 8, 50, top));
}

TEST(ScrollbarSubSteps, nine_sub_steps_per_press_shortened_at_the_ends)
{
    // Runs a stepping to its end, collects the position after each sub-step and returns the sum of
    // the waits. The optional callback gets the index of the sub-step, counted from 0, and can act
    // while the stepping is under way.
    auto run = [](ScrollbarStepping& s, std::vector<int>* positions, std::function<void(int)> each = nullptr) {
        int clock = 0;
        for (int n = 0;; ++n) {
            int wait = s.Run();
            if (wait == ScrollbarStepping::Ended)
                return clock;
            positions->push_back(s.m_Position);
            clock += wait;
            if (each)
                each(n);
        }
    };
    // The menu form: one step of nine sub-steps of 3 pixels.
    ScrollbarStepping menu;
    std::vector<int> positions;
    menu.Begin(100, 3, 500, false);
    EXPECT_EQ(run(menu, &positions), 9);
    EXPECT_EQ(positions.back(), 127);
    // Near the top: the step is shortened to reach 0 and stays shortened;
    // at 0 the stepping stops.
    positions.clear();
    menu.Begin(5, -3, 500, false);
    run(menu, &positions);
    // From 5, the first sub-step of -3 reaches 2 and the second is cut to -2 to land on 0. The
    // remaining sub-steps are not run, so 0 is recorded once.
    EXPECT_EQ(positions, (std::vector<int>{2, 0}));
    positions.clear();
    menu.Begin(500, 3, 500, false);
    run(menu, &positions);
    EXPECT_TRUE(positions.empty());

    // The editor form repeats nine more while the button is held.
    ScrollbarStepping editor;
    positions.clear();
    editor.Begin(0, 3, 10000, true);
    run(editor, &positions, [&editor](int n) {
        if (n == 20)
            editor.StopRepeating(); // released during the third step
    });
    // Sub-step 20 belongs to the third step, which covers 18 to 26. That step is finished and no
    // fourth starts, giving 27 sub-steps of 3 pixels, 81 in all.
    EXPECT_EQ(positions.size(), 27u);
    EXPECT_EQ(positions.back(), 81);

    EXPECT_EQ(BarStepForZone(ScrollLineUp, 1019), -3);
    EXPECT_EQ(BarStepForZone(ScrollLineDown, 1019), 3);
    // The sign gives the direction, and the size is that of one sub-step. Nine page sub-steps of
    // 104 move 936 pixels, a little less than the 1019 passed in.
    EXPECT_EQ(BarStepForZone(ScrollPageDown, 1019), 104);
    EXPECT_EQ(BarStepForZone(ScrollPageUp, 1019), -104);
}

} // namespace
