#pragma once

#include "core/model/json.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// One request as the loopback server received it.
struct LoopbackRequest
{
    struct Part
    {
        QString name;
        QString fileName;
        QByteArray contentType;
        QByteArray data;
    };

    QByteArray method;
    QString path;
    QString host; // the Host header without its port
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QList<std::pair<QString, QString>> params; // form fields, in received order
    QList<std::pair<QString, QString>> cookies; // the Cookie header, in order
    QList<Part> parts; // multipart bodies
    QString interfaceCode;
    bool signatureValid = false;
    QString query; // the request target's query, undecoded

    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QString param(const QString& name) const;
    bool hasParam(const QString& name) const;
    QStringList paramNames() const;
    QString cookie(const QString& name) const;
};

// What the server answers.
struct LoopbackReply
{
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;

    static LoopbackReply json(const Json& value, int status = 200);
    // The business envelope of a success and of a failure.
    static LoopbackReply ok(const Json& data = Json());
    static LoopbackReply fail(const QString& message);
    static LoopbackReply raw(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
    // The body of a fixture file (fixtures are kept as whole answers).
    static LoopbackReply file(const QString& path);

    LoopbackReply& withHeader(QByteArray name, QByteArray value);
    LoopbackReply& withCookie(QByteArray setCookie) { return withHeader("Set-Cookie", std::move(setCookie)); }
    LoopbackReply& after(int ms)
    {
        delayMs = ms;
        return *this;
    }
    // Kept by the server until the test releases it (`LoopbackServer::releaseHeld`), so the
    // states while a request waits, and answers out of their order, can be seen without a clock.
    bool held = false;
    LoopbackReply& hold()
    {
        held = true;
        return *this;
    }

    // Faults of the wire, for how a client reads a body. The length the head states, when it is
    // not the body's (a negative one: none, and the body ends with the connection).
    std::optional<qint64> statedLength;
    LoopbackReply& sayingLength(qint64 length)
    {
        statedLength = length;
        return *this;
    }
    // After this many bytes of the body the connection closes (the rest never goes).
    qint64 cutAfter = -1;
    LoopbackReply& cutAfterBytes(qint64 bytes)
    {
        cutAfter = bytes;
        return *this;
    }
    // The head and this many bytes of the body go at once; the rest waits as a held reply does.
    qint64 pauseAfter = -1;
    LoopbackReply& pausedAfter(qint64 bytes)
    {
        pauseAfter = bytes;
        return *this;
    }
};

// A certificate and its private key (PEM) for the TLS listener, and the file the certificate is in.
struct LoopbackTlsIdentity
{
    QByteArray certificate;
    QByteArray key;
    QString certificatePath;
    bool isNull() const { return certificate.isEmpty() || key.isEmpty(); }
};

// A small HTTP/1.1 server on the loopback interface that speaks the business-server protocol:
// signed form posts to ".../system/systemService" answered per interface code, the upload
// endpoint and plain JSON endpoints. It checks every signature with its secret, refuses a wrong
// one with a failure envelope, records every request and can be told to misbehave.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

    static inline const QString kBadSignature = QStringLiteral("签名验证失败");

    explicit LoopbackServer(QObject* parent = nullptr);
    ~LoopbackServer() override;

    // Listens on 127.0.0.1, on the given port or, with 0, one chosen by the system.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    // "http://127.0.0.1:<port>": the business server.
    QString baseUrl() const;
    // "http://localhost:<port>/prod-api": the SMS server, on another host name; with the TLS
    // listener running, "https://localhost:<tls port>/prod-api".
    QString smsBaseUrl() const;

    // A second listener on 127.0.0.1 that speaks TLS with the identity and answers like the first.
    bool startTls(const LoopbackTlsIdentity& identity, quint16 port = 0);
    quint16 tlsPort() const;
    // A fresh self-signed certificate for "localhost" (and 127.0.0.1), made with the openssl tool
    // in the folder; a null identity when the tool fails.
    static LoopbackTlsIdentity makeSelfSigned(const QString& folder);
    // One such identity per process, in a temporary folder that lives as long as the process.
    static const LoopbackTlsIdentity& sharedSelfSigned();

