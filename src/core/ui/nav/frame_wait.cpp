/*
 * Turns a post-frame callback into an awaitable by sharing one Completion between both sides.
 */
#include "core/ui/nav/frame_wait.h"

#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"

QCoro::Task<void> afterFrame()
{
    auto done = std::make_shared<Completion>();
    FrameScheduler::instance().addPostFrameCallback([done] { done->finish(); });
    co_await Completion::wait(done);
}
