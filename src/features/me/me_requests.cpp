#include "features/me/me_requests.h"

#include "core/net/api_sign.h"

#include "core/model/j.h"
#include "core/net/api.h"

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

JsonMap saveCompanyInfoParams(const CompanyInfo& info, const CompanyAccountModel& record)
{
    JsonMap params;
    params.insert(u"CompanyName"_s, info.name);
    params.insert(u"TradeID"_s, record.values().contains(u"tradeid"_s) ? Json(record.tradeid()) : Json());
    params.insert(u"Linker"_s, info.linker);
    params.insert(u"PhoneNo"_s, info.phone);
    params.insert(u"Address"_s, info.address);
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

} // namespace MeRequests
