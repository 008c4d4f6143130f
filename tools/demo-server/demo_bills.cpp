// The demo's answers for bill detail, voids and the bill lists of the reports.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

JsonList billsOf(const StatePtr& st)
{
    return bills(*st);
}

// The bill maps are shared with the run's data, so a void is seen by every later answer.
std::optional<JsonMap> findBill(const StatePtr& st, const QString& id)
{
    for (const Json& b : billsOf(st)) {
        const JsonMap m = b.mapValue();
        if (J::str(m.value(u"BILLID"_s)) == id)
            return m;
    }
    return std::nullopt;
}

bool isSale(qint64 t)
{
    return (t >= 0 && t <= 5) || t == 9;
}

// A bill as a row of the generic report list.
JsonMap rowOf(const JsonMap& bill, qint64 rn)
{
    const qint64 t = J::integer(bill.value(u"BILLTYPE"_s));
    double amount = J::dbl(bill.value(u"PAYMONEY"_s));
    if (t >= 6 && t <= 8)
        amount = J::dbl(bill.value(u"ADDMONEY"_s));
    else if (t == 10)
        amount = J::dbl(bill.value(u"EXPENDMONEY"_s));
    JsonMap row;
    row.insert(u"RN"_s, rn);
    row.insert(u"BILLID"_s, bill.value(u"BILLID"_s));
    row.insert(u"BILLTYPE"_s, t);
    row.insert(u"DATESTR"_s, bill.value(u"WRITETIME"_s));
    row.insert(u"CAPTION"_s, bill.value(u"BILLTYPENAME"_s));
    row.insert(u"CAPTION1"_s, t == 10 ? bill.value(u"ITEMNAME"_s) : bill.value(u"PAYTYPENAME"_s));
    row.insert(u"SM"_s, bill.value(u"VIPNAME"_s).isNull() ? Json(u"散客"_s) : bill.value(u"VIPNAME"_s));
    row.insert(u"CAPTION2"_s, QString::number(amount, 'f', 2));
    row.insert(u"CAPTION3"_s, bill.value(u"BILLNO"_s));
    row.insert(u"USERNAME"_s, bill.value(u"USERNAME"_s));
    row.insert(u"REMARK"_s, J::boolean(bill.value(u"ISCANCEL"_s)) ? Json(u"已作废"_s) : bill.value(u"REMARK"_s));
    return row;
}

// An online-shop sale: listed with the day's takings, but not a bill of this shop.
JsonMap onlineRow(qint64 rn)
{
    JsonMap row;
    row.insert(u"RN"_s, rn);
    row.insert(u"BILLID"_s, u"WX20261216001"_s);
    row.insert(u"BILLTYPE"_s, 1);
    row.insert(u"DATESTR"_s, u"2026-12-16 10:30:00"_s);
    row.insert(u"CAPTION"_s, u"商品消费"_s);
    row.insert(u"CAPTION1"_s, u"微商城消费"_s);
    row.insert(u"SM"_s, u"王小明"_s);
    row.insert(u"CAPTION2"_s, u"88.00"_s);
    row.insert(u"CAPTION3"_s, u"WX20261216001"_s);
    row.insert(u"USERNAME"_s, u"微商城"_s);
    return row;
}

void installList(LoopbackServer& server, const StatePtr& st, const QString& code,
                 std::function<bool(const JsonMap&)> keep, bool withOnline)
{
    server.on(code, [st, keep, withOnline](const LoopbackRequest& r) {
        // Newest first: the bill just made heads the list.
        JsonList rows;
        // The online-shop sale heads the list: the month of report history would push it pages down.
        if (withOnline)
            rows.append(Json(onlineRow(1)));
        // The bills of the shops and days asked for, as the figure the list opens from counts them.
        const QStringList shops = shopsOfRequest(r, u"ShipIDList"_s);
        const auto dayOf = [&](const QString& key) {
            return r.hasParam(key) ? QDateTime::fromMSecsSinceEpoch(r.param(key).toLongLong()).date() : QDate();
        };
        const QDate from = dayOf(u"BeginDate"_s), to = dayOf(u"EndDate"_s);
        const JsonList all = billsOf(st);
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            const JsonMap bill = all.at(i).mapValue();
            const QDate day = QDateTime::fromMSecsSinceEpoch(billTime(bill)).date();
            if (!keep(bill) || !shops.contains(shopOfBill(*st, bill)) || (from.isValid() && day < from)
                || (to.isValid() && day > to))
                continue;
            rows.append(Json(rowOf(bill, rows.size() + 1)));
        }
        const qint64 pageSize =
            std::max<qint64>(1, J::integer(st->data.value(u"bills"_s).mapValue().value(u"pageSize"_s)));
        const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
        JsonMap data;
        data.insert(u"PageData"_s, GoodsQuery::page(rows, page, pageSize));
        return LoopbackReply::ok(data);
    });
}

} // namespace

