// Goods sales of walk-in customers and members, and the member-binding code of the completion page.

#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

using namespace Qt::StringLiterals;

void demo::installSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    installSaleArea(server, st,
                    {u"sales"_s,
                     u"210020502_v4"_s,
                     u"210020505_v5"_s,
                     {u"演示失败"_s, u"演示失败：单据未保存，请在支付补单中同步"_s},
                     1,
                     u"商品消费"_s});

    // The binding page would be the WeChat account's; the demo hands out a code that names the bill count.
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s, [st](const LoopbackRequest&) {
        const JsonMap sales = st->data.value(u"sales"_s).mapValue();
        JsonMap body;
        body.insert(u"data"_s, J::str(sales.value(u"bindingCodeBase"_s)) + J::str(sales.value(u"nextBill"_s)));
        return LoopbackReply::json(Json(body));
    });
}
