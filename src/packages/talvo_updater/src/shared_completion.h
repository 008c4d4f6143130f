/*
 * Passes one value to waiting coroutines through a state that copies of the completion and the
 * awaiters share.
 */
#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace talvo {

// A completion that any number of coroutines can await; all resume when it completes.
template <typename T> class SharedCompletion
{
public:
    SharedCompletion() : state_(std::make_shared<State>()) {}

    void complete(T value)
    {
        // The first value wins; a later one is dropped.
        if (state_->value)
            return;
        state_->value = std::move(value);
        // Taken out first and walked as a local, so a resumed coroutine may destroy this object
        // without harm to the loop.
        auto waiters = std::move(state_->waiters);
        state_->waiters.clear();
        for (auto h : waiters)
            h.resume();
    }
    bool isComplete() const { return state_->value.has_value(); }

    auto operator co_await() const
    {
        struct Awaiter
        {
            std::shared_ptr<typename SharedCompletion::State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
            // A copy for each waiter, so T must be copyable.
            T await_resume() const { return *state->value; }
        };
        return Awaiter{state_};
    }

private:
    struct State
    {
        std::optional<T> value;
        std::vector<std::coroutine_handle<>> waiters;
    };
    std::shared_ptr<State> state_;
};

} // namespace talvo
