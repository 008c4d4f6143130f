#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

// A one-shot signal a coroutine can wait on.
class Latch : public QObject
{
    Q_OBJECT
signals:
    void released();
};

namespace time_limit_detail {

template<typename T>
struct Race
{
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    bool abandoned = false;
    std::function<void(T&&)> late;
    Latch latch;
};

template<typename T>
QCoro::Task<void> runRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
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
    race->settled = true;
    emit race->latch.released();
}

} // namespace time_limit_detail

// Waits for the task at most `limit`. Gives its value, rethrows its failure, or gives none when
// the limit passed first; a value that still arrives afterwards goes to `late` (to be released).
template<typename T>
QCoro::Task<std::optional<T>> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                            std::function<void(T&&)> late = {})
{
    using namespace time_limit_detail;
    auto race = std::make_shared<Race<T>>();
    race->late = std::move(late);
    auto running = runRace<T>(std::move(task), race);
    if (!race->settled) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &race->latch, &Latch::released);
        timer.start(limit);
        co_await qCoro(&race->latch, &Latch::released);
    }
    if (!race->settled) {
        race->abandoned = true;
        co_return std::nullopt;
    }
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->value);
}
