// The pinned trust of a presence connection and what every socket does with its messages; the
// Qt WebSockets socket's module carries a copy of it.

#include "packages/talvo_presence/presence_transport.h"

#include "packages/talvo_presence/presence_errors.h"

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

} // namespace talvo
