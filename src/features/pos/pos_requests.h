#pragma once

// The cashier area holds the cashier pages of retail and service shops: goods and quick sales,
// count-card and time-card uses, held sales, the line editor, coupons, the points exchange, the
// completion page, payment recovery, the cashier's widgets (widgets/) and their requests (this
// file).
//
// The server work of the cashier pages: what is sent, under which names, and what comes back.

#include "core/model/json.h"
#include "core/print/shop_qr_cache.h"
#include "core/ui/list/page_data.h"
#include "core/utils/decimal.h"
#include "features/commission/commission_calc.h"
#include "features/commission/commission_requests.h"
#include "features/pos/widgets/pos_service_card_sale.h"
#include "features/vip/vip_requests.h"
#include "shared/models/bill_models.h"
#include "shared/models/goods_models.h"
#include "shared/models/login_model.h"
#include "shared/models/marketing_models.h"
#include "shared/models/shop_model.h"
#include "shared/models/vip_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace PosRequests {

// Bill photos are server images of this folder, named by the bill's identifier.
inline const QString kBillImageFolder = QStringLiteral("billimage");

// Starts the upload and returns at once; a failure is only logged, the sale is already made.
void uploadBillPhoto(QByteArray bytes, QString billId);

} // namespace PosRequests

// ---- Line editor and coupon chooser ----
namespace PosRequests {

inline const QString kEmployeesCode = QStringLiteral("21002060705_v1");
inline const QString& kCommissionRulesCode = CommissionRequests::kItemRulesCode;
inline const QString kCheckoutCouponsCode = QStringLiteral("210021027");
inline const QString kCouponCheckCode = QStringLiteral("210020521_v1");

// The shop's employees: Condition empty, ShopID of the login (empty without one).
JsonMap employeesParams(const LoginModel& login);
QCoro::Task<QList<EmployeeModel>> shopEmployees();

// The commission rules of one goods item: its ID and GOODSMODE exactly as the line holds them.
JsonMap commissionRulesParams(const GoodsModel& line);
QCoro::Task<QList<JsonMap>> commissionRules(GoodsModel line);

// One page of the coupons offered at checkout; segment 1 asks for the expired ones ("Type" 2),
// every other segment for those issuing ("Type" 0). A walk-in sale sends only "PN" and "Type".
JsonMap couponListParams(const std::optional<VipInfoModel>& member, int segment, int page);
QCoro::Task<PageResult<ChooseCouponModel>> checkoutCoupons(std::optional<VipInfoModel> member, int segment, int page);

// The server's word on a typed or scanned coupon number.
struct CouponCheck
{
    bool ok = false; // accepted: money holds its value
    double money = 0;
    QString message; // why not, when not ok
    bool error = false; // message is a failed call's text
};
// None for an answer of unknown kind (an "IsUse" other than -1, 0 and 1).
std::optional<CouponCheck> couponCheckOf(const JsonMap& answer, const QString& companyId);
// Sends the code exactly as given; a failed call becomes a tip marked as an error.
QCoro::Task<std::optional<CouponCheck>> checkCoupon(QString code);

} // namespace PosRequests

// ---- Goods sale and its completion ---------------------------------------------------------------

namespace PosRequests {

inline const QString kGuestGoodsSaleCode = QStringLiteral("210020502_v4");
inline const QString kMemberGoodsSaleCode = QStringLiteral("210020505_v5");
inline const QString& kShopQrCode = ShopQrCache::kInterfaceCode;
// The member balance pay type; a sale paid with it debits the member's stored value.
inline const QString kBalancePayTypeId = QStringLiteral("-199");

QString goodsSaleCode(bool withMember);

// What a goods sale sends besides the payment itself, as the checkout holds it.
struct GoodsSaleForm
{
    QString shopId;
    QString discountMoneyText; // the field's text, sent as a real number
    QString couponNo;
    QString remark;
    bool sms = false;
    QString goodsDetail;
    bool hasPhoto = false;
    // The held sale's bill, when the checkout reopened one (none: the record had no BILLID).
    std::optional<QString> tempBillId = QString();
};

// The payment as the pay step hands it to the builder; no client serial number leaves the key out.
struct GoodsSalePayment
{
    PayTypeModel payType;
    Decimal amount;
    qint64 payIntegral = 0;
    Decimal integralMoney;
    std::optional<QString> clientSn;
};

JsonMap guestGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay);
JsonMap memberGoodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay, const VipInfoModel& member,
                              const Json& integralRate);
