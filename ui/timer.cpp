// The program's timers and the manual clock of the tests.
#include "ui/timer.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Every CTimer alive, so that a manual clock that comes takes the running
// ones over.
std::vector<CTimer*>& AllTimers()
{
    static std::vector<CTimer*> timers;
    return timers;
}

ManualTimerClock* ActiveClock = nullptr;
// The timer whose tick the manual clock is handing out: the toolkit's own
// ticks of the timers on the manual clock are passed over.
CTimer* FiringTimer = nullptr;
uint64_t StartCount = 0;

} // namespace

void CTimer::Enlist() { AllTimers().push_back(this); }

CTimer::~CTimer()
{
    auto& timers = AllTimers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    if (FiringTimer == this)
        FiringTimer = nullptr;
}

bool CTimer::Start(int milliseconds, bool oneShot)
{
    // The toolkit's timer runs on either clock: it keeps the interval, the
    // kind and the running state that the toolkit's accessors report.
    const bool started = wxTimer::Start(milliseconds, oneShot);
    m_OnManualClock = ActiveClock != nullptr;
    m_ManualRunning = m_OnManualClock && started;
    if (m_ManualRunning) {
        m_Due = ActiveClock->Now() + GetInterval();
        m_Order = ++StartCount;
    }
    return started;
}

void CTimer::Stop()
{
    m_ManualRunning = false;
    wxTimer::Stop();
}

void CTimer::Notify()
{
    if (m_OnManualClock && FiringTimer != this) {
        // The toolkit's tick of a timer that waits on the manual clock: a
        // one-shot timer stays armed until the manual clock ticks it.
        if (m_ManualRunning && IsOneShot())
            wxTimer::Start(GetInterval(), wxTIMER_ONE_SHOT);
        return;
    }
    wxTimer::Notify();
}

void CTimer::ToManualClock()
{
    m_OnManualClock = true;
    m_ManualRunning = IsRunning();
    m_Due = GetInterval();
    m_Order = ++StartCount;
}

void CTimer::ToToolkitClock()
{
    // The toolkit's timer has run all along with the same interval.
    m_OnManualClock = false;
    m_ManualRunning = false;
}

ManualTimerClock::ManualTimerClock()
{
    wxASSERT(!ActiveClock);
    ActiveClock = this;
    for (CTimer* timer : AllTimers())
        timer->ToManualClock();
}

ManualTimerClock::~ManualTimerClock()
{
    for (CTimer* timer : AllTimers())
        timer->ToToolkitClock();
    ActiveClock = nullptr;
}

CTimer* ManualTimerClock::Next() const
{
    CTimer* next = nullptr;
    for (CTimer* timer : AllTimers())
        if (timer->m_OnManualClock && timer->m_ManualRunning &&
            (!next || timer->m_Due < next->m_Due || (timer->m_Due == next->m_Due && timer->m_Order < next->m_Order)))
            next = timer;
    return next;
}

int64_t ManualTimerClock::NextDue() const
{
    const CTimer* next = Next();
    return next ? next->m_Due : -1;
}

bool ManualTimerClock::Tick()
{
    CTimer* timer = Next();
    if (!timer)
        return false;
    m_Now = std::max(m_Now, timer->m_Due);
    if (timer->IsOneShot())
        timer->Stop();
    else
        timer->m_Due += std::max(timer->GetInterval(), 1);
    // The tick may destroy the timer: nothing of it is touched after.
    CTimer* const outer = FiringTimer;
    FiringTimer = timer;
    timer->Notify();
    FiringTimer = outer;
    return true;
}

void ManualTimerClock::Advance(int64_t milliseconds)
{
    const int64_t end = m_Now + milliseconds;
    for (int64_t due = NextDue(); due >= 0 && due <= end; due = NextDue())
        Tick();
    m_Now = end;
}

int64_t TimerClockNow()
{
    if (ActiveClock)
        return ActiveClock->Now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
