// The presence rules that need no frame: page ids, session ids and shown texts. Outside the wire's
// module, which carries a copy of them.

#include "packages/talvo_presence/presence_protocol.h"

#include <QRegularExpression>

namespace talvo {

namespace {

const QRegularExpression& pagePattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_.]{0,127}$"));
    return re;
}

const QRegularExpression& uuidPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-4[0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return re;
}

} // namespace

bool PresenceProtocol::isPageId(const QString& text)
{
    return pagePattern().match(text).hasMatch();
}

bool PresenceProtocol::isUuidV4(const QString& text)
{
    return uuidPattern().match(text).hasMatch();
}

QString PresenceProtocol::displayText(const QString& text, int limit)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= limit)
        return trimmed;
    qsizetype keep = limit;
    if (keep > 0 && trimmed.at(keep - 1).isHighSurrogate())
        --keep;
    return trimmed.left(keep);
}

} // namespace talvo
