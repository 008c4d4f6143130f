// The module of the HTTP client: the one place the program's requests meet Qt Network.

#include "core/net/app_network.h"
#include "core/net/net_transport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <array>
#include <cstring>
#include <utility>

// These numbers cross the seam by plain casts, in qtRequest() and QtExchange::attribute(), with no
// table between. A number that differs from Qt's would silently set another attribute or header,
// so it stops the build here.
static_assert(int(NetRequest::HttpStatusCodeAttribute) == QNetworkRequest::HttpStatusCodeAttribute);
static_assert(int(NetRequest::HttpReasonPhraseAttribute) == QNetworkRequest::HttpReasonPhraseAttribute);
static_assert(int(NetRequest::RedirectionTargetAttribute) == QNetworkRequest::RedirectionTargetAttribute);
static_assert(int(NetRequest::DoNotBufferUploadDataAttribute) == QNetworkRequest::DoNotBufferUploadDataAttribute);
static_assert(int(NetRequest::CookieLoadControlAttribute) == QNetworkRequest::CookieLoadControlAttribute);
static_assert(int(NetRequest::CookieSaveControlAttribute) == QNetworkRequest::CookieSaveControlAttribute);
static_assert(int(NetRequest::Http2AllowedAttribute) == QNetworkRequest::Http2AllowedAttribute);
static_assert(int(NetRequest::RedirectPolicyAttribute) == QNetworkRequest::RedirectPolicyAttribute);
static_assert(int(NetRequest::User) == QNetworkRequest::User);
static_assert(int(NetRequest::Manual) == QNetworkRequest::Manual);
static_assert(int(NetRequest::ManualRedirectPolicy) == QNetworkRequest::ManualRedirectPolicy);
static_assert(int(NetRequest::NoLessSafeRedirectPolicy) == QNetworkRequest::NoLessSafeRedirectPolicy);
static_assert(int(NetRequest::ContentTypeHeader) == QNetworkRequest::ContentTypeHeader);
static_assert(int(NetRequest::ContentLengthHeader) == QNetworkRequest::ContentLengthHeader);
static_assert(int(NetRequest::ContentDispositionHeader) == QNetworkRequest::ContentDispositionHeader);

namespace {

// The shared client: made by AppNetwork::manager() when first asked for, deleted by
// QtTransport::release(), and null in between.
QNetworkAccessManager* g_manager = nullptr;

// A body that can be read once. Qt sends a request again by itself when the connection closes
// before any answer came; for a write the server may already have acted on, that would be a
// second booking nobody asked for. Unable to rewind this body, Qt reports the loss instead.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data) : data_(std::move(data)) { open(QIODevice::ReadOnly); }
    // A sequential device has no size or position Qt could use, so sendOn() has to state the
    // length itself.
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    // The base class adds what QIODevice has already read ahead into its own buffer; without it
    // those bytes would seem lost.
    qint64 bytesAvailable() const override { return data_.size() - pos_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min(max, qint64(data_.size()) - pos_);
        // For a sequential device -1 is the end of the data, while 0 would mean only that nothing
        // is there yet. Ten bytes read four at a time give 4, 4, 2 and then -1.
        if (n <= 0)
            return -1;
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
};

// The bytes are tried as PEM first and as DER only when that finds nothing. Bytes that hold no
// certificate give an empty list, not an error.
QList<QSslCertificate> certificatesOf(const QByteArray& bytes)
{
    QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    certificates.removeIf([](const QSslCertificate& c) { return c.isNull(); });
    return certificates;
}

QNetworkRequest qtRequest(const NetRequest& from)
{
    QNetworkRequest request(from.url());
    for (const auto& [header, value] : from.knownHeaders())
        request.setHeader(QNetworkRequest::KnownHeaders(header), value);
    for (const auto& [name, value] : from.rawHeaders())
        request.setRawHeader(name, value);
    for (const auto& [attribute, value] : from.attributes())
        request.setAttribute(QNetworkRequest::Attribute(attribute), value);
    // The test is whether certificates were set, not whether they hold anything. The list replaces
    // the default authorities instead of adding to them, so bytes without a certificate leave an
    // empty list and no server passes the check.
    if (const auto& trusted = from.trustedCertificates()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(certificatesOf(*trusted));
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    return request;
}

// The form comes back without a parent; sendOn() gives it to the reply, which then deletes it.
QHttpMultiPart* qtForm(const QList<NetFormPart>& parts)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const NetFormPart& from : parts) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, from.disposition);
        // An empty type leaves the header out of the part rather than sending it blank.
        if (!from.contentType.isEmpty())
            part.setHeader(QNetworkRequest::ContentTypeHeader, from.contentType);
        part.setBody(from.body);
        form->append(part);
    }
    return form;
}

