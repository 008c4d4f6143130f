/*
 * Drives HttpWindowsUpdateTransport against loopback servers and checks its rules for addresses,
 * redirects, statuses, sizes, signatures, time limits and cancelling. Except in the trickling
 * case, a test first calls serve(), whose script answers each request by its number and which
 * rebuilds server, endpoints and transport together. The test then runs fetch() or openInstaller()
 * to its end and compares the result or the failure message. The requests recorded by the server
 * show how far the transport went before it stopped.
 */
#include "loopback_http_server.h"
#include "packages/talvo_updater/src/update_errors.h"
#include "packages/talvo_updater/src/update_transport.h"
#include "support/failure_of.h"
#include "support/frame_probe.h"
#include "support/trickling_server.h"
#include "update_test_support.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace talvo {
namespace {

using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ScriptedResponse;
using namespace std::chrono_literals;

const QByteArray kManifestPath = "/downloads/updates/windows/mercavo.signed.json";
const QByteArray kInstallerPath = "/downloads/mercavo_setup.exe";

ScriptedResponse redirectTo(const QByteArray& location, int status = 302)
{
    ScriptedResponse r;
    r.status = status;
    r.headers = {{"location", location}};
    return r;
}

class TransportTest : public ::testing::Test
{
protected:
    // Serves the script: the n-th request gets script(n, request).
    void serve(std::function<ScriptedResponse(int, const RecordedRequest&)> script)
    {
        // The first request gets n = 0. The counter is not reset here, so a test that serves more
        // than once with a script that looks at n has to set count to 0 itself.
        server = std::make_unique<LoopbackHttpServer>(
            [this, script](const RecordedRequest& r) { return script(count++, r); });
        // The port is known only once the server exists, and the transport takes the endpoints
        // when it is built, so these steps must keep this order.
        endpoints = testing::testEndpoints(server->port());
        // The last argument is the time limit for one step. Tests that must not run into it
        // replace the transport with one that has a longer limit.
        transport = std::make_unique<HttpWindowsUpdateTransport>(endpoints, signer.trust(), 800ms);
    }
    QUrl manifestUrl() const { return endpoints.manifestUri(WindowsUpdateProduct::mercavo); }
    QUrl installerUrl() const { return endpoints.installerUris(WindowsUpdateProduct::mercavo).last(); }
    WindowsUpdateConfig config() const { return testing::testConfig(signer.trust(), endpoints); }
    QCoro::Task<QByteArray> fetch() { return transport->fetchManifest(manifestUrl(), token); }

    testing::TestSigner signer;
    // Built for the default endpoints, not for the port of the running server. The tests here only
    // compare it as bytes.
    QByteArray payload = testing::encode(testing::manifestJson());
    std::unique_ptr<LoopbackHttpServer> server;
    WindowsUpdateEndpoints endpoints;
    std::unique_ptr<HttpWindowsUpdateTransport> transport;
    // Shared by the fetches of a test. A cancelled token stays cancelled, so a later fetch needs a
    // new one to succeed.
    UpdateToken token = std::make_shared<UpdateCancellationToken>();
    int count = 0;
};

TEST_F(TransportTest, FollowsRedirectsBackToTheManifestAddressAndSendsItsHeaders)
{
    serve([&](int n, const RecordedRequest&) {
        // Request 0 is redirected with a bare path, requests 1 and 2 with the full address, and
        // request 3 gets the envelope. That covers both forms of Location and makes four requests.
        if (n < 3)
            return redirectTo(n == 0 ? kManifestPath : manifestUrl().toEncoded());
        ScriptedResponse r;
        r.body = signer.envelope(payload);
        return r;
    });
    // The fetch hands back the payload inside the envelope, not the envelope itself.
    EXPECT_EQ(testing::run(fetch()), payload);
    ASSERT_EQ(server->requests().size(), 4);
    for (const RecordedRequest& r : server->requests()) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, kManifestPath);
        EXPECT_EQ(r.header("accept"), "application/json");
        EXPECT_EQ(r.header("accept-encoding"), "identity");
        EXPECT_EQ(r.header("cache-control"), "no-cache");
    }
}

