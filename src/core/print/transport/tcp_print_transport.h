#pragma once

#include "core/print/transport/print_transport.h"

#include <QAbstractSocket>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

// Closes and releases a socket; the object goes in a later turn, as a slot may still run on it.
struct TcpSocketRelease
{
    void operator()(QTcpSocket* s) const
    {
        if (!s)
            return;
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
};
using TcpSocketPtr = std::unique_ptr<QTcpSocket, TcpSocketRelease>;

// A socket error of the platform (refused, unreachable, its own time-out): worth another try.
class TcpConnectError : public std::runtime_error
{
public:
    TcpConnectError(QAbstractSocket::SocketError error, const QString& text)
        : std::runtime_error(text.toStdString()), error_(error)
    {}
    QAbstractSocket::SocketError error() const { return error_; }

private:
    QAbstractSocket::SocketError error_;
};

// A network printer that takes raw bytes on a TCP port. One connection per write.
class TcpPrintTransport : public PrintTransport
{
    Q_OBJECT
public:
    using Connector =
        std::function<QCoro::Task<TcpSocketPtr>(QString host, int port, std::chrono::milliseconds timeout)>;

    TcpPrintTransport(QString host, int port, Connector connector = {});
    // Throws PrintException with the unreachable message when the text is no valid address.
    static std::unique_ptr<TcpPrintTransport> fromAddress(const QString& text, Connector connector = {});
    // The platform's connect: a connected socket, or TcpConnectError.
    static QCoro::Task<TcpSocketPtr> platformConnect(QString host, int port, std::chrono::milliseconds timeout);

    static QString unreachableMessage();
    static QString notSelectedMessage();
    static QString sendFailedMessage();
    // The printer closed or reset the connection before the job's end: part of it may have printed.
    static QString cutShortMessage();

    const QString& host() const { return host_; }
    int port() const { return port_; }

    PrintTransportKind kind() const override { return PrintTransportKind::tcp; }
    bool isReady() const override { return ready_; }
    QCoro::Task<void> prepare(IsCurrent isCurrent = {}) override;
    QCoro::Task<void> write(QByteArray bytes) override;

    std::chrono::milliseconds connectTimeout{8000};
    std::chrono::milliseconds writeTimeout{30000};
    std::chrono::milliseconds closeWait{300};
    int connectAttempts = 3;
    std::chrono::milliseconds retryDelay{250};

private:
    QCoro::Task<TcpSocketPtr> connectOnce();
    QCoro::Task<TcpSocketPtr> connectForSending();
    QCoro::Task<void> send(QTcpSocket& socket, QByteArray bytes);
    QString where() const;

    QString host_;
    int port_;
    Connector connector_;
    bool ready_ = false;
};
