/*
 * Collects callbacks and runs them as a batch in a later turn of the event loop. Adding one posts
 * a single runFrame() while scheduled_ is false; runFrame() posts another when its callbacks
 * queued more.
 */
#include "core/ui/nav/frame_scheduler.h"

#include <QCoreApplication>

FrameScheduler& FrameScheduler::instance()
{
    // Not deleted, so it stays usable during static destruction.
    static FrameScheduler* scheduler = new FrameScheduler;
    return *scheduler;
}

void FrameScheduler::addPostFrameCallback(std::function<void()> callback)
{
    pending_.push_back(std::move(callback));
    ensureScheduled();
}

void FrameScheduler::ensureScheduled()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { runFrame(); }, Qt::QueuedConnection);
}

void FrameScheduler::runFrame()
{
    scheduled_ = false;
    std::vector<std::function<void()>> batch;
    // Swapped out first: a callback may add to pending_ while the batch is iterated.
    batch.swap(pending_);
    for (auto& callback : batch)
        callback();
    if (!pending_.empty())
        ensureScheduled();
}

void FrameScheduler::settle(int maxRounds)
{
    // Resumed coroutines may post further work; a few quiet rounds in a row mean nothing is left.
    int quiet = 0;
    for (int i = 0; i < maxRounds && quiet < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (instance().hasPendingCallbacks()) {
            instance().runFrame();
            quiet = 0;
        } else {
            ++quiet;
        }
    }
}
