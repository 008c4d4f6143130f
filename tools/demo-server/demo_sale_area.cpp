// What the goods and quick sale areas share: a walk-in's or a member's sale, its bill counted and
// kept in the area, the member's balance and points settled in the run.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

double demo::cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

std::optional<JsonMap> demo::memberOf(DemoService::State& st, const QString& vipId)
{
    for (const Json& c : st.companies)
        for (const Json& row : members(st, J::str(c.mapValue().value(u"CompanyID"_s))))
            if (J::str(row.mapValue().value(u"ID"_s)) == vipId)
                return row.mapValue();
    return std::nullopt;
}

namespace {

// The area's next bill: its "billPrefix" and its counting "nextBill".
QString nextBillId(JsonMap area)
{
    const qint64 n = J::integer(area.value(u"nextBill"_s));
    area.insert(u"nextBill"_s, n + 1);
    return J::str(area.value(u"billPrefix"_s)) + QString::number(n);
}

// Keeps a sold bill under the area's "bills" with what the request sent, less its signing.
void record(JsonMap area, const QString& billId, const LoopbackRequest& r)
{
    static const QStringList signing = {u"sign"_s, u"appid"_s, u"timestamp"_s, u"InterfaceCode"_s, u"signature"_s};
    JsonMap bill;
    bill.insert(u"BillId"_s, billId);
    bill.insert(u"InterfaceCode"_s, r.interfaceCode);
    for (const auto& [key, value] : r.params)
        if (!signing.contains(key))
            bill.insert(key, value);
    JsonList bills = area.value(u"bills"_s).listValue();
    bills.append(bill);
    area.insert(u"bills"_s, bills);
}

// A sale made from a held sale names it in "TempBillID"; once paid it is no longer held.
void dropPaidHeldSale(const demo::StatePtr& st, const LoopbackRequest& r)
{
    const QString billId = r.param(u"TempBillID"_s);
    if (billId.isEmpty())
        return;
    JsonList held = st->data.value(u"held_sales"_s).mapValue().value(u"held"_s).listValue();
    for (qsizetype i = held.size() - 1; i >= 0; --i)
        if (J::str(held.at(i).mapValue().value(u"BILLID"_s)) == billId)
            held.removeAt(i);
}

// A sale noted so and paid by scan is refused after the customer was charged, so the payment
// recovery page has an order to replay.
bool failsAfterScan(const demo::SaleFailure& failure, const LoopbackRequest& r)
{
    return r.param(u"Remark"_s) == failure.remark && !r.param(u"client_sn"_s).isEmpty();
}

// The sale as a bill of the books: its goods lines as the bill detail and the receipt read them,
// its amounts, and the stock its goods took from the shop.
void writeSaleBill(const demo::StatePtr& st, JsonMap bill, const demo::SaleArea& sales, const LoopbackRequest& r,
                   const std::optional<JsonMap>& member)
{
    const double paid = demo::cents(J::dbl(r.param(u"Money"_s)));
    const double favor = demo::cents(J::dbl(r.param(u"DiscountMoney"_s)));
    const double integralMoney = demo::cents(J::dbl(r.param(u"IntegralMoney"_s)));
    const QString payTypeId = demo::payTypeIdOf(r);
    bill.insert(u"PAYTYPEID"_s, payTypeId);
    bill.insert(u"PAYTYPENAME"_s, demo::payTypeName(*st, payTypeId));
    bill.insert(u"PAYMONEY"_s, paid);
    bill.insert(u"INTEGRALMONEY"_s, integralMoney);
    bill.insert(u"COUPONMONEY"_s, 0);
    bill.insert(u"PAYINTEGRAL"_s, member ? J::integer(r.param(u"PayIntegral"_s)) : 0);
    bill.insert(u"GETINTEGRAL"_s, member ? J::integer(r.param(u"GetIntegral"_s)) : 0);
    if (r.param(u"IsPayVipMoney"_s) == u"1"_s)
        bill.insert(u"BALANCEMOVE"_s, -paid);
    if (member) {
        bill.insert(u"VIPMONEY"_s, member->value(u"MONEY"_s));
        bill.insert(u"CURRINTEGRAL"_s, member->value(u"INTEGRAL"_s));
    }
    const QString shopId = J::str(bill.value(u"SHOPID"_s));
    const JsonMap company = demo::companyOfShopId(st->companies, shopId).value_or(JsonMap());
    if (sales.billType == 0) {
        bill.insert(u"FAVORMONEY"_s, favor);
        bill.insert(u"SUMSALEMONEY"_s, demo::cents(paid + favor + integralMoney));
        return;
    }
    JsonList detail, printed;
    double goodsMoney = 0, goodsQty = 0;
    for (const JsonMap& sent : J::mapList(Json::parse(r.param(u"goodsdetail"_s)).value_or(Json()))) {
        const QString goodsId = J::str(sent.value(u"GoodsId"_s));
        const JsonMap goods = demo::goodsIn(company, goodsId).value_or(JsonMap());
        const double qty = J::dbl(sent.value(u"Qty"_s));
        const double price = J::dbl(sent.value(u"Price"_s));
        const double listPrice = goods.contains(u"PRICE"_s) ? J::dbl(goods.value(u"PRICE"_s)) : price;
        const double lineMoney = demo::cents(J::dbl(sent.value(u"PayPrice"_s)));
        const double discount = sent.contains(u"Discount"_s) ? J::dbl(sent.value(u"Discount"_s)) : 1.0;
        const qint64 mode = J::integer(goods.value(u"GOODSMODE"_s));
        detail.append(JsonMap{{u"GOODSID"_s, goodsId},
                              {u"GOODSCODE"_s, goods.value(u"CODE"_s)},
                              {u"GOODSNAME"_s, goods.value(u"NAME"_s)},
                              {u"GOODSMODE"_s, mode},
                              {u"PRICE"_s, listPrice},
                              {u"PAYPRICE"_s, lineMoney},
                              {u"QTY"_s, qty},
                              {u"DISCOUNT"_s, discount},
                              {u"ISVIPPRICE"_s, false}});
        printed.append(JsonMap{{u"GOODSNAME"_s, goods.value(u"NAME"_s)},
                               {u"GOODSPRICE"_s, listPrice},
                               {u"QTY"_s, qty},
                               {u"DISCOUNT"_s, discount},
                               {u"MONEY"_s, lineMoney}});
        goodsMoney += lineMoney;
        goodsQty += qty;
        if (mode == 0)
            demo::moveStock(*st, company,
                            {shopId, goodsId, -qty, 0, u"销售出库"_s, J::str(bill.value(u"BILLNO"_s)),
                             J::str(bill.value(u"USERNAME"_s))});
    }
    bill.insert(u"GoodsList"_s, detail);
    bill.insert(u"GOODSLIST"_s, printed);
    bill.insert(u"GOODSQTY"_s, goodsQty);
    bill.insert(u"GOODSMONEY"_s, demo::cents(goodsMoney));
    bill.insert(u"FAVORMONEY"_s, std::max(0.0, demo::cents(goodsMoney - paid - integralMoney)));
}

// The bill of a sale that was let through: counted, kept in the area and in the books, and ending
// the scan order and the held sale it names.
LoopbackReply sold(const demo::StatePtr& st, const demo::SaleArea& sales, const LoopbackRequest& r,
                   const std::optional<JsonMap>& member)
{
    const JsonMap area = st->data.value(sales.key).mapValue();
    const QString billId = nextBillId(area);
    record(area, billId, r);
    JsonMap bill = demo::openBill(*st, r, {billId, sales.billType, sales.billTypeName}, member);
    writeSaleBill(st, bill, sales, r, member);
    demo::bookBill(*st, bill);
    demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
    dropPaidHeldSale(st, r);
    JsonMap data;
    data.insert(u"BillId"_s, billId);
    return LoopbackReply::ok(data);
}

} // namespace

