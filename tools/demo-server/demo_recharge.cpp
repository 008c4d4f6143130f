// The demo's answers for member top-ups: stored value, count cards and time cards. Each top-up
// makes a bill and changes the member's record in memory, so the reload and the receipt show it.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPageSize = 20;

JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"recharge"_s).mapValue();
}

// The counter lives in the recharge data and starts at 1 when it is absent or lower. The raised
// number is written through the map area() returns, so the count advances only while that map
// shares its content with st->data. Number 7 gives the prefix and "000007"; a number longer than
// six digits keeps all its digits.
QString nextBill(const demo::StatePtr& st)
{
    JsonMap a = area(st);
    const qint64 n = std::max<qint64>(1, J::integer(a.value(u"nextBill"_s)));
    a.insert(u"nextBill"_s, n + 1);
    return J::str(a.value(u"billPrefix"_s)) + QString::number(n).rightJustified(6, u'0');
}

// The richest rule the amount reaches.
std::optional<JsonMap> giftFor(const demo::StatePtr& st, double amount)
{
    // Keeps the highest ADDMONEY the amount reaches, whatever the order of the rules. With rules
    // at 100, 500 and 1000, an amount of 600 takes the one at 500 and an amount of 50 takes none.
    // The comparison is strict, so of two rules with the same threshold the first stays.
    std::optional<JsonMap> best;
    for (const Json& item : area(st).value(u"giftRules"_s).listValue()) {
        const JsonMap rule = item.mapValue();
        const double from = J::dbl(rule.value(u"ADDMONEY"_s));
        if (amount >= from && (!best || from > J::dbl(best->value(u"ADDMONEY"_s))))
            best = rule;
    }
    return best;
}

// Takes milliseconds since the epoch and gives the day in local time. A value of 0 becomes the
// epoch's own day, not an empty text, so callers must check first where a date is optional.
QString dateText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd"_s);
}

// The member's card of that service in the given list, added when there is none.
JsonMap cardOf(JsonMap& member, const QString& listKey, const QString& goodsId, const QString& goodsName)
{
    JsonList cards = member.value(listKey).listValue();
    // The list goes into the member before a card is appended to it, so that a member without such
    // a list still ends up owning the new card.
    if (!member.value(listKey).isList())
        member.insert(listKey, cards);
    for (const Json& c : cards)
        if (J::str(c.mapValue().value(u"GOODSID"_s)) == goodsId)
            return c.mapValue();
    // A new card starts with its id and name alone; the handler that asked for it fills in the
    // uses or the dates.
    JsonMap card{{u"GOODSID"_s, goodsId}, {u"GOODSNAME"_s, goodsName}};
    cards.append(Json(card));
    return card;
}

QString serviceName(const demo::StatePtr& st, const LoopbackRequest& r, const QString& goodsId)
{
    // An id of "-1" or an empty one stands for a card not bound to one service. An id the
    // company's goods do not hold is shown as it is.
    if (goodsId == u"-1"_s || goodsId.isEmpty())
        return u"不限"_s;
    if (const auto company = demo::companyOfShop(st->companies, r))
        for (const Json& g : company->value(u"goods"_s).listValue())
            if (J::str(g.mapValue().value(u"ID"_s)) == goodsId)
                return J::str(g.mapValue().value(u"NAME"_s));
    return goodsId;
}

