#include "core/net/api.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/answer_parse.h"
#include "core/net/api_answer_lost.h"
#include "core/net/api_sign.h"
#include "core/net/api_writes.h"
#include "core/net/app_network.h"
#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/net/unanswered_writes.h"
#include "core/platform/device_info.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QPointer>
#include <QUrl>

namespace {

const QString kFailServer = QStringLiteral("服务器异常");
const QString kFailFormat = QStringLiteral("未能读取数据，因为它的格式不正确。");

qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// application/x-www-form-urlencoded as an HTML form writes it.
QByteArray formComponent(const QString& text)
{
    QByteArray out = text.toUtf8().toPercentEncoding(" *", "~");
    out.replace(' ', '+');
    return out;
}

QByteArray formEncode(const JsonMap& fields)
{
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += formComponent(key) + '=' + formComponent(value.stringValue());
    }
    return out;
}

QString prefString(const QString& key)
{
    // Requests made without an open store (tools, the demo server) simply have no fallback.
    return Prefs::isOpen() ? Prefs::string(key) : QString();
}

QString firstNonEmpty(std::initializer_list<QString> candidates)
{
    for (const QString& c : candidates) {
        if (!c.isEmpty())
            return c;
    }
    return QString();
}

QString hostOf(const QString& base)
{
    return QUrl(base).host();
}

// The SMS server's own certificate, when the settings name one: then it alone is trusted for the
// SMS host (a test or demo server signs its own). A file that cannot be read trusts nothing.
std::optional<QByteArray> smsPinnedCertificates()
{
    const QString path = DeploySettings::value(DeploySettings::kSmsServerCertificate);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QList<QByteArray> setCookieValues(const NetReply& reply)
{
    QList<QByteArray> values;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        if (name.compare("set-cookie", Qt::CaseInsensitive) != 0)
            continue;
        // Qt joins repeated set-cookie headers with line breaks.
        for (const QByteArray& one : value.split('\n')) {
            if (!one.isEmpty())
                values.append(one);
        }
    }
    return values;
}

// An answer that came but cannot be read tells nothing of what the server did.
JsonMap decodeEnvelope(const QByteArray& body, const std::optional<Json>& decoded)
{
    if (body.isEmpty())
        throw ApiAnswerLost(kFailServer);
    if (!decoded)
        throw ApiAnswerLost(kFailFormat);
    if (!decoded->isMap())
        throw ApiAnswerLost(kFailServer);
    return decoded->mapValue();
}

// Marks a request the client must not send a second time on its own.
constexpr auto kSendOnceAttribute = NetRequest::Attribute(NetRequest::User + 1);

// Failures after which the request may have reached the server and been acted on.
bool mayHaveBeenActedOn(NetReply::NetworkError error)
{
    switch (error) {
    case NetReply::RemoteHostClosedError:
    case NetReply::TimeoutError:
    case NetReply::ProxyTimeoutError:
    case NetReply::TemporaryNetworkFailureError:
    case NetReply::NetworkSessionFailedError:
    case NetReply::UnknownNetworkError:
    case NetReply::ProxyConnectionClosedError:
    case NetReply::UnknownContentError:
    case NetReply::ProtocolFailure:
    case NetReply::ContentReSendError: // closed before any answer, and not sent again
        return true;
    default:
        return false;
    }
}

bool isSuccess(const JsonMap& envelope)
{
    const Json success = envelope.value(QStringLiteral("success"));
    return (success.isBool() && success.boolValue()) || J::str(success) == u"1";
}

bool asksForLogin(const QString& message)
{
    return message.contains(u"请先登录!") || message.contains(u"[SMS_UNAUTHORIZED]");
}

} // namespace

struct Api::Transfer
{
    std::optional<QString> failure; // the text of a transport failure
    bool answerLost = false; // the failure may have come after the server acted
    int status = 0;
    QByteArray body;
};

Api::Api() : clock_(systemClock) {}

Api::~Api() = default;

Api& Api::instance()
{
    static Api* api = new Api; // never released: replies may still finish at exit
    return *api;
}

void Api::setClock(std::function<qint64()> clock)
{
    clock_ = clock ? std::move(clock) : systemClock;
}

void Api::resetForTests()
{
    cookies_.clear();
    remembered_.reset();
    serverTimeOffset_ = 0;
    timeout_ = kDefaultTimeout;
    clock_ = systemClock;
    UnansweredWrites::instance().clear();
}

