#include "packages/talvo_updater/src/update_transport.h"

#include "core/net/net_reply.h"
#include "packages/talvo_updater/src/update_errors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <coroutine>
#include <vector>

namespace talvo {

namespace {

constexpr int kMaxRedirects = 5;
constexpr qint64 kChunkBytes = 64 * 1024;
// Qt reads no further ahead than this, so an installer body is never held in memory whole.
constexpr qint64 kReadBuffer = 256 * 1024;
// The manifest is small: its whole fetch, redirects included, gets the time of two steps. A server
// trickling a byte at a time would otherwise satisfy every step and hold the check for ever.
constexpr int kManifestSteps = 2;

enum class WaitOutcome { Ready, TimedOut, Cancelled, Closed };

// Where every wait resumes: one object, so that a transport that goes can deliver the resumptions of
// the waits it ended before any event loop turns again.
QObject& resumer()
{
    static QObject* const object = new QObject; // never released: a late resumption may still come
    return *object;
}

// One wait on a reply: resumes when the condition holds, the limit passes, the token is cancelled or
// the session is closed, whichever comes first. The awaiter owns the state; every callback holds it
// weakly, so a late signal or cancel listener finds it finished or gone and does nothing, and no
// callback keeps it alive after the wait.
struct WaitState
{
    bool done = false;
    WaitOutcome outcome = WaitOutcome::Ready;
    std::coroutine_handle<> handle;
    std::function<bool()> ready;
    QList<QMetaObject::Connection> connections;
    std::unique_ptr<QTimer> timer;
    std::function<void()> unregister;

    void finish(WaitOutcome o)
    {
        if (done)
            return;
        done = true;
        outcome = o;
        for (const auto& c : connections)
            QObject::disconnect(c);
        if (timer)
            timer->stop();
        if (unregister)
            std::exchange(unregister, nullptr)();
        if (!handle)
            return;
        // Resumed in a later turn of the event loop, never inside the network layer's own signal or
        // inside the token's cancel: the resumed code may abort and release the very reply.
        QMetaObject::invokeMethod(
            &resumer(), [h = handle] { h.resume(); }, Qt::QueuedConnection);
    }
};

class ReplyWait
{
public:
    ReplyWait(QPointer<NetReply> reply, std::function<bool()> ready, std::chrono::milliseconds limit, UpdateToken token)
        : reply_(std::move(reply)), limit_(limit), token_(std::move(token)), state_(std::make_shared<WaitState>())
    {
        state_->ready = std::move(ready);
    }

    std::weak_ptr<WaitState> state() const { return state_; }

    bool await_ready()
    {
        if (state_->done)
            return true;
        if (token_->cancelled() || !reply_) {
            state_->outcome = WaitOutcome::Cancelled;
            return true;
        }
        return state_->ready();
    }

    void await_suspend(std::coroutine_handle<> h)
    {
        const std::weak_ptr<WaitState> weak = state_;
        state_->handle = h;
        auto check = [weak] {
            if (auto s = weak.lock(); s && !s->done && s->ready())
                s->finish(WaitOutcome::Ready);
        };
        state_->connections << QObject::connect(reply_, &NetReply::metaDataChanged, reply_, check)
                            << QObject::connect(reply_, &NetReply::readyRead, reply_, check)
                            << QObject::connect(reply_, &NetReply::finished, reply_, check);
        state_->timer = std::make_unique<QTimer>();
        state_->timer->setSingleShot(true);
        QObject::connect(state_->timer.get(), &QTimer::timeout, [weak] {
            if (auto s = weak.lock())
                s->finish(WaitOutcome::TimedOut);
        });
        state_->timer->start(limit_);
        state_->unregister = token_->onCancel([weak] {
            if (auto s = weak.lock())
                s->finish(WaitOutcome::Cancelled);
        });
    }

    WaitOutcome await_resume() const { return state_->outcome; }

private:
    QPointer<NetReply> reply_;
    std::chrono::milliseconds limit_;
    UpdateToken token_;
    std::shared_ptr<WaitState> state_;
};

// One manifest fetch or one installer download: its own client, closed exactly once.
class HttpSession : public std::enable_shared_from_this<HttpSession>
{
public:
    HttpSession(UpdateToken token, std::chrono::milliseconds limit)
        : token_(std::move(token)), limit_(limit),
          session_(std::make_unique<NetReply::Session>(static_cast<int>(limit.count()), false))
    {}
    ~HttpSession() { close(); }

