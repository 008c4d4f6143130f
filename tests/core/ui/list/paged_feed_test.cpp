/*
 * Drives a paged feed against a fake server whose answers the test releases one at a time, so that
 * loading states, overlapping loads and failures can be checked at fixed points. A load calls the
 * fetch, which records a call and suspends on that call's timer; answering stores the result,
 * fires the timer and turns the event loop until the coroutine has run on. By then the feed has
 * taken the answer in or dropped it. The fixture's two feeds share one server and one change
 * counter, so call indexes and changes run on across both.
 */
#include "core/ui/list/paged_feed.h"

#include <QCoreApplication>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

namespace {

struct FeedAnswer
{
    qint64 page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
    QList<int> items;
    // An empty page ends the feed whatever the page count says. With items, page 1 of 3 has more
    // and page 2 of 2 has not.
    bool hasMore() const { return !items.isEmpty() && page < totalPages; }
};

FeedAnswer pageOf(qint64 page, qint64 totalPages, int first, int count)
{
    // The total takes every page to be as long as this one: pageOf(1, 3, 0, 20) gives 60,
    // pageOf(1, 1, 500, 3) gives 3.
    FeedAnswer answer{page, totalPages * count, totalPages, {}};
    for (int i = 0; i < count; ++i)
        answer.items << first + i;
    return answer;
}

// Every page asked for waits until the test answers it.
class HeldPages
{
public:
    struct Call
    {
        int page = 0;
        std::unique_ptr<QTimer> gate;
        // Left empty by an answer of nullopt, which makes the waiting fetch throw instead of
        // returning a page.
        std::optional<FeedAnswer> answer;
        bool resumed = false;
    };

    PagedFeed<FeedAnswer>::Fetch fetch()
    {
        return [this](int page) -> QCoro::Task<FeedAnswer> {
            // Taken before the new call is added, so it is that call's own place; it is kept while
            // the coroutine is suspended.
            const size_t index = calls.size();
            Call& call = calls.emplace_back();
            call.page = page;
            call.gate = std::make_unique<QTimer>();
            call.gate->setSingleShot(true);
            QTimer* gate = call.gate.get();
            // The timer has not been started yet, so the fetch stays here until answer() starts
            // it.
            co_await qCoro(gate, &QTimer::timeout);
            Call& answered = calls[index];
            // Set before the throw below, so that answer() sees a failed call as resumed too.
            answered.resumed = true;
            if (!answered.answer)
                throw std::runtime_error("the server is not reachable");
            co_return *answered.answer;
        };
    }

    void answer(size_t index, std::optional<FeedAnswer> answer)
    {
        Call& call = calls.at(index);
        call.answer = std::move(answer);
        call.gate->start(0);
        // The turns are bounded, so a call that never resumes fails the assertion below instead of
        // hanging the test. The extra turn after the loop lets work queued by the resumed fetch
        // run.
        for (int turn = 0; turn < 1000 && !call.resumed; ++turn)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(call.resumed);
    }

    // A deque keeps references to its elements valid when one is added at the end, so the call
    // held in answer() survives a fetch that starts while events are processed.
    std::deque<Call> calls;
};

class PagedFeedTest : public ::testing::Test
{
protected:
    QObject owner;
    // Declared before the feeds, whose initialisers call fetch() on it.
    HeldPages server;
    int changes = 0;
    PagedFeed<FeedAnswer> feed{&owner, server.fetch(), [this] { ++changes; }};
    // A feed whose reload keeps its lines in view until the first page's answer.
    PagedFeed<FeedAnswer> kept{&owner, server.fetch(), [this] { ++changes; }, PagedFeed<FeedAnswer>::Reload::keepShown};