// The member's parameters when the sale has a member, else the walk-in's.
JsonMap goodsSaleParams(const GoodsSaleForm& form, const GoodsSalePayment& pay,
                        const std::optional<VipInfoModel>& member, const Json& integralRate);

// The shop's self-registration code for walk-in customers; an answer without a usable code gives none.
JsonMap shopQrParams(const LoginModel& login);
std::optional<QString> shopQrFrom(const Json& data);
QCoro::Task<std::optional<QString>> shopQr(LoginModel login);
} // namespace PosRequests

// ---- Quick sale ----------------------------------------------------------------------------------

namespace PosRequests {

inline const QString kGuestFastSaleCode = QStringLiteral("210020501_v3");
inline const QString kMemberFastSaleCode = QStringLiteral("210020503_v4");

QString fastSaleCode(bool withMember);

// What a quick sale sends besides the payment itself.
struct FastSaleForm
{
    QString shopId;
    QString discountMoneyText; // the field's text, sent as a real number
    QString couponNo;
    QString remark;
    QString commissionList; // fastSaleCommissionList of the chosen salespeople
    bool sms = false;
    bool hasPhoto = false;
};

// The salespeople as the sale's JSON list: every row carries the company rate, not the share's.
QString fastSaleCommissionList(const QList<SalerShare>& shares, double companyRate);
JsonMap guestFastSaleParams(const FastSaleForm& form, const GoodsSalePayment& pay);
JsonMap memberFastSaleParams(const FastSaleForm& form, const GoodsSalePayment& pay, const VipInfoModel& member,
                             const Json& integralRate);
// The member's parameters when the sale has a member, else the walk-in's.
JsonMap fastSaleParams(const FastSaleForm& form, const GoodsSalePayment& pay, const std::optional<VipInfoModel>& member,
                       const Json& integralRate);
} // namespace PosRequests

// ---- Held sales --------------------------------------------------------------------------------

namespace PosRequests {

inline const QString kHeldSalesCode = QStringLiteral("210020536_00");
inline const QString kHeldSaleCode = QStringLiteral("210020536_01");
inline const QString kHoldSaleCode = QStringLiteral("210020536_02");
inline const QString kDeleteHeldSaleCode = QStringLiteral("210020536_03");

// One page of the shop's held sales, pages counted from 1.
JsonMap heldSalesParams(const QString& shopId, int page);
PageResult<TempSaleModel> heldSalesFrom(const Json& data);
QCoro::Task<PageResult<TempSaleModel>> heldSales(int page);

// "BillID" of a held sale; left out when the record has none.
JsonMap heldSaleBillParams(const TempSaleModel& sale);
TempSaleModel heldSaleFrom(const Json& data);
QCoro::Task<TempSaleModel> heldSale(TempSaleModel row);

// The checkout as it is held. A value left unset (none) is not sent.
struct HoldForm
{
    QString billId; // "" for a new held sale; the held sale's own bill when it is held again
    QString shopId;
    QString vipId;
    Json discountRate;
    std::optional<QString> discountRateText;
    QString couponNo;
    double couponMoney = 0;
    QString discountMoneyText; // the field's text, sent as a real number
    Json integralRate;
    std::optional<QString> integralRateText;
    QString remark;
    bool print = false;
    bool sms = false;
    QString goodsList; // PosRetailCalc::tempGoodsList of the cart
};
JsonMap holdParams(const HoldForm& form);
QCoro::Task<void> holdSale(HoldForm form);
QCoro::Task<void> deleteHeldSale(TempSaleModel sale);

} // namespace PosRequests

// ---- Service-shop cashier: the member list and the member's reload -----------------------------

namespace PosRequests {

// The member's reload is VipRequests::reloadVip.
inline const QString& kVipReloadCode = VipRequests::kVipReloadCode;

} // namespace PosRequests

// ---- Count-card and time-card use --------------------------------------------------------------

namespace PosRequests {

inline const QString kCountCardUseCode = QStringLiteral("210020507_v1");
inline const QString kTimeCardUseCode = QStringLiteral("210020511_v1");
QString serviceCardUseCode(ServiceCardKind kind);

// One entry per employee share, rule by rule, as compact JSON text; whole numbers as integers.
QString serviceCardCommissionList(const std::optional<QList<JsonMap>>& rows);
// Parameters in the server's order; the shop, the member and the line's goods are left out when
// absent, and only a count card sends its photo count.
JsonMap serviceCardUseParams(const ServiceCardSale::Bill& bill, const LoginModel& login);

} // namespace PosRequests
