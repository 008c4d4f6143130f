#include "core/net/net_deadline.h"

#include "core/net/app_network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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

QString describe(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return kFailCertificate;
    case QNetworkReply::OperationCanceledError:
        return kFailCancelled;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return kFailTimeout;
    default:
        return NetDeadline::isUnreachable(error) ? kFailOffline : kFailConnect;
    }
}

// Qt reports 4xx and 5xx answers as errors of these two ranges.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

void NetDeadline::arm(QNetworkReply* reply, std::chrono::milliseconds limit)
{
    if (reply->isFinished())
        return;
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOutProperty, true);
        // Aborting finishes the reply at once, and whoever waits on it may release it, timer and
        // all: leave the timer's slot first.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(limit);
}

QNetworkReply* NetDeadline::get(const QNetworkRequest& request, std::chrono::milliseconds limit)
{
    QNetworkReply* reply = AppNetwork::manager().get(request);
    arm(reply, limit);
    return reply;
}

bool NetDeadline::isUnreachable(int networkError)
{
    switch (networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

QCoro::Task<> NetDeadline::finished(QNetworkReply* reply)
{
    if (reply->isFinished())
        co_return;
    auto done = qCoro(reply, &QNetworkReply::finished);
    co_await done;
}

bool NetDeadline::timedOut(const QNetworkReply* reply)
{
    return reply && reply->property(kTimedOutProperty).toBool();
}

QString NetDeadline::failureText(const QNetworkReply* reply)
{
    if (timedOut(reply))
        return kFailTimeout;
    if (!reply || reply->error() == QNetworkReply::NoError)
        return QString();
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && isStatusError(reply->error()))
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
