// A call asked for many times before the next turn runs once, in that turn; asked for again from inside
// its run it comes once more; a context gone before the turn runs nothing.

#include "core/utils/queued_once.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct Asker : QObject
{
    QueuedOnce later;
    int runs = 0;
};

void nextTurn()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

TEST(QueuedOnce, ManyAsksBeforeTheTurnRunOnceInIt)
{
    Asker a;
    for (int i = 0; i < 3; ++i)
        a.later.ask(&a, [&a] { ++a.runs; });
    EXPECT_EQ(a.runs, 0) << "never inside the asking";
    EXPECT_TRUE(a.later.queued());
    nextTurn();
    EXPECT_EQ(a.runs, 1);
    EXPECT_FALSE(a.later.queued());
    a.later.ask(&a, [&a] { ++a.runs; });
    nextTurn();
    EXPECT_EQ(a.runs, 2) << "a later ask runs again";
}

TEST(QueuedOnce, AnAskFromInsideTheRunComesOnceMore)
{
    Asker a;
    std::function<void()> run = [&] {
        if (++a.runs < 3)
            a.later.ask(&a, run);
    };
    a.later.ask(&a, run);
    nextTurn();
    nextTurn();
    nextTurn();
    EXPECT_EQ(a.runs, 3);
}

TEST(QueuedOnce, AContextGoneBeforeTheTurnRunsNothing)
{
    int runs = 0;
    auto a = std::make_unique<Asker>();
    a->later.ask(a.get(), [&runs] { ++runs; });
    a.reset();
    nextTurn();
    EXPECT_EQ(runs, 0);
}
