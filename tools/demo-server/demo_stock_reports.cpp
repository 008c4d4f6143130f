// The demo's answers for the purchase, transfer and stock-count statistics and their details by
// goods. Each seeded row moved on a few days before today; a request sees a row once for every
// such day its dates cover, in its segment, and when its name or code holds the filter. On top of
// that history come the moves of the stock journal, so a purchase, transfer or count booked shows.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPageSize = 20;

struct Report
{
    QString list;
    QString kind; // key in the data file
    bool segmented;
};

qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

QDate dayOf(const QString& ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms.toLongLong()).date();
}

// The days (as dates) on which a row moved that the request's dates cover.
QList<QDate> coveredDays(const JsonMap& row, const LoopbackRequest& r)
{
    const QDate today = QDate::currentDate();
    const QDate from = dayOf(r.param(u"BeginDate"_s)), to = dayOf(r.param(u"EndDate"_s));
    QList<QDate> out;
    for (const Json& d : row.value(u"days"_s).listValue()) {
        const QDate day = today.addDays(-J::integer(d));
        if (day >= from && day <= to)
            out.append(day);
    }
    return out;
}

bool filterMatches(const JsonMap& row, const QString& filter)
{
    if (filter.isEmpty())
        return true;
    return J::str(row.value(u"GOODSNAME"_s)).contains(filter, Qt::CaseInsensitive)
        || J::str(row.value(u"GOODSCODE"_s)).contains(filter, Qt::CaseInsensitive);
}

// The seeded rows of the request's company and report, in its segment.
JsonList seeded(const demo::StatePtr& st, const Report& report, const LoopbackRequest& r)
{
    const auto company = demo::companyOfShop(st->companies, r);
    if (!company)
        return {};
    const JsonMap byCompany = st->data.value(u"stock_reports"_s).mapValue();
    const JsonList rows =
        byCompany.value(J::str(company->value(u"CompanyID"_s))).mapValue().value(report.kind).listValue();
    if (!report.segmented)
        return rows;
    const qint64 type = r.param(u"type"_s).toLongLong();
    JsonList out;
    for (const Json& row : rows)
        if (J::integer(row.mapValue().value(u"type"_s)) == type)
            out.append(row);
    return out;
}

// The journal rows of the request's shops and days that the report and its segment count: goods
// received on purchase bills; transfers in (segment 0) or out (1); counts that found the stock right (0),
// more (1) or less (2). A voided bill's rows go with it.
QList<JsonMap> journalMoves(const demo::StatePtr& st, const Report& report, const LoopbackRequest& r)
{
    const QStringList shops = demo::shopsOfRequest(r, u"Shops"_s);
    const QDate from = dayOf(r.param(u"BeginDate"_s)), to = dayOf(r.param(u"EndDate"_s));
    const qint64 segment = report.segmented ? r.param(u"type"_s).toLongLong() : 0;
    const JsonList all = demo::journal(*st);
    QSet<QString> voided;
    for (const Json& item : all)
        if (J::str(item.mapValue().value(u"BILLTYPENAME"_s)).endsWith(u"作废"_s))
            voided.insert(J::str(item.mapValue().value(u"BILLNO"_s)));
    QList<JsonMap> out;
    for (const Json& item : all) {
        const JsonMap m = item.mapValue();
        const QDate day = QDateTime::fromMSecsSinceEpoch(J::integer(m.value(u"BILLDATE"_s))).date();
        if (!shops.contains(J::str(m.value(u"SHOPID"_s))) || day < from || day > to
            || voided.contains(J::str(m.value(u"BILLNO"_s))))
            continue;
        const qint64 type = J::integer(m.value(u"BILLTYPE"_s));
        const double qty = J::dbl(m.value(u"QTY"_s));
        bool counted = false;
        if (report.kind == u"purchase")
            counted = type == 1;
        else if (report.kind == u"transfer")
            counted = type == (segment == 0 ? 2 : 3);
        else
            counted = type == 4 && (segment == 0 ? qty == 0 : (segment == 1 ? qty > 0 : qty < 0));
        if (counted)
            out << m;
    }
    return out;
}