    void open()
    {
        unregister_ = token_->onCancel([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->close();
        });
    }

    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        if (unregister_)
            std::exchange(unregister_, nullptr)();
        // A step still waiting ends as closed, before the aborted reply could make it look answered.
        if (auto waiting = std::exchange(waiting_, {}).lock())
            waiting->finish(WaitOutcome::Closed);
        dropReply();
        // Dropping the client closes its pooled connections; deferred because a reply of it may be
        // emitting the signal that brought us here.
        session_.reset();
    }

    bool closed() const { return closed_; }
    const UpdateToken& token() const { return token_; }
    // Bounds every later step by what is left of this limit on the whole session.
    void limitWhole(std::chrono::milliseconds total) { whole_ = QDeadlineTimer(total); }

    NetReply* get(const NetRequest& request)
    {
        if (closed_)
            throw UpdateNetworkException(QStringLiteral("更新连接已关闭"));
        reply_ = NetReply::get(request, session_.get());
        reply_->setReadBufferSize(kReadBuffer);
        return reply_;
    }

    void dropReply()
    {
        if (!reply_)
            return;
        QPointer<NetReply> r = reply_;
        reply_ = nullptr;
        if (!r->isFinished())
            r->abort();
        if (r)
            r->deleteLater();
    }

    // A guarded network wait on the reply in flight.
    QCoro::Task<void> step(std::function<bool()> ready)
    {
        token_->throwIfCancelled();
        if (closed_)
            throw UpdateNetworkException(QStringLiteral("更新连接已关闭"));
        std::chrono::milliseconds limit = limit_;
        if (!whole_.isForever()) {
            limit = std::min(limit, std::chrono::milliseconds(whole_.remainingTime()));
            if (limit.count() <= 0) {
                close();
                throw UpdateTimeoutException();
            }
        }
        // Arguments of an awaited call are named first throughout: g++ 12 destroys temporaries of a
        // co_await expression twice when the awaited call throws.
        ReplyWait wait(reply_, std::move(ready), limit, token_);
        waiting_ = wait.state();
        const WaitOutcome outcome = co_await wait;
        waiting_.reset();
        if (token_->cancelled() || outcome == WaitOutcome::Cancelled)
            throw UpdateCancelledException();
        if (outcome == WaitOutcome::Closed)
            throw UpdateNetworkException(QStringLiteral("更新连接已关闭"));
        if (outcome == WaitOutcome::TimedOut) {
            close();
            throw UpdateTimeoutException();
        }
    }

