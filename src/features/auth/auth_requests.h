#pragma once

// The sign-in area holds the login, registration, password reset and trade-type pages, the shop
// picker, the demo sign-in and their requests (this file).
//
// The server requests of the account pages: interface codes, parameters in the order the server
// signs and reads them, and what the answers become. The pages keep the widgets and show failures.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace AuthRequests {

// ---- Verification codes ---------------------------------------------------------------------------

inline const QString kSmsCodeCode = QStringLiteral("2100124");

JsonMap smsCodeParams(const QString& mobile);
// Asks the server to text a code to the number.
QCoro::Task<void> requestSmsCode(QString mobile);

// ---- Sign-in ---------------------------------------------------------------------------------

// The sign-in request itself is the client's own (Api::login keeps the credentials for its silent
// re-login); what is asked here is what comes before and after it.
inline const QString kDemoAccountCode = QStringLiteral("2100113_v1");

// The shared account of a demo, as the server hands it out.
struct DemoAccount
{
    QString authCode;
    QString userCode;
    QString password;
};

// The trade mode is TryUseView's: "0" services, "1" retail.
JsonMap demoAccountParams(const QString& tradeMode);
DemoAccount demoAccountFrom(const JsonMap& answer);
QCoro::Task<DemoAccount> demoAccount(QString tradeMode);

// The answer of a sign-in; a demo session is marked as such.
LoginModel signedInFrom(const Json& data, bool demo);
QCoro::Task<LoginModel> signIn(QString authCode, QString userCode, QString password, bool demo);

// ---- Registration ----------------------------------------------------------------------------

inline const QString kRegisterCode = QStringLiteral("2100101_v1");

// What the registration form holds, every text as typed.
struct Registration
{
    QString mobile;
    QString password;
    QString code;
    QString company;
    QString contact;
    QString tradeId;
    QString invitation;
};

JsonMap registrationParams(const Registration& form);
// Success is the absence of an ApiException; the answer's data is not read.
QCoro::Task<void> registerAccount(Registration form);

// ---- Password reset --------------------------------------------------------------------------

inline const QString kResetPasswordCode = QStringLiteral("20660201");

struct PasswordReset
{
    QString mobile;
    QString newPassword;
    QString code;
};

// The interface code is not among them: the client adds it to every call.
JsonMap passwordResetParams(const PasswordReset& form);
QCoro::Task<void> resetPassword(PasswordReset form);

// ---- Industries ------------------------------------------------------------------------------

inline const QString kTradesCode = QStringLiteral("2100122");

enum class TradeKind { services = 1, retail = 2 };

JsonMap tradesParams(TradeKind kind);
QList<TradeModel> tradesFrom(const JsonMap& answer);
QCoro::Task<QList<TradeModel>> trades(TradeKind kind);

// ---- Shops -----------------------------------------------------------------------------------

inline const QString kShopsFirstPageCode = QStringLiteral("2100132");
inline const QString kShopsLaterPageCode = QStringLiteral("2100132_v1");

// Page 1 and every later page come from two interfaces with the same parameters.
QString shopPageCode(int page);
// "Companyid" and "userid" are left out when the model holds no value for them.
JsonMap shopPageParams(const LoginModel& model, int page);
PageResult<ShopModel> shopPageFrom(const Json& data);
QCoro::Task<PageResult<ShopModel>> shopPage(LoginModel model, int page);

} // namespace AuthRequests
