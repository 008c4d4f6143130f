#pragma once

#include "core/model/json.h"
#include "server/loopback_server.h"

#include <QString>
#include <functional>
#include <memory>

// A small shop catalogue behind a loopback server, under the goods codes of the sale views:
// "21002030104" the goods types, "21002030101_v2" (and the points exchange's "21002030105_v1")
// pages of goods honouring "FilterStr", "TypeID" and "Mode", "21002030110" one record by "Code"
// (an empty "obj" for an unknown code).
class GoodsFixture
{
public:
    static constexpr int kPageSize = 20;

    // One goods row as the server sends it: a product (GOODSMODE 0) unless `extra` says otherwise.
    static JsonMap row(const QString& id, const QString& name, const QString& code, double price, const QString& typeId,
                       std::initializer_list<JsonMap::Entry> extra = {});
    // 饮料, 零食, 日用品, 服务 with the ids "T1" to "T4".
    static JsonList defaultTypes();
    // Seven rows: four drinks and snacks, one item without discount, one low-stock item, two services.
    static JsonList defaultGoods();

    explicit GoodsFixture(LoopbackServer& server, JsonList goods = defaultGoods(), JsonList types = defaultTypes());

    JsonList goods() const;
    // The first row with this barcode, or an empty map.
    JsonMap byCode(const QString& code) const;
    // Answers of the barcode lookup come this much later.
    void setLookupDelay(int ms);
    // The next lookup is answered with this failure (after the delay).
    void failNextLookup(const QString& message);
    // Runs as each lookup request arrives, before it is answered.
    void onLookup(std::function<void(const LoopbackRequest&)> observer);
    // Answers of the type pages come this much later.
    void setTypesDelay(int ms);
    // Runs as each goods page request arrives, before it is answered.
    void onGoodsPage(std::function<void(const LoopbackRequest&)> observer);
    // The next goods page is answered with this failure.
    void failNextGoodsPage(const QString& message);

private:
    struct State;
    std::shared_ptr<State> state_;
};
