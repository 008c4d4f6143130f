// The demo's answers for the points exchange: the goods offered for points and the exchange itself,
// which spends the member's points or refuses when they fall short.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

constexpr qint64 kPageSize = 20;

// The exchange handler advances the bill counter through the map returned here, so it relies on
// that map still being the one the state holds.
JsonMap area(const StatePtr& st)
{
    return st->data.value(u"points_exchange"_s).mapValue();
}

// The exchange as a bill of the books: the gifts leave the shop's stock.
void writeExchangeBill(DemoService::State& st, const LoopbackRequest& r, const JsonMap& member, const QString& billId,
                       qint64 cost)
{
    JsonMap bill = openBill(st, r, {billId, 5, u"积分兑换"_s}, member);
    const QString shopId = J::str(bill.value(u"SHOPID"_s));
    const JsonMap company = companyOfShopId(st.companies, shopId).value_or(JsonMap());
    // The points per piece come from the demo's data; the request's lines supply just the goods ID
    // and quantity.
    const JsonMap prices = st.data.value(u"points_exchange"_s).mapValue().value(u"giftIntegral"_s).mapValue();
    JsonList detail, printed;
    double qtySum = 0;
    // Text that does not parse is replaced by an empty Json instead of stopping the bill.
    for (const JsonMap& sent : J::mapList(Json::parse(r.param(u"goodsdetail"_s)).value_or(Json()))) {
        const QString goodsId = J::str(sent.value(u"GoodsId"_s));
        const JsonMap goods = goodsIn(company, goodsId).value_or(JsonMap());
        const double qty = J::dbl(sent.value(u"Qty"_s));
        const double each = J::dbl(prices.value(goodsId));
        detail.append(JsonMap{{u"GOODSID"_s, goodsId},
                              {u"GOODSCODE"_s, goods.value(u"CODE"_s)},
                              {u"GOODSNAME"_s, goods.value(u"NAME"_s)},
                              {u"GOODSMODE"_s, goods.value(u"GOODSMODE"_s)},
                              {u"PAYINTEGRAL"_s, each},
                              {u"QTY"_s, qty}});
        // The two row shapes use PAYINTEGRAL differently. For 2 pieces at 100 points, the detail
        // row holds 100, the points of one piece, while the printed row holds 100 as INTEGRAL and
        // 200 as PAYINTEGRAL.
        printed.append(JsonMap{{u"GOODSNAME"_s, goods.value(u"NAME"_s)},
                               {u"QTY"_s, qty},
                               {u"INTEGRAL"_s, each},
                               {u"PAYINTEGRAL"_s, each * qty}});
        qtySum += qty;
        // The quantity is negated because the gifts go out: 2 pieces exchanged move the stock by
        // -2.
        moveStock(st, company, {shopId, goodsId, -qty, 0, u"积分兑换"_s, billId, J::str(bill.value(u"USERNAME"_s))});
    }
    bill.insert(u"PAYTYPENAME"_s, u"积分"_s);
    bill.insert(u"PAYINTEGRAL"_s, cost);
    bill.insert(u"GOODSQTY"_s, qtySum);
    // These two keys differ only in case but hold different rows, so they must not be merged or
    // swapped.
    bill.insert(u"GoodsList"_s, detail);
    bill.insert(u"GOODSLIST"_s, printed);
    bill.insert(u"VIPMONEY"_s, member.value(u"MONEY"_s));
    // The handler has already taken the points off the member, so this is the balance after the
    // exchange.
    bill.insert(u"CURRINTEGRAL"_s, member.value(u"INTEGRAL"_s));
    bookBill(st, bill);
}

} // namespace

void installPointsExchangeHandlers(LoopbackServer& server, const StatePtr& st)
{
    // The gifts and their points are the goods records': the goods detail and editor show the same,
    // and an item made a gift there is offered here.
    const JsonMap points = area(st).value(u"giftIntegral"_s).mapValue();
    for (const Json& c : st->companies)
        for (const Json& g : c.mapValue().value(u"goods"_s).listValue()) {
            // The flags set below must reach the goods records under the state's companies,
            // because the list handler reads them from there on each request. Goods without an
            // entry in the data keep the flags they have.
            JsonMap goods = g.mapValue();
            const QString id = J::str(goods.value(u"ID"_s));
            if (points.contains(id)) {
                goods.insert(u"ISGIFT"_s, true);
                goods.insert(u"GIFTINTEGRAL"_s, points.value(id));
            }
        }
    server.on(u"21002030105_v1"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        if (const auto company = companyOfShop(st->companies, r)) {
            for (const Json& g : company->value(u"goods"_s).listValue()) {
                const JsonMap goods = g.mapValue();
                if (!J::boolean(goods.value(u"ISGIFT"_s)) || !goodsMatches(*st, goods, r))
                    continue;
                JsonMap row = goodsRow(goods);
                row.insert(u"GIFTINTEGRAL"_s, goods.value(u"GIFTINTEGRAL"_s));
                rows.append(row);
            }
        }
        // A PN that is not a number converts to 0 and is read as page 1.
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize));
    });

    server.on(u"210020515_v1"_s, [st](const LoopbackRequest& r) {
        std::optional<JsonMap> member = memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const qint64 cost = r.param(u"PayIntegral"_s).toLongLong();
        const double held = J::dbl(member->value(u"INTEGRAL"_s));
        // Spending the exact balance is allowed: 100 of 100 points leaves 0. A negative cost is
        // refused because subtracting it would add points.
        if (cost < 0 || double(cost) > held)
            return LoopbackReply::fail(u"积分不足"_s);
        // The points go before the bill is written, since the bill records the balance left.
        member->insert(u"INTEGRAL"_s, held - double(cost));
        JsonMap a = area(st);
        // The counter is read before it is raised: at 7, this bill's ID ends in 7 and the next
        // one's in 8.
        const qint64 n = J::integer(a.value(u"nextBill"_s));
        a.insert(u"nextBill"_s, n + 1);
        const QString billId = J::str(a.value(u"billPrefix"_s)) + QString::number(n);
        writeExchangeBill(*st, r, *member, billId, cost);
        return LoopbackReply::ok(JsonMap{{u"BillId"_s, billId}});
    });
}

} // namespace demo
