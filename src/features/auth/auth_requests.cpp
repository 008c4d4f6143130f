/*
 * Turns what the account pages collect into server calls and the answers into models. Plain
 * functions build the parameter maps and convert the answers, so both can be checked without a
 * network; the coroutines between them await the client and hold no logic of their own. No
 * coroutine here catches anything, so a failed call surfaces as an exception in the page that
 * awaits it. Nothing is kept between calls, and the order of the inserts in each builder matters
 * to the server.
 */
#include "features/auth/auth_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"

using namespace Qt::StringLiterals;

namespace AuthRequests {

JsonMap smsCodeParams(const QString& mobile)
{
    JsonMap params;
    params.insert(QStringLiteral("MobileNo"), mobile);
    return params;
}

// The text is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the caller moves on during the await. The other coroutines here
// follow the same rule. The answer is dropped, so returning normally is the only sign of success.
QCoro::Task<void> requestSmsCode(QString mobile)
{
    co_await Api::call(kSmsCodeCode, smsCodeParams(mobile));
}

// ---- Sign-in ---------------------------------------------------------------------------------

JsonMap demoAccountParams(const QString& tradeMode)
{
    JsonMap params;
    params.insert(u"versionText"_s, QString());
    params.insert(u"tradeMode"_s, tradeMode);
    return params;
}

DemoAccount demoAccountFrom(const JsonMap& answer)
{
    // The server may send any of them as a number.
    return {.authCode = J::str(answer.value(u"authCode"_s)),
            .userCode = J::str(answer.value(u"userCode"_s)),
            .password = J::str(answer.value(u"password"_s))};
}

QCoro::Task<DemoAccount> demoAccount(QString tradeMode)
{
    const JsonMap params = demoAccountParams(tradeMode);
    const JsonMap answer = co_await Api::callMap(kDemoAccountCode, params);
    co_return demoAccountFrom(answer);
}

LoginModel signedInFrom(const Json& data, bool demo)
{
    LoginModel model(J::map(data));
    // The flag comes from the caller, not from the answer, and is written for false as well as
    // true.
    model.setIsTest(demo);
    return model;
}

// Serves ordinary and demo sign-ins alike: for a demo, the three texts are those demoAccount()
// returned and demo is true.
QCoro::Task<LoginModel> signIn(QString authCode, QString userCode, QString password, bool demo)
{
    const Json data = co_await Api::login(authCode, userCode, password);
    co_return signedInFrom(data, demo);
}

// ---- Registration ----------------------------------------------------------------------------

JsonMap registrationParams(const Registration& form)
{
    // The server takes the mobile number twice, as the account and as the phone to call, and
    // expects the fields the client never collects as empty texts.
    JsonMap params;
    params.insert(u"mobileno"_s, form.mobile);
    params.insert(u"companyname"_s, form.company);
    params.insert(u"tradeid"_s, form.tradeId);
    params.insert(u"licenseno"_s, QString());
    params.insert(u"linker"_s, form.contact);
    params.insert(u"phoneno"_s, form.mobile);
    params.insert(u"address"_s, QString());
    params.insert(u"qq"_s, QString());
    params.insert(u"provinceid"_s, QString());
    params.insert(u"cityid"_s, QString());
    params.insert(u"districtid"_s, QString());
    params.insert(u"remark"_s, QString());
    params.insert(u"verifycode"_s, form.code);
    params.insert(u"password"_s, form.password);
    params.insert(u"shareauthcode"_s, form.invitation);
    // A text, while "platform" below is a 64-bit integer; keep each value's type when editing this
    // list.
    params.insert(u"regversion"_s, u"3"_s);
    params.insert(u"smssinger"_s, QString());
    params.insert(u"platform"_s, qint64(0));
    return params;
}

QCoro::Task<void> registerAccount(Registration form)
{
    const JsonMap params = registrationParams(form);
    co_await Api::call(kRegisterCode, params);
}

// ---- Password reset --------------------------------------------------------------------------

JsonMap passwordResetParams(const PasswordReset& form)
{
    JsonMap params;
    params.insert(u"mobileno"_s, form.mobile);
    params.insert(u"newpassword"_s, form.newPassword);
    params.insert(u"verifycode"_s, form.code);
    return params;
}

QCoro::Task<void> resetPassword(PasswordReset form)
{
    const JsonMap params = passwordResetParams(form);
    co_await Api::call(kResetPasswordCode, params);
}

// ---- Industries ------------------------------------------------------------------------------

JsonMap tradesParams(TradeKind kind)
{
    JsonMap params;
    // The enum's number goes out as it is: services sends 1, retail sends 2. These are not the
    // demo's trade modes, where services is "0" and retail is "1", so the two must not be swapped.
    params.insert(u"Type"_s, qint64(kind));
    return params;
}

QList<TradeModel> tradesFrom(const JsonMap& answer)
{
    return J::list<TradeModel>(answer.value(u"List"_s));
}

QCoro::Task<QList<TradeModel>> trades(TradeKind kind)
{
    const JsonMap params = tradesParams(kind);
    const JsonMap answer = co_await Api::callMap(kTradesCode, params);
    co_return tradesFrom(answer);
}

// ---- Shops -----------------------------------------------------------------------------------

QString shopPageCode(int page)
{
    // Pages count from 1. Page 1 picks the first code and page 2 the "_v1" one, as would any
    // number other than 1.
    return page == 1 ? kShopsFirstPageCode : kShopsLaterPageCode;
}

JsonMap shopPageParams(const LoginModel& model, int page)
{
    JsonMap params;
    // The key is read as "CompanyID" but sent as "Companyid", and "UserID" likewise becomes
    // "userid". The test is for null on the raw value, so a model with a company but no user sends
    // the first key and omits the second.
    if (!model.raw(u"CompanyID"_s).isNull())
        params.insert(u"Companyid"_s, model.str(u"CompanyID"_s));
    params.insert(u"isinvalid"_s, 0);
    params.insert(u"PN"_s, page);
    params.insert(u"Filterstr"_s, QString());
    if (!model.raw(u"UserID"_s).isNull())
        params.insert(u"userid"_s, model.str(u"UserID"_s));
    params.insert(u"ClientType"_s, u"1"_s);
    return params;
}

PageResult<ShopModel> shopPageFrom(const Json& data)
{
    return PageResult<ShopModel>::fromData(data);
}

// The model is copied into the coroutine, so the caller may change or drop its own while the page
// loads. The page number is used twice, to choose the interface and as "PN".
QCoro::Task<PageResult<ShopModel>> shopPage(LoginModel model, int page)
{
    const JsonMap params = shopPageParams(model, page);
    const Json data = co_await Api::call(shopPageCode(page), params);
    co_return shopPageFrom(data);
}

} // namespace AuthRequests
