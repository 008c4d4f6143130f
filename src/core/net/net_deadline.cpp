/*
 * Puts a single-shot timer on a reply and later explains how the reply failed. arm() marks the
 * reply through a property before aborting it, and timedOut() and failureText() read that mark, so
 * the reply itself carries the state. A caller awaits finished() first and asks for the failure
 * text afterwards.
 */
#include "core/net/net_deadline.h"

#include "core/net/net_reply.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

const char* const kTimedOutProperty = "netDeadlinePassed";

const QString kFailTimeout = QStringLiteral("请求超时。");
const QString kFailOffline = QStringLiteral("似乎已断开与互联网的连接。");
const QString kFailCancelled = QStringLiteral("已取消");
const QString kFailCertificate = QStringLiteral("此服务器的证书无效。");
const QString kFailConnect = QStringLiteral("未能连接到服务器。");

std::chrono::milliseconds g_pictureLimit = NetDeadline::kDefaultLimit;

QString describe(NetReply::NetworkError error)
{
    switch (error) {
    case NetReply::SslHandshakeFailedError:
        return kFailCertificate;
    case NetReply::OperationCanceledError:
        return kFailCancelled;
    case NetReply::TimeoutError:
    case NetReply::ProxyTimeoutError:
        return kFailTimeout;
    default:
        // Unreachable errors get the offline text; what remains gets the general connection text.
        return NetDeadline::isUnreachable(error) ? kFailOffline : kFailConnect;
    }
}

// Qt reports 4xx and 5xx answers as errors of these two ranges.
bool isStatusError(NetReply::NetworkError error)
{
    return (error >= NetReply::ContentAccessDenied && error <= NetReply::UnknownContentError)
        || (error >= NetReply::InternalServerError && error <= NetReply::UnknownServerError);
}

} // namespace

void NetDeadline::arm(NetReply* reply, std::chrono::milliseconds limit)
{
    // A finished reply will not emit finished again, so nothing would stop a timer started now.
    if (reply->isFinished())
        return;
    // The reply is the timer's parent, so deleting the reply early also removes the timer.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        // Marked before the abort, since an aborted reply by itself reports only a cancel.
        reply->setProperty(kTimedOutProperty, true);
        // Aborting finishes the reply at once, and whoever waits on it may release it, timer and
        // all: leave the timer's slot first.
        QMetaObject::invokeMethod(reply, &NetReply::abort, Qt::QueuedConnection);
    });
    // Without this, a reply kept after it finished in time could still be marked as timed out.
    QObject::connect(reply, &NetReply::finished, deadline, &QTimer::stop);
    deadline->start(limit);
}

NetReply* NetDeadline::get(const NetRequest& request, std::chrono::milliseconds limit)
{
    NetReply* reply = NetReply::get(request);
    arm(reply, limit);
    return reply;
}

bool NetDeadline::isUnreachable(int networkError)
{
    switch (networkError) {
    case NetReply::ConnectionRefusedError:
    case NetReply::RemoteHostClosedError:
    case NetReply::HostNotFoundError:
    case NetReply::TemporaryNetworkFailureError:
    case NetReply::NetworkSessionFailedError:
    case NetReply::UnknownNetworkError:
    case NetReply::ProxyConnectionRefusedError:
    case NetReply::ProxyConnectionClosedError:
    case NetReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

QCoro::Task<> NetDeadline::finished(NetReply* reply)
{
    // The signal has already gone out for a finished reply, and waiting for it would never end.
    if (reply->isFinished())
        co_return;
    auto done = qCoro(reply, &NetReply::finished);
    co_await done;
}

bool NetDeadline::timedOut(const NetReply* reply)
{
    return reply && reply->property(kTimedOutProperty).toBool();
}

QString NetDeadline::failureText(const NetReply* reply)
{
    // Tested before the error code: after the abort that code says cancelled, and an answer that
    // completed just before the queued abort has no error at all.
    if (timedOut(reply))
        return kFailTimeout;
    if (!reply || reply->error() == NetReply::NoError)
        return QString();
    // Both conditions are needed. A 404 has a status and a status error, so it gives no text; a
    // connection closed midway through a 200 answer has a status too, but its error lies outside
    // those ranges and is described.
    if (reply->attribute(NetRequest::HttpStatusCodeAttribute).isValid() && isStatusError(reply->error()))
        return QString();
    return describe(reply->error());
}

std::chrono::milliseconds NetDeadline::pictureLimit()
{
    return g_pictureLimit;
}

void NetDeadline::setPictureLimit(std::chrono::milliseconds limit)
{
    g_pictureLimit = limit;
}
