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
    bool hasMore() const { return !items.isEmpty() && page < totalPages; }
};

FeedAnswer pageOf(qint64 page, qint64 totalPages, int first, int count)
{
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
        std::optional<FeedAnswer> answer;
        bool resumed = false;
    };

    PagedFeed<FeedAnswer>::Fetch fetch()
    {
        return [this](int page) -> QCoro::Task<FeedAnswer> {
            const size_t index = calls.size();
            Call& call = calls.emplace_back();
            call.page = page;
            call.gate = std::make_unique<QTimer>();
            call.gate->setSingleShot(true);
            QTimer* gate = call.gate.get();
            co_await qCoro(gate, &QTimer::timeout);
            Call& answered = calls[index];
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
        for (int turn = 0; turn < 1000 && !call.resumed; ++turn)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(call.resumed);
    }

    std::deque<Call> calls;
};

class PagedFeedTest : public ::testing::Test
{
protected:
    QObject owner;
    HeldPages server;
    int changes = 0;
    PagedFeed<FeedAnswer> feed{&owner, server.fetch(), [this] { ++changes; }};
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
    delete page;
    server.answer(0, pageOf(1, 1, 0, 5));
    EXPECT_EQ(changes, 1);
}

} // namespace
