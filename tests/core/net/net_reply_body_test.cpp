// A reply that gathers its body takes it in as it comes, into one buffer, however the wire brings it:
// in many pieces, with a length that lies, cut off midway, empty. A cancel ends it with nothing to
// read, and never reports a second error.

#include "core/net/app_network.h"
#include "core/net/net_reply.h"
#include "server/loopback_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <functional>
#include <gtest/gtest.h>

namespace {

// 4,194,304 bytes; a quarter of it is 1,048,576 and a third, rounded down, 1,398,101.
constexpr qint64 kLong = 4 << 20;

// Turns the event loop until done() holds or the limit passes, and asks once more at the end so
// that the last turn counts.
bool spinUntil(const std::function<bool()>& done, int limitMs = 10'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Bytes no two stretches of which are alike, so a piece lost, doubled or misplaced shows.
QByteArray patterned(qint64 size)
{
    // Left uninitialized because the loop writes every byte.
    QByteArray out(size, Qt::Uninitialized);
    // The step of 7 runs through all 26 letters before it repeats, and the second term shifts the
    // run by one letter every 4093 bytes. Byte 0 is 'a' and byte 1 is 'h'; byte 4093 is 'a' again,
    // where the first term alone would give 'z'.
    for (qint64 i = 0; i < size; ++i)
        out[i] = char('a' + (i * 7 + i / 4093) % 26);
    return out;
}

// The warnings Qt's client prints while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        // The list is shared by all logs of the process, so lines of an earlier one are dropped
        // before the handler goes in.
        seen().clear();
        previous_ = qInstallMessageHandler(&WarningLog::collect);
    }
    // Puts back the handler found at construction; logs alive at the same time must therefore end
    // in reverse order.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    QStringList lines() const { return seen(); }

private:
    // A Qt message handler is a plain function pointer and carries no object, so what it collects
    // has to be static.
    static QStringList& seen()
    {
        static QStringList lines;
        return lines;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Lesser messages are dropped, and nothing is passed on to the previous handler while a
        // log is installed.
        if (type == QtWarningMsg || type == QtCriticalMsg)
            seen() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

class NetReplyBody : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.onPath("GET", QStringLiteral("/missing"),
                      [](const LoopbackRequest&) { return LoopbackReply::raw("no such picture", 404); });
    }

    // A gathering GET whose answer is `reply`.
    std::unique_ptr<NetReply> fetch(LoopbackReply reply)
    {
        server.once(QStringLiteral("/body"), std::move(reply));
        std::unique_ptr<NetReply> r(NetReply::get(NetRequest(QUrl(server.baseUrl() + u"/body"_qs))));
        // Called before the event loop turns again, so gathering is on before any of the answer
        // can be read.
        r->gatherBody();
        return r;
    }

    LoopbackServer server;
};

TEST_F(NetReplyBody, ALongBodyIsTakenInAsItComesAndHandedOverWithoutACopy)
{
    // The server stops after a quarter of the body, which lets the test look at the buffer while
    // the reply is still open.
    const QByteArray body = patterned(kLong);
    auto reply = fetch(LoopbackReply::raw(body).pausedAfter(kLong / 4));

    ASSERT_TRUE(spinUntil([&] { return reply->gathered().size() == kLong / 4; }))
        << "what came before the pause was left in the client: " << reply->gathered().size();
    EXPECT_FALSE(reply->isFinished());
    // Room for the whole body from the start means that later pieces need no larger buffer, so the
    // address taken next can stay the same to the end.
    EXPECT_GE(reply->gathered().capacity(), kLong) << "not reserved from the answer's length";
    // Kept only to compare addresses after readAll(); it is not read through.
    const char* buffer = reply->gathered().constData();

    ASSERT_EQ(server.releaseHeld(), 1);
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), NetReply::NoError);
    const QByteArray got = reply->readAll();
    // A plain true or false check, since EXPECT_EQ would print both 4 MiB arrays on a failure.
    EXPECT_TRUE(got == body) << "the body came back altered, " << got.size() << " bytes";
    EXPECT_EQ(got.constData(), buffer) << "the body was moved or copied on its way out";
    EXPECT_TRUE(reply->gathered().isEmpty()) << "the reply still holds a copy";
}

// One way the wire can bring the body. `reply` wraps the body the test made, so that the test can
// compare against the same bytes.
struct Wire
{
    const char* name;
    std::function<LoopbackReply(const QByteArray& body)> reply;
    NetReply::NetworkError error;
    qint64 bytes; // of the body handed over; -1: all of it
};

// GoogleTest finds this by argument type and prints the name; otherwise it would dump the bytes of
// the struct.
void PrintTo(const Wire& w, std::ostream* out)
{
    *out << w.name;
}

class NetReplyWire : public NetReplyBody, public ::testing::WithParamInterface<Wire>
{};

