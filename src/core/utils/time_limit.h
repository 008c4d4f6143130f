#pragma once

#include "core/utils/latch.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// A time limit around a task: the caller goes on when either the task or the limit ends first.

namespace time_limit_detail {

template <typename T> struct Race
{
    std::optional<T> value;
    std::exception_ptr error;
    bool abandoned = false;
    std::function<void(T&&)> late;
    Latch settled;
};

template <typename T> QCoro::Task<void> runRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
{
    try {
        T v = co_await std::move(task);
        if (race->abandoned) {
            if (race->late)
                race->late(std::move(v));
            co_return;
        }
        race->value.emplace(std::move(v));
    } catch (...) {
        // A failure after the caller gave up is nobody's business any more.
        if (race->abandoned)
            co_return;
        race->error = std::current_exception();
    }
    race->settled.release();
}

} // namespace time_limit_detail

// Waits for the task at most `limit`. Gives its value, rethrows its failure, or gives none when
// the limit passed first; a value that still arrives afterwards goes to `late` (to be released).
template <typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                            std::function<void(T&&)> late = {})
{
    using namespace time_limit_detail;
    auto race = std::make_shared<Race<T>>();
    race->late = std::move(late);
    auto running = runRace<T>(std::move(task), race);
    const bool settled = co_await race->settled.wait(limit);
    if (!settled) {
        race->abandoned = true;
        co_return std::nullopt;
    }
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}
