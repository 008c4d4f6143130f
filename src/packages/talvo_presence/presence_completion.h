#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace talvo {

// A single result that coroutines wait for and callbacks fill in, once. Waiters are resumed in a
// later turn of the event loop, never inside the call that completes it, so a callback cannot
// re-enter the code that is waiting.
template <typename T = std::monostate> class PresenceCompletion
{
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    bool isDone() const { return state_->done; }

    void complete(T value = T{}) const
    {
        if (state_->done)
            return;
        state_->value = std::move(value);
        finish();
    }

    void fail(std::exception_ptr error) const
    {
        if (state_->done)
            return;
        state_->error = std::move(error);
        finish();
    }

    template <typename E> void fail(const E& error) const { fail(std::make_exception_ptr(error)); }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume()
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    Awaiter wait() const { return Awaiter{state_}; }

    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };

    // Like wait, but hands the failure back instead of throwing it inside the coroutine.
    struct OutcomeAwaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        Outcome await_resume() { return Outcome{state->value, state->error}; }
    };

    OutcomeAwaiter outcome() const { return OutcomeAwaiter{state_}; }

private:
    void finish() const
    {
        state_->done = true;
        auto waiters = std::move(state_->waiters);
        state_->waiters.clear();
        for (auto h : waiters)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace talvo
