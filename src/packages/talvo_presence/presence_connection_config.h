#pragma once

#include "packages/talvo_presence/presence_transport.h"
#include "packages/talvo_presence/presence_types.h"

#include <QMap>
#include <QUrl>
#include <optional>

namespace talvo {

// One connection attempt's settings. Construction checks the address and builds the Register
// frame once, so a registration the wire would refuse fails here and not on the socket.
class PresenceConnectionConfig
{
public:
    PresenceConnectionConfig(QUrl uri, PresenceSecurityContext securityContext,
                             std::optional<PresenceRegistration> registration);

    const QUrl& uri() const { return uri_; }
    const QMap<QString, QString>& headers() const { return headers_; }
    const PresenceSecurityContext& securityContext() const { return securityContext_; }
    const std::optional<PresenceRegistration>& registration() const { return registration_; }

    // Addresses and identities never reach a log through this.
    QString toString() const { return QStringLiteral("PresenceConnectionConfig(连接配置已隐藏)"); }

    // Throws PresenceArgumentError named "uri".
    static void validateUri(const QUrl& uri);

private:
    QUrl uri_;
    QMap<QString, QString> headers_;
    PresenceSecurityContext securityContext_;
    std::optional<PresenceRegistration> registration_;
};

} // namespace talvo