qint64 Api::timestamp() const
{
    return clock_() / 1000 * 1000 + serverTimeOffset_;
}

QString Api::clientShopId() const
{
    if (const auto& model = Session::instance().loginModel()) {
        const QString shop = model->ShopID();
        if (!shop.isEmpty())
            return shop;
    }
    return prefString(PrefKeys::shopId);
}

QCoro::Task<Json> Api::call(const QString& interfaceCode, const JsonMap& params)
{
    co_return co_await instance().requestWithInftCode(interfaceCode, params);
}

QCoro::Task<JsonMap> Api::callMap(const QString& interfaceCode, const JsonMap& params)
{
    const Json data = co_await call(interfaceCode, params);
    co_return J::map(data);
}

QCoro::Task<Json> Api::requestWithInftCode(const QString& interfaceCode, const JsonMap& params)
{
    JsonMap copy = params.shallowCopy();
    copy.insert(QStringLiteral("InterfaceCode"), interfaceCode);
    const QString base = DeploySettings::require(DeploySettings::kBusinessServerBase);
    if (!ApiWrites::guarded(interfaceCode)) {
        const JsonMap envelope = co_await requestWithUrl(base, copy, true);
        co_return envelope.value(QStringLiteral("data"));
    }
    // A write whose answer was lost may have been done: it is not sent again until the user was
    // asked (whoever asked forgets it), and its loss is told as an unknown outcome.
    UnansweredWrites& unanswered = UnansweredWrites::instance();
    const QString key = UnansweredWrites::fingerprint(interfaceCode, params);
    if (unanswered.find(key))
        throw ApiWriteHeld(UnansweredWrites::heldText());
    const QDateTime sentAt = QDateTime::currentDateTime();
    // Read before the wait: the caller's parameters may be gone when a late answer resumes this.
    const QString clientSn = J::str(params.value(QStringLiteral("client_sn")));
    try {
        const JsonMap envelope = co_await requestWithUrl(base, copy, true);
        co_return envelope.value(QStringLiteral("data"));
    } catch (const ApiAnswerLost& e) {
        unanswered.remember(key, {sentAt, clientSn});
        throw ApiAnswerLost(UnansweredWrites::lostText(), e.failure());
    }
}

QCoro::Task<Json> Api::callSign(const QString& interfaceCode, const JsonMap& params)
{
    JsonMap copy = params.shallowCopy();
    copy.insert(QStringLiteral("InterfaceCode"), interfaceCode);
    const QString base = DeploySettings::require(DeploySettings::kSmsServerBase);
    const JsonMap envelope = co_await instance().requestWithUrl(base, copy, true);
    co_return envelope.value(QStringLiteral("data"));
}

