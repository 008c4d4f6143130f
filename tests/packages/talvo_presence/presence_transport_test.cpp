/*
 * Runs the presence client and its sockets against real servers on the loopback address: secure
 * WebSocket servers with a pinned or a foreign certificate, and a plain TCP server that refuses
 * the upgrade. Client and server share one event loop, so tests wait with await or qWaitFor, which
 * keep it turning; a blocking wait would stall both sides. The certificates are made once for the
 * whole suite, and the client trusts only the pinned one. A client is disposed before it is
 * destroyed.
 */
#include "core/platform/data_module.h"
#include "packages/talvo_presence/presence_client.h"
#include "packages/talvo_presence/presence_transport.h"
#include "packages/talvo_presence/presence_web_socket.h"
#include "presence_test_support.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

using namespace talvo;
using namespace presence_test;
using talvo::presence::v2::Frame;

namespace {

// Both parts are PEM text as read from the files, and are empty if openssl could not make them.
struct TestCertificate
{
    QByteArray certificate;
    QByteArray key;
};

// A fresh self-signed certificate for 127.0.0.1, made with the openssl tool.
TestCertificate makeCertificate(const QTemporaryDir& dir, const QString& name)
{
    const QString cert = dir.filePath(name + ".crt");
    const QString key = dir.filePath(name + ".key");
    QProcess openssl;
    // The key is left without a passphrase, so QSslKey can load it directly, and it is an elliptic
    // curve key because LoopbackServer reads it as QSsl::Ec. The address is given as an
    // alternative name since the tests connect to an IP address and not to a host name.
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    // Blocks for up to 20 seconds. If the tool is absent, the files cannot be opened and empty
    // arrays are returned; the first test checks for that.
    openssl.waitForFinished(20000);
    QFile c(cert), k(key);
    c.open(QIODevice::ReadOnly);
    k.open(QIODevice::ReadOnly);
    return {c.readAll(), k.readAll()};
}

// A loopback presence server in secure mode.
class LoopbackServer
{
public:
    LoopbackServer(const TestCertificate& identity, bool offerSubprotocol)
        : server_("presence-test", QWebSocketServer::SecureMode)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(identity.certificate, QSsl::Pem));
        tls.setPrivateKey(QSslKey(identity.key, QSsl::Ec, QSsl::Pem));
        // The server asks clients for no certificate; trust is tested from the client's side only.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        // Without this the WebSocket handshake still completes, but no subprotocol is agreed,
        // which is the case a client has to detect.
        if (offerSubprotocol)
            server_.setSupportedSubprotocols({PresenceClient::kSubprotocol});
        QObject::connect(&server_, &QWebSocketServer::newConnection, [this] {
            QWebSocket* peer = server_.nextPendingConnection();
            peers.append(peer);
            QObject::connect(peer, &QWebSocket::binaryMessageReceived,
                             [this](const QByteArray& bytes) { received.append(bytes); });
            // Code and reason are copied at once, so a test can read them without touching the
            // peer.
            QObject::connect(peer, &QWebSocket::disconnected, [this, peer] {
                closeCode = peer->closeCode();
                closeReason = peer->closeReason();
            });
        });
        // Port 0 lets the system pick a free one, so servers do not collide; url() asks for the
        // port that was chosen.
        server_.listen(QHostAddress::LocalHost, 0);
    }

    // The server hands its connections over: they are ours to delete.
    ~LoopbackServer()
    {
        for (QWebSocket* peer : std::as_const(peers)) {
            // Deleting an open socket can emit disconnected, and the handler would then write into
            // a server that is being destroyed, so the signals are cut first.
            QObject::disconnect(peer, nullptr, nullptr, nullptr);
            delete peer;
        }
    }
    // The handlers hold this pointer, so a copy would leave them writing to the first object.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    QUrl url() const { return QUrl(QStringLiteral("wss://127.0.0.1:%1/v1/presence/device").arg(server_.serverPort())); }

    QList<QWebSocket*> peers;
    QByteArrayList received;
    // 0 means that no close has been seen yet; tests wait for it to change.
    int closeCode = 0;
    QString closeReason;

