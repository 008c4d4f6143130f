#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace talvo {

// A restartable timer; starting it again replaces the pending run.
class PresenceTimer
{
public:
    virtual ~PresenceTimer() = default;
    virtual void start(std::chrono::microseconds interval, bool repeating, std::function<void()> onFire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class PresenceTimerFactory
{
public:
    virtual ~PresenceTimerFactory() = default;
    virtual std::unique_ptr<PresenceTimer> create() = 0;
};

// QTimer-backed timers; intervals are rounded up to whole milliseconds.
class QtPresenceTimerFactory : public PresenceTimerFactory
{
public:
    std::unique_ptr<PresenceTimer> create() override;
};

} // namespace talvo