Json listAnswer(const demo::StatePtr& st, const Report& report, const LoopbackRequest& r)
{
    const QString filter = r.param(u"filter"_s);
    JsonList rows;
    double totalQty = 0, totalMoney = 0, totalDiff = 0;
    for (const Json& item : seeded(st, report, r)) {
        const JsonMap seed = item.mapValue();
        const qint64 times = coveredDays(seed, r).size();
        if (times == 0 || !filterMatches(seed, filter))
            continue;
        JsonMap row;
        for (const QString& key : {u"GOODSID"_s, u"GOODSNAME"_s, u"GOODSCODE"_s})
            row.insert(key, seed.value(key));
        row.insert(u"RN"_s, qint64(rows.size() + 1));
        if (report.kind == u"check") {
            // The book quantity is the stock before the first count; each count moves it.
            const double oldQty = J::dbl(seed.value(u"OLDQTY"_s));
            const double diff = (J::dbl(seed.value(u"NEWQTY"_s)) - oldQty) * double(times);
            row.insert(u"OLDQTY"_s, oldQty);
            row.insert(u"NEWQTY"_s, oldQty + diff);
            totalDiff += diff;
        } else {
            const double qty = J::dbl(seed.value(u"QTY"_s)) * double(times);
            const double amount = demo::cents(J::dbl(seed.value(u"MONEY"_s)) * double(times));
            row.insert(u"QTY"_s, qty);
            row.insert(u"MONEY"_s, amount);
            totalQty += qty;
            totalMoney += amount;
        }
        rows.append(row);
    }
    // The moves of the books join the row of their goods, or make one.
    const auto company = demo::companyOfShop(st->companies, r);
    for (const JsonMap& move : journalMoves(st, report, r)) {
        const QString goodsId = J::str(move.value(u"GOODSID"_s));
        JsonMap row;
        for (const Json& existing : rows)
            if (J::str(existing.mapValue().value(u"GOODSID"_s)) == goodsId)
                row = existing.mapValue();
        if (row.isEmpty()) {
            const JsonMap goods = company ? demo::goodsIn(*company, goodsId).value_or(JsonMap()) : JsonMap();
            row.insert(u"GOODSID"_s, goodsId);
            row.insert(u"GOODSNAME"_s, goods.value(u"NAME"_s));
            row.insert(u"GOODSCODE"_s, goods.value(u"CODE"_s));
            if (!filterMatches(row, filter))
                continue;
            row.insert(u"RN"_s, qint64(rows.size() + 1));
            if (report.kind == u"check")
                row.insert(u"OLDQTY"_s, J::dbl(move.value(u"OLDQTY"_s)));
            else
                row.insert(u"MONEY"_s, 0.0);
            rows.append(row);
        }
        const double qty = J::dbl(move.value(u"QTY"_s));
        if (report.kind == u"check") {
            // The counted quantity moves by what the count found over the book.
            const double counted =
                row.contains(u"NEWQTY"_s) ? J::dbl(row.value(u"NEWQTY"_s)) : J::dbl(row.value(u"OLDQTY"_s));
            row.insert(u"NEWQTY"_s, counted + qty);
            totalDiff += qty;
        } else {
            // A transfer out takes from the shop; the statistics count what went.
            const double sign = report.kind == u"transfer" && qty < 0 ? -1 : 1;
            const double money = (qty < 0 ? -1 : 1) * sign * J::dbl(move.value(u"PRICETEXT"_s));
            row.insert(u"QTY"_s, J::dbl(row.value(u"QTY"_s)) + sign * qty);
            row.insert(u"MONEY"_s, demo::cents(J::dbl(row.value(u"MONEY"_s)) + money));
            totalQty += sign * qty;
            totalMoney += money;
        }
    }
    JsonMap data;
    data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
    data.insert(u"billcount"_s, qint64(rows.size()));
    if (report.kind == u"check") {
        data.insert(u"totalDiffQty"_s, totalDiff);
    } else {
        data.insert(u"totalQty"_s, totalQty);
        data.insert(u"totalMoney"_s, demo::cents(totalMoney));
    }
    return data;
}

