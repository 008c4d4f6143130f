/*
 * Runs a table of ways to open a latch through one loop: a direct release, a tied signal before
 * the wait, a tied signal during it, and an untied change that must leave it shut. Each case ties
 * the latch to the source's objectNameChanged first, then waits, releases again and counts the
 * emissions of released.
 */
#include "core/utils/latch.h"
#include "support/await_task.h"

#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Latch, OpensOnceByACallOrATiedSignalWhetherBeforeOrWhileWaiting)
{
    struct Case
    {
        const char* name;
        std::function<void(Latch&, QObject&)> before;
        std::function<void(QObject&)> during;
        bool opens;
    };
    const Case cases[] = {
        {"released before waiting", [](Latch& l, QObject&) { l.release(); }, {}, true},
        // As a socket may report its error inside the call that starts it.
        {"tied signal before waiting", [](Latch&, QObject& s) { s.setObjectName("early"); }, {}, true},
        {"tied signal while waiting", {}, [](QObject& s) { s.setObjectName("later"); }, true},
        {"signal not tied", {}, [](QObject& s) { s.setProperty("x", 1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QObject source;
        Latch latch;
        QSignalSpy released(&latch, &Latch::released);
        latch.releaseOn(&source, &QObject::objectNameChanged);
        if (c.before)
            c.before(latch, source);
        if (c.during)
            QTimer::singleShot(0, &source, [&] { c.during(source); });
        // A latch that opens returns at once; one that does not waits out its limit.
        EXPECT_EQ(awaitTask(latch.wait(c.opens ? 5s : 30ms)), c.opens);
        EXPECT_EQ(latch.isReleased(), c.opens);
        latch.release();
        // The name differs from "early" and "later", so the tied signal does fire here, on a latch
        // that is already open, and must not raise the count to 2.
        source.setObjectName("again");
        EXPECT_EQ(released.count(), 1);
        EXPECT_TRUE(awaitTask(latch.wait(5s)));
    }
}
