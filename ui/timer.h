// CTimer, the timer of the program's timed behaviours (the zoom's steps, the
// caret's blink, the menu's closing and hover delays, the scroll steps), and
// ManualTimerClock, a clock a test moves on by hand. In the program a CTimer
// is a wxTimer on the toolkit's clock. While a ManualTimerClock lives, every
// running CTimer waits on it instead: its ticks come when the test moves the
// clock past their due time, each at that time, however loaded the machine
// is, so that a test sees every step of an animation and is exact about its
// period. GUI thread only.
#pragma once

#include <wx/timer.h>

#include <cstdint>

class CTimer : public wxTimer {
public:
    CTimer() { Enlist(); }
    explicit CTimer(wxEvtHandler* owner, int id = wxID_ANY) : wxTimer(owner, id) { Enlist(); }
    ~CTimer() override;

    // As wxTimer's; on a manual clock the tick falls due `milliseconds`
    // after the clock's present time.
    bool Start(int milliseconds = -1, bool oneShot = wxTIMER_CONTINUOUS) override;
    void Stop() override;
    void Notify() override;

private:
    friend class ManualTimerClock;
    void Enlist();
    // Moves a running timer onto the manual clock or back onto the toolkit's.
    void ToManualClock();
    void ToToolkitClock();

    bool m_OnManualClock = false;
    bool m_ManualRunning = false;
    bool m_ManualFiring = false;
    int64_t m_Due = 0;
    uint64_t m_Order = 0; // ties of the same due time tick in the order they were started
};

// The clock of the running CTimers while it lives (one at a time). Its time
// starts at 0 and moves only through Advance and Tick; the timers that were
// running when it came wait on it from its time 0, their full interval, and
// go back to the toolkit's clock with what is left of theirs when it goes.
class ManualTimerClock {
public:
    ManualTimerClock();
    ~ManualTimerClock();
    ManualTimerClock(const ManualTimerClock&) = delete;
    ManualTimerClock& operator=(const ManualTimerClock&) = delete;

    int64_t Now() const { return m_Now; }
    // The due time of the next tick, or -1 when no timer runs.
    int64_t NextDue() const;
    // Moves the clock on by `milliseconds`, ticking every timer due on the
    // way at its due time, in that order (a tick may start or stop timers,
    // its own too).
    void Advance(int64_t milliseconds);
    // Moves the clock to the next tick and ticks it; false when no timer runs.
    bool Tick();

private:
    CTimer* Next() const;
    int64_t m_Now = 0;
};

// The milliseconds of the clock the timers run on: the manual clock's time
// while one lives, else a steady clock's. Timed steps that judge how late
// they come (the grid's scroll frames) read it.
int64_t TimerClockNow();