    QPointer<NetReply> reply() const { return reply_; }

private:
    UpdateToken token_;
    std::chrono::milliseconds limit_;
    std::unique_ptr<NetReply::Session> session_;
    QPointer<NetReply> reply_;
    std::weak_ptr<WaitState> waiting_;
    std::function<void()> unregister_;
    QDeadlineTimer whole_{QDeadlineTimer::Forever};
    bool closed_ = false;
};

[[noreturn]] void throwNetworkError(NetReply* reply)
{
    // The client's transfer timeout and the step's own timer share one limit, so either may fire
    // first. Qt 6.4 ends a reply whose transfer timed out by aborting it: a cancelled reply that we
    // did not abort ourselves (a cancel or close never reaches here) is that time-out.
    if (reply && (reply->error() == NetReply::TimeoutError || reply->error() == NetReply::OperationCanceledError))
        throw UpdateTimeoutException();
    throw UpdateNetworkException(QStringLiteral("更新网络请求失败：")
                                 + (reply ? reply->errorString() : QStringLiteral("连接已关闭")));
}

bool isCanonicalLocation(const QString& location)
{
    static const QRegularExpression dotSegment(QStringLiteral("(^|/)\\.{1,2}(/|$)"));
    if (location.isEmpty())
        return false;
    for (QChar c : location) {
        if (c.isSpace() || c.unicode() < 32 || c.unicode() == 127)
            return false;
        if (c == QLatin1Char('@') || c == QLatin1Char('%') || c == QLatin1Char('\\'))
            return false;
    }
    if (dotSegment.match(location).hasMatch())
        return false;
    return QUrl(location, QUrl::StrictMode).isValid();
}

// Follows at most five redirects by hand; each hop must be allowed. Returns the 200 reply, whose
// body is still to be read.
QCoro::Task<NetReply*> requestWithRedirects(std::shared_ptr<HttpSession> session, QUrl address, QByteArray accept,
                                            std::function<bool(const QUrl&)> allow, bool noCache)
{
    const UpdateToken token = session->token();
    int redirects = 0;
    while (!token->cancelled()) {
        if (!allow(address))
            throw UpdateFormatException(QStringLiteral("更新地址超出官网渠道"));
        NetRequest request(address);
        request.setAttribute(NetRequest::RedirectPolicyAttribute, NetRequest::ManualRedirectPolicy);
        request.setAttribute(NetRequest::Http2AllowedAttribute, false);
        request.setRawHeader("accept", accept);
        request.setRawHeader("accept-encoding", "identity");
        if (noCache)
            request.setRawHeader("cache-control", "no-cache");
        NetReply* reply = session->get(request);
        const std::function<bool()> headersIn = [r = QPointer<NetReply>(reply)] {
            return !r || r->isFinished() || r->attribute(NetRequest::HttpStatusCodeAttribute).isValid();
        };
        co_await session->step(headersIn);
        const QVariant statusValue = reply->attribute(NetRequest::HttpStatusCodeAttribute);
        if (!statusValue.isValid())
            throwNetworkError(reply);
        const int status = statusValue.toInt();
        if (status == 200)
            co_return reply;
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
            throw UpdateHttpException(QStringLiteral("更新请求返回 HTTP ") + QString::number(status), status,
                                      urlText(address));
        }
        if (redirects >= kMaxRedirects)
            throw UpdateFormatException(QStringLiteral("更新请求重定向次数过多"));
        // Qt 6.4 keeps only the last of repeated Location headers, so this sees more than one only
        // from a Qt that hands all of them on.
        QList<QByteArray> locations;
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            if (name.compare("location", Qt::CaseInsensitive) == 0)
                locations << value;
        }
        if (locations.size() > 1) {
            throw UpdateHttpException(QStringLiteral("更新重定向包含多个 Location"), status, urlText(address));
        }
        if (locations.isEmpty() || locations.first().isEmpty()) {
            throw UpdateFormatException(QStringLiteral("更新重定向缺少 Location"));
        }
        const QString location = QString::fromUtf8(locations.first());
        if (!isCanonicalLocation(location))
            throw UpdateFormatException(QStringLiteral("更新重定向地址不是规范地址"));
        const QUrl next = address.resolved(QUrl(location, QUrl::StrictMode));
        if (!allow(next))
            throw UpdateFormatException(QStringLiteral("更新重定向超出官网渠道"));
        const std::function<bool()> bodyDone = [r = QPointer<NetReply>(reply)] { return !r || r->isFinished(); };
        co_await session->step(bodyDone);
        session->dropReply();
        address = next;
        ++redirects;
    }
    throw UpdateCancelledException();
}

class HttpBodyReader : public UpdateBodyReader
{
public:
    HttpBodyReader(std::shared_ptr<HttpSession> session, NetReply* reply) : session_(std::move(session)), reply_(reply)
    {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        auto session = session_;
        try {
            while (true) {
                if (stopped_)
                    break;
                QPointer<NetReply> reply = reply_;
                if (!reply)
                    break;
                if (reply->bytesAvailable() > 0) {
                    QByteArray chunk = reply->read(kChunkBytes);
                    session->token()->throwIfCancelled();
                    co_return chunk;
                }
                if (reply->isFinished()) {
                    if (reply->error() != NetReply::NoError) {
                        session->token()->throwIfCancelled();
                        throwNetworkError(reply);
                    }
                    finish();
                    co_return std::nullopt;
                }
                const std::function<bool()> chunkIn = [reply] {
                    return !reply || reply->bytesAvailable() > 0 || reply->isFinished();
                };
                co_await session->step(chunkIn);
            }
            session->token()->throwIfCancelled();
            throw UpdateNetworkException(QStringLiteral("更新下载已停止"));
        } catch (...) {
            finish();
            if (session->token()->cancelled())
                throw UpdateCancelledException();
            throw;
        }
    }

    void cancel() override { finish(); }

private:
    void finish()
    {
        stopped_ = true;
        session_->close();
    }

    std::shared_ptr<HttpSession> session_;
    QPointer<NetReply> reply_;
    bool stopped_ = false;
};

