/*
 * Wraps a coroutine action in a plain callback; each call made while the owner lives launches a
 * detached task.
 */
#include "core/ui/form/tap_runs.h"

#include "core/utils/detached_task.h"

#include <QPointer>

std::function<void()> tapRuns(QObject* owner, std::function<QCoro::Task<void>()> action)
{
    QPointer<QObject> alive = owner;
    return [alive, action = std::move(action)] {
        if (alive)
            launchDetached([alive, action]() -> QCoro::Task<void> {
                if (alive)
                    co_await action();
            });
    };
}
