// The payment recovery list and an order's detail, over the orders scan-to-pay keeps
// (demo_scan_pay.cpp), with a few orders of data/pay_recovery.json for the second retail shop so the
// page has something to repair at once.

#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

LoopbackReply answer(const JsonMap& obj)
{
    return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}});
}

bool matches(const JsonMap& order, const LoopbackRequest& r)
{
    for (const QString& key : {u"shop_id"_s, u"client_sn"_s, u"pay_status"_s, u"sync_status"_s}) {
        if (r.hasParam(key) && J::str(order.value(key)) != r.param(key))
            return false;
    }
    const qint64 created = J::integer(order.value(u"created_at"_s));
    if (r.hasParam(u"from_time"_s) && created < r.param(u"from_time"_s).toLongLong())
        return false;
    if (r.hasParam(u"to_time"_s) && created > r.param(u"to_time"_s).toLongLong())
        return false;
    return true;
}

// "minutesAgo" becomes the creation time of this run.
void seed(JsonList orders, const JsonMap& data)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const JsonMap& s : J::mapList(data.value(u"orders"_s))) {
        JsonMap order = s.deepCopy();
        order.insert(u"created_at"_s, now - J::integer(order.value(u"minutesAgo"_s)) * 60'000);
        order.remove(u"minutesAgo"_s);
        orders.append(order);
    }
}

} // namespace

namespace demo {

void installPayRecoveryHandlers(LoopbackServer& server, const StatePtr& st)
{
    seed(scanPayOrders(*st), st->data.value(u"pay_recovery"_s).mapValue());

    server.on(u"000330_13"_s, [st](const LoopbackRequest& r) {
        const JsonList orders = scanPayOrders(*st);
        const qint64 page = std::max<qint64>(1, r.param(u"page_no"_s).toLongLong());
        const qint64 size = std::max<qint64>(1, r.param(u"page_size"_s).toLongLong());
        JsonList found;
        // Newest first, as a recovery list is read.
        for (qsizetype i = orders.size() - 1; i >= 0; --i) {
            if (matches(orders.at(i).mapValue(), r))
                found.append(orders.at(i));
        }
        JsonList items;
        for (qint64 i = (page - 1) * size; i < std::min<qint64>(found.size(), page * size); ++i)
            items.append(found.at(i));
        return answer(JsonMap{{u"items"_s, items}, {u"total"_s, qint64(found.size())}});
    });

    server.on(u"000330_14"_s, [st](const LoopbackRequest& r) {
        const QString serial = r.param(u"client_sn"_s);
        for (const Json& o : scanPayOrders(*st))
            if (J::str(o.mapValue().value(u"client_sn"_s)) == serial)
                return answer(o.mapValue());
        return LoopbackReply::fail(u"支付订单不存在"_s);
    });
}

} // namespace demo
