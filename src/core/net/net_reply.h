#pragma once

#include "core/net/net_request.h"
#include "core/net/net_transport.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// A request on its way and its answer, with the HTTP client's errors by their numbers. Every call
// of the program to a server goes out through one; a reply made before the client is loaded waits
// for it (the client is loaded on the turn after the first frame, or at once when that is past).
class NetReply : public QObject, private NetExchangeEvents
{
    Q_OBJECT
public:
    enum NetworkError {
        NoError = 0,
        ConnectionRefusedError = 1,
        RemoteHostClosedError = 2,
        HostNotFoundError = 3,
        TimeoutError = 4,
        OperationCanceledError = 5,
        SslHandshakeFailedError = 6,
        TemporaryNetworkFailureError = 7,
        NetworkSessionFailedError = 8,
        UnknownNetworkError = 99,
        ProxyConnectionRefusedError = 101,
        ProxyConnectionClosedError = 102,
        ProxyNotFoundError = 103,
        ProxyTimeoutError = 104,
        ContentAccessDenied = 201,
        ContentNotFoundError = 203,
        ContentReSendError = 205,
        UnknownContentError = 299,
        ProtocolFailure = 399,
        InternalServerError = 401,
        UnknownServerError = 499,
    };

    // A client of its own (the updater's, the SMS uploads'); none is the program's shared one.
    class Session
    {
    public:
        Session(int transferLimitMs, bool manualRedirects);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        friend class NetReply;
        NetChannel* channel();
        int transferLimitMs_;
        bool manualRedirects_;
        std::unique_ptr<NetChannel> channel_;
    };

    ~NetReply() override;

    static NetReply* get(const NetRequest& request, Session* session = nullptr);
    static NetReply* send(const NetRequest& request, const QByteArray& method, NetBody body,
                          Session* session = nullptr);

    bool isFinished() const;
    bool isOpen() const;
    NetworkError error() const;
    QString errorString() const;
    QVariant attribute(NetRequest::Attribute attribute) const;
    QList<std::pair<QByteArray, QByteArray>> rawHeaderPairs() const;
    bool hasRawHeader(const QByteArray& name) const;
    QByteArray rawHeader(const QByteArray& name) const;
    QUrl url() const;
    qint64 bytesAvailable() const;
    QByteArray read(qint64 most);
    QByteArray readAll();
    void setReadBufferSize(qint64 size);
    // Ends the request as cancelled (a failure that came before stays the reply's); finished()
    // comes at once.
    void abort();
    // From now on the body is taken in as it arrives, into one buffer reserved from the answer's
    // length when it gives one, and readAll() hands that buffer over as it is. Read whole at the
    // end instead, a long answer is joined from the client's pieces in one turn of the window.
    // A gathered body that ends short of its stated length fails as a closed connection: the
    // client may end it as whole when the close comes before its last read.
    void gatherBody();
    // What has come of the body so far while gathering.
    const QByteArray& gathered() const { return gathered_; }

    // Whether the client is loaded (a start does not load it before its first frame); starts the
    // requests that wait for it once it is.
    static bool transportLoaded();
    // Tests: the requests from now wait for a window's first frame as the program's do, though the
    // client is linked in (false: they go out at once again).
    static void holdUntilFirstFrameForTests(bool hold);
    // Ends every reply of the shared client still open as cancelled, with the mark `released`,
    // delivers the resumptions queued to them, and stops the shared client.
    static void releaseShared();
    bool endedByRelease() const { return released_; }
    // The certificates PEM or DER bytes hold, each as DER; none without the client.
    static QList<QByteArray> certificatesIn(const QByteArray& pemOrDer);

signals:
    void finished();
    void readyRead();
    void metaDataChanged();
    void uploadProgress(qint64 sent, qint64 total);

private:
    NetReply(NetRequest request, QByteArray method, NetBody body, Session* session);
    void start(NetTransport& transport);
    void endUnsent();
    static void startWaiting();
    void takeIn();

    void exchangeFinished() override;
    void exchangeReadyRead() override;
    void exchangeMetaDataChanged() override;
    void exchangeUploadProgress(qint64 sent, qint64 total) override;

    NetRequest request_;
    QByteArray method_;
    NetBody body_;
    Session* session_;
    std::unique_ptr<NetExchange> exchange_;
    qint64 readBuffer_ = 0;
    bool cancelledBeforeStart_ = false;
    bool released_ = false;
    bool gathering_ = false;
    bool reserved_ = false;
    bool cutShort_ = false;
    qint64 stated_ = -1;
    qint64 takenIn_ = 0;
    QByteArray gathered_;
};