TEST_P(NetReplyWire, HandsOverWhatCameAndTellsWhetherItIsAll)
{
    const Wire& w = GetParam();
    const QByteArray body = patterned(kLong);
    auto reply = fetch(w.reply(body));
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), w.error) << reply->errorString().toStdString();
    const QByteArray got = reply->readAll();
    // -1 expects everything, even beside an error: a body can come in full and still be short of
    // its promised length.
    const QByteArray expected = w.bytes < 0 ? body : body.first(w.bytes);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the bytes came back altered";
}

// The end depends on what the head promised. Without a length, the close of the connection ends
// the body and is no error. A length of 2,097,152 before 4 MiB gives just that many bytes. A
// length above what arrives makes the close an error, yet the bytes that came are still handed
// over.
INSTANTIATE_TEST_SUITE_P(
    Bodies, NetReplyWire,
    ::testing::Values(
        Wire{"withoutALength", [](const QByteArray& b) { return LoopbackReply::raw(b).sayingLength(-1); },
             NetReply::NoError, -1},
        Wire{"lengthShorterThanTheBody",
             [](const QByteArray& b) { return LoopbackReply::raw(b).sayingLength(kLong / 2).cutAfterBytes(kLong); },
             NetReply::NoError, kLong / 2},
        // Nothing is reserved for what is only promised.
        Wire{"lengthOfAPetabyte",
             [](const QByteArray& b) {
                 // The shift is done in 64 bits, as 1 << 50 would overflow an int.
                 return LoopbackReply::raw(b).sayingLength(qint64(1) << 50).cutAfterBytes(kLong);
             },
             NetReply::RemoteHostClosedError, -1},
        Wire{"cutOffMidway", [](const QByteArray& b) { return LoopbackReply::raw(b).cutAfterBytes(kLong / 3); },
             NetReply::RemoteHostClosedError, kLong / 3},
        Wire{"empty", [](const QByteArray&) { return LoopbackReply::raw(""); }, NetReply::NoError, 0},
        Wire{"emptyWithoutALength", [](const QByteArray&) { return LoopbackReply::raw("").sayingLength(-1); },
             NetReply::NoError, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetReplyBody, ACancelMidwayLeavesNothingToReadButWhatTheHeadSaid)
{
    // Stopping after a quarter ensures that the head and some bytes are in when the cancel comes.
    auto reply = fetch(LoopbackReply::raw(patterned(kLong)).pausedAfter(kLong / 4).withHeader("X-Shop", "7"));
    ASSERT_TRUE(spinUntil([&] { return reply->gathered().size() == kLong / 4; }));
    int finished = 0;
    QObject::connect(reply.get(), &NetReply::finished, [&finished] { ++finished; });

    // `finished` is emitted inside this call, so the checks below need no turn of the event loop.
    // The bytes gathered so far are given up, while status and headers stay readable.
    reply->abort();
    EXPECT_EQ(finished, 1) << "a cancel tells at once";
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), NetReply::OperationCanceledError);
    EXPECT_TRUE(reply->gathered().isEmpty()) << "a cancelled reply kept its bytes";
    EXPECT_TRUE(reply->readAll().isEmpty());
    EXPECT_EQ(reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->rawHeader("x-shop"), "7");

    // The held rest may still arrive after the cancel; it must not end the reply a second time.
    server.releaseHeld();
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
}

// A reply cancelled once its failure has come (a picture whose view goes while the server's 404
// is on its way) keeps that failure, tells its end once and has Qt report no second error.
TEST_F(NetReplyBody, ACancelAfterTheFailureCameReportsNoSecondError)
{
    // Installed before the request so that no warning of this reply is missed.
    WarningLog log;
    std::unique_ptr<NetReply> reply(NetReply::get(NetRequest(QUrl(server.baseUrl() + u"/missing"_qs))));
    QNetworkReply* client = nullptr;
    // The client's own reply is looked up among the manager's children by URL. Finished ones are
    // passed over, since an older reply to the same URL may still await deletion.
    for (QNetworkReply* r : AppNetwork::manager().findChildren<QNetworkReply*>()) {
        if (r->url() == reply->url() && !r->isFinished())
            client = r;
    }
    ASSERT_NE(client, nullptr) << "the request did not go out on the shared client";
    bool cancelled = false;
    // Qt calls slots in the order they were connected, so whatever get() connected to this signal
    // runs first and has taken the 404 before this handler cancels.
    QObject::connect(client, &QNetworkReply::errorOccurred, client, [&] {
        cancelled = true;
        // Cancels from inside the client's error signal, before the client has announced its end.
        reply->abort();
    });
    int finished = 0;
    QObject::connect(reply.get(), &NetReply::finished, [&finished] { ++finished; });

    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    ASSERT_TRUE(cancelled);
    // The client's own end of the reply comes after the cancel: let it.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reply->error(), NetReply::ContentNotFoundError) << "the failure that came first is the reply's";
    EXPECT_EQ(reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt(), 404);
    EXPECT_TRUE(reply->readAll().isEmpty());
    // Qt's warning about setting a reply's error twice contains this phrase; other warnings do not
    // fail the test.
    EXPECT_TRUE(log.lines().filter(u"only be called once"_qs).isEmpty()) << log.lines().join(u'\n').toStdString();
}

} // namespace
