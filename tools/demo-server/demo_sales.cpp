// Goods sales of walk-in customers and members, and the member-binding code of the completion page.

#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

JsonMap sales(const demo::StatePtr& st)
{
    return st->data.value(u"sales"_s).mapValue();
}

double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The member record the pickers list, so a balance paid here shows there too.
std::optional<JsonMap> memberOf(const demo::StatePtr& st, const QString& vipId)
{
    const JsonMap byCompany = st->data.value(u"pickers"_s).mapValue().value(u"members"_s).mapValue();
    for (const auto& [company, rows] : byCompany)
        for (const Json& row : rows.listValue())
            if (J::str(row.mapValue().value(u"ID"_s)) == vipId)
                return row.mapValue();
    return std::nullopt;
}

QString nextBillId(const demo::StatePtr& st)
{
    JsonMap s = sales(st);
    const qint64 n = J::integer(s.value(u"nextBill"_s));
    s.insert(u"nextBill"_s, n + 1);
    return J::str(s.value(u"billPrefix"_s)) + QString::number(n);
}

void record(const demo::StatePtr& st, const QString& billId, const LoopbackRequest& r)
{
    JsonMap bill;
    bill.insert(u"BillId"_s, billId);
    bill.insert(u"InterfaceCode"_s, r.interfaceCode);
    for (const auto& [key, value] : r.params)
        if (key != u"sign"_s && key != u"appid"_s && key != u"timestamp"_s && key != u"InterfaceCode"_s)
            bill.insert(key, value);
    JsonList bills = sales(st).value(u"bills"_s).listValue();
    bills.append(bill);
    sales(st).insert(u"bills"_s, bills);
}

// A sale noted "演示失败" and paid by scan is refused after the customer was charged, so the
// payment recovery page has an order to replay.
bool demoFailure(const LoopbackRequest& r)
{
    return r.param(u"Remark"_s) == u"演示失败"_s && !r.param(u"client_sn"_s).isEmpty();
}

const QString kDemoFailure = u"演示失败：单据未保存，请在支付补单中同步"_s;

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

LoopbackReply answerBill(const QString& billId)
{
    JsonMap data;
    data.insert(u"BillId"_s, billId);
    return LoopbackReply::ok(data);
}

} // namespace

void demo::installSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"210020502_v4"_s, [st](const LoopbackRequest& r) {
        if (!demo::companyOfShop(st->companies, r))
            return LoopbackReply::fail(u"门店不存在"_s);
        if (demoFailure(r))
            return LoopbackReply::fail(kDemoFailure);
        const QString billId = nextBillId(st);
        record(st, billId, r);
        demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
        dropPaidHeldSale(st, r);
        return answerBill(billId);
    });

    server.on(u"210020505_v5"_s, [st](const LoopbackRequest& r) {
        std::optional<JsonMap> member = memberOf(st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const double money = cents(J::dbl(r.param(u"Money"_s)));
        const double balance = cents(J::dbl(member->value(u"MONEY"_s)));
        const bool fromBalance = r.param(u"IsPayVipMoney"_s) == u"1"_s;
        if (fromBalance && balance < money)
            return LoopbackReply::fail(u"会员余额不足"_s);
        if (demoFailure(r))
            return LoopbackReply::fail(kDemoFailure);
        const qint64 points = J::integer(member->value(u"INTEGRAL"_s)) + J::integer(r.param(u"GetIntegral"_s)) -
                              J::integer(r.param(u"PayIntegral"_s));
        if (fromBalance)
            member->insert(u"MONEY"_s, cents(balance - money));
        member->insert(u"INTEGRAL"_s, std::max<qint64>(0, points));
        const QString billId = nextBillId(st);
        record(st, billId, r);
        demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
        dropPaidHeldSale(st, r);
        return answerBill(billId);
    });

    // The binding page would be the WeChat account's; the demo hands out a code that names the bill count.
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s, [st](const LoopbackRequest&) {
        JsonMap body;
        body.insert(u"data"_s, J::str(sales(st).value(u"bindingCodeBase"_s)) +
                                   J::str(sales(st).value(u"nextBill"_s)));
        return LoopbackReply::json(Json(body));
    });
}
