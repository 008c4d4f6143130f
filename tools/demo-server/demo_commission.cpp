// The demo's answers for commission settings and per-item rules: the company's two rates, kept in
// the login answer's configuration, and the rules of each goods item and service, held in memory
// so that saves move items between the configured and unconfigured lists.
#include "demo_state.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

using namespace Qt::StringLiterals;

namespace {

// The two list handlers hand this to GoodsQuery::page as the number of rows in a page.
constexpr qint64 kPageSize = 20;

JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"commission"_s).mapValue();
}

// Goods ID -> its rule rows {NAME, CALCTYPE, CALCVALUE}; the commission rules answer reads it too.
JsonMap rules(const demo::StatePtr& st)
{
    // When the commission area holds no rules map yet, an empty one is created and the area is put
    // back into st->data, so later calls find the same entry. Callers change the returned map and
    // never write it back, so their saves count on it sharing storage with the stored one.
    JsonMap a = area(st);
    if (!a.value(u"rules"_s).isMap()) {
        a.insert(u"rules"_s, JsonMap());
        st->data.insert(u"commission"_s, a);
    }
    return a.value(u"rules"_s).mapValue();
}

bool isService(const JsonMap& goods)
{
    return J::integer(goods.value(u"GOODSMODE"_s)) != 0;
}

// Exactly "true" or "1" counts as yes; other text, the empty string and "TRUE" included, counts as
// no.
bool truth(const QString& text)
{
    return text == u"true"_s || text == u"1"_s;
}

// Builds the REMARK text of a list row. A rule with a nonzero CALCTYPE is a fixed sum and ends in
// 元, one with zero is a rate and ends in %. Rules are joined by a full-width semicolon, and an
// empty list gives an empty text.
QString remarkOf(const JsonList& rows)
{
    QStringList parts;
    for (const Json& r : rows) {
        const JsonMap m = r.mapValue();
        const QString v = Fmt::fixed(m.value(u"CALCVALUE"_s));
        const QString name = J::str(m.value(u"NAME"_s));
        parts << (J::integer(m.value(u"CALCTYPE"_s)) != 0 ? name + u" "_s + v + u"元"_s : name + u" "_s + v + u"%"_s);
    }
    return parts.join(u"；"_s);
}

// Turns the ConfigArr text of a save into stored rows, renaming Name, CalcType and CalcValue to
// the upper-case keys the readers here use. Text that does not parse, or is no list, gives the
// same empty result as an empty list, which both save handlers take as removing the rules.
JsonList rowsOf(const Json& configArr)
{
    JsonList out;
    const std::optional<Json> parsed = Json::parse(J::str(configArr));
    if (!parsed || !parsed->isList())
        return out;
    for (const Json& r : parsed->listValue()) {
        const JsonMap m = r.mapValue();
        out.append(JsonMap{{u"NAME"_s, m.value(u"Name"_s)},
                           {u"CALCTYPE"_s, J::integer(m.value(u"CalcType"_s))},
                           {u"CALCVALUE"_s, m.value(u"CalcValue"_s)}});
    }
    return out;
}

// The catalogue's first items of each kind start with rules.
void seed(const demo::StatePtr& st)
{
    // Rules already held stop the seeding, so a second call cannot overwrite what was saved.
    JsonMap held = rules(st);
    if (!held.isEmpty())
        return;
    const JsonMap a = area(st);
    const qint64 perKind = J::integer(a.value(u"configuredPerKind"_s));
    const JsonList rates = a.value(u"goodsRates"_s).listValue();
    const JsonList steps = a.value(u"serviceSteps"_s).listValue();
    for (const Json& c : st->companies) {
        // The counters start again for each company, so configuredPerKind limits goods and
        // services separately within one company. The map itself is keyed by goods ID alone.
        qint64 goods = 0, services = 0;
        for (const Json& g : c.mapValue().value(u"goods"_s).listValue()) {
            const JsonMap item = g.mapValue();
            const QString id = J::str(item.value(u"ID"_s));
            if (!isService(item) && goods < perKind) {
                // Rates are dealt out in turn: with three rates, the fourth item gets the first
                // rate again. Without configured rates the value is 5. The goods counter also
                // picks the CALCTYPE below, so the third, sixth and ninth items get a fixed sum
                // instead of a percentage.
                const Json rate = rates.isEmpty() ? Json(qint64(5)) : rates.at(goods % rates.size());
                // The cart's line editor reads these too: a sale rule, then the guide's reward.
                JsonList rows{Json(JsonMap{{u"NAME"_s, u"商品消费"_s},
                                           {u"CALCTYPE"_s, qint64(goods % 3 == 2 ? 1 : 0)},
                                           {u"CALCVALUE"_s, rate}})};
                // Deep copies keep the items from sharing one row object with the template in the
                // demo data.
                for (const Json& extra : a.value(u"goodsExtraSteps"_s).listValue())
                    rows.append(extra.mapValue().deepCopy());
                held.insert(id, rows);
                ++goods;
            } else if (isService(item) && services < perKind) {
                JsonList rows;
                for (const Json& s : steps)
                    rows.append(s.mapValue().deepCopy());
                held.insert(id, rows);
                ++services;
            }
        }
    }
}

JsonList itemsOf(const demo::StatePtr& st, const LoopbackRequest& r)
{
    JsonList out;
    if (const auto company = demo::companyOfShop(st->companies, r))
        out = company->value(u"goods"_s).listValue();
    return out;
}

