#pragma once

// The settings area holds the business settings: the money master data lists and their edit pages
// (pay types, discount and points types, count-card rules), the shop and employee records with
// their forms (widgets/) and the employee and region pickers, the sign-in accounts with their
// permission tree (user_info_page, user_purview_page, widgets/settings_b_purview), the business
// parameters (config_set_page), the clearing of business data (clear_data_page), and their
// requests (this file). The lists read their rows through the pickers' requests.
//
// The server requests of the business settings pages: interface codes, parameters in the
// server's order and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/bill_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace SettingsRequests {

// ---- Shop records: saving and deleting one ------------------------------------------------------

inline const QString kSaveShopCode = QStringLiteral("21002060903");
inline const QString kDeleteShopCode = QStringLiteral("21002060904");

// What a shop form sends; the texts as typed.
struct ShopFields
{
    std::optional<QString> shopId; // "" for a new shop; none leaves the key out
    QString code;
    QString name;
    QString manager;
    QString address;
    QString provinceId;
    QString cityId;
    QString districtId;
    QString phone;
};
JsonMap saveShopParams(const ShopFields& shop);
QCoro::Task<void> saveShop(JsonMap params);
// {"ID": id}, the one parameter of both deletes.
JsonMap deleteParams(const QString& id);
QCoro::Task<void> deleteShop(JsonMap params);

// ---- Regions: provinces, the cities of a province, the districts of a city ----------------------

inline const QString kProvincesCode = QStringLiteral("21002060101");
inline const QString kCitiesCode = QStringLiteral("21002060102");
inline const QString kDistrictsCode = QStringLiteral("21002060103");

// Level 0 provinces, 1 cities, 2 districts; any other level has no code ("").
QString regionCode(int level);
// "Name" "", then "PID" only when there is a parent.
JsonMap regionParams(const std::optional<QString>& parent);
// The answer's "List"; items that are not objects are dropped.
QList<LocationModel> regionsFrom(const Json& data);
QCoro::Task<QList<LocationModel>> regions(int level, std::optional<QString> parent);

// ---- Employees: paged list, saving and deleting one ---------------------------------------------

inline const QString kEmployeesCode = QStringLiteral("21002060701_v1");
inline const QString kSaveEmployeeCode = QStringLiteral("21002060703");
inline const QString kDeleteEmployeeCode = QStringLiteral("21002060704");

JsonMap employeesParams(int page);
PageResult<EmployeeModel> employeesFrom(const Json& data);
// The page fetch of the employee list and the employee picker.
QCoro::Task<PageResult<EmployeeModel>> employees(int page);

// What an employee form sends; the texts as typed.
struct EmployeeFields
{
    QString name;
    std::optional<QString> id; // "" for a new employee; none leaves the key out
    std::optional<QString> shopId;
    QString code;
    qint64 sex = 0; // 0 unknown, 1 male, 2 female
    QString position;
    QString idCard;
    QString mobile;
    std::optional<QDateTime> birthDate;
    QString remark;
};
JsonMap saveEmployeeParams(const EmployeeFields& employee);
// Whole seconds since the epoch, rounded down, also before 1970.
qint64 birthDateSeconds(const QDateTime& birthDate);
// The saved employee's identifier from the save's answer ("" when it sends none).
QString outIdOf(const Json& data);
QCoro::Task<QString> saveEmployee(JsonMap params);
QCoro::Task<void> deleteEmployee(JsonMap params);

// ---- Money master data: pay types, discount and points types, count-card rules -----------------

inline const QString kPayTypeListCode = QStringLiteral("21002060301_v1");
inline const QString kSavePayTypeCode = QStringLiteral("21002060303");
inline const QString kDeletePayTypeCode = QStringLiteral("21002060304_v1");
inline const QString kSaveDiscountTypeCode = QStringLiteral("21002060203_v1");
inline const QString kDeleteDiscountTypeCode = QStringLiteral("21002060204");
inline const QString kSaveIntegralTypeCode = QStringLiteral("21002060403_v1");
inline const QString kDeleteIntegralTypeCode = QStringLiteral("21002060404_v1");
inline const QString kSaveCalcCountSetCode = QStringLiteral("21002061203");
inline const QString kDeleteCalcCountSetCode = QStringLiteral("21002061204");

// The pay-type list page: "Name" "" and "PN", every row.
QCoro::Task<PageResult<PayTypeModel>> payTypeList(int page);

