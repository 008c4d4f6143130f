/*
 * Carries the signature area's requests over two channels. Signed calls go out by function code
 * through scriptRaw, directly or by way of script, which also unwraps the Result object; session
 * sends JSON with a capability header to one fixed path, where the HTTP method and, for PUT, an
 * action field tell the operations apart. Both channels first demand an https base address and
 * turn ApiException into SmsSignException, so callers meet the area's own error types. Application
 * id, expected version, idempotency key and capability come from the caller each time, since
 * nothing is remembered between calls.
 */
#include "features/sms_sign/sms_sign_requests.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "features/sms_sign/sms_sign_errors.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// The setting is read once, here; a later change to it reaches only objects built afterwards.
SmsSignApi::SmsSignApi() : SmsSignApi(DeploySettings::value(DeploySettings::kSmsServerBase)) {}

SmsSignApi::SmsSignApi(QString baseUrl) : baseUrl_(std::move(baseUrl)) {}

void SmsSignApi::requireHttps() const
{
    const QUrl url(baseUrl_, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https")
        throw SmsClientException(SmsClientError::insecureEndpoint);
}

// Parameters are taken by value because a coroutine can outlive its caller's arguments: the copies
// live in its frame across the co_await. The answer goes back unexamined, which leaves its shape
// to the caller.
QCoro::Task<Json> SmsSignApi::scriptRaw(QString code, JsonMap params) const
{
    requireHttps();
    try {
        co_return co_await Api::callSign(code, params);
    } catch (const ApiException& e) {
        throw SmsSignException::fromScriptMessage(e.message());
    }
}

// For calls whose answer must carry an object under Result. Anything else, such as a list or a
// Result that is plain text, becomes invalidResponse, so callers can look up fields without
// checking the shape.
QCoro::Task<JsonMap> SmsSignApi::script(QString code, JsonMap params) const
{
    const Json data = co_await scriptRaw(code, params);
    if (!data.isMap() || !data.mapValue().value(u"Result"_s).isMap())
        throw SmsClientException(SmsClientError::invalidResponse);
    co_return data.mapValue().value(u"Result"_s).mapValue().shallowCopy();
}

QCoro::Task<JsonMap> SmsSignApi::session(QByteArray method, QString capability, std::optional<JsonMap> body,
                                         QList<std::pair<QString, QString>> query) const
{
    requireHttps();
    QUrl url(baseUrl_ + kSessionPath);
    if (!query.isEmpty()) {
        QUrlQuery q;
        for (const auto& [key, value] : query)
            q.addQueryItem(key, value);
        url.setQuery(q);
    }
    Api::Headers headers;
    headers.append({kCapabilityHeader, capability.toUtf8()});
    ApiJsonResponse answer;
    try {
        answer = co_await Api::sendJson(method, url.toString(QUrl::FullyEncoded), body, headers);
    } catch (const ApiException& e) {
        // The empty code and absent status set this case apart from a refusal below, which passes
        // the HTTP status on.
        throw SmsSignException(QString(), e.message());
    }
    // Success needs both a 2xx status and a JSON object: a 204 with no body throws
    // invalidResponse, even for callers such as saveSnapshot that discard the result.
    if (answer.statusCode >= 200 && answer.statusCode <= 299) {
        if (!answer.body || !answer.body->isMap())
            throw SmsClientException(SmsClientError::invalidResponse);
        co_return answer.body->mapValue().shallowCopy();
    }
    // An error page that is not a JSON object must still end as a refusal with its status, so an
    // empty map stands in for the body.
    const JsonMap refusal = answer.body && answer.body->isMap() ? answer.body->mapValue() : JsonMap();
    throw SmsSignException(SmsSignRead::str(refusal.value(u"code"_s)), SmsSignRead::str(refusal.value(u"message"_s)),
                           answer.statusCode);
}

QCoro::Task<SmsSignOverview> SmsSignApi::overview()
{
    // Uses scriptRaw rather than script because fromJson takes the whole answer, with no prior
    // demand for a Result object.
    const Json data = co_await scriptRaw(kOverviewCode, JsonMap());
    co_return SmsSignOverview::fromJson(data);
}

QCoro::Task<SmsSignDetail> SmsSignApi::detail()
{
    const Json data = co_await scriptRaw(kDetailCode, JsonMap());
    co_return SmsSignDetail::fromJson(data);
}

// An empty applyId leaves ApplyID out altogether instead of sending empty text. The other four
// keys are always present, even when signName or usageScene is empty.
JsonMap SmsSignApi::saveDraftParams(const QString& applyId, qint64 expectedVersion, const QString& idempotencyKey,
                                    const QString& signName, const QString& usageScene)
{
    JsonMap p;
    if (!applyId.isEmpty())
        p.insert(u"ApplyID"_s, applyId);
    p.insert(u"SignName"_s, signName);
    p.insert(u"UsageScene"_s, usageScene);
    p.insert(u"ExpectedVersion"_s, expectedVersion);
    p.insert(u"IdempotencyKey"_s, idempotencyKey);
    return p;
}

QCoro::Task<SmsDraftResult> SmsSignApi::saveDraft(QString applyId, qint64 expectedVersion, QString idempotencyKey,
                                                  QString signName, QString usageScene)
{
    const JsonMap params = saveDraftParams(applyId, expectedVersion, idempotencyKey, signName, usageScene);
    const Json data = co_await scriptRaw(kSaveDraftCode, params);
    co_return SmsDraftResult::fromJson(data);
}

QCoro::Task<void> SmsSignApi::saveSnapshot(QString capability, JsonMap snapshot)
{
    const std::optional<JsonMap> body = snapshot;
    const QList<std::pair<QString, QString>> none;
    co_await session("POST", capability, body, none);
}

// First half of a two-step exchange: this PUT asks for a configuration and discards the answer,
// then readUploadConfig fetches it for the same slotCode. The arguments are all strings, so
// swapping extension and slot would still compile.
QCoro::Task<void> SmsSignApi::requestUploadConfig(QString capability, QString fileExtension, QString slotCode)
{
    JsonMap body;
    body.insert(u"action"_s, u"REQUEST_UPLOAD_CONFIG"_s);
    body.insert(u"slotCode"_s, slotCode);
    body.insert(u"fileExtension"_s, fileExtension);
    const std::optional<JsonMap> sent = body;
    const QList<std::pair<QString, QString>> none;
    co_await session("PUT", capability, sent, none);
}

QCoro::Task<SmsUploadConfig> SmsSignApi::readUploadConfig(QString capability, QString slotCode)
{
    QList<std::pair<QString, QString>> query;
    query.append({u"slotCode"_s, slotCode});
    const std::optional<JsonMap> none;
    const JsonMap answer = co_await session("GET", capability, none, query);
    co_return SmsUploadConfig::fromJson(Json(answer));
}

QCoro::Task<void> SmsSignApi::registerMaterial(QString capability, QString declaredHash, QString fileKey,
                                               QString slotCode)
{
    JsonMap body;
    body.insert(u"action"_s, u"REGISTER_MATERIAL"_s);
    body.insert(u"slotCode"_s, slotCode);
    body.insert(u"fileKey"_s, fileKey);
    body.insert(u"declaredHash"_s, declaredHash);
    const std::optional<JsonMap> sent = body;
    const QList<std::pair<QString, QString>> none;
    co_await session("PUT", capability, sent, none);
}

QCoro::Task<QString> SmsSignApi::requestPhoneCode(QString applyId, qint64 expectedVersion, QString idempotencyKey)
{
    JsonMap p;
    p.insert(u"ApplyID"_s, applyId);
    p.insert(u"ExpectedVersion"_s, expectedVersion);
    p.insert(u"IdempotencyKey"_s, idempotencyKey);
    const JsonMap result = co_await script(kPhoneCodeCode, p);
    co_return SmsSignRead::str(result.value(u"status"_s));
}

// Consent has no parameter: the accepted flag goes out as the text "true" on every submission, so
// the caller must have obtained it beforehand for the terms version it passes. An empty adminCode
// drops AdminVerifyCode from the request.
JsonMap SmsSignApi::submitParams(const QString& applyId, qint64 expectedVersion, const QString& idempotencyKey,
                                 const QString& termsVersion, const QString& adminCode)
{
    JsonMap p;
    p.insert(u"ApplyID"_s, applyId);
    if (!adminCode.isEmpty())
        p.insert(u"AdminVerifyCode"_s, adminCode);
    p.insert(u"AgencyAuthTermsVersion"_s, termsVersion);
    p.insert(u"AgencyAuthorizationAccepted"_s, u"true"_s);
    p.insert(u"ExpectedVersion"_s, expectedVersion);
    p.insert(u"IdempotencyKey"_s, idempotencyKey);
    return p;
}

QCoro::Task<QString> SmsSignApi::submit(QString applyId, qint64 expectedVersion, QString idempotencyKey,
                                        QString termsVersion, QString adminCode)
{
    const JsonMap params = submitParams(applyId, expectedVersion, idempotencyKey, termsVersion, adminCode);
    const JsonMap result = co_await script(kSubmitCode, params);
    co_return SmsSignRead::str(result.value(u"currentStage"_s));
}

// The check in script applies although the result is dropped: a cancellation answered without a
// Result object ends in an exception.
QCoro::Task<void> SmsSignApi::cancel(QString applyId, qint64 expectedVersion, QString idempotencyKey)
{
    JsonMap p;
    p.insert(u"ApplyID"_s, applyId);
    p.insert(u"ExpectedVersion"_s, expectedVersion);
    p.insert(u"IdempotencyKey"_s, idempotencyKey);
    co_await script(kCancelCode, p);
}
