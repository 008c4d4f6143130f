// The presence channel's socket over Qt WebSockets: the one user of Qt WebSockets, a module of the
// data folder loaded when the first connection is made (linked into the library for the tests).

#include "packages/talvo_presence/presence_web_socket.h"
#include "packages/talvo_presence/presence_completion.h"
#include "packages/talvo_presence/presence_transport.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

namespace talvo {

namespace {

// Qt WebSockets reports a refused upgrade only in its error text; this is the one place that reads it.
int handshakeStatusOf(const QString& errorText)
{
    // Exactly three digits are captured, so "status code: 403" gives 403; a text without the
    // phrase gives 0, meaning no HTTP answer was read.
    static const QRegularExpression re(QStringLiteral("status code: (\\d{3})"));
    const auto match = re.match(errorText);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Turns QWebSocket signals into one awaited open result followed by deliveries to the base class.
// Connected, error, disconnected and abort() can each settle an attempt; the isDone checks let the
// first one win.
class QtPresenceSocket : public PresenceSocket
{
public:
    explicit QtPresenceSocket(PresenceSecurityContext security) : security_(std::move(security))
    {
        QObject::connect(&ws_, &QWebSocket::connected, [this] { onConnected(); });
        QObject::connect(&ws_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this](QAbstractSocket::SocketError) {
                             // Once the attempt is settled, errors are ignored here; the end of
                             // the connection is reported through disconnected.
                             if (opening_ && !opening_->isDone()) {
                                 const QString text = ws_.errorString();
                                 opening_->complete({false, handshakeStatusOf(text), text});
                             }
                         });
        QObject::connect(&ws_, &QWebSocket::disconnected, [this] {
            // Settles a pending open first, so its waiter is not left hanging when the connection
            // drops during the handshake.
            if (opening_ && !opening_->isDone())
                opening_->complete({false, 0, QStringLiteral("连接已断开")});
            deliverEnded();
        });
        QObject::connect(&ws_, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { deliverBinary(bytes); });
        QObject::connect(&ws_, &QWebSocket::textMessageReceived, [this](const QString& text) { deliverText(text); });
    }

    ~QtPresenceSocket() override
    {
        // Must come before abort(), which can emit disconnected at once and would run the handlers
        // on a half-destroyed object.
        QObject::disconnect(&ws_, nullptr, nullptr, nullptr);
        ws_.abort();
    }

    QCoro::Task<PresenceOpenResult> open(const QUrl& url, const QString& subprotocol,
                                         const QMap<QString, QString>& headers) override
    {
        QNetworkRequest request(url);
        for (auto it = headers.begin(); it != headers.end(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({subprotocol});
        // Kept for onConnected, which checks the peer certificate only for wss.
        secure_ = url.scheme() == QLatin1String("wss");
        if (secure_) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // Replacing the list also turns off loading the system roots on demand.
            tls.setCaCertificates(security_.pinned());
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            ws_.setSslConfiguration(tls);
        }
        // Has to be in place before ws_.open, because the signal handlers settle the attempt
        // through this member.
        opening_ = PresenceCompletion<PresenceOpenResult>();
        const auto opened = *opening_;
        ws_.open(request, options);
        // The coroutine waits on its own copy while the handlers complete the member, so both must
        // share one state. Read the reference parameters only above this line: the caller's
        // arguments may be gone after the suspension.
        co_return co_await opened.wait();
    }

    QString acceptedSubprotocol() const override { return ws_.subprotocol(); }
    bool isOpen() const override { return ws_.state() == QAbstractSocket::ConnectedState; }

    bool sendBinary(const QByteArray& bytes) override
    {
        // A partial write counts as failure, as does a socket that is not connected.
        return isOpen() && ws_.sendBinaryMessage(bytes) == bytes.size();
    }

    void close(int code, const QString& reason) override
    {
        if (ws_.state() == QAbstractSocket::UnconnectedState)
            return;
        ws_.close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
    }

    void abort() override
    {
        // Settled before the socket is aborted, so the waiter gets this reason and not the one
        // from the disconnected handler.
        if (opening_ && !opening_->isDone())
            opening_->complete({false, 0, QStringLiteral("握手已中止")});
        ws_.abort();
    }

    int closeCode() const override { return isOpen() ? 0 : static_cast<int>(ws_.closeCode()); }

private:
    void onConnected()
    {
        // Ignores a connected signal for an attempt that was already settled, for example by
        // abort().
        if (!opening_ || opening_->isDone())
            return;
        // The chain was checked against the pinned roots; the server's own certificate must be one of them too.
        if (secure_ && !security_.isPinned(ws_.sslConfiguration().peerCertificate())) {
            // Completing before the abort keeps the certificate mismatch as the reported error. A
            // missing peer certificate is null, which isPinned rejects, so it ends here too.
            opening_->complete({false, 0, QStringLiteral("服务端证书与固定证书不符")});
            ws_.abort();
            return;
        }
        // 101 is the HTTP status of a successful WebSocket upgrade.
        opening_->complete({true, 101, QString()});
    }

    PresenceSecurityContext security_;
    QWebSocket ws_;
    bool secure_ = false;
    // Empty until the first open(), hence the check before every use.
    std::optional<PresenceCompletion<PresenceOpenResult>> opening_;
};

} // namespace

} // namespace talvo

// C linkage keeps the symbol name unmangled so it can be looked up by name at run time. The
// signature still uses C++ types, so the module and its loader need matching compiler and library
// ABIs.
extern "C" Q_DECL_EXPORT std::shared_ptr<talvo::PresenceSocket>
tessaroPresenceWebSocket(const talvo::PresenceSecurityContext& security)
{
    return std::make_shared<talvo::QtPresenceSocket>(security);
}
