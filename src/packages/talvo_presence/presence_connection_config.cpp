/*
 * Checks connection settings while the object is being built, so a bad address or registration
 * throws and no object comes to exist. The address rules are also callable on their own through
 * the static validateUri.
 */
#include "packages/talvo_presence/presence_connection_config.h"

#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"
#include "packages/talvo_presence/presence_wire.h"

namespace talvo {

namespace {

[[noreturn]] void refuse(const QUrl& uri, const QString& message)
{
    // The value is left out: an address may carry credentials.
    throw PresenceArgumentError(QStringLiteral("uri"), QString(), message);
}

} // namespace

void PresenceConnectionConfig::validateUri(const QUrl& uri)
{
    if (!uri.userInfo().isEmpty() || uri.hasQuery() || uri.hasFragment())
        refuse(uri, QStringLiteral("连接地址不能包含凭据、query 或 fragment"));
    if (uri.host().isEmpty())
        refuse(uri, QStringLiteral("连接地址必须包含主机名"));
    const QString scheme = uri.scheme().toLower();
    // Returning here limits the host rule below to plain ws: a remote name passes with wss and is
    // refused with ws.
    if (scheme == QLatin1String("wss"))
        return;
    if (scheme != QLatin1String("ws"))
        refuse(uri, QStringLiteral("连接地址只支持 ws 或 wss"));
    QString host = uri.host().toLower();
    // Removes the brackets of an IPv6 host, so [::1] is compared as ::1.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host != QLatin1String("localhost") && host != QLatin1String("127.0.0.1") && host != QLatin1String("::1"))
        refuse(uri, QStringLiteral("明文 ws 只允许 loopback 主机"));
}

PresenceConnectionConfig::PresenceConnectionConfig(QUrl uri, PresenceSecurityContext securityContext,
                                                   std::optional<PresenceRegistration> registration)
    : uri_(std::move(uri)), securityContext_(std::move(securityContext)), registration_(std::move(registration))
{
    // Reads the member, because the parameter has been moved from.
    validateUri(uri_);
    // The frame is discarded; the call is made for the exception it may throw.
    if (registration_)
        (void)PresenceWire::get().register_(*registration_);
}

} // namespace talvo
