/*
 * Answers HTTP requests on a local port with scripted responses so that client code can be tested
 * without a network. Each connection collects bytes until the blank line that ends the request
 * head; the head is then parsed and recorded, and the handler chooses the reply. A normal reply
 * ends with the server closing the connection, while a stalled one leaves it open and marks it as
 * held. All of this runs on Qt signals, so the owning thread must process events, which waitUntil
 * does while it waits.
 */
#include "loopback_http_server.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

namespace talvo::testing {

// Returns the first match, ignoring case. An absent header and one with an empty value both give
// an empty result; hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

LoopbackHttpServer::LoopbackHttpServer(std::function<ScriptedResponse(const RecordedRequest&)> handler)
    : handler_(std::move(handler))
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained each time.
        while (QTcpSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    auto holding = std::make_shared<bool>(false);
    // This signal also follows the server's own close. The shared flag limits the count to
    // connections the server was holding open.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, holding] {
        if (*holding)
            ++droppedByClient_;
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, holding] {
        *buffer += socket->readAll();
        // A head may arrive in several pieces; until the blank line is there, the bytes stay in
        // the buffer for the next signal.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        buffer->remove(0, end + 4);
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        requests_.append(request);
        const ScriptedResponse response = handler_(request);
        if (response.stallBeforeHeaders) {
            *holding = true;
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        for (const auto& [key, value] : response.headers)
            head += key + ": " + value + "\r\n";
        if (response.sendContentLength) {
            head += "content-length: " + QByteArray::number(response.declaredLength.value_or(response.body.size()))
                + "\r\n";
        }
        if (!response.stallAfterBody)
            head += "connection: close\r\n";
        socket->write(head + "\r\n" + response.body);
        if (response.stallAfterBody) {
            *holding = true;
            return;
        }
        // Qt sends the data still waiting to be written before it closes the socket, so the body
        // is not cut off.
        socket->disconnectFromHost();
    });
}

bool waitUntil(const std::function<bool()>& pred, int limitMs)
{
    return QTest::qWaitFor(pred, limitMs);
}

} // namespace talvo::testing
