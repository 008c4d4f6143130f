/*
 * Plays the goods part of the server for tests: the constructor registers handlers for type pages,
 * goods pages and the lookup by code, all answering from one shared State. The setters write to
 * that same State, so they take effect on later requests without registering anything again. A
 * goods page or lookup request passes its observer first, then a pending failure, and only then
 * the data.
 */
#include "goods_fixture.h"

#include "core/model/j.h"
#include "server/goods_query.h"

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

// Held jointly by the fixture and the handlers, so the handlers stay valid even if the fixture is
// destroyed before the server.
struct GoodsFixture::State
{
    JsonList goods;
    JsonList types;
    int lookupDelayMs = 0;
    // Used up by the first lookup that finds it set. Being optional, it can also hold an empty
    // message and still cause a failure.
    std::optional<QString> nextFailure;
    std::function<void(const LoopbackRequest&)> lookupObserver;
    int typesDelayMs = 0;
    std::function<void(const LoopbackRequest&)> goodsObserver;
    std::optional<QString> nextGoodsFailure;
};

namespace {

// Takes the first match in list order, so a later row with a duplicate code is never found.
JsonMap findByCode(const JsonList& goods, const QString& code)
{
    for (const Json& g : goods)
        if (J::str(g.mapValue().value(u"CODE"_s)) == code)
            return g.mapValue();
    return JsonMap();
}

} // namespace

JsonMap GoodsFixture::row(const QString& id, const QString& name, const QString& code, double price,
                          const QString& typeId, std::initializer_list<JsonMap::Entry> extra)
{
    JsonMap m{{u"ID"_s, id},       {u"NAME"_s, name}, {u"CODE"_s, code},   {u"PRICE"_s, price}, {u"TYPEID"_s, typeId},
              {u"GOODSMODE"_s, 0}, {u"STATUS"_s, 1},  {u"STOCKQTY"_s, 50}, {u"IMAGECOUNT"_s, 0}};
    // Applied after the defaults, so an entry such as the IMAGECOUNT of 2 on G3 takes the place of
    // the 0 above.
    for (const auto& [key, value] : extra)
        m.insert(key, value);
    return m;
}

JsonList GoodsFixture::defaultTypes()
{
    JsonList types;
    int n = 0;
    // Ids follow the position in this list, and defaultGoods() refers to them: inserting a name in
    // the middle would move goods to another type.
    for (const QString& name : {u"饮料"_s, u"零食"_s, u"日用品"_s, u"服务"_s})
        types.append(JsonMap{{u"ID"_s, u"T%1"_s.arg(++n)}, {u"NAME"_s, name}, {u"FULLNAME"_s, name}});
    return types;
}

JsonList GoodsFixture::defaultGoods()
{
    return JsonList{
        row(u"G1"_s, u"可口可乐 330ml"_s, u"6901000000011"_s, 3, u"T1"_s),
        row(u"G2"_s, u"矿泉水 550ml"_s, u"6901000000028"_s, 2, u"T1"_s),
        row(u"G3"_s, u"原味薯片"_s, u"6901000000035"_s, 7.5, u"T2"_s, {{u"IMAGECOUNT"_s, 2}}),
        row(u"G4"_s, u"牛肉干"_s, u"6901000000042"_s, 19.9, u"T2"_s, {{u"STOCKQTY"_s, 2}, {u"ISSTOCKTIPS"_s, true}}),
        row(u"G5"_s, u"洗衣液 2kg"_s, u"6901000000059"_s, 39.9, u"T3"_s, {{u"ISNODISCOUNT"_s, true}}),
        row(u"S1"_s, u"洗车"_s, u"S001"_s, 30, u"T4"_s, {{u"GOODSMODE"_s, 1}, {u"SERVICEMINUTE"_s, 30}}),
        row(u"S2"_s, u"打蜡"_s, u"S002"_s, 80, u"T4"_s, {{u"GOODSMODE"_s, 1}, {u"SERVICEMINUTE"_s, 60}}),
    };
}

GoodsFixture::GoodsFixture(LoopbackServer& server, JsonList goods, JsonList types) : state_(std::make_shared<State>())
{
    state_->goods = std::move(goods);
    state_->types = std::move(types);
    // The handlers capture this copy rather than `this`, which keeps them independent of the
    // fixture's lifetime.
    std::shared_ptr<State> st = state_;

    server.on(u"21002030104"_s, [st](const LoopbackRequest& r) {
        return LoopbackReply::ok(
                   GoodsQuery::page(st->types, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize))
            .after(st->typesDelayMs);
    });
    const auto goodsPage = [st](const LoopbackRequest& r) {
        if (st->goodsObserver)
            st->goodsObserver(r);
        // The exchange clears the failure while handing it out, so the next request is served
        // normally.
        if (st->nextGoodsFailure)
            return LoopbackReply::fail(*std::exchange(st->nextGoodsFailure, std::nullopt));
        JsonList rows;
        // Filtering comes before paging, so a page holds up to 20 matching rows, not the matches
        // among 20 rows.
        for (const Json& g : st->goods)
            if (GoodsQuery::matches(g.mapValue(), r))
                rows.append(g);
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize));
    };
    // Both codes share one handler, and with it the observer and the pending failure: whichever is
    // asked first uses the failure up.
    server.on(u"21002030101_v2"_s, goodsPage);
    server.on(u"21002030105_v1"_s, goodsPage);
    server.on(u"21002030110"_s, [st](const LoopbackRequest& r) {
        if (st->lookupObserver)
            st->lookupObserver(r);
        if (st->nextFailure)
            return LoopbackReply::fail(*std::exchange(st->nextFailure, std::nullopt)).after(st->lookupDelayMs);
        JsonMap data;
        data.insert(u"obj"_s, findByCode(st->goods, r.param(u"Code"_s)));
        return LoopbackReply::ok(data).after(st->lookupDelayMs);
    });
}

JsonList GoodsFixture::goods() const
{
    return state_->goods;
}

JsonMap GoodsFixture::byCode(const QString& code) const
{
    return findByCode(state_->goods, code);
}

void GoodsFixture::setLookupDelay(int ms)
{
    state_->lookupDelayMs = ms;
}

// Only one failure can be pending; a second call before the next lookup replaces the message.
void GoodsFixture::failNextLookup(const QString& message)
{
    state_->nextFailure = message;
}

void GoodsFixture::onLookup(std::function<void(const LoopbackRequest&)> observer)
{
    state_->lookupObserver = std::move(observer);
}

void GoodsFixture::setTypesDelay(int ms)
{
    state_->typesDelayMs = ms;
}

// An empty function turns the observer off, as the handler tests it before calling.
void GoodsFixture::onGoodsPage(std::function<void(const LoopbackRequest&)> observer)
{
    state_->goodsObserver = std::move(observer);
}

void GoodsFixture::failNextGoodsPage(const QString& message)
{
    state_->nextGoodsFailure = message;
}
