/*
 * Fixes the rules of AppEvents: a post only queues the event, and listeners hear it in a later
 * turn, in order and by exact name. A subscription lasts as long as its handle, so each test keeps
 * its handles in locals. The listeners write to locals by reference, which is why those are
 * declared before the handles and outlive them. Each test posts, drains the queue and then
 * compares what was heard.
 */
#include "core/app/app_events.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Runs every turn of the event loop that is already queued, and the ones those queue.
void drain()
{
    // Posted events are sent by hand, without running an event loop. The passes are bounded, so a
    // listener that keeps posting cannot be followed without end; the longest chain here is one
    // post from a listener.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// Makes a missing serial visible in the expected lists and distinct from an empty one.
QString show(const std::optional<QString>& sn)
{
    return sn ? *sn : QStringLiteral("<none>");
}

} // namespace

TEST(AppEvents, DeliveryComesInALaterTurnNeverInsidePost)
{
    QStringList heard;
    auto sub = AppEvents::on(AppEvents::kLogOut, [&](const auto&) { heard << "logout"; });
    AppEvents::post(AppEvents::kLogOut);
    EXPECT_TRUE(heard.isEmpty());
    drain();
    EXPECT_EQ(heard, QStringList{"logout"});
}

TEST(AppEvents, ListenersRunInSubscriptionOrderAndEventsInPostOrder)
{
    QStringList heard;
    auto a = AppEvents::on(AppEvents::kPayBizOrderDidSync, [&](const auto& sn) { heard << "a:" + show(sn); });
    auto b = AppEvents::on(AppEvents::kPayBizOrderDidSync, [&](const auto& sn) { heard << "b:" + show(sn); });
    AppEvents::post(AppEvents::kPayBizOrderDidSync, QStringLiteral("SN-1"));
    AppEvents::post(AppEvents::kPayBizOrderDidSync);
    drain();
    // Each event reaches both listeners before the next begins; the post without a serial arrives
    // as an empty optional.
    EXPECT_EQ(heard, (QStringList{"a:SN-1", "b:SN-1", "a:<none>", "b:<none>"}));
}

TEST(AppEvents, OnlyTheExactNameIsHeard)
{
    int logouts = 0;
    auto sub = AppEvents::on(AppEvents::kLogOut, [&](const auto&) { ++logouts; });
    // Near misses in case and spacing, and one different name.
    for (const char* name : {"logout", "LOGOUT", "LogOut ", "Log Out", "PayBizOrderDidSyncNotification"})
        AppEvents::post(QString::fromLatin1(name));
    drain();
    EXPECT_EQ(logouts, 0);
    // Shows that the listener does work, so the zero above means something, and that two equal
    // posts count as two.
    AppEvents::post(AppEvents::kLogOut);
    AppEvents::post(AppEvents::kLogOut);
    drain();
    EXPECT_EQ(logouts, 2);
}

TEST(AppEvents, OnlyListenersPresentAtThePostAndStillSubscribedHearIt)
{
    QStringList heard;
    auto early = AppEvents::on("E", [&](const auto&) { heard << "early"; });
    auto cancelledLater = AppEvents::on("E", [&](const auto&) { heard << "cancelled"; });
    // Held by pointer so that the handle can be destroyed in the middle of the test, after the
    // post.
    auto dropped = std::make_unique<AppSubscription>(AppEvents::on("E", [&](const auto&) { heard << "dropped"; }));
    AppEvents::post("E");
    auto late = AppEvents::on("E", [&](const auto&) { heard << "late"; });
    // The event is already queued at this point; cancelling or destroying the handle must still
    // keep it from these listeners.
    cancelledLater.cancel();
    dropped.reset();
    EXPECT_FALSE(cancelledLater.isActive());
    drain();
    EXPECT_EQ(heard, QStringList{"early"});

    // Nothing is replayed for a newcomer, and a cancelled handle stays silent.
    heard.clear();
    AppEvents::post("E");
    drain();
    // late is subscribed before this second post, so it hears it, after early.
    EXPECT_EQ(heard, (QStringList{"early", "late"}));
}

TEST(AppEvents, AMovedHandleKeepsTheSubscription)
{
    int count = 0;
    AppSubscription kept;
    {
        auto sub = AppEvents::on("M", [&](const auto&) { ++count; });
        // The emptied sub is destroyed at the end of this block, and that must not cancel the
        // subscription now held by kept.
        kept = std::move(sub);
    }
    EXPECT_TRUE(kept.isActive());
    AppEvents::post("M");
    drain();
    EXPECT_EQ(count, 1);
}

TEST(AppEvents, AFailingListenerDoesNotStopTheOthers)
{
    QStringList heard;
    // Subscribed first, so its exception comes before good has had its turn. It writes to heard
    // before throwing, which proves that it ran.
    auto bad = AppEvents::on("F", [&](const auto&) {
        heard << "bad";
        throw std::runtime_error("boom");
    });
    auto good = AppEvents::on("F", [&](const auto&) { heard << "good"; });
    AppEvents::post("F");
    drain();
    EXPECT_EQ(heard, (QStringList{"bad", "good"}));
}

TEST(AppEvents, AnEventPostedByAListenerComesAfterTheCurrentOne)
{
    QStringList heard;
    auto first = AppEvents::on("P", [&](const auto& sn) {
        heard << "first:" + show(sn);
        // Posts again only for the event without a serial; otherwise each delivery would queue
        // another one.
        if (!sn)
            AppEvents::post("P", QStringLiteral("again"));
    });
    auto second = AppEvents::on("P", [&](const auto& sn) { heard << "second:" + show(sn); });
    AppEvents::post("P");
    drain();
    // The nested post waits its turn: second still hears the original event before first hears
    // again.
    EXPECT_EQ(heard, (QStringList{"first:<none>", "second:<none>", "first:again", "second:again"}));
}
