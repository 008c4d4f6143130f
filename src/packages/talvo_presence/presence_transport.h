#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <variant>

namespace talvo {

// The TLS trust of one connection: exactly the pinned server certificates, never the system roots.
class PresenceSecurityContext
{
public:
    PresenceSecurityContext() = default;
    // PEM or DER bytes; throws PresenceArgumentError when they hold no certificate.
    static PresenceSecurityContext fromCertificateBytes(const QByteArray& bytes);

    // Used only where the socket is (its module, the tests): the library itself keeps the bytes.
    QList<QSslCertificate> pinned() const
    {
        QList<QSslCertificate> out;
        for (const QByteArray& der : pinnedDer_)
            out << QSslCertificate(der, QSsl::Der);
        return out;
    }
    bool isPinned(const QSslCertificate& peer) const { return !peer.isNull() && pinnedDer_.contains(peer.toDer()); }

private:
    QList<QByteArray> pinnedDer_;
};

struct PresenceSocketListener
{
    std::function<void(const QByteArray&)> binary;
    std::function<void(const QString&)> text;
    std::function<void()> ended;
};

// One WebSocket connection. Messages and the end that arrive before anyone listens are held
// back and handed over by `listen`, so nothing is lost between the handshake and the watch.
struct PresenceOpenResult
{
    bool opened = false;
    // The HTTP status of a refused upgrade; 0 when no HTTP answer was read.
    int httpStatus = 0;
    QString error;
};

class PresenceSocket
{
public:
    virtual ~PresenceSocket() = default;

    // Completes when the upgrade succeeded or failed; never throws.
    virtual QCoro::Task<PresenceOpenResult> open(const QUrl& url, const QString& subprotocol,
                                                 const QMap<QString, QString>& headers) = 0;
    virtual QString acceptedSubprotocol() const = 0;
    virtual bool isOpen() const = 0;
    // False when the bytes could not be written.
    virtual bool sendBinary(const QByteArray& bytes) = 0;
    // Never throws.
    virtual void close(int code, const QString& reason) = 0;
    // Drops a handshake in progress or the connection without a closing handshake.
    virtual void abort() = 0;
    // The code the connection ended with; 0 while open or when none was received.
    virtual int closeCode() const = 0;

    void listen(PresenceSocketListener listener);
    void unlisten()
    {
        listener_ = {};
        listening_ = false;
    }

protected:
    void deliverBinary(const QByteArray& bytes);
    void deliverText(const QString& text);
    void deliverEnded();

private:
    PresenceSocketListener listener_;
    bool listening_ = false;
    bool ended_ = false;
    QList<std::variant<QByteArray, QString>> held_;
};

class PresenceTransport
{
public:
    virtual ~PresenceTransport() = default;
    virtual std::shared_ptr<PresenceSocket> createSocket(const PresenceSecurityContext& security) = 0;
};

// The real transport: Qt WebSockets over TLS that trusts only the pinned certificates.
class QtPresenceTransport : public PresenceTransport
{
public:
    std::shared_ptr<PresenceSocket> createSocket(const PresenceSecurityContext& security) override;
};

} // namespace talvo
