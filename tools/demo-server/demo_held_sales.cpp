// The demo's answers for held sales and the member reload. Held sales live in the run's memory:
// a hold adds or replaces one, a delete or a sale that names it removes it.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Answers the cashier's requests to list, read, hold and delete held sales, and to reload one
// member. The held sales sit in one list under "held" in the "held_sales" map of the run's state,
// next to the counter and prefix that number new ones. installHeldSaleHandlers ties each request
// code to a handler that captures the state pointer, so the handlers work on the same data. A hold
// goes through hold, which builds the sale from the request and lets heldLine turn each sent line
// into its stored form. Changes are put back under "held", where the next request finds them.
constexpr qint64 kPageSize = 20;

JsonMap heldData(const demo::StatePtr& st)
{
    return st->data.value(u"held_sales"_s).mapValue();
}

JsonList heldRows(const demo::StatePtr& st)
{
    return heldData(st).value(u"held"_s).listValue();
}

// Gives the first row with this BILLID, or -1 when there is none, which callers must rule out
// before they index the list.
qsizetype indexOfBill(const JsonList& rows, const QString& billId)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (J::str(rows.at(i).mapValue().value(u"BILLID"_s)) == billId)
            return i;
    return -1;
}

// The shop only picks the company: the goods id is looked up among the goods of a company that
// owns the shop, so the same id in another company is passed over. An unknown shop or id gives
// nullopt.
std::optional<JsonMap> goodsOf(const demo::StatePtr& st, const QString& shopId, const QString& goodsId)
{
    for (const Json& c : st->companies) {
        const JsonMap company = c.mapValue();
        bool ours = false;
        for (const Json& s : company.value(u"shops"_s).listValue())
            ours = ours || J::str(s.mapValue().value(u"ID"_s)) == shopId;
        if (!ours)
            continue;
        for (const Json& g : company.value(u"goods"_s).listValue())
            if (J::str(g.mapValue().value(u"ID"_s)) == goodsId)
                return g.mapValue();
    }
    return std::nullopt;
}

// A line as the client holds it ("GoodsId", "Qty", ...) becomes a line as the server reads it back,
// completed from the catalogue.
JsonMap heldLine(const demo::StatePtr& st, const QString& shopId, const JsonMap& sent, QStringList& salers)
{
    JsonMap line;
    const QString goodsId = J::str(sent.value(u"GoodsId"_s));
    line.insert(u"GOODSID"_s, goodsId);
    // Goods the catalogue does not know still make a line, only without the catalogue's fields.
    if (const auto goods = goodsOf(st, shopId, goodsId)) {
        // Catalogue key first, line key second: CODE becomes GOODSCODE, SERVICEMINUTE becomes
        // SERVICEMINUT. A key the goods row lacks stays out of the line.
        const std::pair<QString, QString> keys[] = {
            {u"CODE"_s, u"GOODSCODE"_s},      {u"NAME"_s, u"GOODSNAME"_s},
            {u"GOODSMODE"_s, u"GOODSMODE"_s}, {u"SPECS"_s, u"SPECS"_s},
            {u"STOCKQTY"_s, u"STOCKQTY"_s},   {u"SERVICEMINUTE"_s, u"SERVICEMINUT"_s},
            {u"UNITNAME"_s, u"UNITNAME"_s},   {u"ISNODISCOUNT"_s, u"ISNODISCOUNT"_s}};
        for (const auto& [from, to] : keys)
            if (goods->contains(from))
                line.insert(to, goods->value(from));
    }
    const std::pair<QString, QString> sentKeys[] = {
        {u"Qty"_s, u"QTY"_s}, {u"Price"_s, u"PRICE"_s}, {u"Discount"_s, u"DISCOUNT"_s}, {u"PayPrice"_s, u"PAYPRICE"_s}};
    for (const auto& [from, to] : sentKeys)
        if (sent.contains(from))
            line.insert(to, sent.value(from));
    // The commission is stored as the text that was sent and also read as a list for the
    // salespeople's names. One salers list serves all lines of the bill, so a name found on two
    // lines is collected once, in order of first appearance.
    const QString commission = J::str(sent.value(u"Commission"_s));
    line.insert(u"COMMISSION"_s, commission);
    for (const JsonMap& rule : J::mapList(commission))
        for (const JsonMap& saler : J::mapList(rule.value(u"saleArr"_s)))
            if (const QString name = J::str(saler.value(u"NAME"_s)); !name.isEmpty() && !salers.contains(name))
                salers.append(name);
    return line;
}

