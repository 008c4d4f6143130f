/*
 * Holds a coroutine at a latch while several waiters ask one shared task for its result, then
 * opens the latch from the event loop. The value, or the exception, has to reach the waiters that
 * came before the end and those that ask after it, from a single run.
 */
#include "core/utils/latch.h"
#include "core/utils/shared_task.h"
#include "support/await_task.h"

#include <QString>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The frame keeps references to the latch and the counter across the wait, so both must outlive
// the task.
QCoro::Task<QString> heldValue(Latch& gate, int& runs)
{
    ++runs;
    co_await gate.wait();
    co_return QStringLiteral("printer A");
}

QCoro::Task<QString> heldFailure(Latch& gate)
{
    co_await gate.wait();
    throw std::runtime_error("refused");
}

} // namespace

TEST(SharedTask, RunsOnceAndEveryWaiterGetsTheWholeValue)
{
    Latch gate;
    int runs = 0;
    const SharedTask<QString> task(heldValue(gate, runs));
    const SharedTask<QString> copy = task;
    EXPECT_TRUE(copy == task);
    EXPECT_FALSE(task.isDone());
    auto first = task.result();
    auto second = copy.result();
    QTimer::singleShot(0, &gate, [&gate] { gate.release(); });
    EXPECT_EQ(awaitTask(std::move(first)), "printer A");
    // A value moved out to the first waiter would leave the second an empty text.
    EXPECT_EQ(awaitTask(std::move(second)), "printer A");
    EXPECT_EQ(awaitTask(task.result()), "printer A");
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(task.isDone());
    // Equality follows the shared run, not the value: a second run of the same coroutine is
    // another task. It stands after the check of the counter because it raises it to 2.
    EXPECT_FALSE(SharedTask<QString>(heldValue(gate, runs)) == task);
}

TEST(SharedTask, EveryWaiterSeesTheFailure)
{
    Latch gate;
    const SharedTask<QString> task(heldFailure(gate));
    auto first = task.result();
    QTimer::singleShot(0, &gate, [&gate] { gate.release(); });
    EXPECT_THROW(awaitTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(awaitTask(task.result()), std::runtime_error);
    const SharedTask<void> done([]() -> QCoro::Task<void> { co_return; }());
    EXPECT_TRUE(done.isDone());
    EXPECT_NO_THROW(awaitTask(done.result()));
}
