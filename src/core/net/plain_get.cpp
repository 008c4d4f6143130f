/*
 * Runs one GET as a coroutine and turns its end into JSON, plain text or an exception. The query
 * goes onto the URL, NetDeadline sends the request with its time-out, and the coroutine resumes
 * when the wait is over. A failure is first sorted into a kind, then put into words by the
 * caller's function and thrown.
 */
#include "core/net/plain_get.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"

#include <QUrlQuery>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The GET's failure; its text form is the user's message.
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

QString connectionText()
{
    return L10n::text(u"未能连接到服务器。"_s, u"無法連線至伺服器。"_s, u"Could not connect to the server."_s);
}

PlainGet::Failure failureOf(NetReply* reply, bool timedOut)
{
    using Kind = PlainGet::Failure::Kind;
    // The order of the checks decides the kind: a time-out wins over whatever status or error the
    // reply also has.
    if (timedOut || reply->error() == NetReply::TimeoutError)
        return {Kind::timeout, 0, {}};
    const QVariant status = reply->attribute(NetRequest::HttpStatusCodeAttribute);
    // A status comes before the error, as Qt reports an error for many of these too: a 404 gives
    // badResponse with 404. With no status, the error decides.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        return {Kind::badResponse, status.toInt(), {}};
    if (NetDeadline::isUnreachable(reply->error()))
        return {Kind::connection, 0, {}};
    return {Kind::other, 0, reply->errorString()};
}

} // namespace

QCoro::Task<Json> PlainGet::get(QUrl url, JsonMap query, std::chrono::milliseconds timeout, FailureWords words)
{
    QUrlQuery q;
    for (const auto& [key, value] : query)
        q.addQueryItem(key, J::str(value));
    // This replaces a query the URL already had.
    url.setQuery(q);
    NetRequest request(url);
    request.setAttribute(NetRequest::CookieSaveControlAttribute, NetRequest::Manual);
    request.setAttribute(NetRequest::CookieLoadControlAttribute, NetRequest::Manual);
    NetReply* reply = NetDeadline::get(request, timeout);
    co_await NetDeadline::finished(reply);
    // The deletion waits for the event loop, and nothing below suspends, so the reply can still be
    // read to the end.
    reply->deleteLater();
    const bool timedOut = NetDeadline::timedOut(reply);
    // With no status the empty QVariant gives 0, which the range check below refuses.
    const int status = reply->attribute(NetRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut || reply->error() != NetReply::NoError || status < 200 || status > 299)
        throw HttpError(words(failureOf(reply, timedOut)));
    const QByteArray body = reply->readAll();
    if (std::optional<Json> decoded = Json::parse(QByteArrayView(body)))
        co_return *decoded;
    // A body that is no JSON is still a good answer and comes back as a JSON string.
    co_return Json(QString::fromUtf8(body));
}

QString PlainGet::describe(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::timeout:
        return L10n::text(u"请求超时。"_s, u"請求逾時。"_s, u"Request timed out."_s);
    case Failure::Kind::badResponse:
        return u"Request failed: (%1)"_s.arg(failure.status);
    case Failure::Kind::connection:
        return connectionText();
    case Failure::Kind::other:
        break;
    }
    return failure.message.isEmpty() ? connectionText() : failure.message;
}