// Finds the text anywhere in the name or code, whatever its case, and an empty filter lets
// everything through. The lookup by code further down compares whole values instead.
bool matchesFilter(const JsonMap& goods, const QString& filter)
{
    return filter.isEmpty() || J::str(goods.value(u"NAME"_s)).contains(filter, Qt::CaseInsensitive)
        || J::str(goods.value(u"CODE"_s)).contains(filter, Qt::CaseInsensitive);
}

// REMARK is set from the held rules only for an item that has some; otherwise the row stays as
// demo::goodsRow made it.
JsonMap listed(const JsonMap& goods, const JsonMap& held)
{
    JsonMap row = demo::goodsRow(goods);
    if (const Json* own = held.find(J::str(goods.value(u"ID"_s))))
        row.insert(u"REMARK"_s, remarkOf(own->listValue()));
    return row;
}

} // namespace

void demo::installCommissionHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Seeding reads st->companies and the commission area, so both must be filled before the
    // handlers are installed.
    seed(st);

    server.on(u"21002060611"_s, [st](const LoopbackRequest& r) {
        JsonMap config;
        if (const auto company = demo::companyOfShop(st->companies, r))
            config = company->value(u"CompanyConfig"_s).mapValue();
        return LoopbackReply::ok(JsonMap{{u"addMoneyRate"_s, J::dbl(config.value(u"ADDMONEYRATE"_s))},
                                         {u"fastPayRate"_s, J::dbl(config.value(u"FASTPAYRATE"_s))}});
    });

    // Written into the company's configuration, which the next sign-in answers with.
    server.on(u"21002060612"_s, [st](const LoopbackRequest& r) {
        auto company = demo::companyOfShop(st->companies, r);
        if (!company)
            return LoopbackReply::fail(u"没有找到公司"_s);
        const double add = r.param(u"addMoneyRate"_s).toDouble();
        const double fast = r.param(u"fastPayRate"_s).toDouble();
        if (add < 0 || add > 100 || fast < 0 || fast > 100)
            return LoopbackReply::fail(u"提成比例必须在0到100之间"_s);
        // A configuration map has to be in the company before it is edited, because config below
        // is not inserted again afterwards.
        if (!company->value(u"CompanyConfig"_s).isMap())
            company->insert(u"CompanyConfig"_s, JsonMap());
        JsonMap config = company->value(u"CompanyConfig"_s).mapValue();
        config.insert(u"ADDMONEYRATE"_s, add);
        config.insert(u"FASTPAYRATE"_s, fast);
        return LoopbackReply::ok();
    });

    server.on(u"21002060613_v1"_s, [st](const LoopbackRequest& r) {
        const JsonMap held = rules(st);
        const bool services = r.param(u"GoodsMode"_s).toLongLong() != 0;
        const bool configured = truth(r.param(u"IsConfig"_s));
        const QString filter = r.param(u"Filter"_s);
        JsonList rows;
        for (const Json& g : itemsOf(st, r)) {
            const JsonMap goods = g.mapValue();
            // Having an entry in held is what makes an item configured, so one comparison serves
            // both lists.
            if (isService(goods) == services && held.contains(J::str(goods.value(u"ID"_s))) == configured
                && matchesFilter(goods, filter))
                rows.append(listed(goods, held));
        }
        // A page that is zero, negative or not a number becomes page 1.
        const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
        return LoopbackReply::ok(JsonMap{{u"PagaData"_s, GoodsQuery::page(rows, page, kPageSize)}});
    });

    server.on(u"210020114"_s, [st](const LoopbackRequest& r) {
        const JsonMap held = rules(st);
        const bool services = r.param(u"GoodsMode"_s).toLongLong() != 0;
        const QString code = r.param(u"Filter"_s);
        JsonList rows;
        for (const Json& g : itemsOf(st, r)) {
            const JsonMap goods = g.mapValue();
            // Here the filter must equal the whole CODE or ID, and the item is returned whether or
            // not it has rules.
            if (isService(goods) == services
                && (J::str(goods.value(u"CODE"_s)) == code || J::str(goods.value(u"ID"_s)) == code))
                rows.append(listed(goods, held));
        }
        return LoopbackReply::ok(JsonMap{{u"PagaData"_s, GoodsQuery::page(rows, 1, kPageSize)}});
    });

    // An empty list leaves the item without rules: it goes back to the unconfigured list.
    server.on(u"21002060614"_s, [st](const LoopbackRequest& r) {
        JsonMap held = rules(st);
        const JsonList rows = rowsOf(Json(r.param(u"ConfigArr"_s)));
        if (rows.isEmpty())
            held.remove(r.param(u"GoodsID"_s));
        else
            held.insert(r.param(u"GoodsID"_s), rows);
        return LoopbackReply::ok();
    });

    // Applies one rule list to many items of the shop's company. Type 0 touches just the items
    // without rules, 1 just those with rules, and another number touches both. GoodsMode still
    // limits the change to goods or to services.
    server.on(u"21002060616"_s, [st](const LoopbackRequest& r) {
        JsonMap held = rules(st);
        const qint64 scope = r.param(u"type"_s).toLongLong();
        const bool services = r.param(u"GoodsMode"_s).toLongLong() != 0;
        const JsonList rows = rowsOf(Json(r.param(u"ConfigArr"_s)));
        for (const Json& g : itemsOf(st, r)) {
            const JsonMap goods = g.mapValue();
            const QString id = J::str(goods.value(u"ID"_s));
            const bool configured = held.contains(id);
            if (isService(goods) != services || (scope == 0 && configured) || (scope == 1 && !configured))
                continue;
            // As in the single save, an empty list removes the entry, so type 1 with no rows
            // clears the configured items of that kind.
            if (rows.isEmpty())
                held.remove(id);
            else
                held.insert(id, JsonList(rows));
        }
        return LoopbackReply::ok();
    });
}
