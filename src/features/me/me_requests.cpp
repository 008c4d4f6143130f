/*
 * Builds the parameters of the Me area's server calls, sends them and turns the answers into
 * models. Most requests come in pairs: a plain function that makes the parameter map, and a
 * coroutine that passes that map to Api::call with the matching code. The two calls that return
 * data also have a separate function to convert the answer, so maps and conversions can be used
 * without a network. The coroutines take their arguments by value because they suspend, and a
 * reference could dangle before they resume.
 */
#include "features/me/me_requests.h"

#include "core/net/api_sign.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/platform/device_info.h"
#include "core/session/session.h"

using namespace Qt::StringLiterals;

namespace MeRequests {

JsonMap companyAccountParams(const QString& companyId)
{
    JsonMap params;
    params.insert(u"Companyid"_s, companyId);
    return params;
}

CompanyAccountModel companyAccountFrom(const Json& data)
{
    return CompanyAccountModel(J::map(data));
}

QCoro::Task<CompanyAccountModel> companyAccount(QString companyId)
{
    const JsonMap params = companyAccountParams(companyId);
    const Json data = co_await Api::call(kCompanyAccountCode, params);
    co_return companyAccountFrom(data);
}

// "TradeID" is present in the map even when the record has no "tradeid" key: it then carries a
// null Json. The contains() check keeps a missing value apart from one that the model's getter
// would otherwise supply.
JsonMap saveCompanyInfoParams(const CompanyInfo& info, const CompanyAccountModel& record)
{
    JsonMap params;
    params.insert(u"CompanyName"_s, info.name);
    params.insert(u"TradeID"_s, record.values().contains(u"tradeid"_s) ? Json(record.tradeid()) : Json());
    params.insert(u"Linker"_s, info.linker);
    params.insert(u"PhoneNo"_s, info.phone);
    params.insert(u"Address"_s, info.address);
    // These keys are sent with empty text rather than left out.
    for (const QString& key : {u"LicenseNo"_s, u"QQ"_s, u"ProvinceID"_s, u"CityID"_s, u"DistrictID"_s, u"Remark"_s})
        params.insert(key, QString());
    return params;
}

QCoro::Task<void> saveCompanyInfo(CompanyInfo info, CompanyAccountModel record)
{
    const JsonMap params = saveCompanyInfoParams(info, record);
    co_await Api::call(kSaveCompanyInfoCode, params);
}

JsonMap changePasswordParams(const QString& current, const QString& fresh)
{
    JsonMap params;
    params.insert(u"OldPswd"_s, ApiSign::md5Hex(current));
    params.insert(u"NewPswd"_s, ApiSign::md5Hex(fresh));
    return params;
}

QCoro::Task<void> changePassword(QString current, QString fresh)
{
    const JsonMap params = changePasswordParams(current, fresh);
    co_await Api::call(kChangePasswordCode, params);
}

// The contact goes out under "title", and the interface code is repeated inside the parameters
// besides being passed to Api::call. Company and writer are read from the session at the moment
// the map is built.
JsonMap feedbackParams(const QString& remark, const QString& contact)
{
    const LoginModel login = Session::instance().loginModelOrEmpty();
    JsonMap params;
    params.insert(u"InterfaceCode"_s, kFeedbackCode);
    params.insert(u"Companyid"_s, login.CompanyID());
    params.insert(u"versiontext"_s, DeviceInfo::buildNumber());
    params.insert(u"remark"_s, remark);
    params.insert(u"title"_s, contact);
    params.insert(u"writer"_s, login.UserID());
    params.insert(u"issms"_s, u"0"_s);
    params.insert(u"apptype"_s, u"2"_s);
    return params;
}

QCoro::Task<void> sendFeedback(QString remark, QString contact)
{
    const JsonMap params = feedbackParams(remark, contact);
    co_await Api::call(kFeedbackCode, params);
}

JsonMap onlineMallParams()
{
    JsonMap params;
    params.insert(u"FilterStr"_s, QString());
    params.insert(u"PN"_s, qint64(1));
    params.insert(u"ClientType"_s, qint64(1));
    params.insert(u"status"_s, qint64(1));
    params.insert(u"type"_s, qint64(2));
    params.insert(u"isreturnarr"_s, qint64(1));
    params.insert(u"version"_s, qint64(0));
    params.insert(u"Platform"_s, qint64(2));
    return params;
}

// The type check comes before the conversion, so an answer whose "list" is missing or is not a
// list gives an empty result.
QList<JsonMap> onlineMallItemsFrom(const Json& data)
{
    const Json list = J::map(data).value(u"list"_s);
    if (!list.isList())
        return {};
    return J::mapList(list);
}

QCoro::Task<QList<JsonMap>> onlineMallItems()
{
    const JsonMap params = onlineMallParams();
    const Json data = co_await Api::call(kOnlineMallCode, params);
    co_return onlineMallItemsFrom(data);
}

JsonMap unregisterCodeParams(const QString& companyCode)
{
    JsonMap params;
    params.insert(u"MobileNo"_s, companyCode);
    return params;
}

QCoro::Task<void> sendUnregisterCode(QString companyCode)
{
    const JsonMap params = unregisterCodeParams(companyCode);
    co_await Api::call(kUnregisterCodeCode, params);
}

JsonMap unregisterParams(const QString& companyCode, const QString& code)
{
    JsonMap params;
    params.insert(u"mobileno"_s, companyCode);
    params.insert(u"VerifyCode"_s, code);
    return params;
}

QCoro::Task<void> unregister(QString companyCode, QString code)
{
    const JsonMap params = unregisterParams(companyCode, code);
    co_await Api::call(kUnregisterCode, params);
}

} // namespace MeRequests