// Ties one Qt reply to the events of its NetReply. The reply is watched by a QPointer because
// deleting the manager deletes its replies too; from then on the exchange reads as finished,
// cancelled and empty. The events are a bare pointer and must outlive this object.
class QtExchange : public NetExchange
{
public:
    QtExchange(QNetworkReply* reply, NetExchangeEvents* events) : reply_(reply), events_(events)
    {
        // The slots capture `events` and not `this`, since a listener may delete this exchange
        // while a signal is being delivered. The connections are kept so that abort() can cut
        // them.
        heard_ = {
            QObject::connect(reply, &QNetworkReply::finished, reply, [events] { events->exchangeFinished(); }),
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [events] { events->exchangeReadyRead(); }),
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                             [events] { events->exchangeMetaDataChanged(); }),
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                             [events](qint64 sent, qint64 total) { events->exchangeUploadProgress(sent, total); }),
        };
    }
    // The reply lives on until its deferred deletion, so its signals are cut first: a late one
    // would call events that may be gone.
    ~QtExchange() override
    {
        if (!reply_)
            return;
        // A slot may still run on it in this turn.
        reply_->disconnect();
        reply_->deleteLater();
    }

    // After abort() has ended a failed reply here, Qt's own reply may not count as finished yet;
    // the flag answers for it.
    bool isFinished() const override { return endedHere_ || !reply_ || reply_->isFinished(); }
    bool isOpen() const override { return !endedHere_ && reply_ && reply_->isOpen(); }
    int error() const override { return reply_ ? reply_->error() : QNetworkReply::OperationCanceledError; }
    QString errorString() const override { return reply_ ? reply_->errorString() : QString(); }
    QVariant attribute(int attribute) const override
    {
        return reply_ ? reply_->attribute(QNetworkRequest::Attribute(attribute)) : QVariant();
    }
    QList<std::pair<QByteArray, QByteArray>> rawHeaderPairs() const override
    {
        QList<std::pair<QByteArray, QByteArray>> out;
        if (reply_) {
            for (const auto& [name, value] : reply_->rawHeaderPairs())
                out.append({name, value});
        }
        return out;
    }
    QUrl url() const override { return reply_ ? reply_->url() : QUrl(); }
    // The reading calls ask isOpen() first, so a reply that was cancelled or deleted gives nothing
    // instead of being read as a closed device.
    qint64 bytesAvailable() const override { return isOpen() ? reply_->bytesAvailable() : 0; }
    QByteArray read(qint64 most) override { return isOpen() ? reply_->read(most) : QByteArray(); }
    qint64 read(char* into, qint64 most) override { return isOpen() ? reply_->read(into, most) : -1; }
    QByteArray readAll() override { return isOpen() ? reply_->readAll() : QByteArray(); }
    void setReadBufferSize(qint64 size) override
    {
        if (reply_)
            reply_->setReadBufferSize(size);
    }
    void abort() override
    {
        // A reply that has ended is left alone, so a second abort() does not tell finished again.
        if (!reply_ || endedHere_ || reply_->isFinished())
            return;
        if (reply_->error() != QNetworkReply::NoError) {
            // It failed and its end is already on its way from the client's thread: Qt's abort
            // would report a second error (and warn of it). It ends here and keeps its failure.
            endedHere_ = true;
            // Cut before the end is told: Qt's own finished signal is still to come and would tell
            // it a second time.
            for (const QMetaObject::Connection& c : heard_)
                QObject::disconnect(c);
            // The listener may delete this exchange during the call, so no member is touched after
            // it.
            events_->exchangeFinished();
            return;
        }
        // What the client's thread has sent the reply and it has not heard yet is void once it is
        // cancelled; a failure among it would be a second error, which Qt reports (and warns of).
        QCoreApplication::removePostedEvents(reply_, QEvent::MetaCall);
        reply_->abort(); // tells finished at once, which may release this
    }

private:
    QPointer<QNetworkReply> reply_;
    NetExchangeEvents* events_;
    std::array<QMetaObject::Connection, 4> heard_;
    bool endedHere_ = false;
};

