// The request gate on a stepped clock: one lease at a time, 1,700 ms after each sent request,
// none after a lease given back, and the overview's wait for a quiet gate.
#include "fake_dashboard_time.h"
#include "features/dashboard/dashboard_request_scheduler.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Scheduler = DashboardRequestScheduler;

// One client of the gate: its token, its cancel signal and, once granted, its lease.
struct Client
{
    Client() : cancel(std::make_shared<Completion>()) {}
    // The token exists from construction on, before acquire is called, and the quiet-period tests
    // count on that.
    std::unique_ptr<DashboardRequestToken> token = std::make_unique<DashboardRequestToken>();
    std::shared_ptr<Completion> cancel;
    std::optional<DashboardLease> lease;
    // Tells a refusal from a wait: answered without a lease means refused, not answered means
    // still waiting.
    bool answered = false;
    // Declared last and so destroyed first, while the token, signal and lease the coroutine refers
    // to still exist.
    std::optional<QCoro::Task<void>> running;

    void acquire(std::vector<int>* order = nullptr, int id = 0)
    {
        // The lambda takes its inputs as parameters, not captures: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the first
        // suspension. The task starts at once, so on a free gate the lease is there when acquire
        // returns.
        running.emplace([](Client* self, std::vector<int>* order, int id) -> QCoro::Task<void> {
            auto lease = co_await Scheduler::acquire(*self->token, self->cancel);
            self->answered = true;
            if (lease) {
                self->lease.emplace(std::move(*lease));
                if (order)
                    order->push_back(id);
            }
        }(this, order, id));
    }
};

class GateTest : public ::testing::Test
{
protected:
    // Built anew for each test. Its constructor and destructor both reset the scheduler, whose
    // state is static and would otherwise carry over between tests.
    FakeDashboardTime time;
};

} // namespace

