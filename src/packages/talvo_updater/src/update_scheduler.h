/*
 * Lets a caller repeat a callback without knowing the timer behind it: the scheduler hands back a
 * task, and the caller ends the runs through that task.
 */
#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace talvo {

class ScheduledUpdateTask
{
public:
    virtual ~ScheduledUpdateTask() = default;
    virtual void cancel() = 0;
};

class UpdateScheduler
{
public:
    virtual ~UpdateScheduler() = default;
    // The first run comes one period after scheduling.
    virtual std::unique_ptr<ScheduledUpdateTask> periodic(std::chrono::milliseconds period,
                                                          std::function<void()> callback) = 0;
};

class TimerUpdateScheduler : public UpdateScheduler
{
public:
    // The returned task owns the timer, so dropping the result also ends the runs.
    std::unique_ptr<ScheduledUpdateTask> periodic(std::chrono::milliseconds period,
                                                  std::function<void()> callback) override;
};

} // namespace talvo
