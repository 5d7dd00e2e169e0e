// Timed behaviours watched on a clock the test moves on by hand
// (ManualTimerClock, ui/timer.h): every tick comes at its due time, so that a
// test is exact about periods whatever the machine's load.
#pragma once

#include "tests/gui/repaint_check.h"
#include "ui/timer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace guitest {

// Moves the clock on from tick to tick, for at most `limit` milliseconds or
// until `done` holds, and notes each change of what `value` reads: the time
// since the first move, and the new value. After each tick the windows
// take in and draw what it asked for, so that `value` may read the screen
// as a person sees each step.
template <class Value>
auto ClockTrace(ManualTimerClock& clock, Value value, const std::function<bool()>& done, int64_t limit)
{
    using V = decltype(value());
    std::vector<std::pair<int64_t, V>> trace;
    V last = value();
    const int64_t start = clock.Now();
    while (!done() && clock.Now() - start < limit) {
        const int64_t due = clock.NextDue();
        const int64_t to = due < 0 || due > start + limit ? start + limit : std::max(due, clock.Now() + 1);
        clock.Advance(to - clock.Now());
        ShowWhatTheTickDid();
        V now = value();
        if (!(now == last)) {
            trace.emplace_back(clock.Now() - start, now);
            last = now;
        }
    }
    return trace;
}

// Ticks the clock's timers one after another, each at its due time, until
// `condition` holds; false when it does not once no timer runs any more or
// `limit` milliseconds have passed on the clock.
inline bool TickUntil(ManualTimerClock& clock, const std::function<bool()>& condition, int64_t limit = 60000)
{
    const int64_t end = clock.Now() + limit;
    while (!condition()) {
        const int64_t due = clock.NextDue();
        if (due < 0 || due > end)
            return condition();
        clock.Tick();
    }
    return true;
}

} // namespace guitest