LoopbackReply hold(const demo::StatePtr& st, const LoopbackRequest& r)
{
    const QString shopId = r.param(u"ShopID"_s);
    if (shopId.isEmpty())
        return LoopbackReply::fail(u"门店不存在"_s);
    JsonMap data = heldData(st);
    JsonList rows = heldRows(st);
    const QString billId = r.param(u"BillID"_s);
    // An empty BillID asks for a new hold, a filled one for replacing that hold. Past the next
    // check, -1 can only mean a new one.
    const qsizetype at = billId.isEmpty() ? -1 : indexOfBill(rows, billId);
    if (!billId.isEmpty() && at < 0)
        return LoopbackReply::fail(u"挂单不存在"_s);

    // Built from nothing even when a bill is held again, so a member or coupon the request no
    // longer carries drops off the bill.
    JsonMap sale;
    if (at >= 0) {
        // Held again: the same bill, its number and date kept.
        const JsonMap old = rows.at(at).mapValue();
        for (const QString& key : {u"BILLID"_s, u"BILLNO"_s, u"BILLDATE"_s})
            sale.insert(key, old.value(key));
    } else {
        // With nextBill at 7 the id is HS0007, and the number is the prefix, the day as yyyyMMdd
        // and 0007. Four digits is the least width: 12345 keeps all five.
        const qint64 n = J::integer(data.value(u"nextBill"_s));
        data.insert(u"nextBill"_s, n + 1);
        sale.insert(u"BILLID"_s, u"HS%1"_s.arg(n, 4, 10, QChar(u'0')));
        sale.insert(u"BILLNO"_s,
                    J::str(data.value(u"billPrefix"_s)) + QDateTime::currentDateTime().toString(u"yyyyMMdd"_s)
                        + u"%1"_s.arg(n, 4, 10, QChar(u'0')));
        sale.insert(u"BILLDATE"_s, QDateTime::currentMSecsSinceEpoch());
    }
    sale.insert(u"SHOPID"_s, shopId);
    // Whoever holds it, held again included.
    sale.insert(u"USERNAME"_s, demo::operatorName(*st, r));
    const QString vipId = r.param(u"VipID"_s);
    if (!vipId.isEmpty()) {
        const auto member = demo::memberOf(*st, vipId);
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        sale.insert(u"VIPID"_s, vipId);
        sale.insert(u"VIPNAME"_s, member->value(u"NAME"_s));
        sale.insert(u"VIPMONEY"_s, member->value(u"MONEY"_s));
        sale.insert(u"VIPINTEGRAL"_s, member->value(u"INTEGRAL"_s));
    }
    sale.insert(u"DISCOUNTRATE"_s, J::dbl(r.param(u"DiscountRate"_s)));
    sale.insert(u"DISCOUNTRATETEXT"_s, r.param(u"DiscountRateText"_s));
    sale.insert(u"INTEGRALRATE"_s, J::dbl(r.param(u"IntegralRate"_s)));
    sale.insert(u"INTEGRALRATETEXT"_s, r.param(u"IntegralRateText"_s));
    sale.insert(u"DISCOUNTMONEY"_s, J::dbl(r.param(u"DiscountMoney"_s)));
    if (r.hasParam(u"CouponNo"_s) && !r.param(u"CouponNo"_s).isEmpty())
        sale.insert(u"COUPONNO"_s, r.param(u"CouponNo"_s));
    sale.insert(u"COUPONMONEY"_s, J::dbl(r.param(u"CouponMoney"_s)));
    sale.insert(u"REMARK"_s, r.param(u"Remark"_s));
    // Only the exact text "true" counts as yes; "1" gives false.
    sale.insert(u"ISPRINT"_s, r.param(u"IsPrint"_s) == u"true"_s);
    sale.insert(u"ISSMS"_s, r.param(u"IsSms"_s) == u"true"_s);
    QStringList salers;
    JsonList lines;
    for (const JsonMap& sent : J::mapList(r.param(u"GoodsList"_s)))
        lines.append(heldLine(st, shopId, sent, salers));
    // Checked before the list is touched, so a hold refused here leaves the stored rows as they
    // were.
    if (lines.isEmpty())
        return LoopbackReply::fail(u"挂单没有商品"_s);
    sale.insert(u"GOODSLIST"_s, lines);
    if (!salers.isEmpty())
        sale.insert(u"SALEARR"_s, salers.join(u"、"_s));
    // A bill held again keeps its place; a new one goes to the top, which gives the list request
    // its newest-first order.
    if (at >= 0)
        rows[at] = Json(sale);
    else
        rows.insert(0, Json(sale));
    data.insert(u"held"_s, rows);
    return LoopbackReply::ok();
}

} // namespace

void demo::installHeldSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Newest first, the shop's own only.
    server.on(u"210020536_00"_s, [st](const LoopbackRequest& r) {
        const QString shopId = r.param(u"ShopID"_s);
        // Filled with deep copies, so shaping the page cannot change the stored rows.
        JsonList rows;
        for (const Json& row : heldRows(st))
            if (J::str(row.mapValue().value(u"SHOPID"_s)) == shopId)
                rows.append(Json(row.mapValue().deepCopy()));
        // A PN that is no number converts to 0 and is raised to page 1.
        const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
        return LoopbackReply::ok(GoodsQuery::page(rows, page, kPageSize));
    });

    server.on(u"210020536_01"_s, [st](const LoopbackRequest& r) {
        const JsonList rows = heldRows(st);
        const qsizetype at = indexOfBill(rows, r.param(u"BillID"_s));
        if (at < 0)
            return LoopbackReply::fail(u"挂单不存在"_s);
        JsonMap data;
        data.insert(u"obj"_s, rows.at(at).mapValue().deepCopy());
        return LoopbackReply::ok(data);
    });

    server.on(u"210020536_02"_s, [st](const LoopbackRequest& r) { return hold(st, r); });

    server.on(u"210020536_03"_s, [st](const LoopbackRequest& r) {
        JsonList rows = heldRows(st);
        const qsizetype at = indexOfBill(rows, r.param(u"BillID"_s));
        if (at < 0)
            return LoopbackReply::fail(u"挂单不存在"_s);
        rows.removeAt(at);
        heldData(st).insert(u"held"_s, rows);
        return LoopbackReply::ok();
    });

    server.on(u"210020104_2_v1"_s, [st](const LoopbackRequest& r) {
        const auto member = demo::memberOf(*st, r.param(u"ID"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        JsonMap data;
        data.insert(u"obj"_s, member->deepCopy());
        return LoopbackReply::ok(data);
    });
}
