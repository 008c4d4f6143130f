// The demo's shop home: today's five figures of each demo store, different for every store so a
// switch shows; a store the data does not know has nothing taken today.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

using namespace Qt::StringLiterals;

namespace demo {

void installShopHomeHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002071201_v1"_s, [st](const LoopbackRequest& r) {
        // The list holds one quoted store: "'900101'".
        QString shop = r.param(u"ShipIDList"_s).trimmed();
        if (shop.size() >= 2 && shop.startsWith(u'\'') && shop.endsWith(u'\''))
            shop = shop.mid(1, shop.size() - 2);
        const JsonMap today = st->data.value(u"shop_home"_s).mapValue().value(u"today"_s).mapValue();
        const JsonMap figures = today.value(shop).mapValue();
        JsonMap data;
        for (const QString& key : {u"SaleMoney"_s, u"ExpMoney"_s, u"AddMoney"_s, u"SaleVipMoney"_s, u"GainMoney"_s})
            data.insert(key, figures.contains(key) ? figures.value(key) : Json(qint64(0)));
        return LoopbackReply::ok(data);
    });
}

} // namespace demo