// The top-up's bill in the books, with what its receipt prints: the amounts, the card and the
// member's balance and points after it.
LoopbackReply billReply(const demo::StatePtr& st, const LoopbackRequest& r, JsonMap member, qint64 type,
                        const QString& typeName, std::optional<JsonMap> card, qint64 addedQty,
                        const JsonMap& lineExtra = {}, qint64 giftPoints = 0)
{
    // Expects the member and card already changed by the handler, because the balance, points and
    // card figures below are read from them as the state after the top-up.
    const QString billId = nextBill(st);
    JsonMap bill = demo::openBill(*st, r, {billId, type, typeName}, member);
    const double paid = demo::cents(r.param(u"AddMoney"_s).toDouble());
    const double gift = demo::cents(r.param(u"GiftMoney"_s).toDouble());
    const QString payTypeId = demo::payTypeIdOf(r);
    bill.insert(u"PAYTYPEID"_s, payTypeId);
    bill.insert(u"PAYTYPENAME"_s, demo::payTypeName(*st, payTypeId));
    bill.insert(u"ADDMONEY"_s, paid);
    bill.insert(u"PAYMONEY1"_s, 0);
    bill.insert(u"GETINTEGRAL"_s, r.param(u"GetIntegral"_s).toLongLong() + giftPoints);
    // Type 6 is the stored-value top-up, the one that moves the balance. Paid 100 with a gift of
    // 20 records 120 as both ADDSUMMONEY and BALANCEMOVE, while ADDMONEY stays at 100. Card
    // top-ups get no BALANCEMOVE.
    if (type == 6) {
        bill.insert(u"GIFTMONEY"_s, gift);
        bill.insert(u"ADDSUMMONEY"_s, demo::cents(paid + gift));
        bill.insert(u"BALANCEMOVE"_s, demo::cents(paid + gift));
    } else {
        // A card top-up's receipt prints what was paid for the card from here.
        bill.insert(u"ADDSUMMONEY"_s, paid);
    }
    bill.insert(u"CURRMONEY"_s, member.value(u"MONEY"_s));
    bill.insert(u"VIPMONEY"_s, member.value(u"MONEY"_s));
    bill.insert(u"CURRINTEGRAL"_s, member.value(u"INTEGRAL"_s));
    if (card) {
        const QString name = J::str(card->value(u"GOODSNAME"_s));
        bill.insert(u"GOODSNAME"_s, name);
        bill.insert(u"ADDQTY"_s, addedQty);
        bill.insert(u"CURRQTY"_s, J::integer(card->value(u"CALCCOUNT"_s)));
        bill.insert(u"INVALIDDATE"_s, card->value(u"INVALIDDATE"_s));
        JsonMap line{{u"GOODSID"_s, card->value(u"GOODSID"_s)},
                     {u"GOODSNAME"_s, name},
                     {u"GOODSMODE"_s, 1},
                     {u"QTY"_s, addedQty},
                     {u"CURCOUNT"_s, J::integer(card->value(u"CALCCOUNT"_s))},
                     {u"BEGINDATE"_s, card->value(u"BEGINDATE"_s)},
                     {u"INVALIDDATE"_s, card->value(u"INVALIDDATE"_s)}};
        // Extra fields go in last, so one with the same key would replace the line's own. The
        // time-card handler uses this to keep the earlier dates on the bill.
        for (const auto& [key, value] : lineExtra)
            line.insert(key, value);
        bill.insert(u"GoodsList"_s, JsonList{line});
    }
    // The bill is booked once all its fields are set, and then the scan payment named by client_sn
    // is tied to its id.
    demo::bookBill(*st, bill);
    demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
    JsonMap data;
    data.insert(u"BillId"_s, billId);
    return LoopbackReply::ok(data);
}

qint64 points(const LoopbackRequest& r)
{
    return r.param(u"GetIntegral"_s).toLongLong();
}

} // namespace

namespace demo {

void installRechargeHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Looks up the gift for an amount without changing anything. The rule is deep-copied so the
    // reply holds its own data, apart from the demo's state.
    server.on(u"210021054"_s, [st](const LoopbackRequest& r) {
        const auto rule = giftFor(st, r.param(u"AddMoney"_s).toDouble());
        JsonMap data;
        data.insert(u"IsExists"_s, rule.has_value());
        if (rule)
            data.insert(u"obj"_s, rule->deepCopy());
        return LoopbackReply::ok(data);
    });

    server.on(u"210021052"_s, [st](const LoopbackRequest& r) {
        for (const Json& item : area(st).value(u"giftRules"_s).listValue())
            if (J::str(item.mapValue().value(u"BILLID"_s)) == r.param(u"BillID"_s)) {
                JsonMap data;
                data.insert(u"obj"_s, item.mapValue().deepCopy());
                return LoopbackReply::ok(data);
            }
        return LoopbackReply::fail(u"活动不存在"_s);
    });

