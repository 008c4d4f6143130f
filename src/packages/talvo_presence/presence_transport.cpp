#include "packages/talvo_presence/presence_transport.h"

#include "packages/talvo_presence/presence_completion.h"
#include "packages/talvo_presence/presence_errors.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <algorithm>

namespace talvo {

PresenceSecurityContext PresenceSecurityContext::fromCertificateBytes(const QByteArray& bytes)
{
    PresenceSecurityContext context;
    context.pinned_ = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (context.pinned_.isEmpty())
        context.pinned_ = QSslCertificate::fromData(bytes, QSsl::Der);
    context.pinned_.removeIf([](const QSslCertificate& c) { return c.isNull(); });
    if (context.pinned_.isEmpty())
        throw PresenceArgumentError(QStringLiteral("certificate"), QString::number(bytes.size()),
                                    QStringLiteral("证书内容无效"));
    return context;
}

bool PresenceSecurityContext::isPinned(const QSslCertificate& peer) const
{
    if (peer.isNull())
        return false;
    const QByteArray der = peer.toDer();
    return std::any_of(pinned_.begin(), pinned_.end(), [&](const QSslCertificate& c) { return c.toDer() == der; });
}

void PresenceSocket::listen(PresenceSocketListener listener)
{
    listener_ = std::move(listener);
    listening_ = true;
    const auto held = std::exchange(held_, {});
    for (const auto& message : held) {
        if (!listening_)
            return;
        if (const auto* bytes = std::get_if<QByteArray>(&message)) {
            if (listener_.binary)
                listener_.binary(*bytes);
        } else if (listener_.text) {
            listener_.text(std::get<QString>(message));
        }
    }
    if (ended_ && listening_ && listener_.ended)
        listener_.ended();
}

void PresenceSocket::deliverBinary(const QByteArray& bytes)
{
    if (!listening_) {
        held_.append(bytes);
        return;
    }
    if (listener_.binary)
        listener_.binary(bytes);
}

void PresenceSocket::deliverText(const QString& text)
{
    if (!listening_) {
        held_.append(text);
        return;
    }
    if (listener_.text)
        listener_.text(text);
}

void PresenceSocket::deliverEnded()
{
    if (ended_)
        return;
    ended_ = true;
    if (listening_ && listener_.ended)
        listener_.ended();
}

namespace {

// Qt WebSockets reports a refused upgrade only in its error text; this is the one place that reads it.
int handshakeStatusOf(const QString& errorText)
{
    static const QRegularExpression re(QStringLiteral("status code: (\\d{3})"));
    const auto match = re.match(errorText);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

class QtPresenceSocket : public PresenceSocket
{
public:
    explicit QtPresenceSocket(PresenceSecurityContext security) : security_(std::move(security))
    {
        QObject::connect(&ws_, &QWebSocket::connected, [this] { onConnected(); });
        QObject::connect(&ws_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this](QAbstractSocket::SocketError) {
                             if (opening_ && !opening_->isDone()) {
                                 const QString text = ws_.errorString();
                                 opening_->complete({false, handshakeStatusOf(text), text});
                             }
                         });
        QObject::connect(&ws_, &QWebSocket::disconnected, [this] {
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
        secure_ = url.scheme() == QLatin1String("wss");
        if (secure_) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // Replacing the list also turns off loading the system roots on demand.
            tls.setCaCertificates(security_.pinned());
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            ws_.setSslConfiguration(tls);
        }
        opening_ = PresenceCompletion<PresenceOpenResult>();
        const auto opened = *opening_;
        ws_.open(request, options);
        co_return co_await opened.wait();
    }

    QString acceptedSubprotocol() const override { return ws_.subprotocol(); }
    bool isOpen() const override { return ws_.state() == QAbstractSocket::ConnectedState; }

    bool sendBinary(const QByteArray& bytes) override
    {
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
        if (opening_ && !opening_->isDone())
            opening_->complete({false, 0, QStringLiteral("握手已中止")});
        ws_.abort();
    }

    int closeCode() const override { return isOpen() ? 0 : static_cast<int>(ws_.closeCode()); }

private:
    void onConnected()
    {
        if (!opening_ || opening_->isDone())
            return;
        // The chain was checked against the pinned roots; the server's own certificate must be one of them too.
        if (secure_ && !security_.isPinned(ws_.sslConfiguration().peerCertificate())) {
            opening_->complete({false, 0, QStringLiteral("服务端证书与固定证书不符")});
            ws_.abort();
            return;
        }
        opening_->complete({true, 101, QString()});
    }

    PresenceSecurityContext security_;
    QWebSocket ws_;
    bool secure_ = false;
    std::optional<PresenceCompletion<PresenceOpenResult>> opening_;
};

} // namespace

std::shared_ptr<PresenceSocket> QtPresenceTransport::createSocket(const PresenceSecurityContext& security)
{
    return std::make_shared<QtPresenceSocket>(security);
}

} // namespace talvo
