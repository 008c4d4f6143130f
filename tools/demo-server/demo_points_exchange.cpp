// The demo's answers for the points exchange: the goods offered for points and the exchange itself,
// which spends the member's points or refuses when they fall short.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace demo {

namespace {

constexpr qint64 kPageSize = 20;

JsonMap area(const StatePtr& st)
{
    return st->data.value(u"points_exchange"_s).mapValue();
}

} // namespace

void installPointsExchangeHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002030105_v1"_s, [st](const LoopbackRequest& r) {
        const JsonMap points = area(st).value(u"giftIntegral"_s).mapValue();
        JsonList rows;
        if (const auto company = companyOfShop(st->companies, r)) {
            for (const Json& g : company->value(u"goods"_s).listValue()) {
                const JsonMap goods = g.mapValue();
                const QString id = J::str(goods.value(u"ID"_s));
                if (!points.contains(id) || !GoodsQuery::matches(goods, r))
                    continue;
                JsonMap row = goodsRow(goods);
                row.insert(u"GIFTINTEGRAL"_s, points.value(id));
                rows.append(row);
            }
        }
        return LoopbackReply::ok(GoodsQuery::page(rows, std::max<qint64>(1, r.param(u"PN"_s).toLongLong()), kPageSize));
    });

    server.on(u"210020515_v1"_s, [st](const LoopbackRequest& r) {
        std::optional<JsonMap> member = memberOf(*st, r.param(u"VipId"_s));
        if (!member)
            return LoopbackReply::fail(u"会员不存在"_s);
        const qint64 cost = r.param(u"PayIntegral"_s).toLongLong();
        const double held = J::dbl(member->value(u"INTEGRAL"_s));
        if (cost < 0 || double(cost) > held)
            return LoopbackReply::fail(u"积分不足"_s);
        member->insert(u"INTEGRAL"_s, held - double(cost));
        JsonMap a = area(st);
        const qint64 n = J::integer(a.value(u"nextBill"_s));
        a.insert(u"nextBill"_s, n + 1);
        const QString billId = J::str(a.value(u"billPrefix"_s)) + QString::number(n);
        return LoopbackReply::ok(JsonMap{{u"BillId"_s, billId}});
    });
}

} // namespace demo