TEST_F(TransportTest, RefusesRedirectsThatLeaveTheChannelOrAreNotCanonical)
{
    const QString outside = QStringLiteral("更新重定向超出官网渠道");
    const QString notCanonical = QStringLiteral("更新重定向地址不是规范地址");
    struct Case
    {
        QByteArray location;
        QString message;
    };
    // The first two are well-formed addresses that lead elsewhere. The others are refused for
    // their spelling alone: "/windows/../windows/", "./" and "%2e" would all lead back to the
    // manifest once resolved or decoded, so the check has to see the Location as it was sent.
    const std::vector<Case> cases = {
        {"/downloads/mercavo_setup.exe", outside},
        {"http://127.0.0.2/downloads/updates/windows/mercavo.signed.json", outside},
        {"/downloads/updates/windows/../windows/mercavo.signed.json", notCanonical},
        {"./mercavo.signed.json", notCanonical},
        {"/downloads/updates/windows/mercavo%2esigned.json", notCanonical},
        {"/downloads/%20mercavo.signed.json", notCanonical},
        {"http://user@127.0.0.1/downloads/updates/windows/mercavo.signed.json", notCanonical},
        {"\\downloads\\updates", notCanonical},
        {"/downloads/updates/windows/mercavo .signed.json", notCanonical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        count = 0;
        serve([&](int, const RecordedRequest&) { return redirectTo(c.location); });
        EXPECT_EQ(failureOf<UpdateException>(fetch()), c.message);
        // Only the original request arrives: the redirect is refused before its target is asked
        // for.
        EXPECT_EQ(server->requests().size(), 1);
    }
}

TEST_F(TransportTest, RefusesARedirectWithoutLocation)
{
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        r.status = 301;
        return r;
    });
    EXPECT_EQ(failureOf<UpdateException>(fetch()), QStringLiteral("更新重定向缺少 Location"));
}

