/*
 * Runs a callback at a fixed period on a QTimer that lives exactly as long as the task handed to
 * the caller.
 */
#include "packages/talvo_updater/src/update_scheduler.h"

#include <QTimer>

namespace talvo {

namespace {

class TimerTask : public ScheduledUpdateTask
{
public:
    TimerTask(std::chrono::milliseconds period, std::function<void()> callback)
    {
        timer_.setInterval(period);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(callback));
        timer_.start();
    }
    // A stopped timer starts no further runs, but a callback already under way goes on.
    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<ScheduledUpdateTask> TimerUpdateScheduler::periodic(std::chrono::milliseconds period,
                                                                    std::function<void()> callback)
{
    return std::make_unique<TimerTask>(period, std::move(callback));
}

} // namespace talvo
