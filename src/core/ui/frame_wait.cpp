/*
 * Lets a coroutine wait for a one-time event, such as the post-frame callback that afterFrame
 * registers with FrameScheduler.
 */
#include "core/ui/frame_wait.h"

#include "core/ui/frame_scheduler.h"

#include <qcoro/qcorosignal.h>

void Completion::finish(std::exception_ptr error)
{
    if (done_)
        return;
    // Set before the signal, so a waiter resumed by it already finds the outcome; later calls
    // change nothing.
    done_ = true;
    error_ = std::move(error);
    emit finished();
}

QCoro::Task<void> Completion::wait(std::shared_ptr<Completion> completion, bool rethrow)
{
    if (!completion->isDone())
        co_await qCoro(completion.get(), &Completion::finished);
    if (rethrow && completion->error())
        std::rethrow_exception(completion->error());
}

QCoro::Task<void> afterFrame()
{
    auto done = std::make_shared<Completion>();
    FrameScheduler::instance().addPostFrameCallback([done] { done->finish(); });
    co_await Completion::wait(done);
}
