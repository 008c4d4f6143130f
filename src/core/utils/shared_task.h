#pragma once

#include "core/utils/completion.h"

#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// A running operation that several callers may await: it runs once, and every wait gives its
// value or rethrows its failure. Copies share the one operation, and compare equal.
template <typename T> class SharedTask
{
public:
    explicit SharedTask(QCoro::Task<T> task) : state_(std::make_shared<State>()) { run(std::move(task), state_); }

    bool isDone() const { return state_->done->isDone(); }

    QCoro::Task<T> result() const
    {
        const std::shared_ptr<State> s = state_;
        co_await Completion::wait(s->done);
        // A copy: QCoro's co_return moves from an lvalue, which would empty the value for the
        // next caller.
        co_return T(*s->value);
    }

    friend bool operator==(const SharedTask& a, const SharedTask& b) { return a.state_ == b.state_; }

private:
    struct State
    {
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        std::optional<T> value;
    };

    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<State> s)
    {
        try {
            s->value.emplace(co_await std::move(task));
        } catch (...) {
            s->done->finish(std::current_exception());
            co_return;
        }
        s->done->finish();
    }

    std::shared_ptr<State> state_;
};

template <> class SharedTask<void>
{
public:
    explicit SharedTask(QCoro::Task<void> task) : done_(std::make_shared<Completion>()) { run(std::move(task), done_); }

    bool isDone() const { return done_->isDone(); }
    QCoro::Task<void> result() const
    {
        const std::shared_ptr<Completion> d = done_;
        co_await Completion::wait(d);
    }

    friend bool operator==(const SharedTask& a, const SharedTask& b) { return a.done_ == b.done_; }

private:
    static QCoro::Task<void> run(QCoro::Task<void> task, std::shared_ptr<Completion> done)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            done->finish(std::current_exception());
            co_return;
        }
        done->finish();
    }

    std::shared_ptr<Completion> done_;
};
