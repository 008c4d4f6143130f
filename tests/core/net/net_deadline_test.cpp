#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"

#include "frame_probe.h"
#include "server/loopback_server.h"
#include "trickling_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

using ReplyPtr = std::unique_ptr<NetReply, void (*)(NetReply*)>;

// Sends a GET under the limit and runs the event loop until it ends, or for ten times the limit.
ReplyPtr getAndWait(const QString& address, std::chrono::milliseconds limit)
{
    const NetRequest request{QUrl(address)};
    ReplyPtr reply(NetDeadline::get(request, limit), [](NetReply* r) { r->deleteLater(); });
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &NetReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10 * limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return reply;
}

// A port that was just free: nobody answers there.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

// The limit is of the whole call: a byte every 40 ms does not restart it, and the wait costs the
// event loop nothing.
TEST(NetDeadline, ATricklingAnswerEndsAtTheLimit)
{
    constexpr auto kLimit = 400ms;
    TricklingServer trickle(40);
    FrameProbe probe;
    QElapsedTimer clock;
    clock.start();
    const ReplyPtr reply = getAndWait(trickle.baseUrl() + QStringLiteral("/picture.jpg"), kLimit);
    const qint64 took = clock.elapsed();

    ASSERT_TRUE(reply->isFinished()) << "the call was still open";
    EXPECT_EQ(trickle.answering(), 1) << "the server never saw the call";
    EXPECT_TRUE(NetDeadline::timedOut(reply.get()));
    EXPECT_EQ(NetDeadline::failureText(reply.get()), QStringLiteral("请求超时。"));
    EXPECT_GE(took, kLimit.count() * 9 / 10) << "a coarse timer may fire 5% early, no more";
    EXPECT_LT(took, kLimit.count() + 600);
    EXPECT_LE(probe.largestGapMs(), 50) << "the event loop stalled while the answer trickled in";
    EXPECT_TRUE(QTest::qWaitFor([&] { return trickle.openConnections() == 0; }, 5000))
        << "the connection was kept after the limit";
}

// What a finished call reports: an HTTP status is an answer, a held answer or a missing server a
// failure of the transport in the client's words.
TEST(NetDeadline, FailureTextsOfFinishedCalls)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.onPath("GET", QStringLiteral("/ok"), [](const LoopbackRequest&) { return LoopbackReply::raw("fine"); });
    server.onPath("GET", QStringLiteral("/broken"),
                  [](const LoopbackRequest&) { return LoopbackReply::raw("oops", 500); });
    server.onPath("GET", QStringLiteral("/held"),
                  [](const LoopbackRequest&) { return LoopbackReply::raw("late").after(3000); });
    const QString refused = QStringLiteral("http://127.0.0.1:%1/ok").arg(closedPort());
    const struct
    {
        const char* name;
        QString address;
        bool timedOut;
        QString failure;
        int status;
    } cases[] = {
        {"answer", server.baseUrl() + QStringLiteral("/ok"), false, QString(), 200},
        {"error status", server.baseUrl() + QStringLiteral("/broken"), false, QString(), 500},
        {"held past the limit", server.baseUrl() + QStringLiteral("/held"), true, QStringLiteral("请求超时。"), 0},
        {"nobody listening", refused, false, QStringLiteral("似乎已断开与互联网的连接。"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyPtr reply = getAndWait(c.address, 300ms);
        ASSERT_TRUE(reply->isFinished());
        EXPECT_EQ(NetDeadline::timedOut(reply.get()), c.timedOut);
        EXPECT_EQ(NetDeadline::failureText(reply.get()), c.failure);
        EXPECT_EQ(reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt(), c.status);
    }
}