private:
    QWebSocketServer server_;
};

class TransportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        pinned = makeCertificate(*dir, "pinned");
        stranger = makeCertificate(*dir, "stranger");
    }
    static void TearDownTestSuite() { delete dir; }

    // Runs after the test body, whose local server is already gone by then. Disposal is awaited so
    // that the client's work has ended before the object is deleted.
    ~TransportTest() override
    {
        if (client)
            await(client->dispose());
    }

    void makeClient(const QUrl& url)
    {
        // Trust is set up once and captured with the address, so each request for a configuration
        // gets the same pin and a newly built registration. A client that is already there must be
        // disposed before this call, since assigning replaces it.
        const auto trust = PresenceSecurityContext::fromCertificateBytes(pinned.certificate);
        client = std::make_unique<PresenceClient>([url, trust]() -> QCoro::Task<PresenceConnectionConfig> {
            co_return PresenceConnectionConfig(url, trust, registration());
        });
    }

    // A pointer, so that the folder is created in the suite's set-up and removed with its keys in
    // the tear-down, not when the program starts and ends.
    static inline QTemporaryDir* dir = nullptr;
    static inline TestCertificate pinned;
    static inline TestCertificate stranger;
    std::unique_ptr<PresenceClient> client;
};

} // namespace

TEST_F(TransportTest, PinnedCertificateConnectsAndSendsRegisterThenPing)
{
    ASSERT_FALSE(pinned.certificate.isEmpty()) << "openssl did not make a certificate";
    LoopbackServer server(pinned, true);
    makeClient(server.url());
    await(client->start());
    // Two frames are awaited because their order is the point: the registration has to arrive
    // before the first ping.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received.size() >= 2; }, 10000));
    EXPECT_EQ(parse(server.received.at(0)).payload_case(), Frame::kRegister);
    EXPECT_EQ(parse(server.received.at(1)).payload_case(), Frame::kPing);
    // The server sends no frame of its own, so the client reaches this state without waiting for a
    // pong.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->state() == PresenceConnectionState::connected; }, 5000));

    // The server's close code reaches the client: 4409 stops it.
    server.peers.first()->close(static_cast<QWebSocketProtocol::CloseCode>(4409), "replaced");
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->state() == PresenceConnectionState::stopped; }, 5000));
}

// The program's library has no socket of its own and loads the module's: it connects, passes
// frames both ways and trusts only the pinned certificate as the socket linked in does.
TEST_F(TransportTest, TheModuleSocketTalksToThePinnedServerAndRefusesAnother)
{
    QString error;
    // The module hands back a bare address, so the cast must match the signature of the entry
    // function; a failed load gives null and a text in error.
    const auto make = reinterpret_cast<PresenceWebSocketEntry>(
        DataModule::load(QStringLiteral(TESSARO_PRESENCE_WEB_SOCKET_MODULE), kPresenceWebSocketEntry, &error));
    ASSERT_NE(make, nullptr) << error.toStdString();
    const PresenceSecurityContext security = PresenceSecurityContext::fromCertificateBytes(pinned.certificate);
    {
        LoopbackServer server(pinned, true);
        const std::shared_ptr<PresenceSocket> socket = make(security);
        const PresenceOpenResult result = await(socket->open(server.url(), PresenceClient::kSubprotocol, {}));
        ASSERT_TRUE(result.opened) << result.error.toStdString();
        EXPECT_TRUE(socket->isOpen());
        EXPECT_EQ(socket->acceptedSubprotocol(), PresenceClient::kSubprotocol);
        // The client can finish opening before the server has handled its new connection, so the
        // list of peers may still be empty here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.peers.isEmpty(); }, 10000));
        // Whether they come before anyone listens (held back) or after, they are handed over in order.
        server.peers.first()->sendBinaryMessage("first");
        server.peers.first()->sendBinaryMessage("second");
        EXPECT_TRUE(socket->sendBinary("frame"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, 10000));
        EXPECT_EQ(server.received.first(), "frame");
        QByteArrayList got;
        bool ended = false;
        // The callbacks are set late on purpose: the socket has to keep messages that came earlier
        // and deliver them now. Both must arrive once and in the order sent.
        socket->listen({[&](const QByteArray& bytes) { got << bytes; }, {}, [&] { ended = true; }});
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 10000));
        EXPECT_EQ(got, QByteArrayList({"first", "second"}));
        server.peers.first()->close(static_cast<QWebSocketProtocol::CloseCode>(4409), "replaced");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        // The close code has to be readable by the time the end is reported, since this check
        // follows directly.
        EXPECT_EQ(socket->closeCode(), 4409);
    }
    {
        // Same security context and same address, but another key. Both certificates carry the
        // same subject and alternative name, so only the pin can tell them apart.
        LoopbackServer server(stranger, true);
        const std::shared_ptr<PresenceSocket> socket = make(security);
        const PresenceOpenResult result = await(socket->open(server.url(), PresenceClient::kSubprotocol, {}));
        EXPECT_FALSE(result.opened);
        EXPECT_FALSE(socket->isOpen());
        EXPECT_TRUE(server.received.isEmpty());
    }
}