TEST_F(GateTest, TwoWaitersBehindALeaseWaitForTheSpacingAndTheFirstToWaitGoesFirst)
{
    Client holder, first, second;
    std::vector<int> order;
    holder.acquire();
    ASSERT_TRUE(holder.lease);
    first.acquire(&order, 1);
    second.acquire(&order, 2);
    EXPECT_FALSE(first.answered);

    holder.lease->markSent();
    holder.lease->finish();
    time.settle();
    EXPECT_TRUE(Scheduler::spacingRunning());
    // One millisecond short of the spacing, then the last one, which pins the limit at exactly
    // 1,700 ms.
    time.advance(1699ms);
    EXPECT_TRUE(order.empty());
    time.advance(1ms);
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_FALSE(second.answered);
    // The second now waits on the first's lease, and again on its spacing.
    first.lease->markSent();
    // No finish() this time: a lease marked as sent also starts the spacing when it is merely
    // destroyed.
    first.lease.reset();
    time.settle();
    EXPECT_TRUE(order.size() == 1);
    time.advance(1700ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(GateTest, ALeaseGivenBackUnstartedLetsTheNextStartAtOnce)
{
    Client holder, next;
    holder.acquire();
    next.acquire();
    // markSent was not called, so there is no request to space from and the waiter gets the gate
    // without the clock moving.
    holder.lease->releaseUnstarted();
    time.settle();
    EXPECT_TRUE(next.lease);
    EXPECT_FALSE(Scheduler::spacingRunning());
    // A lease that leaves scope unsent is given back the same way.
    std::vector<int> order;
    Client third;
    third.acquire(&order, 3);
    next.lease.reset();
    time.settle();
    EXPECT_EQ(order, std::vector<int>{3});
    EXPECT_FALSE(Scheduler::spacingRunning());
}

TEST_F(GateTest, FinishingTwiceStartsOneSpacing)
{
    Client holder, next;
    holder.acquire();
    holder.lease->markSent();
    holder.lease->finish();
    time.settle();
    time.advance(1000ms);
    // Comes 1,000 ms into the spacing. If it started a new one, the next grant would move from
    // 1,700 ms to 2,700 ms.
    holder.lease->finish();
    time.settle();
    Scheduler::finish(*holder.lease);
    holder.lease.reset(); // and its end of scope is the third call
    time.settle();
    next.acquire();
    // 1,000 + 699 = 1,699 ms since the first finish, so the gate is still closed; the next
    // millisecond opens it.
    time.advance(699ms);
    EXPECT_FALSE(next.lease);
    time.advance(1ms);
    EXPECT_TRUE(next.lease);
}

TEST_F(GateTest, ACancelledWaiterGetsNoneAndItsTokenStaysQueuedUntilItGoes)
{
    Client holder, waiter;
    holder.acquire();
    waiter.acquire();
    // Finishing the signal is what cancels the wait; the holder's lease is not touched by it.
    waiter.cancel->finish();
    time.settle();
    EXPECT_TRUE(waiter.answered);
    EXPECT_FALSE(waiter.lease);
    EXPECT_TRUE(holder.lease->holdsGate());
    // Both tokens are alive but only the waiter's counts: a token leaves the queue when its lease
    // is granted, not when the wait is cancelled.
    EXPECT_EQ(Scheduler::queuedTokens(), 1);
    waiter.token.reset();
    time.settle();
    EXPECT_EQ(Scheduler::queuedTokens(), 0);
}

TEST_F(GateTest, TheQuietPeriodWaitsForAQueuedTokenItsRequestAndItsSpacing)
{
    bool quiet = false;
    // The coroutine reaches quiet through this closure, so the closure has to outlive the task.
    // Keeping it in a named variable declared before running ensures that.
    const auto watch = [&quiet]() -> QCoro::Task<void> {
        co_await Scheduler::waitForQuietPeriod();
        quiet = true;
    };
    {
        auto running = watch();
        EXPECT_TRUE(quiet) << "nothing queued, held or spacing: at once";
    }
    quiet = false;
    // Constructing the client already queues its token, which is enough to hold back the quiet
    // period started on the next line.
    Client section;
    auto running = watch();
    EXPECT_FALSE(quiet);
    section.acquire();
    ASSERT_TRUE(section.lease);
    EXPECT_FALSE(quiet);
    section.lease->markSent();
    section.lease.reset();
    time.settle();
    EXPECT_FALSE(quiet);
    time.advance(1699ms);
    EXPECT_FALSE(quiet);
    time.advance(1ms);
    EXPECT_TRUE(quiet);
}

TEST_F(GateTest, TheQuietPeriodEndsWhenTheQueuedTokenIsDropped)
{
    bool quiet = false;
    auto token = std::make_unique<DashboardRequestToken>();
    const auto watch = [&quiet]() -> QCoro::Task<void> {
        co_await Scheduler::waitForQuietPeriod();
        quiet = true;
    };
    auto running = watch();
    EXPECT_FALSE(quiet);
    // No lease was asked for, so dropping the token is the only thing that can end the wait, and
    // no spacing follows it.
    token.reset();
    time.settle();
    EXPECT_TRUE(quiet);
}

// Waiters that cancel, give back or finish at random never share the gate, leased requests stay
// 1,700 ms apart, and the gate is quiet at the end.
TEST_F(GateTest, SoakOfTwoHundredWaitersKeepsOneLeaseAndTheSpacing)
{
    QRandomGenerator random(50);
    struct Log
    {
        // Raised on each grant and lowered just before a lease is ended, so a new grant must find
        // it at 0.
        int live = 0; // leases granted and not yet ended
        int grants = 0, sent = 0, cancelled = 0;
        std::optional<std::chrono::microseconds> lastSentEnd;
    } log;
    struct Waiter
    {
        DashboardRequestToken token;
        std::shared_ptr<Completion> cancel = std::make_shared<Completion>();
        std::optional<DashboardLease> lease;
        bool done = false;
        std::optional<QCoro::Task<void>> running;
    };
    // Held by pointer because each coroutine keeps its Waiter's address, which must not move as
    // the vector grows. Declared after log, so the coroutines go before the log they write to.
    std::vector<std::unique_ptr<Waiter>> waiters;
    for (int i = 0; i < 200; ++i) {
        waiters.push_back(std::make_unique<Waiter>());
        Waiter* w = waiters.back().get();
        w->running.emplace([](Waiter* w, Log* log, FakeDashboardTime* time) -> QCoro::Task<void> {
            auto lease = co_await Scheduler::acquire(w->token, w->cancel);
            w->done = true;
            if (!lease)
                co_return;
            EXPECT_EQ(log->live, 0) << "a second lease while one is held";
            // Only sent requests set this time. After a lease given back unsent, the gap is still
            // measured from the last sent one, in microseconds.
            if (log->lastSentEnd) {
                EXPECT_GE((time->now() - *log->lastSentEnd).count(), 1'700'000);
            }
            ++log->live;
            ++log->grants;
            w->lease.emplace(std::move(*lease));
        }(w, &log, &time));
    }
    // The cap ends the loop if the gate gets stuck; the total of 200 below would then fail instead
    // of the test hanging.
    for (int step = 0; step < 100000; ++step) {
        // A waiter is open while it has no answer yet or still holds its lease.
        const bool open =
            std::any_of(waiters.begin(), waiters.end(), [](const auto& w) { return !w->done || w->lease; });
        if (!open)
            break;
        for (auto& w : waiters) {
            if (!w->lease || random.bounded(3) == 0)
                continue; // still holding for a while
            const bool send = random.bounded(2) == 0;
            if (send) {
                w->lease->markSent();
                ++log.sent;
            }
            // Lowered before the reset, so a waiter resumed by the release cannot see the old
            // lease as live.
            --log.live;
            w->lease.reset(); // finished or given back by leaving scope
            if (send)
                log.lastSentEnd = time.now();
        }
        Waiter& any = *waiters[random.bounded(int(waiters.size()))];
        // Only a waiter without an answer may be cancelled, so none is counted as both granted and
        // cancelled.
        if (!any.done && random.bounded(8) == 0) {
            any.cancel->finish();
            ++log.cancelled;
            // Lets the waiter take its refusal before the clock moves and a due timer could grant
            // it the gate.
            time.settle();
        }
        time.advance(std::chrono::milliseconds(random.bounded(0, 900)));
    }
    // Each waiter ends in exactly one of the two ways; a smaller sum means some were left without
    // an answer.
    EXPECT_EQ(log.grants + log.cancelled, 200);
    EXPECT_GT(log.sent, 20);
    // Some leases must have been given back unsent, or that path was not exercised.
    EXPECT_GT(log.grants, log.sent);
    EXPECT_GT(log.cancelled, 0);
    waiters.clear();
    time.settle();
    // The last lease may have been sent, so its spacing has to run out before the gate can be
    // quiet.
    time.advance(1700ms);
    bool quiet = false;
    const auto watch = [&quiet]() -> QCoro::Task<void> {
        co_await Scheduler::waitForQuietPeriod();
        quiet = true;
    };
    auto running = watch();
    EXPECT_TRUE(quiet);
    EXPECT_FALSE(Scheduler::leaseHeld());
    EXPECT_EQ(Scheduler::queuedTokens(), 0);
}
