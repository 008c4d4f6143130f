#pragma once

#include "core/model/json.h"
#include "core/net/api_exception.h"
#include "core/net/cookie_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class NetRequest;
struct NetBody;

// The one client of the business server and the SMS service server: signed form posts with an
// interface code, the shop header and cookies, the answer envelope, one silent re-login when the
// server dropped the session, uploads and the server-time offset. Every failure of a server call
// is an ApiException; a nested parameter is an ApiSignArgumentError raised before sending.
class Api
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // Where a password came from decides whether it still needs hashing: what the user typed
    // is always hashed, the sign-in answer's "Passwd" is a digest already.
    enum class PasswordKind { Typed, Digest };
    struct Password
    {
        QString text;
        PasswordKind kind = PasswordKind::Typed;
    };

    static inline const QString kLoginCode = QStringLiteral("2100102_v1");
    static inline const QString kServerTimeCode = QStringLiteral("2100100");
    static constexpr std::chrono::milliseconds kDefaultTimeout{60'000};

    static Api& instance();

    // The answer's "data" (any JSON value, possibly null).
    static QCoro::Task<Json> call(const QString& interfaceCode, const JsonMap& params = JsonMap());
    // "data" as a map; empty when it is not an object.
    static QCoro::Task<JsonMap> callMap(const QString& interfaceCode, const JsonMap& params = JsonMap());
    // As call, against the SMS service server.
    static QCoro::Task<Json> callSign(const QString& interfaceCode, const JsonMap& params);
    // Signs in with what the user typed (always sent as its digest); returns "data".
    static QCoro::Task<Json> login(const QString& companyCode, const QString& userCode, const QString& password);
    // One JSON request to a full URL; every HTTP status is an answer.
    static QCoro::Task<ApiJsonResponse> sendJson(const QByteArray& method, const QString& url,
                                                 const std::optional<JsonMap>& body, const Headers& headers);
    // Multipart upload of one JPEG; the decoded JSON answer, or its text when it is not JSON.
    static QCoro::Task<Json> upload(const QByteArray& bytes, const JsonMap& fields, const QString& fileName);
    // Stores the offset between the server's clock and ours; never fails.
    static QCoro::Task<void> syncServerTime();
    // Empties the cookie store and forgets the remembered credentials.
    static void clearSession();

    QCoro::Task<Json> requestWithInftCode(const QString& interfaceCode, const JsonMap& params);

    // The millisecond timestamp sent with every request: our clock in whole seconds plus the offset.
    qint64 timestamp() const;
    qint64 serverTimeOffset() const { return serverTimeOffset_; }
    const CookieStore& cookieStore() const { return cookies_; }
    bool hasRememberedCredentials() const { return remembered_.has_value(); }

    // Limit of one whole call, from connecting to the answer's last byte.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    // Milliseconds since 1970 UTC; injectable so the timestamp rule can be checked.
    void setClock(std::function<qint64()> clock);
    // Tests: forgets cookies, credentials and offset, and restores the default timeout and clock.
    void resetForTests();

    ~Api();

private:
    Api();

    struct Credentials
    {
        QString companyCode;
        QString userCode;
        Password password;
    };
    struct Transfer;

    QCoro::Task<JsonMap> requestWithUrl(QString base, JsonMap params, bool reloginAllowed);
    QCoro::Task<Json> loginWith(QString companyCode, QString userCode, Password password);
    QCoro::Task<void> relogin();
    Credentials reloginCredentials() const;
    bool reloginPossible() const;
    QCoro::Task<ApiJsonResponse> sendJsonImpl(QByteArray method, QString url, std::optional<JsonMap> body,
                                              Headers headers, bool reloginAllowed);
    QCoro::Task<Transfer> transfer(NetRequest request, QByteArray method, NetBody body, bool anyStatusIsAnswer);
    QString clientShopId() const;

    CookieStore cookies_;
    qint64 serverTimeOffset_ = 0;
    std::optional<Credentials> remembered_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    std::function<qint64()> clock_;
};