void installBillHandlers(LoopbackServer& server, const StatePtr& st)
{
    // A member's totals are what its bills add up to, the seeded ones as every later one: the
    // figures of the member data are replaced, so the list, the detail and the records agree.
    for (const Json& c : st->companies)
        for (const Json& m : members(*st, J::str(c.mapValue().value(u"CompanyID"_s)))) {
            JsonMap member = m.mapValue();
            for (const QString& key : {u"PAYMONEY"_s, u"ADDMONEY"_s})
                member.insert(key, 0.0);
            for (const QString& key : {u"EXCHANGEINTEGRAL"_s, u"PAYCOUNT"_s})
                member.insert(key, qint64(0));
        }
    for (const Json& b : billsOf(st)) {
        const JsonMap bill = b.mapValue();
        std::optional<JsonMap> member = memberOf(*st, J::str(bill.value(u"VIPID"_s)));
        if (!member || J::boolean(bill.value(u"ISCANCEL"_s)))
            continue;
        const qint64 t = J::integer(bill.value(u"BILLTYPE"_s));
        if (t >= 0 && t <= 4) {
            member->insert(u"PAYMONEY"_s,
                           cents(J::dbl(member->value(u"PAYMONEY"_s)) + J::dbl(bill.value(u"PAYMONEY"_s))));
            member->insert(u"PAYCOUNT"_s, J::integer(member->value(u"PAYCOUNT"_s)) + 1);
        } else if (t >= 6 && t <= 8) { // every top-up, cards too, as the recharge records count them
            member->insert(u"ADDMONEY"_s,
                           cents(J::dbl(member->value(u"ADDMONEY"_s)) + J::dbl(bill.value(u"ADDMONEY"_s))));
        } else if (t == 5) {
            member->insert(u"EXCHANGEINTEGRAL"_s,
                           J::integer(member->value(u"EXCHANGEINTEGRAL"_s)) + J::integer(bill.value(u"PAYINTEGRAL"_s)));
        }
    }

    server.on(u"210020700"_s, [st](const LoopbackRequest& r) {
        const std::optional<JsonMap> bill = findBill(st, r.param(u"BillID"_s).trimmed());
        JsonMap data;
        data.insert(u"obj"_s, bill ? Json(billAnswer(*bill)) : Json(JsonMap()));
        return LoopbackReply::ok(data);
    });

    // Each void interface takes only the bills of its own kind.
    const struct
    {
        QString code;
        std::function<bool(qint64)> accepts;
    } voids[] = {{u"210020534_v1"_s, isSale},
                 {u"210020151_v1"_s, [](qint64 t) { return t >= 6 && t <= 8; }},
                 {u"210020814_v1"_s, [](qint64 t) { return t == 10; }}};
    for (const auto& v : voids) {
        server.on(v.code, [st, accepts = v.accepts](const LoopbackRequest& r) {
            std::optional<JsonMap> bill = findBill(st, r.param(u"BillId"_s));
            if (!bill || !accepts(J::integer(bill->value(u"BILLTYPE"_s))))
                return LoopbackReply::fail(u"单据不存在"_s);
            if (J::boolean(bill->value(u"ISCANCEL"_s)))
                return LoopbackReply::fail(u"单据已作废，不能重复作废"_s);
            // Marked first: what the void gives back is written as the voided bill's.
            bill->insert(u"ISCANCEL"_s, true);
            bill->insert(u"CANCELTIME"_s, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
            undoBill(*st, *bill, operatorName(*st, r));
            return LoopbackReply::ok(JsonMap());
        });
    }

    auto typeOf = [](const JsonMap& b) { return J::integer(b.value(u"BILLTYPE"_s)); };
    installList(
        server, st, u"21002071201_01_v2"_s, [typeOf](const JsonMap& b) { return isSale(typeOf(b)); }, true);
    installList(
        server, st, u"21002071201_02_v2"_s,
        // A member's sale names its card, the seeded history's as the run's.
        [typeOf](const JsonMap& b) { return isSale(typeOf(b)) && !J::str(b.value(u"VIPCODE"_s)).isEmpty(); }, true);
    installList(
        server, st, u"21002071201_03_v1"_s,
        [typeOf](const JsonMap& b) {
            const qint64 t = typeOf(b);
            return t >= 6 && t <= 8;
        },
        false);
    installList(
        server, st, u"21002071201_04_v1"_s, [typeOf](const JsonMap& b) { return typeOf(b) == 10; }, false);
}

} // namespace demo