    server.on(u"21002061201"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        if (const auto company = demo::companyOfShop(st->companies, r))
            rows = area(st).value(u"countRules"_s).mapValue().value(J::str(company->value(u"CompanyID"_s))).listValue();
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize));
    });

    server.on(u"210020111_v2"_s, [st](const LoopbackRequest& r) {
        auto member = demo::memberOf(*st, r.param(u"ID"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        // Both the paid and the gift amount raise the balance: 50 in the account, 100 paid and 20
        // given make 170. The gift rule further down is chosen by the paid amount alone.
        const double added = r.param(u"AddMoney"_s).toDouble() + r.param(u"GiftMoney"_s).toDouble();
        member->insert(u"MONEY"_s, demo::cents(J::dbl(member->value(u"MONEY"_s)) + added));
        // The stored-value page sends no points: those of the gift rule the amount reaches are the
        // server's to credit, as the lookup showed them.
        const auto rule = giftFor(st, r.param(u"AddMoney"_s).toDouble());
        const qint64 giftPoints = rule ? J::integer(rule->value(u"INTEGRAL"_s)) : 0;
        member->insert(u"INTEGRAL"_s, J::integer(member->value(u"INTEGRAL"_s)) + points(r) + giftPoints);
        return billReply(st, r, *member, 6, u"会员充值"_s, std::nullopt, 0, {}, giftPoints);
    });

    server.on(u"210020112_v3"_s, [st](const LoopbackRequest& r) {
        auto member = demo::memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        // A request without GoodsID tops up the member's card for unlimited services, kept under
        // the id "-1".
        const QString goodsId = r.hasParam(u"GoodsID"_s) ? r.param(u"GoodsID"_s) : u"-1"_s;
        JsonMap card = cardOf(*member, u"calcServicList"_s, goodsId, serviceName(st, r, goodsId));
        // The uses bought are uses left on the card, which the count-card sale spends.
        const qint64 added = r.param(u"AddCount"_s).toLongLong();
        // Both counts rise by the uses bought, so a card with 3 left and 10 added shows 13. The
        // end date below is replaced when one is sent and otherwise stays as it was.
        card.insert(u"QTY"_s, J::integer(card.value(u"QTY"_s)) + added);
        card.insert(u"CALCCOUNT"_s, J::integer(card.value(u"CALCCOUNT"_s)) + added);
        if (r.hasParam(u"EndDate"_s))
            card.insert(u"INVALIDDATE"_s, dateText(r.param(u"EndDate"_s).toLongLong()));
        member->insert(u"INTEGRAL"_s, J::integer(member->value(u"INTEGRAL"_s)) + points(r));
        return billReply(st, r, *member, 7, u"充次"_s, card, added);
    });

    server.on(u"210020113_v2"_s, [st](const LoopbackRequest& r) {
        auto member = demo::memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const QString goodsId = r.hasParam(u"GoodsID"_s) ? r.param(u"GoodsID"_s) : u"-1"_s;
        JsonMap card = cardOf(*member, u"timeServicList"_s, goodsId, serviceName(st, r, goodsId));
        // What the card was before, so that a void gives it back (or takes a new card away).
        const JsonMap before{{u"PREVBEGINDATE"_s, card.value(u"BEGINDATE"_s)},
                             {u"PREVINVALIDDATE"_s, card.value(u"INVALIDDATE"_s)}};
        // The dates are overwritten, not extended, so the old ones had to be saved in before
        // first. For a new card those saved values are null.
        card.insert(u"BEGINDATE"_s, dateText(r.param(u"BeginDate"_s).toLongLong()));
        card.insert(u"INVALIDDATE"_s, dateText(r.param(u"Invaliddate"_s).toLongLong()));
        member->insert(u"INTEGRAL"_s, J::integer(member->value(u"INTEGRAL"_s)) + points(r));
        return billReply(st, r, *member, 8, u"充时"_s, card, 1, before);
    });
}

} // namespace demo