// Qt 6.4 keeps only the last of repeated Location headers before the reply sees them, so the
// transport cannot refuse a redirect for carrying two. What it can do is check the hop it takes:
// whichever Location Qt hands on goes through the same rules as a single one.
TEST_F(TransportTest, OfTwoLocationHeadersOnlyTheLastReachesTheTransportAndIsChecked)
{
    const QByteArray outside = "http://127.0.0.2/downloads/updates/windows/mercavo.signed.json";
    struct Case
    {
        QByteArray first;
        QByteArray last;
        QString failure; // empty: the manifest is fetched
        int requests;
    };
    // With the allowed address last, the hop is taken and the second request gets the manifest.
    // With the outside address last, the fetch stops after the first request, although the header
    // before it was fine.
    const std::vector<Case> cases = {
        {outside, kManifestPath, QString(), 2},
        {kManifestPath, outside, QStringLiteral("更新重定向超出官网渠道"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last.toStdString());
        count = 0;
        serve([&](int n, const RecordedRequest&) {
            ScriptedResponse r;
            if (n == 0) {
                r.status = 302;
                r.headers = {{"location", c.first}, {"location", c.last}};
            } else {
                r.body = signer.envelope(payload);
            }
            return r;
        });
        EXPECT_EQ(failureOf(fetch()), c.failure);
        ASSERT_EQ(server->requests().size(), c.requests);
        for (const RecordedRequest& r : server->requests())
            EXPECT_EQ(r.target, kManifestPath);
    }
}

TEST_F(TransportTest, StopsAtTheSixthRedirect)
{
    // Redirects to the same path for ever, with 303 for even and 308 for odd requests, so both
    // codes count towards one limit. Requests 0 to 4 are followed; the answer to request 5 is the
    // sixth redirect and ends it, which leaves six requests.
    serve([&](int n, const RecordedRequest&) { return redirectTo(kInstallerPath, n % 2 ? 308 : 303); });
    EXPECT_EQ(failureOf<UpdateException>(transport->openInstaller(installerUrl(), token, config())),
              QStringLiteral("更新请求重定向次数过多"));
    EXPECT_EQ(server->requests().size(), 6);
}

TEST_F(TransportTest, AcceptsOnlyStatus200)
{
    // 204 is a success without a body and 304 is no error either, yet both are refused like 404
    // and 500.
    for (int status : {404, 204, 500, 304}) {
        SCOPED_TRACE(status);
        serve([&](int, const RecordedRequest&) {
            ScriptedResponse r;
            r.status = status;
            return r;
        });
        // Stays 0 when the fetch returns normally, so a status that is wrongly accepted fails the
        // comparison after the catch.
        int seen = 0;
        try {
            testing::run(fetch());
        } catch (const UpdateHttpException& e) {
            seen = e.status();
            EXPECT_EQ(e.message(), QStringLiteral("更新请求返回 HTTP ") + QString::number(status));
            EXPECT_EQ(e.address(), manifestUrl().toString());
        }
        EXPECT_EQ(seen, status);
    }
}

TEST_F(TransportTest, CapsTheManifestAtOneMebibyte)
{
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        r.declaredLength = kMaxManifestBytes + 1;
        r.stallAfterBody = true; // the body never comes: the length alone refuses it
        return r;
    });
    EXPECT_EQ(failureOf<UpdateException>(fetch()), QStringLiteral("更新清单超过大小限制"));
    // The server is still holding the reply open, so the drop shows that the refusal also closes
    // the connection.
    EXPECT_TRUE(testing::waitUntil([&] { return server->droppedByClient() == 1; }, 10000));

    // Without a Content-Length there is nothing to refuse in advance, so here the limit has to be
    // applied to the bytes as they arrive. One byte over is enough.
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        r.sendContentLength = false;
        r.body = QByteArray(kMaxManifestBytes + 1, ' ');
        return r;
    });
    EXPECT_EQ(failureOf<UpdateException>(fetch()), QStringLiteral("更新清单超过大小限制"));
}

TEST_F(TransportTest, RefusesAddressesOutsideTheFixedOnesBeforeAnyRequest)
{
    // Would answer any request, so the empty request list at the end shows that the addresses are
    // checked before the network is used.
    serve([&](int, const RecordedRequest&) { return ScriptedResponse{}; });
    QUrl other = manifestUrl();
    // Host, port and path still match; the added query alone makes the address a different one.
    other.setQuery(QStringLiteral("v=1"));
    EXPECT_EQ(failureOf<UpdateException>(transport->fetchManifest(other, token)),
              QStringLiteral("更新清单地址不是 NAS 固定签名地址"));
    QUrl wrongPort = installerUrl();
    wrongPort.setPort(server->port() + 1);
    EXPECT_EQ(failureOf<UpdateException>(transport->openInstaller(wrongPort, token, config())),
              QStringLiteral("安装器地址不属于当前产品的官网渠道"));
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(TransportTest, VerifiesTheEnvelopeItFetched)
{
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        auto e = signer.envelopeJson(payload);
        // Changed after signing. The signature covers only context and payload and so still
        // matches, which leaves the unknown key id as the reason for the refusal.
        e["keyId"] = "another-key-0000000000";
        r.body = testing::encode(e);
        return r;
    });
    EXPECT_EQ(failureOf<UpdateException>(fetch()), QStringLiteral("签名更新清单密钥标识未知"));
}

TEST_F(TransportTest, AStalledServerEndsInATimeOut)
{
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        // The request is accepted but not even a status line comes back, so the 800 ms limit set
        // in serve() has to end the fetch.
        r.stallBeforeHeaders = true;
        return r;
    });
    EXPECT_EQ(failureOf<UpdateException>(fetch()), UpdateTimeoutException().message());

    // Stalling in the middle of an installer body times out the read of the next chunk.
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        r.body = "half";
        r.declaredLength = 8;
        r.stallAfterBody = true;
        return r;
    });
    // Opening succeeds because the headers do arrive; the stall shows only when the body is read.
    // contentLength is the declared 8, although just 4 bytes are sent.
    auto response = testing::run(transport->openInstaller(installerUrl(), token, config()));
    EXPECT_EQ(response.contentLength, 8);
    // value_or turns a body that ends too early into a failed comparison instead of an access to
    // an empty optional.
    EXPECT_EQ(testing::run(response.body->next()).value_or(QByteArray()), "half");
    EXPECT_EQ(failureOf<UpdateException>(response.body->next()), UpdateTimeoutException().message());
}

