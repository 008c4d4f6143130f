/*
 * Exercises a pool that runs blocking calls on its own threads and hands the outcome back to a
 * coroutine on the caller's thread. A Gate holds a pool thread for as long as a test needs, which
 * makes a stuck call repeatable. The tests cover results and exceptions, time limits for running
 * and queued calls, and a pool destroyed while a call is still held.
 */
#include "core/utils/blocking_pool.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace std::chrono;

namespace {

// Holds the calls that wait on it until the test opens it.
class Gate
{
public:
    void wait()
    {
        std::unique_lock lock(m_);
        // Never lowered again, so it counts the calls that have arrived, not those still held.
        ++waiting_;
        cv_.notify_all();
        // The condition guards against stray wakeups and lets a call that arrives after open()
        // pass at once.
        cv_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    int waiting()
    {
        std::lock_guard lock(m_);
        return waiting_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    int waiting_ = 0;
};

TEST(BlockingPool, RunsOffTheCallersThreadAndResumesOnItWithTheValueOrTheFailure)
{
    BlockingPool pool(2);
    const auto caller = std::this_thread::get_id();
    auto where = pool.run([] { return std::this_thread::get_id(); });
    EXPECT_NE(awaitTask(std::move(where)), caller);

    // The coroutine refers to the closure's captures, so the closure is a named local that lives
    // until awaitTask() returns.
    const auto body = [&]() -> QCoro::Task<bool> {
        auto failing = pool.run([]() -> int { throw std::runtime_error("disk gone"); });
        try {
            co_await std::move(failing);
        } catch (const std::runtime_error& e) {
            // True needs both the original message and a resume on the calling thread; a call that
            // does not throw ends in the false below.
            co_return std::string(e.what()) == "disk gone" && std::this_thread::get_id() == caller;
        }
        co_return false;
    };
    EXPECT_TRUE(awaitTask(body()));
}

TEST(BlockingPool, AStuckCallEndsItsCallerAtTheLimitAndQueuedCallsCountTheirWait)
{
    BlockingPool pool(1);
    // Shared ownership keeps the gate alive for a call that outlasts its caller.
    auto gate = std::make_shared<Gate>();
    std::atomic<int> ran{0};
    QElapsedTimer clock;
    clock.start();
    auto stuck = pool.runWithin(
        [gate, &ran] {
            gate->wait();
            return ++ran;
        },
        milliseconds(100));
    // The only thread is taken: this one waits in the queue and runs out of time there.
    auto queued = pool.runWithin([&ran] { return ++ran; }, milliseconds(150));
    EXPECT_FALSE(awaitTask(std::move(stuck)));
    EXPECT_FALSE(awaitTask(std::move(queued)));
    // The limits are 100 and 150 ms, so two seconds leaves room for a slow machine and still
    // catches a caller that hangs.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(ran.load(), 0);
    // Running out of time ends the wait, not the call: the thread stays taken until the gate
    // opens.
    EXPECT_EQ(pool.busyThreads(), 1);

    // Let go, the stuck call and the queued one still run; nobody hears of them.
    gate->open();
    // Both calls hold a reference to ran, so the test waits for them before that local goes away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load() == 2 && pool.busyThreads() == 0; }, 5000));
    auto next = pool.runWithin([] { return 7; }, seconds(5));
    EXPECT_EQ(awaitTask(std::move(next)), 7);
}

TEST(BlockingPool, GoingAwayNeverWaitsForAStuckCall)
{
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> finished{false};
    QElapsedTimer clock;
    {
        auto pool = std::make_unique<BlockingPool>(1);
        auto stuck = pool->runWithin(
            [gate, &finished] {
                gate->wait();
                finished = true;
                return 1;
            },
            milliseconds(50));
        EXPECT_FALSE(awaitTask(std::move(stuck)));
        // Makes sure the call is really inside the gate; otherwise the pool could be destroyed
        // with an idle thread and prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, 5000));
        // Started just before the scope ends, so the clock measures the pool's destruction and not
        // the earlier waits.
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_FALSE(finished.load());
    // The abandoned call finishes later into nothing, after its pool and its caller are gone.
    gate->open();
    // The call writes to finished by reference, so this wait also keeps that local alive until the
    // write is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000));
    QCoreApplication::processEvents();
}

} // namespace
