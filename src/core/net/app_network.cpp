#include "core/net/app_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <utility>

namespace {

const char* const kReleasedProperty = "appNetworkReleased";

QNetworkAccessManager* g_manager = nullptr;

} // namespace

QNetworkAccessManager& AppNetwork::manager()
{
    if (!g_manager) {
        g_manager = new QNetworkAccessManager;
        g_manager->setAutoDeleteReplies(false);
        // Runs at the start of the application object's destruction, before the GUI half goes.
        if (QCoreApplication::instance())
            qAddPostRoutine(release);
    }
    return *g_manager;
}

void AppNetwork::release()
{
    QNetworkAccessManager* manager = std::exchange(g_manager, nullptr);
    if (!manager)
        return;
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        replies << reply;
    // Deleting a reply never tells its waiters: each open one ends as cancelled first.
    for (const QPointer<QNetworkReply>& reply : std::as_const(replies)) {
        if (reply && !reply->isFinished()) {
            reply->setProperty(kReleasedProperty, true);
            reply->abort();
        }
    }
    // A waiter resumes through a call queued to its reply (QCoro's awaiter does so), also for a
    // reply that finished before and whose waiter has not run yet. No event loop may turn before
    // the replies go with their manager, so those calls are delivered here.
    for (const QPointer<QNetworkReply>& reply : std::as_const(replies)) {
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
    delete manager;
}

bool AppNetwork::endedByRelease(const QNetworkReply* reply)
{
    return reply && reply->property(kReleasedProperty).toBool();
}
