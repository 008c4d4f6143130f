#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

// A raw network printer's address: host name, IPv4 or IPv6 (without brackets) and port.
struct TcpAddress
{
    QString host;
    int port = 9100;

    static constexpr int kDefaultPort = 9100;

    static std::optional<TcpAddress> parse(const QString& text);
    // "[host]:port" for an IPv6 host, else "host:port".
    QString address() const;
    QString toString() const { return address(); }

    friend bool operator==(const TcpAddress&, const TcpAddress&) = default;
};

inline size_t qHash(const TcpAddress& a, size_t seed = 0)
{
    return qHashMulti(seed, a.host, a.port);
}