void demo::installSaleArea(LoopbackServer& server, const StatePtr& st, const SaleArea& sales)
{
    server.on(sales.guestCode, [st, sales](const LoopbackRequest& r) {
        if (!companyOfShop(st->companies, r))
            return LoopbackReply::fail(u"门店不存在"_s);
        if (failsAfterScan(sales.failure, r))
            return LoopbackReply::fail(sales.failure.message);
        return sold(st, sales, r, std::nullopt);
    });

    server.on(sales.memberCode, [st, sales](const LoopbackRequest& r) {
        std::optional<JsonMap> member = memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const double money = cents(J::dbl(r.param(u"Money"_s)));
        const double balance = cents(J::dbl(member->value(u"MONEY"_s)));
        const bool fromBalance = r.param(u"IsPayVipMoney"_s) == u"1"_s;
        if (fromBalance && balance < money)
            return LoopbackReply::fail(u"会员余额不足"_s);
        if (failsAfterScan(sales.failure, r))
            return LoopbackReply::fail(sales.failure.message);
        const qint64 points = J::integer(member->value(u"INTEGRAL"_s)) + J::integer(r.param(u"GetIntegral"_s))
            - J::integer(r.param(u"PayIntegral"_s));
        if (fromBalance)
            member->insert(u"MONEY"_s, cents(balance - money));
        member->insert(u"INTEGRAL"_s, std::max<qint64>(0, points));
        return sold(st, sales, r, member);
    });
}