QCoro::Task<JsonMap> Api::requestWithUrl(QString base, JsonMap params, bool reloginAllowed)
{
    JsonMap full = params.shallowCopy();
    full.insert(QStringLiteral("appid"), DeploySettings::require(DeploySettings::kApiAppId));
    full.insert(QStringLiteral("timestamp"), timestamp());
    const JsonMap signedParams = ApiSign::sign(full);

    NetRequest request(QUrl(base + QStringLiteral("/system/systemService")));
    request.setHeader(NetRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Always sent; Qt drops a header whose value is a null byte array, so give it a non-null one.
    QByteArray shopId = clientShopId().toUtf8();
    if (shopId.isNull())
        shopId = QByteArray("");
    request.setRawHeader("client-shopId", shopId);
    if (ApiWrites::guarded(J::str(params.value(QStringLiteral("InterfaceCode")))))
        request.setAttribute(kSendOnceAttribute, true);
    NetBody sent;
    sent.kind = NetBody::Kind::bytes;
    sent.bytes = formEncode(signedParams);
    const Transfer answer = co_await transfer(request, QByteArrayLiteral("POST"), sent, false);
    if (answer.failure && answer.answerLost)
        throw ApiAnswerLost(*answer.failure);
    if (answer.failure)
        throw ApiException(*answer.failure);

    const std::optional<Json> decoded = co_await AnswerParse::parse(answer.body);
    const JsonMap envelope = decodeEnvelope(answer.body, decoded);
    if (isSuccess(envelope))
        co_return envelope;
    const Json message = envelope.value(QStringLiteral("message"));
    if (message.isNull())
        throw ApiException(kFailServer);
    const QString text = J::str(message);
    if (reloginAllowed && asksForLogin(text) && reloginPossible()) {
        co_await relogin();
        co_return co_await requestWithUrl(base, params, false);
    }
    throw ApiException(text);
}

bool Api::reloginPossible() const
{
    // Signing in again is only a repair of an open session: before consent or after logout
    // nobody may be signed in behind the user's back.
    return Session::instance().loginModel().has_value();
}

Api::Credentials Api::reloginCredentials() const
{
    const LoginModel model = Session::instance().loginModelOrEmpty();
    const Credentials none;
    const Credentials& r = remembered_ ? *remembered_ : none;
    Credentials c;
    c.companyCode = firstNonEmpty({r.companyCode, model.CompanyCode(), prefString(PrefKeys::authCode)});
    c.userCode = firstNonEmpty({r.userCode, model.UserCode(), prefString(PrefKeys::userCode)});
    c.password = r.password;
    if (c.password.text.isEmpty())
        c.password = {model.Passwd(), PasswordKind::Digest};
    if (c.password.text.isEmpty())
        c.password = {prefString(PrefKeys::password), PasswordKind::Typed};
    return c;
}

QCoro::Task<void> Api::relogin()
{
    const Credentials c = reloginCredentials();
    // The new answer is not handed to the session: only cookies and credentials change.
    co_await loginWith(c.companyCode, c.userCode, c.password);
}

QCoro::Task<Json> Api::login(const QString& companyCode, const QString& userCode, const QString& password)
{
    // A named value, not a braced temporary: g++ 12 destroys braced temporaries of a
    // co_await expression twice.
    const Password typed{password, PasswordKind::Typed};
    co_return co_await instance().loginWith(companyCode, userCode, typed);
}

QCoro::Task<Json> Api::loginWith(QString companyCode, QString userCode, Password password)
{
    const QString sent = password.kind == PasswordKind::Digest ? password.text : ApiSign::md5Hex(password.text);
    // Built by inserts: g++ 12 mishandles brace lists inside coroutines.
    JsonMap params;
    params.insert(QStringLiteral("AuthCode"), companyCode);
    params.insert(QStringLiteral("UserCode"), userCode);
    params.insert(QStringLiteral("Password"), sent);
    params.insert(QStringLiteral("AppType"), 0);
    params.insert(QStringLiteral("platform"), 0);
    params.insert(QStringLiteral("VersionText"), DeviceInfo::appVersion());
    params.insert(QStringLiteral("PhoneName"), DeviceInfo::computerName());
    params.insert(QStringLiteral("IMEI"), DeviceInfo::deviceId());
    params.insert(QStringLiteral("InterfaceCode"), kLoginCode);
    const QString base = DeploySettings::require(DeploySettings::kBusinessServerBase);
    const JsonMap envelope = co_await requestWithUrl(base, params, false);
    remembered_ = Credentials{companyCode, userCode, password};
    co_return envelope.value(QStringLiteral("data"));
}

QCoro::Task<ApiJsonResponse> Api::sendJson(const QByteArray& method, const QString& url,
                                           const std::optional<JsonMap>& body, const Headers& headers)
{
    co_return co_await instance().sendJsonImpl(method, url, body, headers, true);
}

QCoro::Task<ApiJsonResponse> Api::sendJsonImpl(QByteArray method, QString url, std::optional<JsonMap> body,
                                               Headers headers, bool reloginAllowed)
{
    NetRequest request{QUrl(url)};
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    NetBody data;
    data.kind = NetBody::Kind::bytes;
    if (body) {
        request.setHeader(NetRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        data.bytes = Json(*body).encode();
    }
    const Transfer answer = co_await transfer(request, method, data, true);
    if (answer.failure)
        throw ApiException(*answer.failure);

    ApiJsonResponse response;
    response.statusCode = answer.status;
    if (!answer.body.isEmpty())
        response.body = Json::parse(QByteArrayView(answer.body));
    const bool unauthorized = response.statusCode == 401 && response.body && response.body->isMap()
        && J::str(response.body->mapValue().value(QStringLiteral("code"))) == u"SMS_UNAUTHORIZED";
    if (reloginAllowed && unauthorized && reloginPossible()) {
        co_await relogin();
        co_return co_await sendJsonImpl(method, url, body, headers, false);
    }
    co_return response;
}

QCoro::Task<Json> Api::upload(const QByteArray& bytes, const JsonMap& fields, const QString& fileName)
{
    NetBody form;
    form.kind = NetBody::Kind::form;
    auto quoted = [](QString s) { return u'"' + s.replace(u'"', QStringLiteral("%22")) + u'"'; };
    for (const auto& [key, value] : fields)
        form.form.append(
            {(QStringLiteral("form-data; name=") + quoted(key)).toUtf8(), QByteArray(), J::str(value).toUtf8()});
    form.form.append({(QStringLiteral("form-data; name=\"file\"; filename=") + quoted(fileName)).toUtf8(),
                      QByteArrayLiteral("image/jpeg"), bytes});

    const QString base = DeploySettings::require(DeploySettings::kBusinessServerBase);
    NetRequest request(QUrl(base + QStringLiteral("/toFileUpload/oneFileUpload")));
    const Transfer answer = co_await instance().transfer(request, QByteArrayLiteral("POST"), form, false);
    if (answer.failure)
        throw ApiException(*answer.failure);
    const QString text = QString::fromUtf8(answer.body);
    if (auto decoded = Json::parse(QByteArrayView(answer.body)))
        co_return *decoded;
    co_return Json(text);
}

QCoro::Task<void> Api::syncServerTime()
{
    Api& api = instance();
    try {
        const Json data = co_await api.requestWithInftCode(kServerTimeCode, JsonMap());
        const qint64 serverTime = J::integer(J::map(data).value(QStringLiteral("ServerTime")));
        if (serverTime > 0)
            api.serverTimeOffset_ = serverTime - api.clock_();
    } catch (...) {
        // A failed synchronisation keeps the offset; requests still go out with our clock.
    }
}

void Api::clearSession()
{
    Api& api = instance();
    api.cookies_.clear();
    api.remembered_.reset();
}

QCoro::Task<Api::Transfer> Api::transfer(NetRequest request, QByteArray method, NetBody body, bool anyStatusIsAnswer)
{
    // Our own cookie store replaces the client's jar entirely.
    request.setAttribute(NetRequest::CookieLoadControlAttribute, NetRequest::Manual);
    request.setAttribute(NetRequest::CookieSaveControlAttribute, NetRequest::Manual);
    const QString host = request.url().host();
    const QByteArray cookie = cookies_.cookieHeader(host, hostOf(DeploySettings::value(DeploySettings::kSmsServerBase)),
                                                    hostOf(DeploySettings::value(DeploySettings::kBusinessServerBase)));
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    const QUrl smsBase(DeploySettings::value(DeploySettings::kSmsServerBase));
    if (request.url().scheme() == u"https" && !host.isEmpty() && host == smsBase.host()
        && request.url().port(443) == smsBase.port(443)) {
        if (auto pinned = smsPinnedCertificates())
            request.setTrustedCertificates(*pinned);
    }

    if (method == "POST" && body.kind == NetBody::Kind::bytes && request.attribute(kSendOnceAttribute).toBool())
        body.kind = NetBody::Kind::once;
    NetReply* reply = NetReply::send(request, method, std::move(body));
    std::unique_ptr<NetReply, void (*)(NetReply*)> guard(reply, [](NetReply* r) { r->deleteLater(); });
    // Taken in as it comes: a report of 100,000 rows is tens of megabytes, and joined at the end it
    // held the window for one long turn.
    reply->gatherBody();

    // The limit covers connecting, sending and receiving together.
    NetDeadline::arm(reply, timeout_);
    if (!reply->isFinished())
        co_await NetDeadline::finished(reply);

    cookies_.storeSetCookies(host, setCookieValues(*reply));

    Transfer out;
    const QVariant status = reply->attribute(NetRequest::HttpStatusCodeAttribute);
    out.status = status.isValid() ? status.toInt() : 0;
    // An aborted reply is closed: it has nothing to read. The body is handed over, not copied.
    if (reply->isOpen())
        out.body = reply->readAll();
    if (NetDeadline::timedOut(reply) || AppNetwork::endedByRelease(reply)) {
        // Cut off while on its way: the server may have acted on it all the same.
        out.failure = NetDeadline::failureText(reply);
        out.answerLost = true;
    } else if (status.isValid() && (out.status < 200 || out.status > 299)) {
        if (!anyStatusIsAnswer)
            out.failure = QStringLiteral("Request failed: (%1)").arg(out.status);
    } else if (reply->error() != NetReply::NoError) {
        out.failure = NetDeadline::failureText(reply);
        out.answerLost = mayHaveBeenActedOn(reply->error());
    }
    co_return out;
}
