/*
 * Builds the request maps of the member top-ups and turns the server's answers into models, rules
 * and bill ids. A reading call pairs an interface code, a parameter builder and a reader, and
 * fetch awaits the API and applies the reader to the answer. For a top-up, the caller builds the
 * map with moneyParams, countParams or timeParams and passes it to submit with the matching code;
 * the answer is reduced to the bill's id. During static initialisation the three top-up codes are
 * also registered as replayable.
 */
#include "features/vip_recharge/vip_recharge_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/pay/pay_json.h"
#include "core/pay/pay_requests.h"
#include "core/session/session.h"
#include "features/vip_recharge/recharge_calc.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A scan payment's recorded top-up may be sent again from payment recovery.
[[maybe_unused]] const bool kReplayable = PayRequests::addReplayableBizInterfaces([] {
    // The codes are handed over inside a callable, so the callee decides when the strings are
    // read.
    return QStringList{VipRechargeRequests::kMoneyCode, VipRechargeRequests::kCountCode,
                       VipRechargeRequests::kTimeCode};
});

} // namespace

namespace VipRechargeRequests {

namespace {

// One call and what its answer becomes.
template <typename T> QCoro::Task<T> fetch(QString code, JsonMap params, T (*from)(const Json&))
{
    // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
    QCoro::Task<Json> call = Api::call(code, params);
    // An exception from the call leaves here before the reader runs and reaches whoever awaits the
    // fetch.
    const Json data = co_await std::move(call);
    co_return from(data);
}

} // namespace

JsonMap memberPageParams(const QString& name, const QString& shopId, int page)
{
    // The top-up search shows every member of the shop: the list filters stay at "any".
    return JsonMap{
        {u"Name"_s, name},       {u"ShopId"_s, shopId}, {u"VipFlag"_s, QString()}, {u"DiscountTypeName"_s, QString()},
        {u"birthday"_s, -1},     {u"PayCount"_s, -1},   {u"LossVip"_s, -1},        {u"wxVip"_s, -1},
        {u"PN"_s, qint64(page)}, {u"Status"_s, 0}};
}

PageResult<VipInfoModel> memberPageFrom(const Json& data)
{
    return PageResult<VipInfoModel>::fromData(data);
}

QCoro::Task<PageResult<VipInfoModel>> memberPage(QString name, int page)
{
    // This is a plain function, not a coroutine, so the shop is read from the session at the
    // moment of the call, not when the returned task is awaited.
    const QString shopId = Session::instance().loginModelOrEmpty().ShopID();
    return fetch(kMemberPageCode, memberPageParams(name, shopId, page), &memberPageFrom);
}

JsonMap memberParams(const QString& id)
{
    return JsonMap{{u"ID"_s, id}};
}

VipInfoModel memberFrom(const Json& data)
{
    return VipInfoModel(J::map(J::map(data).value(u"obj"_s)));
}

QCoro::Task<VipInfoModel> member(QString id)
{
    return fetch(kMemberCode, memberParams(id), &memberFrom);
}

JsonMap giftLookupParams(double addMoney)
{
    return JsonMap{{u"AddMoney"_s, addMoney}};
}

std::optional<AddGiftModel> giftLookupFrom(const Json& data)
{
    // The flag is read before the rule, so an answer without a rule gives nullopt instead of a
    // model built from whatever "obj" holds.
    const JsonMap answer = J::map(data);
    if (!J::boolean(answer.value(u"IsExists"_s)))
        return std::nullopt;
    return AddGiftModel(J::map(answer.value(u"obj"_s)));
}

QCoro::Task<std::optional<AddGiftModel>> giftLookup(double addMoney)
{
    return fetch(kGiftLookupCode, giftLookupParams(addMoney), &giftLookupFrom);
}

JsonMap giftRuleParams(const QString& billId)
{
    return JsonMap{{u"BillID"_s, billId}};
}

AddGiftModel giftRuleFrom(const Json& data)
{
    return AddGiftModel(J::map(J::map(data).value(u"obj"_s)));
}

QCoro::Task<AddGiftModel> giftRule(QString billId)
{
    return fetch(kGiftRuleCode, giftRuleParams(billId), &giftRuleFrom);
}

namespace {

// A whole amount goes without a fraction, as the server's own clients send it.
Json number(double value)
{
    // 50.0 is sent as 50, while 12.5 stays a double. The 1e15 bound keeps the cast well inside
    // qint64 and within the range where a double holds whole numbers exactly; NaN and infinity
    // fail isfinite and skip the cast.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return Json(qint64(value));
    return Json(value);
}

// The member's key differs by operation: moneyParams passes "ID", the count and time cards pass
// "VipId". Head and tail are separate so that moneyParams can put GiftMoney between them.
void addHead(JsonMap& m, const QString& memberKey, const Common& c)
{
    m.insert(memberKey, c.memberId);
    m.insert(u"AddMoney"_s, c.addMoney);
    m.insert(u"commissionList"_s, c.commissionList);
}

void addTail(JsonMap& m, const Common& c)
{
    m.insert(u"Remark"_s, c.remark);
    // Sent as the text "1" or "0", not as a boolean.
    m.insert(u"IsSmd"_s, c.sms ? u"1"_s : u"0"_s);
    m.insert(u"shopid"_s, c.shopId);
    m.insert(u"PayTypeID"_s, c.payTypeId);
}

} // namespace

QString commissionList(const QList<SalerShare>& shares, double rate)
{
    // Converted once, so the shares all carry the identical rate; what differs between them is the
    // id and the money.
    const double calcValue = floatNumber(rate);
    JsonList list;
    for (const SalerShare& share : shares)
        list.append(JsonMap{{u"EmpID"_s, share.id}, {u"CalcValue"_s, calcValue}, {u"Money"_s, share.money}});
    return PayJson::encode(Json(list));
}

JsonMap moneyParams(const MoneyTopUp& t, const QString& clientSn)
{
    JsonMap m;
    addHead(m, u"ID"_s, t.common);
    m.insert(u"GiftMoney"_s, number(t.giftMoney));
    addTail(m, t.common);
    // Kept in the map itself so that a scan payment's recorded order names the operation.
    m.insert(u"InterfaceCode"_s, kMoneyCode);
    m.insert(u"client_sn"_s, clientSn);
    return m;
}

JsonMap countParams(const CountTopUp& t, const QString& clientSn)
{
    JsonMap m;
    addHead(m, u"VipId"_s, t.common);
    addTail(m, t.common);
    // Without an id the key is left out altogether rather than sent empty. EndDate below follows
    // the same rule.
    if (t.goodsId)
        m.insert(u"GoodsID"_s, *t.goodsId);
    m.insert(u"AddCount"_s, t.addCount);
    m.insert(u"GetIntegral"_s, t.getIntegral);
    if (t.endDate)
        m.insert(u"EndDate"_s, RechargeCalc::epochMs(*t.endDate));
    m.insert(u"client_sn"_s, clientSn);
    return m;
}

JsonMap timeParams(const TimeTopUp& t, const QString& clientSn)
{
    JsonMap m;
    addHead(m, u"VipId"_s, t.common);
    addTail(m, t.common);
    if (t.goodsId)
        m.insert(u"GoodsID"_s, *t.goodsId);
    m.insert(u"GetIntegral"_s, t.getIntegral);
    // Both dates are always written here, and the end goes under "Invaliddate", not under the
    // "EndDate" of countParams.
    m.insert(u"BeginDate"_s, RechargeCalc::epochMs(t.beginDate));
    m.insert(u"Invaliddate"_s, RechargeCalc::epochMs(t.endDate));
    m.insert(u"client_sn"_s, clientSn);
    return m;
}

QString billIdFrom(const Json& data)
{
    return J::str(J::map(data).value(u"BillId"_s));
}

// The code is not checked against the map, so the caller must pair them, for example kCountCode
// with countParams.
QCoro::Task<QString> submit(QString code, JsonMap params)
{
    return fetch(std::move(code), std::move(params), &billIdFrom);
}

} // namespace VipRechargeRequests
