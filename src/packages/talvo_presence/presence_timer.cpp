/*
 * Backs the timer interface with a QTimer: start stores the callback and arms it, the timeout
 * handler runs it, and stop disarms and drops it. Timeouts arrive through the Qt event loop of the
 * thread that created the timer.
 */
#include "packages/talvo_presence/presence_timer.h"

#include <QTimer>

namespace talvo {

namespace {

class QtTimer : public PresenceTimer
{
public:
    QtTimer()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Copy first: the callback may restart or destroy this timer's owner state.
            auto fire = onFire_;
            if (fire)
                fire();
        });
    }

    void start(std::chrono::microseconds interval, bool repeating, std::function<void()> onFire) override
    {
        onFire_ = std::move(onFire);
        timer_.setSingleShot(!repeating);
        // Rounding up keeps a sub-millisecond interval from becoming 0: 200 µs gives 1 ms, 1500 µs
        // gives 2 ms.
        timer_.start(std::chrono::ceil<std::chrono::milliseconds>(interval));
    }

    void stop() override
    {
        timer_.stop();
        // Also releases whatever the callback captured.
        onFire_ = {};
    }

    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> onFire_;
};

} // namespace

std::unique_ptr<PresenceTimer> QtPresenceTimerFactory::create()
{
    return std::make_unique<QtTimer>();
}

} // namespace talvo