// Each byte of a trickled manifest satisfies a step; the fetch as a whole still ends after two steps' time.
TEST_F(TransportTest, ATrickledManifestEndsInATimeOutAfterTwoSteps)
{
    constexpr auto kStep = 400ms;
    TricklingServer trickle(40);
    // Does by hand what serve() does, because this server is a different type and the test needs
    // its own step limit.
    endpoints = testing::testEndpoints(trickle.port());
    transport = std::make_unique<HttpWindowsUpdateTransport>(endpoints, signer.trust(), kStep);
    FrameProbe probe;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf<UpdateException>(fetch()), UpdateTimeoutException().message());
    EXPECT_EQ(trickle.answering(), 1);
    // Two steps are 800 ms. The lower bound allows a tenth less, 720 ms, for timer inaccuracy; the
    // upper bound is 1400 ms to leave room for a slow machine.
    EXPECT_GE(clock.elapsed(), 2 * kStep.count() * 9 / 10);
    EXPECT_LT(clock.elapsed(), 2 * kStep.count() + 600);
    EXPECT_LE(probe.largestGapMs(), 50);
}

TEST_F(TransportTest, CancellingEndsAWaitAtOnceAndClosesTheConnection)
{
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        r.stallBeforeHeaders = true;
        // Started from the script, so the request has already reached the server when the cancel
        // comes. The token lives in the fixture and outlasts the timer's short delay.
        QTimer::singleShot(5, [&] { token->cancel(); }); // once the request waits for its answer
        return r;
    });
    // The step limit is far away: only the cancel can end this wait.
    transport = std::make_unique<HttpWindowsUpdateTransport>(endpoints, signer.trust(), 60s);
    // The exception is caught by its type here. If the fetch returned normally the flag would stay
    // false and fail the test.
    bool cancelled = false;
    try {
        testing::run(fetch());
    } catch (const UpdateCancelledException&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(testing::waitUntil([&] { return server->droppedByClient() == 1; }, 10000));
    // The token is still the cancelled one, so a new fetch with it fails in the same way.
    EXPECT_EQ(failureOf<UpdateException>(fetch()), UpdateCancelledException().message());
}

TEST_F(TransportTest, StreamsAnInstallerBodyWithItsLength)
{
    // At 307200 bytes the body is meant to arrive in several pieces; the check for more than one
    // chunk below would fail if it were collected and handed over whole.
    const QByteArray body(300 * 1024, 'x');
    serve([&](int, const RecordedRequest&) {
        ScriptedResponse r;
        r.body = body;
        return r;
    });
    auto response = testing::run(transport->openInstaller(installerUrl(), token, config()));
    EXPECT_EQ(response.contentLength, body.size());
    QByteArray received;
    int chunks = 0;
    // An empty optional marks the end of the body. A failure would be thrown instead and end the
    // test, so a broken download cannot pass for a complete one.
    while (auto chunk = testing::run(response.body->next())) {
        received += *chunk;
        ++chunks;
    }
    response.close();
    EXPECT_EQ(received, body);
    EXPECT_GT(chunks, 1);
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests()[0].header("accept"), "application/octet-stream");
    EXPECT_EQ(server->requests()[0].header("accept-encoding"), "identity");
    // Only the manifest fetch asks for no-cache; the installer request must not carry it.
    EXPECT_FALSE(server->requests()[0].hasHeader("cache-control"));
}

