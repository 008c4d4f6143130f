// The demo's answers for quick sale and the salesperson list.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"fast_sale"_s).mapValue();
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
    JsonMap s = area(st);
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
        if (key != u"sign"_s && key != u"appid"_s && key != u"timestamp"_s && key != u"InterfaceCode"_s &&
            key != u"signature"_s)
            bill.insert(key, value);
    JsonList bills = area(st).value(u"bills"_s).listValue();
    bills.append(bill);
    area(st).insert(u"bills"_s, bills);
}

// A sale noted "演示失败" and paid by scan is refused after the customer was charged, so the
// payment recovery page has an order to replay.
std::optional<LoopbackReply> demoFailure(const demo::StatePtr& st, const LoopbackRequest& r)
{
    if (r.param(u"Remark"_s) == J::str(area(st).value(u"failRemark"_s)) && !r.param(u"client_sn"_s).isEmpty())
        return LoopbackReply::fail(J::str(area(st).value(u"failMessage"_s)));
    return std::nullopt;
}

LoopbackReply answerBill(const QString& billId)
{
    JsonMap data;
    data.insert(u"BillId"_s, billId);
    return LoopbackReply::ok(data);
}

} // namespace

namespace demo {

void installFastSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Every employee of the shop's company may share a quick sale's commission.
    server.on(u"21002060701"_s, [st](const LoopbackRequest& r) {
        JsonList list;
        if (const std::optional<JsonMap> company = demo::companyOfShop(st->companies, r)) {
            const QString id = J::str(company->value(u"CompanyID"_s));
            for (const Json& e : area(st).value(u"employees"_s).mapValue().value(id).listValue())
                list.append(e.mapValue().deepCopy());
        }
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });

    server.on(u"210020501_v3"_s, [st](const LoopbackRequest& r) {
        if (!demo::companyOfShop(st->companies, r))
            return LoopbackReply::fail(u"门店不存在"_s);
        if (std::optional<LoopbackReply> failed = demoFailure(st, r))
            return *failed;
        const QString billId = nextBillId(st);
        record(st, billId, r);
        if (!r.param(u"client_sn"_s).isEmpty())
            demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
        return answerBill(billId);
    });

    server.on(u"210020503_v4"_s, [st](const LoopbackRequest& r) {
        std::optional<JsonMap> member = memberOf(st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const double money = cents(J::dbl(r.param(u"Money"_s)));
        const double balance = cents(J::dbl(member->value(u"MONEY"_s)));
        const bool fromBalance = r.param(u"IsPayVipMoney"_s) == u"1"_s;
        if (fromBalance && balance < money)
            return LoopbackReply::fail(u"会员余额不足"_s);
        if (std::optional<LoopbackReply> failed = demoFailure(st, r))
            return *failed;
        const qint64 points = J::integer(member->value(u"INTEGRAL"_s)) + J::integer(r.param(u"GetIntegral"_s)) -
                              J::integer(r.param(u"PayIntegral"_s));
        if (fromBalance)
            member->insert(u"MONEY"_s, cents(balance - money));
        member->insert(u"INTEGRAL"_s, std::max<qint64>(0, points));
        const QString billId = nextBillId(st);
        record(st, billId, r);
        if (!r.param(u"client_sn"_s).isEmpty())
            demo::markScanPaySynced(*st, r.param(u"client_sn"_s), billId);
        return answerBill(billId);
    });
}

} // namespace demo
