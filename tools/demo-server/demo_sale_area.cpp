// What the goods and quick sale areas share: a walk-in's or a member's sale, its bill counted and
// kept in the area, the member's balance and points settled in the run.
#include "demo_state.h"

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

// The bill of a sale that was let through: counted, kept, and ending the scan order and the held
// sale it names.
LoopbackReply sold(const demo::StatePtr& st, const JsonMap& area, const LoopbackRequest& r)
{
    const QString billId = nextBillId(area);
    record(area, billId, r);
    demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
    dropPaidHeldSale(st, r);
    JsonMap data;
    data.insert(u"BillId"_s, billId);
    return LoopbackReply::ok(data);
}

} // namespace

void demo::installSaleArea(LoopbackServer& server, const StatePtr& st, const SaleArea& sales)
{
    const auto area = [st, key = sales.key] { return st->data.value(key).mapValue(); };

    server.on(sales.guestCode, [st, area, failure = sales.failure](const LoopbackRequest& r) {
        if (!companyOfShop(st->companies, r))
            return LoopbackReply::fail(u"门店不存在"_s);
        if (failsAfterScan(failure, r))
            return LoopbackReply::fail(failure.message);
        return sold(st, area(), r);
    });

    server.on(sales.memberCode, [st, area, failure = sales.failure](const LoopbackRequest& r) {
        std::optional<JsonMap> member = memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const double money = cents(J::dbl(r.param(u"Money"_s)));
        const double balance = cents(J::dbl(member->value(u"MONEY"_s)));
        const bool fromBalance = r.param(u"IsPayVipMoney"_s) == u"1"_s;
        if (fromBalance && balance < money)
            return LoopbackReply::fail(u"会员余额不足"_s);
        if (failsAfterScan(failure, r))
            return LoopbackReply::fail(failure.message);
        const qint64 points = J::integer(member->value(u"INTEGRAL"_s)) + J::integer(r.param(u"GetIntegral"_s)) -
                              J::integer(r.param(u"PayIntegral"_s));
        if (fromBalance)
            member->insert(u"MONEY"_s, cents(balance - money));
        member->insert(u"INTEGRAL"_s, std::max<qint64>(0, points));
        return sold(st, area(), r);
    });
}