// Sends by the kind of body. POST goes through Qt's own call where there is a body to send, and
// other methods go out as custom requests under their name. The method is compared as written, so
// a lower-case "post" takes the custom path.
std::unique_ptr<NetExchange> sendOn(QNetworkAccessManager& manager, const NetRequest& from, const QByteArray& method,
                                    const NetBody& body, NetExchangeEvents* events)
{
    QNetworkRequest request = qtRequest(from);
    QNetworkReply* reply = nullptr;
    const bool post = method == "POST";
    switch (body.kind) {
    case NetBody::Kind::form: {
        QHttpMultiPart* form = qtForm(body.form);
        reply = post ? manager.post(request, form) : manager.sendCustomRequest(request, method, form);
        // Qt does not take over the form, yet reads it while sending. As a child of the reply it
        // lasts as long as the upload and goes with it.
        form->setParent(reply);
        break;
    }
    case NetBody::Kind::once: {
        // Without this Qt would first copy the sequential body into a buffer of its own, which it
        // could rewind and send again, and OneShotBody would prevent nothing.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        // Qt needs the length stated when a sequential body is not buffered.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.bytes.size());
        auto* once = new OneShotBody(body.bytes);
        reply = post ? manager.post(request, once) : manager.sendCustomRequest(request, method, once);
        // The reply owns the device from here, for the same reason as the form.
        once->setParent(reply);
        break;
    }
    // An empty body still counts for POST, which goes out through post() with zero bytes; another
    // method with empty bytes is sent with no body at all.
    case NetBody::Kind::bytes:
        if (post)
            reply = manager.post(request, body.bytes);
        else if (body.bytes.isEmpty())
            reply = manager.sendCustomRequest(request, method);
        else
            reply = manager.sendCustomRequest(request, method, body.bytes);
        break;
    case NetBody::Kind::none:
        // Only GET has its own call here; a POST without a body goes out as a custom request.
        reply = method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method);
        break;
    }
    return std::make_unique<QtExchange>(reply, events);
}

// Holds no manager but asks for it at each send, so the channel stays usable after release(): the
// next request gets a new client.
class SharedChannel : public NetChannel
{
public:
    std::unique_ptr<NetExchange> send(const NetRequest& request, const QByteArray& method, const NetBody& body,
                                      NetExchangeEvents* events) override
    {
        return sendOn(AppNetwork::manager(), request, method, body, events);
    }
};

class SessionChannel : public NetChannel
{
public:
    // A limit of 0 or less sets no time-out, and without `manualRedirects` Qt's default redirect
    // policy stays. The manager has no parent, so the destructor has to dispose of it.
    SessionChannel(int transferLimitMs, bool manualRedirects) : manager_(new QNetworkAccessManager)
    {
        if (transferLimitMs > 0)
            manager_->setTransferTimeout(transferLimitMs);
        if (manualRedirects)
            manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    ~SessionChannel() override
    {
        // Dropping the client closes its connections; deferred because a reply of it may be
        // emitting the signal that brought us here.
        manager_->deleteLater();
    }
    std::unique_ptr<NetExchange> send(const NetRequest& request, const QByteArray& method, const NetBody& body,
                                      NetExchangeEvents* events) override
    {
        return sendOn(*manager_, request, method, body, events);
    }

private:
    QNetworkAccessManager* manager_;
};

class QtTransport : public NetTransport
{
public:
    NetChannel& shared() override { return shared_; }
    std::unique_ptr<NetChannel> session(int transferLimitMs, bool manualRedirects) override
    {
        return std::make_unique<SessionChannel>(transferLimitMs, manualRedirects);
    }
    // The pointer is null before the deletion begins, so nobody can be handed the dying manager,
    // and a second release() deletes nothing. The manager's remaining replies go with it.
    void release() override { delete std::exchange(g_manager, nullptr); }
    QList<QByteArray> certificates(const QByteArray& pemOrDer) override
    {
        QList<QByteArray> out;
        for (const QSslCertificate& c : certificatesOf(pemOrDer))
            out << c.toDer();
        return out;
    }

private:
    SharedChannel shared_;
};

} // namespace

// Makes the shared client on first use, and again after a release. The pointer has no lock.
QNetworkAccessManager& AppNetwork::manager()
{
    if (!g_manager) {
        g_manager = new QNetworkAccessManager;
        // Qt must not delete a reply once it finishes: its status and body are read later, and
        // QtExchange deletes it in its destructor.
        g_manager->setAutoDeleteReplies(false);
    }
    return *g_manager;
}

// C linkage keeps the exported name unmangled, so it matches the string in kNetTransportEntry by
// which the module's entry is looked up.
extern "C" Q_DECL_EXPORT NetTransport* tessaroNetTransport()
{
    // Made on the first call and the same object for later ones; the caller does not own it and
    // must not delete it.
    static QtTransport transport;
    return &transport;
}