    void setSecret(const QString& secret) { secret_ = secret; }

    // Answers for an interface code (both server paths) or for a method and path.
    void on(const QString& interfaceCode, Handler handler);
    void onFixture(const QString& interfaceCode, const QString& fixturePath);
    void onPath(const QByteArray& method, const QString& path, Handler handler);
    // Answers the next request of the code (or path) with this reply, before any handler; queued.
    void once(const QString& interfaceCodeOrPath, LoopbackReply reply);
    void clearHandlers();

    const QList<LoopbackRequest>& requests() const { return requests_; }
    QList<LoopbackRequest> requestsFor(const QString& interfaceCode) const;
    int rejectedSignatures() const { return rejected_; }
    void clearRequests() { requests_.clear(); }
    // The held replies not yet released, in the order their requests came.
    int heldCount() const { return int(held_.size()); }
    // Sends the held replies whose requests match (all without a test), in their order; returns
    // how many went.
    int releaseHeld(const std::function<bool(const LoopbackRequest&)>& which = {});
    // Closes the connections of the held replies whose requests match (all without a test)
    // without answering: the request arrived and its answer is lost. Returns how many went.
    int dropHeld(const std::function<bool(const LoopbackRequest&)>& which = {});
    // Rewrites every answer before it goes (after the handlers and queued replies): a test turns a
    // whole server's answers hostile, or into failures, without knowing each handler.
    using ReplyFilter = std::function<void(const LoopbackRequest&, LoopbackReply&)>;
    void setReplyFilter(ReplyFilter filter) { filter_ = std::move(filter); }
    // A long-running server (the demo server) keeps no request log.
    void setRecording(bool on) { recording_ = on; }

    // The steps of serving a request, for a bench that times where a request's wait goes.
    enum class Step {
        RequestBegun, // the first bytes of a request came
        RequestRead, // all of it came and was read
        Answered, // the signature was checked and the handler answered
        Written, // the reply was handed to the socket
        Sent, // the socket handed the last of it to the system
    };
    // Told each step with the connection it is on and the request's interface code (empty before
    // the request is read). None by default; with none the server behaves as it always did.
    using StepWatcher = std::function<void(Step step, const void* connection, const QString& interfaceCode)>;
    void setStepWatcher(StepWatcher watcher) { watcher_ = std::move(watcher); }

    // Verifies a signed parameter list the way the real server does.
    static bool verifySignature(const QList<std::pair<QString, QString>>& params, const QString& secret);

private:
    struct Connection;
    void onNewConnection(QTcpServer* from);
    void onReadyRead(QTcpSocket* socket);
    LoopbackReply dispatch(LoopbackRequest& request);
    // Sends the reply; one paused midway is kept with its request.
    void respond(QTcpSocket* socket, const LoopbackReply& reply, const QString& interfaceCode = {},
                 const LoopbackRequest& request = {});
    // The rest of a paused reply's body.
    void respondRest(QTcpSocket* socket, const LoopbackReply& reply, qint64 from);
    void note(Step step, const void* connection, const QString& interfaceCode) const
    {
        if (watcher_)
            watcher_(step, connection, interfaceCode);
    }

    QTcpServer* server_ = nullptr;
    QTcpServer* tlsServer_ = nullptr;
    QString secret_;
    QHash<QString, Handler> codeHandlers_;
    QHash<QString, Handler> pathHandlers_; // "METHOD path"
    QHash<QString, QQueue<LoopbackReply>> onceReplies_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<LoopbackRequest> requests_;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        LoopbackReply reply;
        LoopbackRequest request;
        qint64 sent = -1; // bytes of the body already sent; none of it (nor the head) yet
    };
    QList<Held> held_;
    int rejected_ = 0;
    bool recording_ = true;
    ReplyFilter filter_;
    StepWatcher watcher_;
};
