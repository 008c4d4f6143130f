/*
 * Checks two contracts of AppNavigator's static functions. Work deferred during a batch pop waits
 * in order until the outermost batch ends, also when that batch throws. Host-return listeners are
 * kept per route and owner, and a notification works from a snapshot of them.
 */
#include "core/app/app_navigator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(BatchPop, DefersUntilTheOutermostBatchEndsInOrder)
{
    QStringList order;
    AppNavigator::runBatchPop([&] {
        AppNavigator::deferUntilBatchPopEnds([&] { order << "first"; });
        AppNavigator::runBatchPop([&] {
            AppNavigator::deferUntilBatchPopEnds([&] {
                order << "second";
                // Queued while the queue is being flushed: still runs before the flush ends.
                AppNavigator::deferUntilBatchPopEnds([&] { order << "late"; });
            });
        });
        EXPECT_TRUE(order.isEmpty()) << "the inner batch does not flush";
    });
    // The inner batch's callback queues behind "first", and "late" joins while "second" runs, so
    // one flush yields all three.
    EXPECT_EQ(order, (QStringList{"first", "second", "late"}));
    EXPECT_EQ(AppNavigator::batchPopDepth(), 0);
}

TEST(BatchPop, OutsideABatchRunsAtOnce)
{
    bool ran = false;
    AppNavigator::deferUntilBatchPopEnds([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(BatchPop, AnErrorStillLowersTheDepthAndFlushes)
{
    bool flushed = false;
    // The stated int return selects the value-returning form; a lambda that only throws would
    // deduce void.
    EXPECT_THROW(AppNavigator::runBatchPop([&]() -> int {
                     AppNavigator::deferUntilBatchPopEnds([&] { flushed = true; });
                     throw std::runtime_error("pop failed");
                 }),
                 std::runtime_error);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(AppNavigator::batchPopDepth(), 0);
    EXPECT_FALSE(AppNavigator::isBatchPopRunning());
}

TEST(BatchPop, ReturnsTheActionsResult)
{
    EXPECT_EQ(AppNavigator::runBatchPop([] { return 7; }), 7);
}

TEST(HostReturn, CallsEachListenerOnceOverACopy)
{
    Route route(RouteKind::page, QStringLiteral("MemberListPage"), nullptr);
    int a = 0, b = 0;
    // Only the addresses matter: they identify the subscribers.
    int ownerA = 0, ownerB = 0;
    AppNavigator::subscribeHostReturn(&route, &ownerA, [&] {
        ++a;
        AppNavigator::unsubscribeHostReturn(&route, &ownerB); // does not change this notification
    });
    AppNavigator::subscribeHostReturn(&route, &ownerB, [&] { ++b; });
    AppNavigator::notifyHostReturn(&route);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    AppNavigator::notifyHostReturn(&route);
    EXPECT_EQ(a, 2);
    // The removal made during the first notification takes effect from the second.
    EXPECT_EQ(b, 1);
    // The listener captures locals by reference, so it is removed before they go out of scope.
    AppNavigator::unsubscribeHostReturn(&route, &ownerA);
    AppNavigator::notifyHostReturn(&route);
    EXPECT_EQ(a, 2);
}

} // namespace
