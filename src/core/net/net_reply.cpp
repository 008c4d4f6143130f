#include "core/net/net_reply.h"

#include "core/platform/data_module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

// Defined where the client is linked into this library (the tests' and benches' build); the
// program's library loads it from its module.
extern "C" [[gnu::weak]] NetTransport* tessaroNetTransport();

namespace {

// Qt's own words for a request cancelled before it went out.
const QString kCancelledText = QStringLiteral("Operation canceled");

// An answer's stated length is only a promise: a buffer is reserved for at most this much, and
// grows as the bytes come past it.
constexpr qint64 kMostReserved = qint64(64) << 20;

std::vector<NetReply*>& liveReplies()
{
    static std::vector<NetReply*> replies;
    return replies;
}

NetTransport* g_transport = nullptr;
bool g_loadFailed = false;
bool g_sharedInUse = false;
bool g_holdForTests = false;

NetTransport* loadTransport()
{
    if (g_transport || g_loadFailed)
        return g_transport;
    QString error;
    const auto entry =
        DataModule::entry<NetTransportEntry>(tessaroNetTransport, kNetTransportModule, kNetTransportEntry, &error);
    g_transport = entry ? entry() : nullptr;
    if (!g_transport) {
        g_loadFailed = true;
        qWarning().noquote() << "The network is left out:" << error;
    }
    return g_transport;
}

// Loads the client on the turn after the window's first paint: a request asked for while the first
// frame is made waits for it, so the client's libraries are no part of the start.
class FirstFrameGate : public QObject
{
public:
    static FirstFrameGate& instance()
    {
        static auto* gate = new FirstFrameGate; // never released, like the transport
        return *gate;
    }

    bool passed() const { return passed_; }
    void reset()
    {
        passed_ = false;
        watching_ = false;
        next_.stop();
        qApp->removeEventFilter(this);
    }

    void watch()
    {
        if (watching_ || passed_)
            return;
        watching_ = true;
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window()->isVisible()) {
            qApp->removeEventFilter(this);
            // A timer, not a queued call: the turn of the frame and its posted events go first.
            next_.setSingleShot(true);
            next_.start(0);
        }
        return false;
    }

private:
    FirstFrameGate()
    {
        connect(&next_, &QTimer::timeout, this, [this] {
            passed_ = true;
            watching_ = false;
            NetReply::transportLoaded(); // starts what waits
        });
    }

    QTimer next_;
    bool watching_ = false;
    bool passed_ = false;
};

} // namespace

NetReply::Session::Session(int transferLimitMs, bool manualRedirects)
    : transferLimitMs_(transferLimitMs), manualRedirects_(manualRedirects)
{
    // Made only by a step the user started: the client is loaded for it.
    if (NetTransport* transport = loadTransport())
        channel_ = transport->session(transferLimitMs_, manualRedirects_);
}

NetReply::Session::~Session() = default;

NetChannel* NetReply::Session::channel()
{
    return channel_.get();
}

NetReply::NetReply(NetRequest request, QByteArray method, NetBody body, Session* session)
    : request_(std::move(request)), method_(std::move(method)), body_(std::move(body)), session_(session)
{
    liveReplies().push_back(this);
}

NetReply::~NetReply()
{
    std::erase(liveReplies(), this);
}

NetReply* NetReply::get(const NetRequest& request, Session* session)
{
    return send(request, QByteArrayLiteral("GET"), NetBody(), session);
}

NetReply* NetReply::send(const NetRequest& request, const QByteArray& method, NetBody body, Session* session)
{
    auto* reply = new NetReply(request, method, std::move(body), session);
    if (session) {
        if (NetChannel* channel = session->channel())
            reply->exchange_ = channel->send(reply->request_, reply->method_, reply->body_, reply);
        else
            reply->endUnsent();
        return reply;
    }
    if (!g_sharedInUse) {
        g_sharedInUse = true;
        // Runs at the start of the application object's destruction, before the GUI half goes.
        if (QCoreApplication::instance())
            qAddPostRoutine(releaseShared);
    }
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const bool loaded = !g_holdForTests && (tessaroNetTransport || g_transport);
    if (loaded || !gui || FirstFrameGate::instance().passed()) {
        if (NetTransport* transport = loadTransport())
            reply->start(*transport);
        else
            reply->endUnsent();
    } else {
        FirstFrameGate::instance().watch();
    }
    return reply;
}

void NetReply::start(NetTransport& transport)
{
    exchange_ = transport.shared().send(request_, method_, body_, this);
    body_ = NetBody(); // the client holds what it sends
    if (readBuffer_ > 0)
        exchange_->setReadBufferSize(readBuffer_);
}

void NetReply::endUnsent()
{
    // Without the client nothing goes out; the waiters hear it in a later turn, as of a reply sent.
    cancelledBeforeStart_ = true;
    QMetaObject::invokeMethod(this, &NetReply::finished, Qt::QueuedConnection);
}

bool NetReply::transportLoaded()
{
    if (!g_transport && !g_loadFailed && (tessaroNetTransport || FirstFrameGate::instance().passed()))
        loadTransport();
    if (!g_transport && !g_loadFailed)
        return false;
    startWaiting();
    return g_transport != nullptr;
}

void NetReply::holdUntilFirstFrameForTests(bool hold)
{
    g_holdForTests = hold;
    FirstFrameGate::instance().reset();
}

void NetReply::startWaiting()
{
    QList<QPointer<NetReply>> waiting;
    for (NetReply* reply : liveReplies()) {
        if (!reply->session_ && !reply->exchange_ && !reply->cancelledBeforeStart_)
            waiting << reply;
    }
    for (const QPointer<NetReply>& reply : std::as_const(waiting)) {
        if (!reply)
            continue;
        if (g_transport) {
            reply->start(*g_transport);
        } else {
            reply->cancelledBeforeStart_ = true;
            emit reply->finished();
        }
    }
}