// The pay-type save: "ID" only when given ("" for a new one), then the name and notes as typed.
JsonMap savePayTypeParams(const std::optional<QString>& id, const QString& name, const QString& remark);
// The one-key delete parameters; none leaves "ID" out.
JsonMap deleteParamsOf(const std::optional<QString>& id);

// The discount-type save: the rate text goes as typed, also when empty.
JsonMap saveDiscountTypeParams(const std::optional<QString>& id, const QString& name, const QString& rate,
                               const QString& remark, bool isDefault);
// The answer's "ID" as text ("" when it sends none).
QString savedIdOf(const Json& data);

// A call whose answer is only its "ID", or nothing.
QCoro::Task<QString> callForId(QString code, JsonMap params);

// ---- Count-card rules --------------------------------------------------------------------------

// The first failing check, in simplified Chinese; none when the rule may be saved.
std::optional<QString> calcCountSetValidate(const QString& amount, const QString& days,
                                            const std::optional<QString>& serviceId, const QString& name,
                                            const QString& count);
JsonMap calcCountSetParams(const QString& amount, const QString& days, const QString& points,
                           const std::optional<QString>& serviceId, const std::optional<QString>& ruleId,
                           const QString& name, const QString& count, const QString& notes);
// "充值次数:3 有效天数:1天" / "Uses: 3 · Valid for 1 day": the list card's summary.
QString calcCountSetSummary(const AddCalcCountSetModel& rule);
// ---- Users and their permissions ------------------------------------------------------------

inline const QString kUsersCode = QStringLiteral("2100106_v1");
inline const QString kSaveUserCode = QStringLiteral("2100107_v1");
inline const QString kUserShopsCode = QStringLiteral("2100108_v1");
inline const QString kAddUserCode = QStringLiteral("2100109_v1");
inline const QString kDeleteUserCode = QStringLiteral("2100109_01");
inline const QString kResetPasswordCode = QStringLiteral("20660617");
inline const QString kUserPurviewCode = QStringLiteral("2100104_v1");
inline const QString kSaveUserPurviewCode = QStringLiteral("2100105_v1");

// "PN", then the fixed "isstop" "fasle" (the server's spelling), "isall" -1 and "filter" "".
JsonMap usersParams(int page);
PageResult<UserInfoModel> usersFrom(const Json& data);
QCoro::Task<PageResult<UserInfoModel>> users(int page);

// [{"ShopID": id}, …] in the given order; a shop without an ID gives {}; none gives "[]".
QString shopIdListJson(const std::optional<QList<ShopModel>>& shops);

// The texts as typed; the password goes as its MD5 digest (also of an empty one).
JsonMap addUserParams(const QString& account, const QString& name, const QString& password,
                      const std::optional<QList<ShopModel>>& shops, const JsonList& purviewList);
JsonMap saveUserParams(const QString& account, const QString& name, const std::optional<QString>& userId, bool isAdmin,
                       bool isStop);
JsonMap userShopsParams(const QString& userId, const QList<ShopModel>& shops);
JsonMap resetPasswordParams(const QString& companyId, const QString& userId, const QString& password);

JsonMap userPurviewParams(const QString& userId);
// The answer's "List" as entries; anything else gives none.
QList<UserPurviewModel> userPurviewFrom(const Json& data);
QCoro::Task<QList<UserPurviewModel>> userPurview(QString userId);
JsonMap saveUserPurviewParams(const QString& userId, const JsonList& submitList);

// ---- Business parameters and clearing the company's data ---------------------------------------

inline const QString kConfigSetCode = QStringLiteral("2100127_02_v12");
inline const QString kClearDataCode = QStringLiteral("2100121");
inline const QString kClearDataSmsCode = QStringLiteral("2100124");

// "MobileNo" only when the company code is known.
JsonMap clearDataSmsParams(const std::optional<QString>& companyCode);
struct ClearDataChoice
{
    bool members = false;
    bool expenses = false;
    bool other = false;
    bool goods = false;
};
// Business data always go ("IsBusi" "true"); the code as typed.
JsonMap clearDataParams(const std::optional<QString>& companyCode, const QString& code, const ClearDataChoice& choice);

// A call whose answer only tells success; a refusal arrives as ApiException.
QCoro::Task<void> send(QString code, JsonMap params);

} // namespace SettingsRequests
