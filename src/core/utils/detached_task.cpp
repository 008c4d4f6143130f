/*
 * Starts a coroutine whose own frame holds the callable until its task ends.
 */
#include "core/utils/detached_task.h"

void launchDetached(std::function<QCoro::Task<void>()> action)
{
    [](std::function<QCoro::Task<void>()> a) -> QCoro::Task<void> {
        try {
            co_await a();
        } catch (...) {}
    }(std::move(action));
}
