/*
 * Puts a time limit on a task that ends only when the test finishes its gate, so the test decides
 * which comes first. In time, the caller gets the value or the exception; past the limit it gets
 * nullopt, and a value that still comes goes to the late callback.
 */
#include "core/utils/completion.h"
#include "core/utils/time_limit.h"
#include "support/await_task.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A task that ends when the test finishes its gate: with the value, or with the gate's failure.
QCoro::Task<int> held(std::shared_ptr<Completion> gate, int value)
{
    co_await Completion::wait(gate);
    co_return value;
}

} // namespace

TEST(WithTimeLimit, GivesTheValueOrTheFailureThatComesInTime)
{
    struct Case
    {
        const char* name;
        bool finishFirst; // the task has ended before the limit starts
        bool fails;
    };
    const Case cases[] = {
        {"value in a later turn", false, false},
        {"value at once", true, false},
        {"failure in a later turn", false, true},
        {"failure at once", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<Completion>();
        // A null exception pointer finishes the gate without a failure. The closure owns a share
        // of the gate and its own copy of the flag, as the timer may run it in a later turn.
        const auto finish = [gate, fails = c.fails] {
            gate->finish(fails ? std::make_exception_ptr(std::runtime_error("broken")) : nullptr);
        };
        if (c.finishFirst)
            finish();
        else
            QTimer::singleShot(0, gate.get(), finish);
        bool lateCalled = false;
        auto limited = withTimeLimit<int>(held(gate, 7), 5s, [&](int&&) { lateCalled = true; });
        if (c.fails) {
            EXPECT_THROW(awaitTask(std::move(limited)), std::runtime_error);
        } else {
            EXPECT_EQ(awaitTask(std::move(limited)), std::optional<int>(7));
        }
        EXPECT_FALSE(lateCalled);
    }
}

TEST(WithTimeLimit, AValueAfterTheLimitGoesToLateAndAFailureAfterItIsDropped)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        // The gate is finished only after nullopt has been received, so the 20 ms run out in both
        // rounds.
        auto gate = std::make_shared<Completion>();
        std::optional<int> late;
        auto limited = withTimeLimit<int>(held(gate, 9), 20ms, [&](int&& v) { late = v; });
        EXPECT_EQ(awaitTask(std::move(limited)), std::nullopt);
        EXPECT_FALSE(late);
        bool finished = false;
        // The gate and the flag are parameters, not captures: the closure is a temporary that dies
        // with this statement, while parameters live in the coroutine's frame.
        auto after = [](std::shared_ptr<Completion> g, bool& done) -> QCoro::Task<void> {
            // This wait has to end normally in the failing round too, or the flag below would stay
            // false and the test would time out.
            co_await Completion::wait(g, false);
            done = true;
        }(gate, finished);
        gate->finish(fails ? std::make_exception_ptr(std::runtime_error("too late")) : nullptr);
        // Waiters resume in the order they began to wait: the abandoned task comes first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
        EXPECT_EQ(late, fails ? std::nullopt : std::optional<int>(9));
    }
}