TEST_F(TransportTest, AnotherSelfSignedCertificateIsRefused)
{
    LoopbackServer server(stranger, true);
    QtPresenceTransport transport;
    auto socket = transport.createSocket(PresenceSecurityContext::fromCertificateBytes(pinned.certificate));
    const PresenceOpenResult result = await(socket->open(server.url(), PresenceClient::kSubprotocol, {}));
    EXPECT_FALSE(result.opened);
    // The connection ends during the TLS handshake, before any HTTP reply, so there is no status
    // to report and 0 stands for that.
    EXPECT_EQ(result.httpStatus, 0);
    EXPECT_FALSE(socket->isOpen());
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(TransportTest, ServerWithoutTheSubprotocolIsClosedWith1002)
{
    LoopbackServer server(pinned, false);
    makeClient(server.url());
    await(client->start());
    // The connection itself succeeds here, and it is the client that ends it. 1002 is the
    // WebSocket code for a protocol error, and the empty list below shows that no registration was
    // sent before the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closeCode != 0; }, 10000));
    EXPECT_EQ(server.closeCode, 1002);
    EXPECT_EQ(server.closeReason, "未协商 protobuf 协议");
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(TransportTest, RefusedUpgradeReportsItsHttpStatus)
{
    // Each status is tried twice: on a bare socket, to see the number reported, and then through
    // the client, to see the state it leads to.
    for (const int status : {401, 403, 500}) {
        SCOPED_TRACE(status);
        // A plain TCP server is enough, because the refusal is a fixed HTTP reply and no WebSocket
        // is ever set up.
        QTcpServer http;
        ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&http, &QTcpServer::newConnection, [&] {
            QTcpSocket* peer = http.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [peer, status] {
                peer->readAll();
                peer->write(QStringLiteral("HTTP/1.1 %1 Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                                .arg(status)
                                .toLatin1());
                // Qt sends what is still waiting to be written before it closes, so the reply is
                // not lost.
                peer->disconnectFromHost();
            });
        });
        // The address uses ws, without TLS, which is why the socket below gets an empty security
        // context.
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/v1/presence/device").arg(http.serverPort()));
        QtPresenceTransport transport;
        auto socket = transport.createSocket({});
        const PresenceOpenResult result = await(socket->open(url, PresenceClient::kSubprotocol, {}));
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.httpStatus, status);

        makeClient(url);
        await(client->start());
        // A server error may pass, so the client tries again; 401 and 403 refuse the registration
        // itself and lead to the unauthorized state.
        if (status == 500) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return client->state() == PresenceConnectionState::reconnecting; }, 5000));
        } else {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return client->state() == PresenceConnectionState::unauthorized; }, 5000));
        }
        // The client must end before this round's server goes out of scope and the next round
        // makes a new one. Resetting the pointer also keeps the fixture's destructor from
        // disposing it a second time.
        await(client->dispose());
        client.reset();
    }
}