// One record per covered day of the goods item, newest first, as the simple report rows read them.
Json detailAnswer(const demo::StatePtr& st, const Report& report, const LoopbackRequest& r)
{
    const QString goodsId = r.param(u"GoodsID"_s);
    static const QHash<QString, QStringList> captions = {
        {u"purchase"_s, {u"采购入库"_s}},
        {u"transfer"_s, {u"调拨入库"_s, u"调拨出库"_s}},
        {u"check"_s, {u"盘点正常"_s, u"盘点盘盈"_s, u"盘点盘亏"_s}},
    };
    const QStringList names = captions.value(report.kind);
    const qint64 type = report.segmented ? r.param(u"type"_s).toLongLong() : 0;
    JsonList rows;
    for (const Json& item : seeded(st, report, r)) {
        const JsonMap seed = item.mapValue();
        if (J::str(seed.value(u"GOODSID"_s)) != goodsId)
            continue;
        QList<QDate> days = coveredDays(seed, r);
        std::sort(days.begin(), days.end(), std::greater<>());
        for (const QDate& day : days) {
            const qint64 n = rows.size() + 1;
            JsonMap row;
            row.insert(u"RN"_s, n);
            row.insert(u"DATESTR"_s, day.toString(u"yyyy-MM-dd"_s) + u" 10:%1:00"_s.arg(n % 60, 2, 10, QChar(u'0')));
            row.insert(u"CAPTION"_s, names.value(int(type), names.value(0)));
            row.insert(u"CAPTION1"_s, J::str(seed.value(u"GOODSNAME"_s)));
            if (report.kind == u"check") {
                row.insert(
                    u"SM"_s,
                    u"原有 %1 → 盘点 %2"_s.arg(J::str(seed.value(u"OLDQTY"_s)), J::str(seed.value(u"NEWQTY"_s))));
                row.insert(u"CAPTION2"_s, J::str(seed.value(u"NEWQTY"_s)));
            } else {
                row.insert(u"SM"_s, u"数量 "_s + J::str(seed.value(u"QTY"_s)));
                row.insert(u"CAPTION2"_s, u"¥"_s + J::str(seed.value(u"MONEY"_s)));
            }
            row.insert(u"CAPTION3"_s, u"DJ%1%2"_s.arg(day.toString(u"yyyyMMdd"_s)).arg(n, 3, 10, QChar(u'0')));
            row.insert(u"USERNAME"_s, u"admin"_s);
            row.insert(u"REMARK"_s, QString());
            rows.append(row);
        }
    }
    // The bills of the books that moved it, newest first among the rest.
    const QList<JsonMap> moves = journalMoves(st, report, r);
    const auto company = demo::companyOfShop(st->companies, r);
    const QString goodsName =
        J::str((company ? demo::goodsIn(*company, goodsId).value_or(JsonMap()) : JsonMap()).value(u"NAME"_s));
    for (const JsonMap& m : moves) {
        if (J::str(m.value(u"GOODSID"_s)) != goodsId)
            continue;
        const double qty = J::dbl(m.value(u"QTY"_s));
        JsonMap row;
        row.insert(u"DATESTR"_s, demo::timeText(J::integer(m.value(u"BILLDATE"_s))));
        row.insert(u"CAPTION"_s, names.value(int(type), names.value(0)));
        row.insert(u"CAPTION1"_s, goodsName);
        if (report.kind == u"check") {
            row.insert(u"SM"_s,
                       u"原有 %1 → 盘点 %2"_s.arg(J::dbl(m.value(u"OLDQTY"_s))).arg(J::dbl(m.value(u"NEWQTY"_s))));
            row.insert(u"CAPTION2"_s, QString::number(J::dbl(m.value(u"NEWQTY"_s))));
        } else {
            row.insert(u"SM"_s, u"数量 "_s + QString::number(std::abs(qty)));
            row.insert(u"CAPTION2"_s, u"¥"_s + J::str(m.value(u"PRICETEXT"_s)));
        }
        row.insert(u"CAPTION3"_s, J::str(m.value(u"BILLNO"_s)));
        row.insert(u"USERNAME"_s, J::str(m.value(u"USERNAME"_s)));
        row.insert(u"REMARK"_s, QString());
        rows.insert(0, Json(row));
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].mapValue().insert(u"RN"_s, qint64(i + 1));
    JsonMap data;
    data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
    return data;
}

} // namespace

namespace demo {

void installStockReportHandlers(LoopbackServer& server, const StatePtr& st)
{
    const Report reports[] = {
        {u"21002030260"_s, u"purchase"_s, false},
        {u"21002030270"_s, u"transfer"_s, true},
        {u"21002030280"_s, u"check"_s, true},
    };
    for (const Report& report : reports) {
        server.on(report.list,
                  [st, report](const LoopbackRequest& r) { return LoopbackReply::ok(listAnswer(st, report, r)); });
        server.on(report.list + u"_01"_s,
                  [st, report](const LoopbackRequest& r) { return LoopbackReply::ok(detailAnswer(st, report, r)); });
    }
}

} // namespace demo
