#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>
#include <optional>

namespace talvo::testing {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;
    HeaderList headers;
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct ScriptedResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    bool sendContentLength = true;
    std::optional<qint64> declaredLength; // a content-length that differs from the body
    bool stallBeforeHeaders = false; // accept the request and never answer
    bool stallAfterBody = false; // answer, then keep the connection open without ending
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, answering each request as the
// handler scripts it and recording what it received.
class LoopbackHttpServer : public QObject
{
public:
    explicit LoopbackHttpServer(std::function<ScriptedResponse(const RecordedRequest&)> handler);

    quint16 port() const { return server_.serverPort(); }
    const QList<RecordedRequest>& requests() const { return requests_; }
    // Connections the client closed while the server was still holding them open.
    int droppedByClient() const { return droppedByClient_; }

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    std::function<ScriptedResponse(const RecordedRequest&)> handler_;
    QList<RecordedRequest> requests_;
    int droppedByClient_ = 0;
};

// Processes events until pred holds or the limit passes; true when it held.
bool waitUntil(const std::function<bool()>& pred, int limitMs = 2000);

} // namespace talvo::testing
