// The demo's shop home: today's five figures of a store, added up from the day's bills in the
// books, so a sale, a top-up, a void or an expense shows at the next load.
#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace demo {

void installShopHomeHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002071201_v1"_s, [st](const LoopbackRequest& r) {
        // The home asks for today; the days of the request are the ones counted.
        const auto dayOf = [&r](const QString& key) {
            return r.hasParam(key) ? QDateTime::fromMSecsSinceEpoch(r.param(key).toLongLong()).date()
                                   : QDate::currentDate();
        };
        const BookSums s =
            bookSums(billsOfDays(*st, shopsOfRequest(r, u"ShipIDList"_s), dayOf(u"BeginDate"_s), dayOf(u"EndDate"_s)));
        JsonMap data;
        data.insert(u"SaleMoney"_s, s.sale);
        data.insert(u"ExpMoney"_s, s.expense);
        data.insert(u"AddMoney"_s, s.add);
        data.insert(u"SaleVipMoney"_s, s.saleVip);
        data.insert(u"GainMoney"_s, cents(s.sale - s.saleVip + s.add - s.expense));
        return LoopbackReply::ok(data);
    });
}

} // namespace demo
