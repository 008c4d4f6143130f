// Coupons offered at checkout and coupon-code checks; also the shop's employees and the goods
// commission rules, which serve the line editor of the cart.

#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kCouponPageSize = 20;

JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"coupons"_s).mapValue();
}

// A coupon offered to everybody, or only to the member it names.
bool offeredTo(const JsonMap& coupon, const QString& vipId)
{
    // A request without a VipId therefore sees only the coupons that name no owner.
    const QString owner = J::str(coupon.value(u"VipId"_s));
    return owner.isEmpty() || owner == vipId;
}

} // namespace

void demo::installCouponHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"210021027"_s, [st](const LoopbackRequest& r) {
        const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
        const qint64 type = r.param(u"Type"_s).toLongLong();
        JsonList all;
        for (const Json& c : area(st).value(u"offered"_s).listValue()) {
            const JsonMap coupon = c.mapValue();
            if (J::integer(coupon.value(u"Type"_s)) == type && offeredTo(coupon, r.param(u"VipId"_s))) {
                // Type and VipId serve the filter above and are left out of the answer. They are
                // removed from a deep copy, since the stored coupon needs them for the next
                // request.
                JsonMap row = coupon.deepCopy();
                row.remove(u"Type"_s);
                row.remove(u"VipId"_s);
                all.append(row);
            }
        }
        JsonList rows;
        // Page 2 covers indexes 20 to 39. A page past the end gives no rows, while the totals
        // below still describe the whole list.
        for (qint64 i = (page - 1) * kCouponPageSize; i < all.size() && i < page * kCouponPageSize; ++i)
            rows.append(all.at(i));
        JsonMap data;
        // Rounds up and never goes below 1: 41 coupons give (41 + 19) / 20 = 3 pages, and none
        // give 1.
        data.insert(u"PageNumber"_s, std::max<qint64>(1, (all.size() + kCouponPageSize - 1) / kCouponPageSize));
        data.insert(u"PN"_s, page);
        data.insert(u"PageSize"_s, kCouponPageSize);
        data.insert(u"TotalNumber"_s, qint64(all.size()));
        data.insert(u"DataArr"_s, rows);
        return LoopbackReply::ok(data);
    });

    server.on(u"210020521_v1"_s, [st](const LoopbackRequest& r) {
        const JsonMap codes = area(st).value(u"codes"_s).mapValue();
        if (const Json* known = codes.find(r.param(u"Code"_s)))
            return LoopbackReply::ok(known->mapValue().deepCopy());
        // An unknown code is still a successful answer; IsUse -1 is what tells it apart.
        return LoopbackReply::ok(JsonMap{{u"IsUse"_s, -1}});
    });

    // The line editor asks for these two.
    server.on(u"21002060705_v1"_s, [st](const LoopbackRequest& r) {
        const QString shop = r.param(u"ShopID"_s);
        JsonList list;
        for (const Json& e : area(st).value(u"employees"_s).listValue())
            if (J::str(e.mapValue().value(u"SHOPID"_s)) == shop)
                list.append(e.mapValue().deepCopy());
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });

    server.on(u"21002060615"_s, [st](const LoopbackRequest& r) {
        // An item's own rules replace the general commissionRules entirely; the two lists are
        // never merged. An item without an entry falls back to the general ones.
        JsonList list;
        // An item given rules on the commission settings answers with its own.
        const JsonMap held = st->data.value(u"commission"_s).mapValue().value(u"rules"_s).mapValue();
        const Json* own = held.find(r.param(u"GoodsID"_s));
        for (const Json& rule : own ? own->listValue() : area(st).value(u"commissionRules"_s).listValue()) {
            // The general rules serve many items, so the asked GOODSID and GOODSMODE are written
            // on a deep copy, not on the stored rule.
            JsonMap row = rule.mapValue().deepCopy();
            row.insert(u"GOODSID"_s, r.param(u"GoodsID"_s));
            row.insert(u"GOODSMODE"_s, r.param(u"GoodsMode"_s).toLongLong());
            list.append(row);
        }
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });
}
