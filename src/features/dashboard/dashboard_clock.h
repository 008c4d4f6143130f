#pragma once

// The dashboard's time: the wall clock its "today" and retry moments come from, the monotonic
// clock countdowns run on, and the one-shot timers of the request spacing and the countdown.
// All three are replaceable, so tests step time instead of waiting for it.

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

class DashboardTimer
{
public:
    virtual ~DashboardTimer() = default;
    // Runs `fire` once after `delay`; a new start replaces the pending one.
    virtual void start(std::chrono::microseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

class DashboardClock
{
public:
    using WallClock = std::function<QDateTime()>;
    using MonotonicClock = std::function<std::chrono::microseconds()>;
    using TimerFactory = std::function<std::unique_ptr<DashboardTimer>()>;

    // The local wall-clock time (the dashboard's debugNow).
    static QDateTime debugNow();
    // Time since an arbitrary start that no clock change moves.
    static std::chrono::microseconds monotonicNow();
    static std::unique_ptr<DashboardTimer> timer();

    // Tests; an empty function restores the system's own.
    static void setDebugNow(WallClock clock);
    static void setMonotonicNow(MonotonicClock clock);
    static void setTimerFactory(TimerFactory factory);
};
