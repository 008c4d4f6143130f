#pragma once

// The member area holds the member list and picker, a member's detail, card and records, adding
// and editing members, tags, coupons, the account change pages, debts, QR codes and the WeChat
// binding, and their requests (this file).
//
// The server requests of the member pages: interface codes, parameters in the server's order and
// what the answers become. The member picker and the service-shop cashier share the list request.

#include "core/model/json.h"
#include "core/print/shop_qr_cache.h"
#include "core/ui/list/page_data.h"
#include "features/vip/vip_list_filter.h"
#include "shared/models/login_model.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace VipRequests {

inline const QString kVipListCode = QStringLiteral("210020104_1_2");

// One page of the signed-in shop's members matching the keyword (name, phone or card number; the
// empty text lists all), pages counted from 1. Every key is always sent, the filters switched off.
JsonMap vipListParams(const QString& keyword, int page);
// The same list under a list page's conditions; "ShopId" always goes, as null without a shop.
JsonMap vipFilterListParams(const VipListFilter& filter, const QString& keyword, int page);
PageResult<VipInfoModel> vipListFrom(const Json& data);
QCoro::Task<PageResult<VipInfoModel>> vipList(QString keyword, int page);

// The member list with the conditions of a list page (VipListFilter::params): the answer's map, its
// paging envelope and "VipCount", the shop's member total.
QCoro::Task<JsonMap> vipListPage(JsonMap params);

// The tags and discount types the filter panel offers.
inline const QString kVipFilterOptionsCode = QStringLiteral("210020104_1_1_0");
struct VipFilterOptions
{
    QList<VipFilterOption> tags;
    QList<VipFilterOption> discountTypes;
};
JsonMap vipFilterOptionsParams();
VipFilterOptions vipFilterOptionsFromAnswer(const Json& data);
QCoro::Task<VipFilterOptions> vipFilterOptions();

// ---- Adding, changing and deleting members; tags and the shop's registration code -------------

inline const QString kVipFlagsCode = QStringLiteral("210020140");
// The shop's registration code is the receipts' shop QR request.
inline const QString& kShopQrCode = ShopQrCache::kInterfaceCode;
inline const QString kNewCardNumberCode = QStringLiteral("2100127_12");
inline const QString kAddVipCode = QStringLiteral("210020102");
inline const QString kEditVipCode = QStringLiteral("210020110");
inline const QString kDeleteVipCode = QStringLiteral("210020110_01");

// The shop's member tags: the whole list in one answer, without a paging envelope.
PageResult<VipFlagModel> vipFlagsFrom(const Json& data);
QCoro::Task<PageResult<VipFlagModel>> vipFlags(int page);

// The text of the shop's WeChat self-registration QR code; none when the answer has no "BarCode".
JsonMap registrationCodeParams();
std::optional<QString> registrationCodeFrom(const JsonMap& answer);
QCoro::Task<std::optional<QString>> registrationCode();

// A card number the server hands out ("" when the answer has none).
QString newCardNumberFrom(const JsonMap& answer);
QCoro::Task<QString> newCardNumber();

// What the add-member form holds; texts go as typed.
struct NewVip
{
    QString code, name, phone, address, wechat, email, tag, remark, qq;
    int sex = 2;
    std::optional<QString> discountId;
    std::optional<QDateTime> birthday;
    std::optional<QString> password; // none: no payment password
};
// Milliseconds since the epoch, rounded down (also for dates before 1970).
qint64 epochMillis(const QDateTime& date);
JsonMap addVipParams(const NewVip& vip);
QCoro::Task<void> addVip(NewVip vip);

// What the edit page lets the user change; everything else goes back as the record holds it.
struct VipEdit
{
    QString code, name, phone, tag, qq, wechat, email, address, remark;
    int sex = 0;
    std::optional<QDateTime> birthday;
    std::optional<QString> discountId;
};
JsonMap editVipParams(const VipInfoModel& record, const VipEdit& edit);
QCoro::Task<void> editVip(VipInfoModel record, VipEdit edit);
JsonMap deleteVipParams(const VipInfoModel& record);
QCoro::Task<void> deleteVip(VipInfoModel record);

} // namespace VipRequests

// ---- Member reload ------------------------------------------------------------------------------

#include <optional>

namespace VipRequests {

inline const QString kVipReloadCode = QStringLiteral("210020104_2_v1");

// "ID" as text; left out when the member has none.
JsonMap vipReloadParams(const Json& id);
// The answer's "obj" when it is a map, else none.
std::optional<VipInfoModel> vipReloadFrom(const Json& data);
QCoro::Task<std::optional<VipInfoModel>> reloadVip(Json id);

// The WeChat binding code of a member, from a plain web endpoint (PlainGet) under this path. The
// query leaves out keys without a value; the code is the answer's "data" when it is usable.
inline const QString kWechatBindingPath = QStringLiteral("/WeChatQrcodeCallBackApi");
JsonMap wechatQrcodeQuery(const LoginModel& login, const VipInfoModel& member);
std::optional<QString> wechatQrFrom(const Json& answer);

} // namespace VipRequests

// ---- Points exchange ------------------------------------------------------------------------------

namespace VipRequests {

inline const QString kExchangeGoodsCode = QStringLiteral("21002030105_v1");
inline const QString kExchangeCode = QStringLiteral("210020515_v1");

struct ExchangeForm
{
    QString remark;
    QString goodsDetail; // JSON text of the lines
    bool sms = false;
    qint64 payIntegral = 0;
};
// ShopId (signed-in shop) and VipId are left out when absent; the remark goes as typed.
JsonMap exchangeParams(const VipInfoModel& member, const ExchangeForm& form);
// The answer's "BillId" as text, "" when absent.
QString exchangeBillIdFrom(const Json& data);
QCoro::Task<QString> exchange(JsonMap params);

} // namespace VipRequests

// ---- Member detail: WeChat link, payment password, record lists ---------------------------------

#include "core/report/report_query.h"

namespace VipRequests {

inline const QString kUnlinkWxCode = QStringLiteral("210020115");
inline const QString kPayPasswordCode = QStringLiteral("210020124_01");
inline const QString kSpendRecordsCode = QStringLiteral("210020130_v1");
inline const QString kRechargeRecordsCode = QStringLiteral("210020131_v1");
inline const QString kExchangeRecordsCode = QStringLiteral("210020132_v1");

// "ID" and "OldOpenID" as the record holds them; an absent or null value is not sent.
JsonMap unlinkWxParams(const VipInfoModel& member);
QCoro::Task<void> unlinkWx(VipInfoModel member);

// md5Pass: what the detail page made of the entry and the stored digest; none is not sent.
JsonMap payPasswordParams(const VipInfoModel& member, bool on, const std::optional<QString>& md5Pass);
QCoro::Task<void> setPayPassword(JsonMap params);

// One of the three record lists: the member taken now, the shop at every request.
ReportRequest memberRecordsRequest(const QString& code, const Json& vipId);

} // namespace VipRequests
