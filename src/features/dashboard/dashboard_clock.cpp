/*
 * Supplies the dashboard's time from three replaceable sources, each held in a static function
 * object. While one is empty the call goes to the system clock or a Qt timer, and once set, the
 * replacement answers instead.
 */
#include "features/dashboard/dashboard_clock.h"

#include <QTimer>

namespace {

class QtDashboardTimer : public DashboardTimer
{
public:
    QtDashboardTimer()
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The callback is moved out before it runs, so it can call start again without its new
            // callback being cleared or the running one being overwritten.
            auto fire = std::move(fire_);
            fire_ = nullptr;
            if (fire)
                fire();
        });
    }
    // A delay of 1500 microseconds becomes (1500 + 999) / 1000 = 2 milliseconds, and a whole 2000
    // stays 2.
    void start(std::chrono::microseconds delay, std::function<void()> fire) override
    {
        fire_ = std::move(fire);
        // Rounded up: a tick that lands early would show the old second once more.
        timer_.start(std::chrono::milliseconds((delay.count() + 999) / 1000));
    }
    void cancel() override
    {
        timer_.stop();
        fire_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// Function-local statics are built on first use, so a call during static initialisation finds them
// ready.
DashboardClock::WallClock& wall()
{
    static DashboardClock::WallClock clock;
    return clock;
}

DashboardClock::MonotonicClock& monotonic()
{
    static DashboardClock::MonotonicClock clock;
    return clock;
}

DashboardClock::TimerFactory& factory()
{
    static DashboardClock::TimerFactory f;
    return f;
}

} // namespace

QDateTime DashboardClock::debugNow()
{
    return wall() ? wall()() : QDateTime::currentDateTime();
}

std::chrono::microseconds DashboardClock::monotonicNow()
{
    if (monotonic())
        return monotonic()();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::unique_ptr<DashboardTimer> DashboardClock::timer()
{
    if (factory())
        return factory()();
    return std::make_unique<QtDashboardTimer>();
}

void DashboardClock::setDebugNow(WallClock clock)
{
    wall() = std::move(clock);
}

void DashboardClock::setMonotonicNow(MonotonicClock clock)
{
    monotonic() = std::move(clock);
}

void DashboardClock::setTimerFactory(TimerFactory factory_)
{
    factory() = std::move(factory_);
}
