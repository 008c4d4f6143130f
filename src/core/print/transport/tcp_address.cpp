/*
 * Reads a typed printer address into host and port, and writes it back in a form that parse
 * accepts. After trimming, parse takes one of three ways: a bracketed IPv6 host, a bare IPv6 host
 * when there are two or more colons, or a name or IPv4 host with an optional port. Anything
 * malformed gives none; a port left out becomes the default.
 */
#include "core/print/transport/tcp_address.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The URL parser's own check of an IPv6 literal (the network library is no part of the start).
bool isIpv6(const QString& text)
{
    // A bracketed URL host may also be a future-version literal starting with "v", which the URL
    // parser accepts though it is not IPv6.
    if (!text.contains(u':') || text.startsWith(u'v', Qt::CaseInsensitive))
        return false;
    // A link-local address names its interface after a '%' ("fe80::1%eth0"), which a URL would
    // need escaped: the address and the interface are checked apart.
    const qsizetype zone = text.indexOf(u'%');
    if (zone >= 0) {
        static const QRegularExpression interfaceName(QStringLiteral("^[A-Za-z0-9_.-]{1,64}\\z"));
        if (!interfaceName.match(QStringView(text).mid(zone + 1)).hasMatch())
            return false;
    }
    QUrl url;
    url.setHost(u'[' + text.left(zone >= 0 ? zone : text.size()) + u']', QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

std::optional<int> portOf(const QString& text)
{
    // At most five digits, so toInt cannot overflow: "70000" gets through here and fails the range
    // check below. Unlike "$", "\z" does not allow a trailing newline.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}\\z"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<TcpAddress> TcpAddress::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        // The host is kept without brackets: "[::1]:9101" has its close at 4, so the host is the
        // three characters "::1" and the rest is ":9101".
        const QString host = text.mid(1, close - 1);
        if (!isIpv6(host))
            return std::nullopt;
        const QString rest = text.mid(close + 1);
        if (rest.isEmpty())
            return TcpAddress{host, kDefaultPort};
        if (!rest.startsWith(u':'))
            return std::nullopt;
        const auto port = portOf(rest.mid(1));
        if (!port)
            return std::nullopt;
        return TcpAddress{host, *port};
    }

    const qsizetype colons = text.count(u':');
    if (colons >= 2) {
        // An unbracketed IPv6 address cannot carry a port.
        if (!isIpv6(text))
            return std::nullopt;
        return TcpAddress{text, kDefaultPort};
    }
    QString host = text;
    std::optional<QString> portText;
    if (colons == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    // The first and last characters must be a letter, digit or underscore, so "-printer",
    // "printer." and the empty host of ":9100" are refused. 253 characters is the longest DNS
    // name.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?\\z"));
    if (host.size() > 253 || !hostPattern.match(host).hasMatch())
        return std::nullopt;
    if (!portText)
        return TcpAddress{host, kDefaultPort};
    // A colon with nothing after it is refused, not given the default port: "printer:" fails where
    // "printer" gets 9100.
    const auto port = portOf(*portText);
    if (!port)
        return std::nullopt;
    return TcpAddress{host, *port};
}

QString TcpAddress::address() const
{
    // Without brackets "::1" and port 9100 would become "::1:9100", which parse reads as a longer
    // IPv6 address with the default port.
    if (host.contains(u':'))
        return u'[' + host + QStringLiteral("]:") + QString::number(port);
    return host + u':' + QString::number(port);
}
