// The demo's answers for the current stock, the stock alerts and the goods without stock, from the
// company's goods. Deleted goods stay gone for the run.
#include "demo_ledger.h"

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
    const QStringList shops = demo::shopsOfRequest(r, u"ShopId"_s);
    for (const Json& g : company->value(u"goods"_s).listValue()) {
        const JsonMap goods = g.mapValue();
        if (J::integer(goods.value(u"GOODSMODE"_s)) != 0 || deleted.ids.contains(J::str(goods.value(u"ID"_s))))
            continue;
        if (!demo::goodsMatches(*st, goods, r))
            continue;
        // The stock of the shops asked for together.
        JsonMap row = demo::goodsRow(goods);
        double qty = 0;
        for (const QString& shop : shops)
            qty += demo::stockOf(goods, shop);
        row.insert(u"STOCKQTY"_s, qty);
        rows.append(row);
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

// The journal rows of one goods item inside the range, in the listed shops (all when none is
// listed), newest first.
JsonList movementsOf(DemoService::State& st, const LoopbackRequest& r)
{
    const QString goodsId = r.param(u"GoodsID"_s);
    // Whole days: the "today" tab sends the current time for both ends.
    const QDate first = QDateTime::fromMSecsSinceEpoch(r.param(u"BeginDate"_s).toLongLong()).date();
    const QDate last = QDateTime::fromMSecsSinceEpoch(r.param(u"EndDate"_s).toLongLong()).date();
    const qint64 from = first.startOfDay().toMSecsSinceEpoch(), to = last.endOfDay().toMSecsSinceEpoch();
    const QString shops = r.param(u"Shops"_s);
    QList<JsonMap> found;
    const JsonList all = demo::journal(st);
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        const JsonMap row = all.at(i).mapValue();
        const qint64 at = J::integer(row.value(u"BILLDATE"_s));
        if (J::str(row.value(u"GOODSID"_s)) != goodsId || at < from || at > to)
            continue;
        if (!shops.trimmed().isEmpty() && !shops.contains(u'\'' + J::str(row.value(u"SHOPID"_s)) + u'\''))
            continue;
        found.append(row.shallowCopy());
    }
    // The seeded bills of earlier days were booked after the ones of today: order by the bill's time.
    std::stable_sort(found.begin(), found.end(), [](const JsonMap& a, const JsonMap& b) {
        return J::integer(a.value(u"BILLDATE"_s)) > J::integer(b.value(u"BILLDATE"_s));
    });
    JsonList rows;
    for (JsonMap& row : found) {
        row.insert(u"RN"_s, qint64(rows.size() + 1));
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
        const JsonList rows =
            keep(stockGoods(st, *deleted, r), [](const JsonMap& g) { return J::dbl(g.value(u"STOCKQTY"_s)) <= 0; });
        JsonMap data;
        data.insert(u"totalQty"_s, qint64(rows.size()));
        data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
        return LoopbackReply::ok(data);
    });

    server.on(u"21002030292"_s, [st](const LoopbackRequest& r) {
        const JsonList rows = movementsOf(*st, r);
        JsonMap data;
        data.insert(u"PageData"_s, GoodsQuery::page(rows, pageOf(r), kPageSize));
        return LoopbackReply::ok(data);
    });

    // Deleting one goods item is the goods catalogue's own answer; the lists read the same goods.

    // Every goods item without stock in the client's shop: the call names no shop, its header does.
    server.on(u"21002030294"_s, [st, deleted](const LoopbackRequest& r) {
        const QString shop = QString::fromUtf8(r.header("client-shopId"));
        const std::optional<JsonMap> company = demo::companyOfShopId(st->companies, shop);
        for (const Json& g : company ? company->value(u"goods"_s).listValue() : JsonList()) {
            const JsonMap goods = g.mapValue();
            if (J::integer(goods.value(u"GOODSMODE"_s)) == 0 && demo::stockOf(goods, shop) <= 0)
                deleted->ids.insert(J::str(goods.value(u"ID"_s)));
        }
        return LoopbackReply::ok();
    });
}

} // namespace demo
