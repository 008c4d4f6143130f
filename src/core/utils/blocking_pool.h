#pragma once

#include "core/utils/latch.h"

#include <QMetaObject>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

// Threads of our own for calls that may block: a print service, a device, a disk. Qt paints on
// its global pool, so a call stuck there would freeze the window; here it only holds one of our
// threads. A caller that stops waiting leaves the call running and drops its result, and the pool
// never waits for its threads, not when it is destroyed and not when the program ends.
class BlockingPool
{
public:
    explicit BlockingPool(int maxThreads);
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    // Runs fn on one of the pool's threads and resumes on the caller's thread with its value or
    // its failure.
    template <class F> QCoro::Task<std::invoke_result_t<F&>> run(F fn)
    {
        auto call = start(std::move(fn));
        co_await call->done.wait();
        co_return call->take();
    }

    // The same, but gives none once `limit` has passed (time spent queued included); what the
    // call gives or throws later goes nowhere.
    template <class F>
    QCoro::Task<std::optional<std::invoke_result_t<F&>>> runWithin(F fn, std::chrono::milliseconds limit)
    {
        auto call = start(std::move(fn));
        const bool finished = co_await call->done.wait(limit);
        if (!finished)
            co_return std::nullopt;
        co_return call->take();
    }

    // Threads running a call right now, stuck ones included.
    int busyThreads() const;

private:
    template <class R> struct Call
    {
        Latch done; // lives on the caller's thread
        std::optional<R> value;
        std::exception_ptr error;

        R take()
        {
            if (error)
                std::rethrow_exception(error);
            return std::move(*value);
        }
    };

    template <class F> auto start(F fn)
    {
        using R = std::invoke_result_t<F&>;
        static_assert(!std::is_void_v<R>, "a blocking call gives a value");
        auto call = std::make_shared<Call<R>>();
        post([call, fn = std::move(fn)]() mutable {
            std::optional<R> value;
            std::exception_ptr error;
            try {
                value.emplace(fn());
            } catch (...) {
                error = std::current_exception();
            }
            // The last reference goes with the delivery, so the latch dies on its own thread.
            Latch* latch = &call->done;
            QMetaObject::invokeMethod(
                latch,
                [call = std::move(call), value = std::move(value), error]() mutable {
                    call->value = std::move(value);
                    call->error = error;
                    call->done.release();
                },
                Qt::QueuedConnection);
        });
        return call;
    }

    void post(std::function<void()> job);

    struct State;
    std::shared_ptr<State> state_;
};
