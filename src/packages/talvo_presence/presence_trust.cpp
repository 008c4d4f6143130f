// The pinned certificates of a presence connection, read by the network client's module.

#include "core/net/net_reply.h"
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_transport.h"

namespace talvo {

PresenceSecurityContext PresenceSecurityContext::fromCertificateBytes(const QByteArray& bytes)
{
    PresenceSecurityContext context;
    context.pinnedDer_ = NetReply::certificatesIn(bytes);
    if (context.pinnedDer_.isEmpty())
        throw PresenceArgumentError(QStringLiteral("certificate"), QString::number(bytes.size()),
                                    QStringLiteral("证书内容无效"));
    return context;
}

} // namespace talvo
