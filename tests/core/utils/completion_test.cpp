/*
 * Starts a coroutine that waits on a completion nobody has finished yet, then finishes it three
 * times from a zero-delay timer. The first failure must reach a waiter that asks for the rethrow,
 * and the later calls must change neither the answer nor the signal count.
 */
#include "core/utils/completion.h"
#include "support/await_task.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Completion, FinishesOnceAndHandsItsFirstFailureToWaitersThatAskForIt)
{
    for (const bool rethrow : {true, false}) {
        SCOPED_TRACE(rethrow);
        auto completion = std::make_shared<Completion>();
        QSignalSpy finished(completion.get(), &Completion::finished);
        bool threw = false;
        // The completion is a parameter, not a capture: parameters are copied into the coroutine
        // frame, while captures die with the temporary lambda at the end of this statement.
        auto waiting = [](std::shared_ptr<Completion> c, bool rethrow, bool& threw) -> QCoro::Task<void> {
            try {
                co_await Completion::wait(c, rethrow);
            } catch (const std::runtime_error& e) {
                threw = std::string(e.what()) == "first";
            }
        }(completion, rethrow, threw);
        QTimer::singleShot(0, completion.get(), [completion] {
            completion->finish(std::make_exception_ptr(std::runtime_error("first")));
            completion->finish(std::make_exception_ptr(std::runtime_error("second")));
            completion->finish();
        });
        awaitTask(std::move(waiting));
        EXPECT_EQ(threw, rethrow);
        EXPECT_TRUE(completion->isDone());
        EXPECT_EQ(finished.count(), 1);
        // Waiting on a finished completion returns at once with the same answer.
        if (rethrow) {
            EXPECT_THROW(awaitTask(Completion::wait(completion)), std::runtime_error);
        } else {
            EXPECT_NO_THROW(awaitTask(Completion::wait(completion, false)));
        }
    }
}