// Drops the result so that waits of different types fit the one function type in the case table
// below. Exceptions still pass through, and the task is taken by value so that it lives in this
// coroutine's frame.
QCoro::Task<void> awaitAndDrop(QCoro::Task<UpdateDownloadResponse> opening)
{
    co_await std::move(opening);
}

QCoro::Task<void> awaitAndDrop(QCoro::Task<QByteArray> fetching)
{
    co_await std::move(fetching);
}

// Holds the response, and so its body reader, while the read waits.
QCoro::Task<void> readNext(UpdateDownloadResponse response)
{
    co_await response.body->next();
}

// A transport that goes ends every wait of its sessions at once with a failure: none is left
// suspended for an event loop that may never turn again, and none reads as an answer.
TEST_F(TransportTest, ATransportThatGoesEndsTheWaitsOfItsSessionsAtOnce)
{
    // Each wait is a function rather than a ready-made task, because it must start only after the
    // loop has set up the server and the transport for its case.
    const struct
    {
        const char* name;
        bool stallAfterBody;
        std::function<QCoro::Task<void>()> wait;
    } cases[] = {
        {"manifest", false, [this] { return awaitAndDrop(fetch()); }},
        {"installer head", false,
         [this] { return awaitAndDrop(transport->openInstaller(installerUrl(), token, config())); }},
        {"installer body", true,
         [this] {
             // This part runs to its end before the wait begins: the response is opened and the
             // first chunk consumed, so the returned task waits for a second chunk that is not
             // coming.
             auto response = testing::run(transport->openInstaller(installerUrl(), token, config()));
             EXPECT_EQ(testing::run(response.body->next()).value_or(QByteArray()), "half");
             return readNext(std::move(response));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied so that the server's script holds its own value instead of a reference to the
        // loop variable.
        const bool afterBody = c.stallAfterBody;
        serve([afterBody](int, const RecordedRequest&) {
            ScriptedResponse r;
            // Exactly one of the two stalls is set: before the headers for the manifest and
            // installer head cases, after "half" for the body case.
            r.stallBeforeHeaders = !afterBody;
            r.stallAfterBody = afterBody;
            r.body = "half";
            r.declaredLength = 8;
            return r;
        });
        // The step limit is far away: only the transport going can end these waits.
        transport = std::make_unique<HttpWindowsUpdateTransport>(endpoints, signer.trust(), 60s);
        bool resumed = false;
        QString failure;
        // The function is a by-value parameter so that it stays in the coroutine's frame across
        // the wait. The two results are references to locals of this loop, so the waiter must have
        // finished before the iteration ends.
        auto waiter = [](std::function<QCoro::Task<void>()> wait, bool& resumed,
                         QString& failure) -> QCoro::Task<void> {
            try {
                co_await wait();
                // Matches no expected message, so a wait that ends with a normal result fails the
                // comparison below.
                failure = QStringLiteral("an answer");
            } catch (const UpdateException& e) {
                failure = e.message();
            }
            resumed = true;
        };
        auto running = waiter(c.wait, resumed, failure);
        // Makes sure the request is out and the waiter is suspended. Otherwise the reset below
        // could find nothing to end and the test would prove nothing.
        ASSERT_TRUE(testing::waitUntil([&] { return server->requests().size() == 1; }));
        ASSERT_FALSE(resumed);

        // Nothing turns the event loop between this line and the check of resumed, so the waiter
        // has to be resumed from within the destructor.
        transport.reset();

        EXPECT_TRUE(resumed) << "the wait was left suspended";
        EXPECT_EQ(failure, QStringLiteral("更新连接已关闭"));
        EXPECT_TRUE(testing::waitUntil([&] { return server->droppedByClient() == 1; }, 10000));
        if (!resumed) {
            // Leave nothing behind that would write into this scope later.
            token->cancel();
            testing::waitUntil([&] { return resumed; }, 10000);
            // The next case needs a token that is not cancelled, or its wait would end for the
            // wrong reason.
            token = std::make_shared<UpdateCancellationToken>();
        }
    }
}

} // namespace
} // namespace talvo
