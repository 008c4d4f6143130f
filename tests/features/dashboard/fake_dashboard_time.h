#pragma once

// A stepped clock for the dashboard: the monotonic clock, the wall clock and every timer the
// gate and the failure card start run on it, so a test moves time forward instead of waiting.

#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_request_scheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class FakeDashboardTime
{
public:
    using us = std::chrono::microseconds;

    FakeDashboardTime()
    {
        DashboardClock::setMonotonicNow([this] { return now_; });
        DashboardClock::setDebugNow([this] { return wallStart_.addMSecs(now_.count() / 1000 + wallShift_); });
        DashboardClock::setTimerFactory([this] { return std::make_unique<Timer>(this); });
        DashboardRequestScheduler::resetForTests();
    }
    ~FakeDashboardTime()
    {
        DashboardRequestScheduler::resetForTests();
        DashboardClock::setMonotonicNow({});
        DashboardClock::setDebugNow({});
        DashboardClock::setTimerFactory({});
    }
    FakeDashboardTime(const FakeDashboardTime&) = delete;
    FakeDashboardTime& operator=(const FakeDashboardTime&) = delete;

    us now() const { return now_; }
    // Fires every timer that falls due on the way, each at its own moment.
    template <typename Rep, typename Period> void advance(std::chrono::duration<Rep, Period> by)
    {
        const us step = std::chrono::duration_cast<us>(by);
        const us target = now_ + step;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : timers_) {
                if (t->armed && t->due <= target && (!next || t->due < next->due))
                    next = t;
            }
            if (!next)
                break;
            now_ = std::max(now_, next->due);
            next->armed = false;
            auto fire = std::move(next->fire);
            fire();
            settle();
        }
        now_ = target;
        settle();
    }
    // Waiters resume from the event loop: lets every one that is due run.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Moves the wall clock only, as a user changing the system time would.
    void shiftWallClock(std::chrono::milliseconds shift) { wallShift_ += shift.count(); }
    int armedTimers() const
    {
        return int(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->armed; }));
    }

private:
    struct Timer : DashboardTimer
    {
        explicit Timer(FakeDashboardTime* owner) : owner(owner) { owner->timers_.push_back(this); }
        ~Timer() override { std::erase(owner->timers_, this); }
        void start(us delay, std::function<void()> f) override
        {
            due = owner->now_ + delay;
            fire = std::move(f);
            armed = true;
        }
        void cancel() override
        {
            armed = false;
            fire = nullptr;
        }
        FakeDashboardTime* owner;
        us due{0};
        std::function<void()> fire;
        bool armed = false;
    };

    us now_{0};
    QDateTime wallStart_ = QDateTime(QDate(2024, 6, 30), QTime(10, 0));
    qint64 wallShift_ = 0;
    std::vector<Timer*> timers_;
};
