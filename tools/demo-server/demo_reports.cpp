// The demo's answers for the report framework's shared queries: the company's shops, which the
// shop picker of every date-and-shop filter and the shop records list, as far as the user may see.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace demo {

void installReportHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002060901_v1"_s, [st](const LoopbackRequest& r) {
        const qint64 pageSize =
            std::max<qint64>(1, J::integer(st->data.value(u"reports"_s).mapValue().value(u"shopPageSize"_s)));
        const qint64 page = std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
        JsonList rows;
        // Every page's shop choice lists these: the shops the signed-in user may work in.
        if (const auto company = companyOfShop(st->companies, r)) {
            for (const Json& shop :
                 shopsOfUser(settingsShops(*st, J::str(company->value(u"CompanyID"_s))), requestUser(*st, r)))
                rows.append(Json(shop.mapValue().deepCopy()));
        }
        return LoopbackReply::ok(GoodsQuery::page(rows, page, pageSize));
    });
}

} // namespace demo
