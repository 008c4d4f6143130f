#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A server on 127.0.0.1 that accepts every request and then answers one byte per interval, never
// finishing: each byte is progress, so only a limit on the whole call ends it.
class TricklingServer : public QObject
{
public:
    explicit TricklingServer(int intervalMs)
    {
        drip_.setInterval(intervalMs);
        QObject::connect(&drip_, &QTimer::timeout, this, [this] {
            for (QTcpSocket* s : std::as_const(sockets_))
                if (s->state() == QAbstractSocket::ConnectedState && s->property("answering").toBool())
                    s->write("x", 1);
        });
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                sockets_ << s;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    if (s->property("answering").toBool())
                        return;
                    s->setProperty("answering", true);
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
                    ++answering_;
                });
            }
        });
        server_.listen(QHostAddress::LocalHost);
        drip_.start();
    }

    quint16 port() const { return server_.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // How many requests it has begun to answer.
    int answering() const { return answering_; }
    // Connections the client still holds open; a client that gave up has closed its own.
    int openConnections() const
    {
        int n = 0;
        for (QTcpSocket* s : sockets_)
            n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return n;
    }

private:
    QTcpServer server_;
    QTimer drip_;
    QList<QTcpSocket*> sockets_;
    int answering_ = 0;
};
