// The demo's answers for the current stock, the stock alerts and the goods without stock, from the
// company's goods. Deleted goods stay gone for the run.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPageSize = 20;

struct Deleted
{
    QSet<QString> ids;
};

qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

// The goods (not services) of the request's company that answer its filter and type, not deleted.
JsonList stockGoods(const demo::StatePtr& st, const Deleted& deleted, const LoopbackRequest& r)
{
    JsonList rows;
    const auto company = demo::companyOfShop(st->companies, r);
    if (!company)
        return rows;
    for (const Json& g : company->value(u"goods"_s).listValue()) {
        const JsonMap goods = g.mapValue();
        if (J::integer(goods.value(u"GOODSMODE"_s)) != 0 || deleted.ids.contains(J::str(goods.value(u"ID"_s))))
            continue;
        if (GoodsQuery::matches(goods, r))
            rows.append(demo::goodsRow(goods));
    }
    return rows;
}

bool outsideLimits(const JsonMap& goods)
{
    const double stock = J::dbl(goods.value(u"STOCKQTY"_s));
    const double min = J::dbl(goods.value(u"MINSTOCKNUMBER"_s));
    const double max = J::dbl(goods.value(u"MAXSTOCKNUMBER"_s));
    return (min > 0 && stock < min) || (max > 0 && stock > max);
}

JsonList keep(const JsonList& rows, bool (*pred)(const JsonMap&))
{
    JsonList out;
    for (const Json& row : rows)
        if (pred(row.mapValue()))
            out.append(row);
    return out;
}

// The movements of one goods item: a purchase, a transfer, a count and a sale, days apart.
JsonList movementsOf(const JsonMap& goods, qint64 fromMs, qint64 toMs)
{
    const QString id = J::str(goods.value(u"ID"_s));
    const double price = J::dbl(goods.value(u"PURPRICE"_s));
    const double stock = J::dbl(goods.value(u"STOCKQTY"_s));
    struct Move
    {
        int daysAgo;
        qint64 type;
        const char16_t* name;
        const char16_t* prefix;
    };
    const Move moves[] = {{0, 0, u"销售出库", u"XS"}, {2, 4, u"盘点", u"PD"}, {5, 3, u"调拨", u"DB"}, {9, 1, u"采购入库", u"CG"}};
    const QDateTime now = QDateTime::currentDateTime();
    JsonList rows;
    for (const Move& m : moves) {
        const qint64 at = now.addDays(-m.daysAgo).toMSecsSinceEpoch();
        if (at < fromMs || at > toMs)
            continue;
        JsonMap row{{u"RN"_s, qint64(rows.size() + 1)}, {u"BILLDATE"_s, at},
                    {u"BILLNO"_s, QString::fromUtf16(m.prefix) + now.addDays(-m.daysAgo).toString(u"yyyyMMdd"_s) + id.right(3)},
                    {u"BILLTYPE"_s, m.type}, {u"BILLTYPENAME"_s, QString::fromUtf16(m.name)}, {u"USERNAME"_s, u"admin"_s},
                    {u"SHOPNAME"_s, u"演示便利店"_s}, {u"OUTSHOPNAME"_s, u"演示便利店"_s}, {u"INSHOPNAME"_s, u"演示二店"_s},
                    {u"QTY"_s, m.type == 0 ? 2.0 : 10.0}, {u"PRICETEXT"_s, QString::number(price * 10, 'f', 2)},
                    {u"OLDQTY"_s, stock + 1}, {u"NEWQTY"_s, stock},
                    {u"OLDCOSTPRICETEXT"_s, QString::number(price * (stock + 1), 'f', 2)},
                    {u"NEWCOSTPRICETEXT"_s, QString::number(price * stock, 'f', 2)}};
        rows.append(row);
    }
    return rows;
}

} // namespace

namespace demo {

void installStockPageHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto deleted = std::make_shared<Deleted>();

    server.on(u"21002030290"_s, [st, deleted](const LoopbackRequest& r) {
        const JsonList rows = stockGoods(st, *deleted, r);
        double qty = 0, cost = 0;
        for (const Json& g : rows) {
            const double q = J::dbl(g.mapValue().value(u"STOCKQTY"_s));
            qty += q;
            cost += q * J::dbl(g.mapValue().value(u"PURPRICE"_s));
        }
        JsonMap data;
        data.insert(u"SumTotalInfo"_s,
                    JsonMap{{u"STOCKQTY"_s, qty}, {u"STOCKCOSTAMOUNT"_s, std::round(cost * 100) / 100}});
        data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
        return LoopbackReply::ok(data);
    });

    server.on(u"21002030295"_s, [st, deleted](const LoopbackRequest& r) {
        const JsonList rows = keep(stockGoods(st, *deleted, r), outsideLimits);
        return LoopbackReply::ok(GoodsQuery::page(rows, pageOf(r), kPageSize));
    });

    server.on(u"21002030293"_s, [st, deleted](const LoopbackRequest& r) {
        const JsonList rows = keep(stockGoods(st, *deleted, r),
                                   [](const JsonMap& g) { return J::dbl(g.value(u"STOCKQTY"_s)) <= 0; });
        JsonMap data;
        data.insert(u"totalQty"_s, qint64(rows.size()));
        data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
        return LoopbackReply::ok(data);
    });

    server.on(u"21002030292"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        const QString id = r.param(u"GoodsID"_s);
        for (const Json& c : st->companies)
            for (const Json& g : c.mapValue().value(u"goods"_s).listValue())
                if (J::str(g.mapValue().value(u"ID"_s)) == id)
                    rows = movementsOf(g.mapValue(), r.param(u"BeginDate"_s).toLongLong(), r.param(u"EndDate"_s).toLongLong());
        JsonMap data;
        data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
        return LoopbackReply::ok(data);
    });

    // Deleting one goods item is the goods catalogue's own answer; the lists read the same goods.

    // Every goods item without stock, in whichever company: the call names no shop.
    server.on(u"21002030294"_s, [st, deleted](const LoopbackRequest&) {
        for (const Json& c : st->companies)
            for (const Json& g : c.mapValue().value(u"goods"_s).listValue()) {
                const JsonMap goods = g.mapValue();
                if (J::integer(goods.value(u"GOODSMODE"_s)) == 0 && J::dbl(goods.value(u"STOCKQTY"_s)) <= 0)
                    deleted->ids.insert(J::str(goods.value(u"ID"_s)));
            }
        return LoopbackReply::ok();
    });
}

} // namespace demo
