#pragma once

// Marketing: coupons issued to chosen members, the member notice SMS and the SMS account behind
// it. Interface codes, parameters in the server's order and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/login_model.h"
#include "shared/models/marketing_models.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace MarketingRequests {

// Sends a request whose answer is not read: success is the call returning.
QCoro::Task<void> send(QString code, JsonMap params);

// ---- Coupon issue --------------------------------------------------------------------------------

inline const QString kIssueCouponCode = QStringLiteral("210021021_01");

// What the targeted coupon form sends, as typed.
struct DirectCoupon
{
    QString money;
    QString qty; // per member
    QString remark;
    QString limitMoney;
    QDateTime begin;
    QDateTime end;
    bool sms = false;
};
// The member-limited issue: "IsLitmitVip" "true" and the recipients as JSON text.
JsonMap directCouponParams(const DirectCoupon& coupon, const QList<VipInfoModel>& vips, const QString& shopId);

// ---- Member notice SMS ----------------------------------------------------------------------------

inline const QString kSmsAccountCode = QStringLiteral("2100110_v1");
inline const QString kSendSmsCode = QStringLiteral("2100126");

JsonMap smsAccountParams(const QString& companyId);
// The account when the answer's data is a map, else none.
QCoro::Task<std::optional<CompanyAccountModel>> smsAccount(QString companyId);
// The recipients as JSON text and the content as typed (no signature, not trimmed).
JsonMap sendSmsParams(const QList<VipInfoModel>& vips, const QString& content);

// ---- Self-claimed coupons: list, detail, stop and resume, use report, chooser ----------------------

inline const QString kCouponListCode = QStringLiteral("210021023_v2");
inline const QString kCouponVipsCode = QStringLiteral("210021029");
inline const QString kStopCouponCode = QStringLiteral("210021025");
inline const QString kResumeCouponCode = QStringLiteral("210021028");
inline const QString kCouponUseCode = QStringLiteral("210021026_v1");
inline const QString kChooseCouponCode = QStringLiteral("210021023A");

// "IsValid" 0 lists the coupons in issue, 1 the others.
JsonMap couponListParams(int page, int isValid);
QCoro::Task<PageResult<CouponModel>> couponList(int page, int isValid);
JsonMap couponVipsParams(int page, const QString& billId);
QCoro::Task<PageResult<CouponVipModel>> couponVips(int page, QString billId);
// Stop or resume one coupon's issue.
JsonMap couponBillParams(const QString& billId);
JsonMap couponUseParams(int page, const QString& month, const std::optional<QString>& shopId);
QCoro::Task<PageResult<CouponUseModel>> couponUse(int page, QString month);
JsonMap chooseCouponParams(int page);
QCoro::Task<PageResult<CouponModel>> chooseCoupons(int page);

// ---- Discount activities ---------------------------------------------------------------------------

inline const QString kActivityListCode = QStringLiteral("210021002_v1");
inline const QString kAddActivityCode = QStringLiteral("210021001");
inline const QString kUpdateActivityCode = QStringLiteral("210021005");
inline const QString kStopActivityCode = QStringLiteral("210021004");
inline const QString kResumeActivityCode = QStringLiteral("210021006");

// "IsValid" 0 lists the activities in progress, 1 the expired ones.
JsonMap activityListParams(int page, int isValid);
QCoro::Task<PageResult<DiscountActivityModel>> activityList(int page, int isValid);

// ---- Discounted goods ------------------------------------------------------------------------------

inline const QString kDiscountGoodsListCode = QStringLiteral("210021012_v1");
inline const QString kAddDiscountGoodsCode = QStringLiteral("210021011");
inline const QString kUpdateDiscountGoodsCode = QStringLiteral("210021015");
inline const QString kStopDiscountGoodsCode = QStringLiteral("210021014");
inline const QString kResumeDiscountGoodsCode = QStringLiteral("210021016");

JsonMap discountGoodsListParams(int page, int isValid);
QCoro::Task<PageResult<DiscountGoodsModel>> discountGoodsList(int page, int isValid);

// ---- Recharge gifts and registration gifts ---------------------------------------------------------

inline const QString kAddGiftListCode = QStringLiteral("210021050");
inline const QString kSaveAddGiftCode = QStringLiteral("210021051");
inline const QString kDeleteAddGiftCode = QStringLiteral("210021053");
inline const QString kRegGiftListCode = QStringLiteral("210021040");
inline const QString kSaveRegGiftCode = QStringLiteral("210021041");
inline const QString kRegGiftCode = QStringLiteral("210021042");
inline const QString kDeleteRegGiftCode = QStringLiteral("210021043");

// "filterIndex" 0 the rules in their period, 1 those not started, 2 the ended ones.
JsonMap giftListParams(int page, int filterIndex);
QCoro::Task<PageResult<AddGiftModel>> addGiftList(int page, int filterIndex);
QCoro::Task<PageResult<RegGiftModel>> regGiftList(int page, int filterIndex);

// An amount as typed, exact to the cent; what does not read as a number goes as the client reads it.
Json giftAmount(const QString& text);

// A recharge rule as the form holds it; "BillID" "" publishes a new one.
struct AddGift
{
    std::optional<QString> billId;
    QString name;
    QString remark;
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    QString addMoney;
    QString money;
    QString integral;
    JsonList calcList;
};
JsonMap addGiftParams(const AddGift& gift);

// A registration rule as the form holds it, with its coupons' identifiers in their order.
struct RegGift
{
    std::optional<QString> billId;
    QString name;
    QString remark;
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    QString money;
    QString integral;
    QList<Json> couponIds;
};
JsonMap regGiftParams(const RegGift& gift);
// Load and delete of one rule.
JsonMap giftBillParams(const QString& billId);
QCoro::Task<RegGiftModel> regGift(QString billId);

} // namespace MarketingRequests