std::optional<qint64> declaredLength(NetReply* reply)
{
    if (!reply->hasRawHeader("content-length"))
        return std::nullopt;
    bool ok = false;
    const qint64 n = reply->rawHeader("content-length").trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        throw UpdateHttpException(QStringLiteral("更新响应 Content-Length 无效"), 200, reply->url().toString());
    return n;
}

} // namespace

// The sessions a transport opened, held weakly: a session lives as long as its fetch or its body.
struct HttpWindowsUpdateTransport::OpenSessions
{
    std::vector<std::weak_ptr<HttpSession>> sessions;

    std::shared_ptr<HttpSession> open(UpdateToken token, std::chrono::milliseconds limit)
    {
        std::erase_if(sessions, [](const std::weak_ptr<HttpSession>& s) { return s.expired(); });
        auto session = std::make_shared<HttpSession>(std::move(token), limit);
        session->open();
        sessions.push_back(session);
        return session;
    }
};

HttpWindowsUpdateTransport::HttpWindowsUpdateTransport(WindowsUpdateEndpoints endpoints, UpdateTrust trust,
                                                       std::chrono::milliseconds stepTimeout)
    : endpoints_(std::move(endpoints)), trust_(std::move(trust)), stepTimeout_(stepTimeout),
      sessions_(std::make_unique<OpenSessions>())
{}

HttpWindowsUpdateTransport::~HttpWindowsUpdateTransport()
{
    for (const std::weak_ptr<HttpSession>& weak : sessions_->sessions) {
        if (auto session = weak.lock())
            session->close();
    }
    // The waits just ended resume through queued calls; none may be left for an event loop that
    // never turns again, as at the application's end.
    QCoreApplication::sendPostedEvents(&resumer(), QEvent::MetaCall);
}

QCoro::Task<QByteArray> HttpWindowsUpdateTransport::fetchManifest(QUrl address, UpdateToken token)
{
    bool fixed = false;
    for (auto product : WindowsUpdateProducts::all()) {
        fixed = fixed || urlText(endpoints_.manifestUri(product)) == urlText(address);
    }
    if (!fixed)
        throw UpdateFormatException(QStringLiteral("更新清单地址不是 NAS 固定签名地址"));
    token->throwIfCancelled();

    auto session = sessions_->open(token, stepTimeout_);
    session->limitWhole(kManifestSteps * stepTimeout_);
    const UpdateTrust trust = trust_;
    try {
        const QString self = urlText(address);
        const QByteArray accept = "application/json";
        const std::function<bool(const QUrl&)> allow = [self](const QUrl& u) { return urlText(u) == self; };
        NetReply* reply = co_await requestWithRedirects(session, address, accept, allow, true);
        if (auto length = declaredLength(reply); length && *length > kMaxManifestBytes) {
            throw UpdateFormatException(QStringLiteral("更新清单超过大小限制"));
        }
        HttpBodyReader body(session, reply);
        QByteArray bytes;
        while (auto chunk = co_await body.next()) {
            if (bytes.size() + chunk->size() > kMaxManifestBytes) {
                throw UpdateFormatException(QStringLiteral("更新清单超过大小限制"));
            }
            bytes += *chunk;
        }
        QByteArray payload = verifySignedWindowsManifest(bytes, trust);
        token->throwIfCancelled();
        session->close();
        co_return payload;
    } catch (...) {
        session->close();
        if (token->cancelled())
            throw UpdateCancelledException();
        throw;
    }
}

QCoro::Task<UpdateDownloadResponse> HttpWindowsUpdateTransport::openInstaller(QUrl address, UpdateToken token,
                                                                              WindowsUpdateConfig config)
{
    if (!config.allowsInstallerUri(address)) {
        throw UpdateFormatException(QStringLiteral("安装器地址不属于当前产品的官网渠道"));
    }
    token->throwIfCancelled();
    auto session = sessions_->open(token, stepTimeout_);
    try {
        const QByteArray accept = "application/octet-stream";
        const std::function<bool(const QUrl&)> allow = [config](const QUrl& u) { return config.allowsInstallerUri(u); };
        NetReply* reply = co_await requestWithRedirects(session, address, accept, allow, false);
        token->throwIfCancelled();
        UpdateDownloadResponse response;
        response.contentLength = declaredLength(reply);
        response.body = std::make_shared<HttpBodyReader>(session, reply);
        response.close = [session] { session->close(); };
        co_return response;
    } catch (...) {
        session->close();
        if (token->cancelled())
            throw UpdateCancelledException();
        throw;
    }
}

} // namespace talvo
