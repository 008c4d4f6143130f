/*
 * Turns form values into the parameter maps of the settings interfaces, sends them through Api,
 * and turns the answers into models, identifiers or nothing. Building, sending and reading are
 * separate functions, so a page can make its parameters first and hand them to a coroutine, and an
 * answer can be read without a call. The functions share no state, and nothing here catches an
 * exception, so a failed call surfaces where the returned task is awaited.
 */
#include "features/settings/settings_requests.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_sign.h"
#include "core/utils/fmt.h"
#include "features/pickers/pickers_requests.h"

using namespace Qt::StringLiterals;

namespace SettingsRequests {

// ---- Shop records --------------------------------------------------------------------------------

JsonMap saveShopParams(const ShopFields& shop)
{
    JsonMap params;
    // The test is on the optional, not on its text: "" still goes out as "ShopID": "", and only
    // none drops the key.
    if (shop.shopId)
        params.insert(u"ShopID"_s, *shop.shopId);
    params.insert(u"ShopCode"_s, shop.code);
    params.insert(u"ShopName"_s, shop.name);
    params.insert(u"Manager"_s, shop.manager);
    params.insert(u"Address"_s, shop.address);
    params.insert(u"ProvinceID"_s, shop.provinceId);
    params.insert(u"CityID"_s, shop.cityId);
    params.insert(u"DistrictID"_s, shop.districtId);
    params.insert(u"PhoneNo"_s, shop.phone);
    // The server keeps a position it has no use for here.
    params.insert(u"Longitude"_s, 0.0);
    params.insert(u"Latitude"_s, 0.0);
    return params;
}

// The parameters come by value because a coroutine can be suspended after the caller's expression
// has ended. The copy lives in the coroutine frame, where a reference to a temporary map would
// dangle.
QCoro::Task<void> saveShop(JsonMap params)
{
    co_await Api::call(kSaveShopCode, params);
}

JsonMap deleteParams(const QString& id)
{
    JsonMap params;
    params.insert(u"ID"_s, id);
    return params;
}

QCoro::Task<void> deleteShop(JsonMap params)
{
    co_await Api::call(kDeleteShopCode, params);
}

// ---- Regions -------------------------------------------------------------------------------------

QString regionCode(int level)
{
    // regions() passes the result on without testing it, so callers keep the level within 0 to 2.
    switch (level) {
    case 0:
        return kProvincesCode;
    case 1:
        return kCitiesCode;
    case 2:
        return kDistrictsCode;
    default:
        return QString();
    }
}

JsonMap regionParams(const std::optional<QString>& parent)
{
    JsonMap params;
    params.insert(u"Name"_s, QString());
    if (parent)
        params.insert(u"PID"_s, *parent);
    return params;
}

QList<LocationModel> regionsFrom(const Json& data)
{
    return J::list<LocationModel>(J::map(data).value(u"List"_s));
}

QCoro::Task<QList<LocationModel>> regions(int level, std::optional<QString> parent)
{
    // callMap gives a map, which is wrapped as Json again so that regionsFrom() has one input type
    // for every caller.
    const JsonMap data = co_await Api::callMap(regionCode(level), regionParams(parent));
    co_return regionsFrom(Json(data));
}

// ---- Employees -----------------------------------------------------------------------------------

JsonMap employeesParams(int page)
{
    JsonMap params;
    params.insert(u"Condition"_s, QString());
    params.insert(u"PN"_s, qint64(page));
    return params;
}

PageResult<EmployeeModel> employeesFrom(const Json& data)
{
    return PageResult<EmployeeModel>::fromData(data);
}

QCoro::Task<PageResult<EmployeeModel>> employees(int page)
{
    const Json data = co_await Api::call(kEmployeesCode, employeesParams(page));
    co_return employeesFrom(data);
}

qint64 birthDateSeconds(const QDateTime& birthDate)
{
    // The milliseconds count from 1970 in UTC, so a local midnight is shifted first: 1970-01-01
    // 00:00 at UTC+8 is -28800000 ms and gives -28800. Adding 999 before the division does the
    // rounding down: -1 ms gives -(1000 / 1000) = -1, -1000 gives -(1999 / 1000) = -1, and -1001
    // gives -(2000 / 1000) = -2.
    const qint64 ms = birthDate.toMSecsSinceEpoch();
    // Integer division rounds toward zero; a moment before 1970 must round down.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

JsonMap saveEmployeeParams(const EmployeeFields& e)
{
    JsonMap params;
    params.insert(u"Name"_s, e.name);
    // Identifier, shop and birth date are left out independently of each other; the remaining
    // fields go out even when empty.
    if (e.id)
        params.insert(u"ID"_s, *e.id);
    if (e.shopId)
        params.insert(u"ShopID"_s, *e.shopId);
    params.insert(u"Code"_s, e.code);
    params.insert(u"Sex"_s, e.sex);
    params.insert(u"Position"_s, e.position);
    params.insert(u"IDCardNo"_s, e.idCard);
    params.insert(u"MobileNo"_s, e.mobile);
    if (e.birthDate)
        params.insert(u"BirthDate"_s, birthDateSeconds(*e.birthDate));
    params.insert(u"Remark"_s, e.remark);
    return params;
}

// The employee save answers under "OutId", while savedIdOf() reads "ID" for the saves sent through
// callForId(). The two readers are not interchangeable.
QString outIdOf(const Json& data)
{
    return J::str(J::map(data).value(u"OutId"_s));
}

QCoro::Task<QString> saveEmployee(JsonMap params)
{
    const Json data = co_await Api::call(kSaveEmployeeCode, params);
    co_return outIdOf(data);
}

QCoro::Task<void> deleteEmployee(JsonMap params)
{
    co_await Api::call(kDeleteEmployeeCode, params);
}

// ---- Money master data ---------------------------------------------------------------------------

QCoro::Task<PageResult<PayTypeModel>> payTypeList(int page)
{
    // The parameters are the pickers' own, so a change to payTypesParams() changes this list's
    // request too.
    const Json data = co_await Api::call(kPayTypeListCode, PickersRequests::payTypesParams(page));
    co_return PageResult<PayTypeModel>::fromData(data);
}

JsonMap savePayTypeParams(const std::optional<QString>& id, const QString& name, const QString& remark)
{
    JsonMap params;
    if (id)
        params.insert(u"ID"_s, *id);
    params.insert(u"Name"_s, name);
    params.insert(u"Remark"_s, remark);
    return params;
}

// Unlike deleteParams(), this accepts a record without an identifier and then returns an empty
// map.
JsonMap deleteParamsOf(const std::optional<QString>& id)
{
    JsonMap params;
    if (id)
        params.insert(u"ID"_s, *id);
    return params;
}

JsonMap saveDiscountTypeParams(const std::optional<QString>& id, const QString& name, const QString& rate,
                               const QString& remark, bool isDefault)
{
    JsonMap params;
    if (id)
        params.insert(u"ID"_s, *id);
    params.insert(u"Name"_s, name);
    params.insert(u"Rate"_s, rate);
    params.insert(u"Remark"_s, remark);
    // The flag travels as the text "true" or "false", not as a JSON boolean, in the same form that
    // truth() gives further down.
    params.insert(u"isDef"_s, isDefault ? u"true"_s : u"false"_s);
    return params;
}

QString savedIdOf(const Json& data)
{
    return J::str(J::map(data).value(u"ID"_s));
}

QCoro::Task<QString> callForId(QString code, JsonMap params)
{
    const Json data = co_await Api::call(code, params);
    co_return savedIdOf(data);
}

// The order of the checks decides which message the user sees when several fields are wrong: name,
// service, amount, count, then days. The points are not an argument, so they are never a reason to
// refuse.
std::optional<QString> calcCountSetValidate(const QString& amount, const QString& days,
                                            const std::optional<QString>& serviceId, const QString& name,
                                            const QString& count)
{
    // Trimming is for this test only: a name of spaces is refused, but calcCountSetParams() sends
    // an accepted name with its outer spaces.
    if (name.trimmed().isEmpty())
        return u"规则名称不能为空"_s;
    if (!serviceId)
        return u"请选择服务项目"_s;
    // Written as "not greater than zero" so that a NaN is refused too; a test for <= 0 would let
    // it pass. An amount that converts to 0.5 is accepted, one that converts to 0 is not.
    if (!(J::dbl(Json(amount)) > 0))
        return u"充值金额不能小等于零"_s;
    if (J::integer(Json(count)) < 1)
        return u"充值次数不能小等于零"_s;
    if (J::integer(Json(days)) < 1)
        return u"有效天数不能小等于零"_s;
    return std::nullopt;
}

JsonMap calcCountSetParams(const QString& amount, const QString& days, const QString& points,
                           const std::optional<QString>& serviceId, const std::optional<QString>& ruleId,
                           const QString& name, const QString& count, const QString& notes)
{
    JsonMap params;
    if (ruleId)
        params.insert(u"ID"_s, *ruleId);
    params.insert(u"Name"_s, name);
    if (serviceId)
        params.insert(u"GoosID"_s, *serviceId);
    params.insert(u"Remark"_s, notes);
    // Amount, count and days go through the same conversions as in calcCountSetValidate(), so the
    // number checked is the number sent. Change both places together.
    params.insert(u"AddMoney"_s, J::dbl(Json(amount)));
    params.insert(u"Qty"_s, J::integer(Json(count)));
    params.insert(u"GetIntegral"_s, J::integer(Json(points)));
    params.insert(u"DayCount"_s, J::integer(Json(days)));
    return params;
}

QString calcCountSetSummary(const AddCalcCountSetModel& rule)
{
    const QString qty = Fmt::zi(rule.raw(u"QTY"_s));
    const QString days = Fmt::zi(rule.raw(u"DAYCOUNT"_s));
    // Both values are given to one arg() call, which fills the places in a single pass, so a
    // percent sign inside the first value is not taken for a place. The English plural depends on
    // the number, not on the formatted text: 1 gives "day", 0 and 30 give "days".
    return L10n::text(u"充值次数:%1 有效天数:%2天"_s.arg(qty, days), u"儲值次數:%1 有效天數:%2天"_s.arg(qty, days),
                      u"Uses: %1 · Valid for %2 %3"_s.arg(
                          qty, days, J::integer(rule.raw(u"DAYCOUNT"_s)) == 1 ? u"day"_s : u"days"_s));
}

// ---- Users and their permissions ------------------------------------------------------------

namespace {

QString truth(bool on)
{
    return on ? u"true"_s : u"false"_s;
}

} // namespace

JsonMap usersParams(int page)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    params.insert(u"isstop"_s, u"fasle"_s);
    params.insert(u"isall"_s, qint64(-1));
    params.insert(u"filter"_s, QString());
    return params;
}

PageResult<UserInfoModel> usersFrom(const Json& data)
{
    return PageResult<UserInfoModel>::fromData(data);
}

QCoro::Task<PageResult<UserInfoModel>> users(int page)
{
    const Json data = co_await Api::call(kUsersCode, usersParams(page));
    co_return usersFrom(data);
}

QString shopIdListJson(const std::optional<QList<ShopModel>>& shops)
{
    JsonList list;
    // value_or() returns a list by value, and the loop keeps that temporary alive until it ends.
    // None and an empty list both run zero times and encode alike.
    for (const ShopModel& shop : shops.value_or(QList<ShopModel>())) {
        JsonMap item;
        if (shop.has(u"ID"_s))
            item.insert(u"ShopID"_s, shop.ID());
        // Appended even when empty, so the entries stay in step with the shops: three shops always
        // give three entries.
        list.append(item);
    }
    return Json(list).encodeText();
}

JsonMap addUserParams(const QString& account, const QString& name, const QString& password,
                      const std::optional<QList<ShopModel>>& shops, const JsonList& purviewList)
{
    JsonMap params;
    params.insert(u"usercode"_s, account);
    params.insert(u"username"_s, name);
    params.insert(u"password"_s, ApiSign::md5Hex(password));
    params.insert(u"shopList"_s, shopIdListJson(shops));
    // Encoded to text first: the server gets a string that holds JSON, not a nested list. The shop
    // list above has the same form.
    params.insert(u"purviewList"_s, Json(purviewList).encodeText());
    return params;
}

// The keys differ from those of addUserParams() in their capitals ("UserCode" against "usercode"),
// so the two maps cannot be swapped or merged.
JsonMap saveUserParams(const QString& account, const QString& name, const std::optional<QString>& userId, bool isAdmin,
                       bool isStop)
{
    JsonMap params;
    params.insert(u"UserCode"_s, account);
    params.insert(u"UserName"_s, name);
    // The key is inserted even when there is no identifier, unlike the optional keys of the shop,
    // employee and pay-type saves.
    params.insert(u"UserID"_s, Json(userId));
    params.insert(u"IsAdmin"_s, truth(isAdmin));
    params.insert(u"IsStop"_s, truth(isStop));
    return params;
}

JsonMap userShopsParams(const QString& userId, const QList<ShopModel>& shops)
{
    JsonMap params;
    params.insert(u"userid"_s, userId);
    // The plain list converts to the optional that shopIdListJson() takes, so adding a user and
    // changing a user's shops share one encoding.
    params.insert(u"list"_s, shopIdListJson(shops));
    return params;
}

JsonMap resetPasswordParams(const QString& companyId, const QString& userId, const QString& password)
{
    JsonMap params;
    params.insert(u"Companyid"_s, companyId);
    params.insert(u"UserID"_s, userId);
    params.insert(u"Password"_s, ApiSign::md5Hex(password));
    return params;
}

JsonMap userPurviewParams(const QString& userId)
{
    JsonMap params;
    params.insert(u"UserID"_s, userId);
    return params;
}

QList<UserPurviewModel> userPurviewFrom(const Json& data)
{
    QList<UserPurviewModel> entries;
    for (const JsonMap& row : J::mapList(J::map(data).value(u"List"_s)))
        entries.append(UserPurviewModel(row));
    return entries;
}

QCoro::Task<QList<UserPurviewModel>> userPurview(QString userId)
{
    const Json data = co_await Api::call(kUserPurviewCode, userPurviewParams(userId));
    co_return userPurviewFrom(data);
}

JsonMap saveUserPurviewParams(const QString& userId, const JsonList& submitList)
{
    JsonMap params;
    params.insert(u"UserID"_s, userId);
    params.insert(u"List"_s, Json(submitList).encodeText());
    return params;
}

// ---- Business parameters and clearing the company's data ---------------------------------------

JsonMap clearDataSmsParams(const std::optional<QString>& companyCode)
{
    JsonMap params;
    if (companyCode)
        params.insert(u"MobileNo"_s, *companyCode);
    return params;
}

JsonMap clearDataParams(const std::optional<QString>& companyCode, const QString& code, const ClearDataChoice& choice)
{
    JsonMap params;
    // Present even without a company code, while clearDataSmsParams() leaves its "MobileNo" out in
    // that case.
    params.insert(u"mobileno"_s, Json(companyCode));
    params.insert(u"VerifyCode"_s, code);
    params.insert(u"IsVip"_s, truth(choice.members));
    params.insert(u"IsPay"_s, truth(choice.expenses));
    params.insert(u"IsOther"_s, truth(choice.other));
    params.insert(u"IsGoods"_s, truth(choice.goods));
    // Not tied to the choice: a default ClearDataChoice sends "false" for the four flags above and
    // still "true" here, so an empty selection is not a request without effect.
    params.insert(u"IsBusi"_s, u"true"_s);
    return params;
}

// The code is a parameter, so interfaces whose answer carries nothing to read need no coroutine of
// their own.
QCoro::Task<void> send(QString code, JsonMap params)
{
    co_await Api::call(code, params);
}

} // namespace SettingsRequests
