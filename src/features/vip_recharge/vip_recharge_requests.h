#pragma once

// The top-up area holds the member top-up pages (money, count card, time card), their arithmetic
// and payment, and their requests (this file).
//
// The server requests of member top-ups: interface codes, parameters in the server's order and
// what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "features/commission/commission_calc.h"
#include "features/vip/vip_requests.h"
#include "shared/models/marketing_models.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace VipRechargeRequests {

// ---- Members ------------------------------------------------------------------------------------

// The member list and the one-member reload of the member pages, under their own parameters.
inline const QString& kMemberPageCode = VipRequests::kVipListCode;
inline const QString& kMemberCode = VipRequests::kVipReloadCode;

// One page of the shop's members whose name, phone or card matches; no other filter.
JsonMap memberPageParams(const QString& name, const QString& shopId, int page);
PageResult<VipInfoModel> memberPageFrom(const Json& data);
QCoro::Task<PageResult<VipInfoModel>> memberPage(QString name, int page);

JsonMap memberParams(const QString& id);
VipInfoModel memberFrom(const Json& data);
QCoro::Task<VipInfoModel> member(QString id);

// ---- Recharge gift rules ------------------------------------------------------------------------

inline const QString kGiftLookupCode = QStringLiteral("210021054");
inline const QString kGiftRuleCode = QStringLiteral("210021052");

JsonMap giftLookupParams(double addMoney);
// The rule the amount falls under; none when the answer says none exists.
std::optional<AddGiftModel> giftLookupFrom(const Json& data);
QCoro::Task<std::optional<AddGiftModel>> giftLookup(double addMoney);

JsonMap giftRuleParams(const QString& billId);
AddGiftModel giftRuleFrom(const Json& data);
QCoro::Task<AddGiftModel> giftRule(QString billId);

// ---- Top-ups --------------------------------------------------------------------------------------

inline const QString kMoneyCode = QStringLiteral("210020111_v2");
inline const QString kCountCode = QStringLiteral("210020112_v3");
inline const QString kTimeCode = QStringLiteral("210020113_v2");

// The top-up's "commissionList": the compact JSON of the salespeople's shares, every one at the
// company's rate.
QString commissionList(const QList<SalerShare>& shares, double rate);

// What every top-up sends besides its own keys.
struct Common
{
    QString memberId;
    QString addMoney; // the exact decimal's text
    QString commissionList;
    QString remark;
    bool sms = false;
    QString shopId;
    QString payTypeId;
};

struct MoneyTopUp
{
    Common common;
    double giftMoney = 0;
};
JsonMap moneyParams(const MoneyTopUp& t, const QString& clientSn);

struct CountTopUp
{
    Common common;
    std::optional<QString> goodsId; // none: the chosen record carried no id
    qint64 addCount = 0;
    qint64 getIntegral = 0;
    std::optional<QDateTime> endDate;
};
JsonMap countParams(const CountTopUp& t, const QString& clientSn);

struct TimeTopUp
{
    Common common;
    std::optional<QString> goodsId;
    qint64 getIntegral = 0;
    QDateTime beginDate;
    QDateTime endDate;
};
JsonMap timeParams(const TimeTopUp& t, const QString& clientSn);

// The bill the top-up made.
QString billIdFrom(const Json& data);
QCoro::Task<QString> submit(QString code, JsonMap params);

} // namespace VipRechargeRequests
