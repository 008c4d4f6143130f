// A request asked for while the window's first frame is being made waits for the network client,
// which is loaded on the turn after that frame; one ended before it went out is never sent.

#include "core/net/app_network.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "server/loopback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Turns the event loop until done() holds or the limit passes; the final call of done() decides
// the result.
bool spinUntil(const std::function<bool()>& done, int limitMs = 10'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Counts the window's paints, and how many requests the server had when the first came.
class PaintWatch : public QObject
{
public:
    // Only a reference to the server is kept, so the server must outlive the watch.
    PaintWatch(QWidget& window, const LoopbackServer& server) : server_(server) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is tested first, so only paint events raise the count, and the request count is
        // taken at the first paint alone.
        if (event->type() == QEvent::Paint && paints_++ == 0)
            requestsAtFirstPaint_ = server_.requests().size();
        // False lets the event go on to the window, which would otherwise never paint.
        return false;
    }
    int paints() const { return paints_; }
    qsizetype requestsAtFirstPaint() const { return requestsAtFirstPaint_; }

private:
    const LoopbackServer& server_;
    int paints_ = 0;
    // -1 stands for no paint yet, so a check for 0 also fails if the window was never painted.
    qsizetype requestsAtFirstPaint_ = -1;
};

class NetReplyFirstFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.onPath("GET", QStringLiteral("/banners"),
                      [](const LoopbackRequest&) { return LoopbackReply::raw("b"); });
        NetReply::holdUntilFirstFrameForTests(true);
    }
    // The hold is a static switch and would outlast the test, leaving later requests waiting for a
    // frame.
    void TearDown() override { NetReply::holdUntilFirstFrameForTests(false); }

    LoopbackServer server;
};

} // namespace

TEST_F(NetReplyFirstFrame, ARequestBeforeTheFirstFrameGoesOutOnTheTurnAfterIt)
{
    QWidget window;
    window.resize(200, 100);
    // Installed before the window is shown, so the first paint cannot slip past.
    PaintWatch watch(window, server);
    std::unique_ptr<NetReply> reply(
        NetDeadline::get(NetRequest(QUrl(server.baseUrl() + u"/banners"_qs)), NetDeadline::kDefaultLimit));
    // Two turns without a window: a request that waited only for the next turn, and not for a
    // frame, would go out here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(server.requests().size(), 0) << "the request went out before any frame";

    window.show();
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); })) << "the request never went out";
    EXPECT_GE(watch.paints(), 1);
    EXPECT_EQ(watch.requestsAtFirstPaint(), 0) << "the request went out before the first frame";
    EXPECT_EQ(reply->error(), NetReply::NoError);
    EXPECT_EQ(reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), "b");
}

// No window is shown, so the request is still held when the release comes.
TEST_F(NetReplyFirstFrame, AReleaseEndsAWaitingRequestAsCancelledWithoutSendingIt)
{
    std::unique_ptr<NetReply> reply(
        NetDeadline::get(NetRequest(QUrl(server.baseUrl() + u"/banners"_qs)), NetDeadline::kDefaultLimit));
    bool finished = false;
    // Connected before the release, which emits `finished` from within the call.
    QObject::connect(reply.get(), &NetReply::finished, [&finished] { finished = true; });
    AppNetwork::release();

    EXPECT_TRUE(finished) << "the waiter was left suspended";
    EXPECT_TRUE(reply->isFinished());
    EXPECT_TRUE(AppNetwork::endedByRelease(reply.get()));
    EXPECT_EQ(reply->error(), NetReply::OperationCanceledError);
    EXPECT_EQ(NetDeadline::failureText(reply.get()), QStringLiteral("已取消"));
    // Gives a request sent by mistake a turn to reach the server before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 0);
}
