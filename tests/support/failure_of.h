#pragma once

#include "support/await_task.h"

#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

// The message a task failed with, empty when it succeeded. E is the failure to expect: its
// message() when it has one, else what(); any other failure fails the test as it propagates.
template <typename E = std::exception, typename T> QString failureOf(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const E& e) {
        if constexpr (requires {
                          {
                              e.message()
                              } -> std::convertible_to<QString>;
                      })
            return e.message();
        else
            return QString::fromUtf8(e.what());
    }
    return {};
}