    // Two pages of twenty in `kept`, the first two calls.
    void loadTwoPages()
    {
        // Answers calls 0 and 1 by index, so it has to come before any other load in a test.
        auto reloading = kept.reload();
        server.answer(0, pageOf(1, 3, 0, 20));
        auto more = kept.loadMore();
        server.answer(1, pageOf(2, 3, 20, 20));
        ASSERT_EQ(kept.items().size(), 40);
    }
};

TEST_F(PagedFeedTest, ReadsPageByPageAndAsksNoFurtherThanTheEnd)
{
    auto reloading = feed.reload();
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(server.calls[0].page, 1);
    EXPECT_TRUE(feed.loading());
    EXPECT_FALSE(feed.loaded());
    EXPECT_EQ(changes, 1);

    server.answer(0, pageOf(1, 2, 0, 20));
    EXPECT_EQ(feed.items().size(), 20);
    EXPECT_EQ(feed.total(), 40);
    EXPECT_TRUE(feed.hasMore());
    EXPECT_TRUE(feed.loaded());
    EXPECT_FALSE(feed.loading());
    EXPECT_EQ(changes, 2);

    auto more = feed.loadMore();
    auto twice = feed.loadMore(); // pressed again while the page is on its way
    ASSERT_EQ(server.calls.size(), 2u);
    EXPECT_EQ(server.calls[1].page, 2);
    server.answer(1, pageOf(2, 2, 20, 20));
    EXPECT_EQ(feed.items().size(), 40);
    EXPECT_EQ(feed.items().last(), 39);
    EXPECT_FALSE(feed.hasMore());

    auto beyond = feed.loadMore();
    EXPECT_EQ(server.calls.size(), 2u);
}

TEST_F(PagedFeedTest, AnAnswerToALoadBeforeAReloadIsDropped)
{
    auto first = feed.reload();
    auto second = feed.reload();
    ASSERT_EQ(server.calls.size(), 2u);
    // The newer load is answered first; the older one then brings three items from 900 on, which
    // must not replace the single 100.
    server.answer(1, pageOf(1, 1, 100, 1));
    server.answer(0, pageOf(1, 1, 900, 3));
    EXPECT_EQ(feed.items(), QList<int>{100});
    EXPECT_FALSE(feed.loading());
}

TEST_F(PagedFeedTest, AFailedPageKeepsTheRecordsAndTheSamePageIsAskedAgain)
{
    auto reloading = feed.reload();
    server.answer(0, pageOf(1, 3, 0, 20));
    auto more = feed.loadMore();
    server.answer(1, std::nullopt);
    EXPECT_TRUE(feed.error());
    EXPECT_EQ(feed.items().size(), 20);
    EXPECT_TRUE(feed.hasMore());
    EXPECT_FALSE(feed.loading());

    auto again = feed.loadMore();
    ASSERT_EQ(server.calls.size(), 3u);
    EXPECT_EQ(server.calls[2].page, 2);
    server.answer(2, pageOf(2, 3, 20, 20));
    EXPECT_FALSE(feed.error());
    EXPECT_EQ(feed.items().size(), 40);
}

TEST_F(PagedFeedTest, AReloadThatKeepsItsLinesReplacesThemWithTheFirstPageOnlyWhenItAnswers)
{
    loadTwoPages();
    // Counted from here, because loading the two pages has already reported changes of its own.
    const int before = changes;
    auto reloading = kept.reload();
    ASSERT_EQ(server.calls.size(), 3u);
    EXPECT_EQ(server.calls[2].page, 1);
    EXPECT_TRUE(kept.loading());
    EXPECT_EQ(kept.items().size(), 40) << "the lines stay shown while the reload runs";
    EXPECT_EQ(kept.total(), 60);
    EXPECT_TRUE(kept.hasMore());
    EXPECT_EQ(changes, before) << "nothing shown changed yet";
    auto refused = kept.loadMore();
    EXPECT_EQ(server.calls.size(), 3u) << "no further page while the reload runs";

    server.answer(2, pageOf(1, 1, 500, 3));
    EXPECT_EQ(kept.items(), (QList<int>{500, 501, 502})) << "replaced, not appended";
    EXPECT_EQ(kept.total(), 3);
    EXPECT_FALSE(kept.hasMore());
    EXPECT_FALSE(kept.loading());
    EXPECT_EQ(changes, before + 1);
    ASSERT_TRUE(kept.lastAnswer());
    EXPECT_EQ(kept.lastAnswer()->page, 1);
}

TEST_F(PagedFeedTest, AKeptReloadThatFailsLeavesTheLinesAndAnOvertakenOneIsDropped)
{
    loadTwoPages();
    auto failing = kept.reload();
    server.answer(2, std::nullopt);
    EXPECT_TRUE(kept.error());
    EXPECT_EQ(kept.items().size(), 40);
    EXPECT_EQ(kept.lastAnswer()->page, 2) << "the last answer taken in stays";
    EXPECT_FALSE(kept.loading());

    auto first = kept.reload();
    EXPECT_FALSE(kept.error()) << "a new reload clears the failure";
    auto second = kept.reload();
    ASSERT_EQ(server.calls.size(), 5u);
    // Calls 0 and 1 were the two pages and call 2 the failure, so these two reloads are 3 and 4,
    // answered newest first.
    server.answer(4, pageOf(1, 1, 100, 1));
    server.answer(3, pageOf(1, 1, 900, 3));
    EXPECT_EQ(kept.items(), QList<int>{100});
}

TEST(PagedFeedLifetime, AnAnswerAfterItsPageIsGoneTouchesNothing)
{
    HeldPages server;
    int changes = 0;
    struct Page : QObject
    {
        Page(PagedFeed<FeedAnswer>::Fetch fetch, int* changes) : feed(this, std::move(fetch), [changes] { ++*changes; })
        {}
        PagedFeed<FeedAnswer> feed;
    };
    auto* page = new Page(server.fetch(), &changes);
    auto reloading = page->feed.reload();
    EXPECT_EQ(changes, 1);
    // Call 0 is still suspended here. The counter lives in the test and outlasts the page, so a
    // late callback would show as a second change.
    delete page;
    server.answer(0, pageOf(1, 1, 0, 5));
    EXPECT_EQ(changes, 1);
}

} // namespace
