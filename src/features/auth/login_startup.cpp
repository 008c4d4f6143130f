/*
 * Fetches the index of login banners from the business server and stores the addresses made from
 * it in the preferences. loadBannerList drives it: get brings the status and body, addressesFrom
 * turns the body into addresses, and Prefs keeps them. A failed request or a status outside 200 to
 * 299 ends before the save, so the stored list stays as it was. Failures go to the debug line and
 * not to the caller.
 */
#include "features/auth/login_startup.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/model/json.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>
#include <exception>

namespace {

constexpr std::chrono::milliseconds kTimeout{60'000};

std::function<void(const QString&)>& debugSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

void debugLine(const QString& line)
{
    // An unset or empty sink counts as false, and the line goes to qDebug instead.
    if (debugSink())
        debugSink()(line);
    else
        qDebug().noquote() << line;
}

QString errorText(const std::exception_ptr& error)
{
    return ::errorText(error, QStringLiteral("unknown error"));
}

// "." and ".." would climb out of the banner folder even when encoded by some servers.
QString pathSafeName(const QString& name)
{
    if (name == u"." || name == u"..")
        return QString();
    // Encoding keeps a name to one path segment: "a b/c.png" becomes "a%20b%2Fc.png", so its slash
    // cannot open another folder.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

void LoginStartup::setDebugSink(std::function<void(const QString&)> sink)
{
    debugSink() = std::move(sink);
}

QCoro::Task<LoginStartup::IndexAnswer> LoginStartup::get()
{
    const QString base = DeploySettings::require(DeploySettings::kBusinessServerBase);
    NetRequest request{QUrl(base + kIndexPath)};
    // The reply may be destroyed while the coroutine waits; the QPointer turns null then, which
    // the check after the wait relies on.
    QPointer<NetReply> reply = NetDeadline::get(request, kTimeout);
    co_await NetDeadline::finished(reply.data());
    if (!reply)
        throw std::runtime_error("request cancelled");
    // The deletion waits for the event loop, and nothing below suspends, so the reply can still be
    // read to the end of this function.
    reply->deleteLater();
    const int status = reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error status still carries a body; only a missing or cut-off answer is a failure.
    if (const QString failure = NetDeadline::failureText(reply); status == 0 || !failure.isEmpty())
        throw std::runtime_error((failure.isEmpty() ? reply->errorString() : failure).toStdString());
    IndexAnswer answer;
    answer.status = status;
    answer.body = QString::fromUtf8(reply->readAll());
    co_return answer;
}

QStringList LoginStartup::addressesFrom(const QString& base, const QString& indexText)
{
    const std::optional<Json> decoded = Json::parse(indexText);
    const Json files = decoded && decoded->isMap() ? decoded->mapValue().value(QStringLiteral("files")) : Json();
    QStringList addresses;
    // The addresses keep the order of the index, and a name listed twice gives two equal
    // addresses.
    for (const JsonMap& entry : J::mapList(files))
        addresses << base + kBannerFolder + pathSafeName(J::str(entry.value(QStringLiteral("name"))));
    return addresses;
}

QCoro::Task<void> LoginStartup::loadBannerList()
{
    IndexAnswer answer;
    QString base;
    try {
        // Read here as well as in get, because the answer does not carry the base the addresses
        // are built on.
        base = DeploySettings::require(DeploySettings::kBusinessServerBase);
        answer = co_await get();
    } catch (...) {
        debugLine(QStringLiteral("getImageArr ERROR:") + errorText(std::current_exception()));
        co_return;
    }
    // The body of an error page is no banner index: keep the list we have.
    if (answer.status < 200 || answer.status > 299) {
        debugLine(QStringLiteral("getImageArr ERROR:HTTP ") + QString::number(answer.status));
        co_return;
    }
    // A 2xx answer that yields no address still goes on to the save, with an empty list.
    JsonList list;
    for (const QString& address : addressesFrom(base, answer.body))
        list.append(Json(address));
    // The save has its own handler, so the log tells a failed save from a failed fetch.
    try {
        const Json value(list);
        co_await Prefs::setJson(PrefKeys::loginBanners, value);
    } catch (...) {
        debugLine(QStringLiteral("getImageArr save ERROR:") + errorText(std::current_exception()));
    }
}
