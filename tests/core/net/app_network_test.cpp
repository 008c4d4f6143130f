// The program's network manager going away while requests are still open: every waiter resumes with
// a failure at once, none is left suspended, and the next request gets a new manager.

#include "core/app/deploy_settings.h"
#include "core/net/api.h"
#include "core/net/api_answer_lost.h"
#include "core/net/app_network.h"
#include "core/net/plain_get.h"
#include "loopback_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Accepts every connection, reads what comes and never answers.
class SilentServer
{
public:
    // Listens on whatever free port the system gives, so baseUrl() is right only once the
    // constructor has run.
    SilentServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // The socket is the connection's context, so the handler goes away with it.
                // Counting the bytes is how a test learns that a request has really arrived.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { received_ += s->readAll().size(); });
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    qint64 received() const { return received_; }

private:
    QTcpServer server_;
    qint64 received_ = 0;
};

// Runs the event loop in short turns until done() holds or the limit passes. The last call of
// done() decides the result, so a condition met in the final turn still counts.
bool spinUntil(const std::function<bool()>& done, int limitMs = 10'000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// How one waiter ended. `resumed` is kept apart from the rest because a waiter that failed and one
// still suspended both have `succeeded` false.
struct Outcome
{
    bool resumed = false;
    bool succeeded = false;
    bool answerLost = false;
    QString message;
};

class AppNetworkTest : public LoopbackTest
{
protected:
    SilentServer silent;
};

TEST_F(AppNetworkTest, ReleasingTheManagerEndsEveryOpenRequestWithAFailureAtOnce)
{
    const struct
    {
        const char* name;
        std::function<QCoro::Task<void>()> request;
        // A null text means that the message is not compared, as for the plain GET.
        QString message;
        bool answerLost;
    } cases[] = {
        {"signed call",
         [] { return [](QString code) -> QCoro::Task<void> { co_await Api::call(code); }(QStringLiteral("2100132")); },
         QStringLiteral("已取消"), true},
        {"JSON request",
         [this] {
             // The URL is passed as an argument and not captured: the inner lambda is a temporary
             // that dies with the full expression, while a parameter lives in the coroutine's
             // frame as long as the request is open.
             return [](QString url) -> QCoro::Task<void> {
                 // Named locals stay in the coroutine's frame across the suspension, so a
                 // reference to them held by the pending request remains valid.
                 const std::optional<JsonMap> body = JsonMap{{QStringLiteral("a"), 1}};
                 const Api::Headers headers;
                 co_await Api::sendJson(QByteArrayLiteral("POST"), url, body, headers);
             }(silent.baseUrl() + QStringLiteral("/json"));
         },
         QStringLiteral("已取消"), false},
        {"upload",
         [] {
             return []() -> QCoro::Task<void> {
                 const JsonMap fields;
                 co_await Api::upload(QByteArray(64, 'j'), fields, QStringLiteral("a.jpg"));
             }();
         },
         QStringLiteral("已取消"), false},
        {"plain GET",
         [this] {
             return [](QUrl url) -> QCoro::Task<void> {
                 const JsonMap query;
                 co_await PlainGet::get(url, query, std::chrono::seconds(60));
             }(QUrl(silent.baseUrl() + QStringLiteral("/plain")));
         },
         QString(), false},
    };
    // The signed call and the upload name no address of their own; this sends them to the silent
    // server.
    DeploySettings::override(DeploySettings::kBusinessServerBase, silent.baseUrl());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        // Takes the request by value, so the frame owns it while suspended. The outcome is only
        // referenced and must outlive the task, which is why it is declared before `running`.
        auto waiter = [](std::function<QCoro::Task<void>()> request, Outcome& out) -> QCoro::Task<void> {
            try {
                co_await request();
                out.succeeded = true;
            } catch (const ApiAnswerLost& e) {
                out.answerLost = true;
                out.message = e.message();
            } catch (const ApiException& e) {
                out.message = e.message();
            } catch (const std::exception&) {}
            out.resumed = true;
        };
        // The count runs on over all cases, so each compares with its own start: if earlier
        // requests left 300 bytes, this one has arrived at 301 or more.
        const qint64 before = silent.received();
        auto running = waiter(c.request, outcome);
        // Without this wait the release could meet a request that is not yet on the wire, and the
        // lost answer of the signed call would not be put to the test.
        ASSERT_TRUE(spinUntil([&] { return silent.received() > before; })) << "the request never reached the server";
        ASSERT_FALSE(outcome.resumed);

        AppNetwork::release();

        // Without another turn of the event loop: at the application's end none comes.
        EXPECT_TRUE(outcome.resumed) << "the waiter was left suspended";
        EXPECT_FALSE(outcome.succeeded);
        if (!c.message.isNull()) {
            EXPECT_EQ(outcome.message, c.message);
        }
        EXPECT_EQ(outcome.answerLost, c.answerLost) << "a call cut off on its way may have been acted on";
    }
}

TEST_F(AppNetworkTest, AfterAReleaseTheNextRequestGoesOutOnANewManager)
{
    // Makes sure there is a manager for the first release to end.
    AppNetwork::manager();
    AppNetwork::release();
    AppNetwork::release(); // a second release with nothing open does nothing
    server.on(QStringLiteral("2100132"), [](const LoopbackRequest&) { return LoopbackReply::ok(7); });

    EXPECT_EQ(awaitTask(Api::call(QStringLiteral("2100132"))), Json(7));
    // Exactly one request shows that the answer came from the server and at the first attempt.
    EXPECT_EQ(server.requestsFor(QStringLiteral("2100132")).size(), 1);
}

} // namespace
