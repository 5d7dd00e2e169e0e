// The program's timers on the test's manual clock: each tick at its due time
// and in due order, whatever the toolkit's own clock does meanwhile, and the
// timers back on the toolkit's clock once the manual one goes.
#include "gui_fixture.h"
#include "test_clock.h"

#include "ui/timer.h"

#include <wx/event.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace guitest;

// A handler that notes which of its timers ticked, and when on the clock.
class TickLog : public wxEvtHandler {
public:
    explicit TickLog(const ManualTimerClock* clock = nullptr) : m_Clock(clock)
    {
        Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
            m_Ticks.emplace_back(m_Clock ? m_Clock->Now() : -1, event.GetId());
            if (m_OnTick)
                m_OnTick(event.GetId());
        });
    }
    const ManualTimerClock* m_Clock;
    std::vector<std::pair<int64_t, int>> m_Ticks;
    std::function<void(int id)> m_OnTick;
};

using Ticks = std::vector<std::pair<int64_t, int>>;

TEST(TimerTest, timers_on_the_manual_clock_tick_at_their_due_times_in_order)
{
    ManualTimerClock clock;
    TickLog log(&clock);
    CTimer every40(&log, 1), once30(&log, 2), every25(&log, 3);
    every40.Start(40);
    once30.StartOnce(30);
    every25.Start(25);
    EXPECT_TRUE(once30.IsRunning());
    EXPECT_EQ(every40.GetInterval(), 40);
    EXPECT_EQ(clock.NextDue(), 25);
    clock.Advance(24);
    EXPECT_TRUE(log.m_Ticks.empty()) << "a tick before its time";
    clock.Advance(76);
    EXPECT_EQ(log.m_Ticks, (Ticks{{25, 3}, {30, 2}, {40, 1}, {50, 3}, {75, 3}, {80, 1}, {100, 3}}))
        << "ties tick in the order the timers started";
    EXPECT_FALSE(once30.IsRunning()) << "a one-shot timer stops with its tick";
    EXPECT_TRUE(every40.IsRunning());

    // A tick that starts a timer again counts its interval from its own
    // time; one that stops another ends that one's ticks.
    log.m_Ticks.clear();
    log.m_OnTick = [&](int id) {
        if (id == 3) {
            once30.StartOnce(10);
            every40.Stop();
        }
    };
    clock.Advance(40);
    EXPECT_EQ(log.m_Ticks, (Ticks{{120, 1}, {125, 3}, {135, 2}}));
    EXPECT_FALSE(every40.IsRunning());
    log.m_OnTick = nullptr;
    every25.Stop();
    EXPECT_FALSE(clock.Tick()) << "no timer runs";
    EXPECT_EQ(clock.NextDue(), -1);
}

TEST(TimerTest, the_toolkits_ticks_wait_for_the_manual_clock_and_come_again_once_it_goes)
{
    TickLog log;
    CTimer timer(&log, 7);
    auto clock = std::make_unique<ManualTimerClock>();
    log.m_Clock = clock.get();
    // The toolkit's clock runs on while the event loop does: its ticks of a
    // timer on the manual clock reach no one.
    timer.StartOnce(1);
    wxEvtHandler probeLog;
    bool probed = false;
    probeLog.Bind(wxEVT_TIMER, [&probed](wxTimerEvent&) { probed = true; });
    {
        // A timer of the toolkit's own that runs for 30 ms: the loop has
        // run that long, the manual timer's 1 ms many times over.
        wxTimer plain(&probeLog);
        plain.StartOnce(30);
        EXPECT_TRUE(RunUntil([&probed] { return probed; }));
    }
    EXPECT_TRUE(log.m_Ticks.empty()) << "the toolkit's clock ticked a timer of the manual clock";
    EXPECT_TRUE(timer.IsRunning()) << "a one-shot timer stays armed until its tick";
    clock->Advance(1);
    EXPECT_EQ(log.m_Ticks, (Ticks{{1, 7}}));

    // A timer still running when the clock goes ticks on the toolkit's clock.
    timer.Start(5);
    log.m_Ticks.clear();
    clock.reset();
    log.m_Clock = nullptr;
    EXPECT_TRUE(RunUntil([&log] { return log.m_Ticks.size() >= 2; })) << "no tick after the manual clock went";
    timer.Stop();

    // A clock that comes takes over a running timer, its whole interval from
    // the clock's time 0.
    log.m_Ticks.clear();
    timer.Start(10000);
    ManualTimerClock later;
    log.m_Clock = &later;
    later.Advance(10000);
    EXPECT_EQ(log.m_Ticks, (Ticks{{10000, 7}}));
    timer.Stop();
}

} // namespace