void NetReply::releaseShared()
{
    g_sharedInUse = false;
    QList<QPointer<NetReply>> replies;
    for (NetReply* reply : liveReplies()) {
        if (!reply->session_)
            replies << reply;
    }
    // Deleting a reply never tells its waiters: each open one ends as cancelled first.
    for (const QPointer<NetReply>& reply : std::as_const(replies)) {
        if (reply && !reply->isFinished()) {
            reply->released_ = true;
            reply->abort();
        }
    }
    // A waiter resumes through a call queued to its reply (QCoro's awaiter does so), also for a
    // reply that finished before and whose waiter has not run yet. No event loop may turn before
    // the client goes, so those calls are delivered here.
    for (const QPointer<NetReply>& reply : std::as_const(replies)) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
    if (g_transport)
        g_transport->release();
}

QList<QByteArray> NetReply::certificatesIn(const QByteArray& pemOrDer)
{
    NetTransport* transport = loadTransport();
    return transport ? transport->certificates(pemOrDer) : QList<QByteArray>();
}

bool NetReply::isFinished() const
{
    return exchange_ ? exchange_->isFinished() : cancelledBeforeStart_;
}

bool NetReply::isOpen() const
{
    return exchange_ && exchange_->isOpen();
}

NetReply::NetworkError NetReply::error() const
{
    if (cutShort_)
        return RemoteHostClosedError;
    if (exchange_)
        return NetworkError(exchange_->error());
    return cancelledBeforeStart_ ? OperationCanceledError : NoError;
}

QString NetReply::errorString() const
{
    if (cutShort_)
        return QStringLiteral("Connection closed before the whole answer came");
    if (exchange_)
        return exchange_->errorString();
    return cancelledBeforeStart_ ? kCancelledText : QString();
}

QVariant NetReply::attribute(NetRequest::Attribute attribute) const
{
    return exchange_ ? exchange_->attribute(attribute) : QVariant();
}

QList<std::pair<QByteArray, QByteArray>> NetReply::rawHeaderPairs() const
{
    return exchange_ ? exchange_->rawHeaderPairs() : QList<std::pair<QByteArray, QByteArray>>();
}

bool NetReply::hasRawHeader(const QByteArray& name) const
{
    const auto pairs = rawHeaderPairs();
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const auto& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray NetReply::rawHeader(const QByteArray& name) const
{
    // Repeated headers come joined, as the client joins them.
    QByteArray out;
    bool found = false;
    for (const auto& [key, value] : rawHeaderPairs()) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            out += ", ";
        out += value;
        found = true;
    }
    return out;
}

QUrl NetReply::url() const
{
    return exchange_ ? exchange_->url() : request_.url();
}

qint64 NetReply::bytesAvailable() const
{
    return gathered_.size() + (exchange_ ? exchange_->bytesAvailable() : 0);
}

QByteArray NetReply::read(qint64 most)
{
    if (!gathering_)
        return exchange_ ? exchange_->read(most) : QByteArray();
    takeIn();
    const qsizetype n = qsizetype(std::clamp<qint64>(most, 0, gathered_.size()));
    QByteArray out = gathered_.first(n);
    gathered_.remove(0, n);
    return out;
}

QByteArray NetReply::readAll()
{
    if (!gathering_)
        return exchange_ ? exchange_->readAll() : QByteArray();
    takeIn();
    return std::exchange(gathered_, QByteArray());
}

void NetReply::gatherBody()
{
    gathering_ = true;
    takeIn();
}

void NetReply::takeIn()
{
    if (!exchange_)
        return;
    for (qint64 ready = exchange_->bytesAvailable(); ready > 0; ready = exchange_->bytesAvailable()) {
        if (!reserved_) {
            reserved_ = true;
            bool stated = false;
            const qint64 length = rawHeader("content-length").toLongLong(&stated);
            // A compressed body's length is not the length of what is read.
            const QByteArray coding = rawHeader("content-encoding").trimmed().toLower();
            if (stated && length >= 0 && (coding.isEmpty() || coding == "identity"))
                stated_ = length;
            if (stated && length > ready)
                gathered_.reserve(qsizetype(std::min(length, kMostReserved)));
        }
        const qsizetype at = gathered_.size();
        // Past the reserve it grows by doubling.
        gathered_.resize(at + qsizetype(ready));
        const qint64 got = exchange_->read(gathered_.data() + at, ready);
        gathered_.resize(at + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
        takenIn_ += got;
    }
}

void NetReply::setReadBufferSize(qint64 size)
{
    readBuffer_ = size;
    if (exchange_)
        exchange_->setReadBufferSize(size);
}

void NetReply::abort()
{
    if (exchange_) {
        exchange_->abort();
        return;
    }
    if (cancelledBeforeStart_)
        return;
    cancelledBeforeStart_ = true;
    body_ = NetBody();
    emit finished();
}

void NetReply::exchangeFinished()
{
    if (gathering_) {
        // A cancelled reply has nothing to read: what had come of it goes at once.
        if (isOpen())
            takeIn();
        else
            gathered_ = QByteArray();
        cutShort_ = isOpen() && error() == NoError && stated_ >= 0 && takenIn_ < stated_;
    }
    emit finished();
}

void NetReply::exchangeReadyRead()
{
    if (gathering_)
        takeIn();
    emit readyRead();
}

void NetReply::exchangeMetaDataChanged()
{
    emit metaDataChanged();
}

void NetReply::exchangeUploadProgress(qint64 sent, qint64 total)
{
    emit uploadProgress(sent, total);
}
