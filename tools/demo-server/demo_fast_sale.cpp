// The demo's answers for quick sale and the salesperson list.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

using namespace Qt::StringLiterals;

namespace {

JsonMap area(const demo::StatePtr& st)
{
    return st->data.value(u"fast_sale"_s).mapValue();
}

} // namespace

namespace demo {

void installFastSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    // Every employee of the shop's company may share a quick sale's commission.
    server.on(u"21002060701"_s, [st](const LoopbackRequest& r) {
        JsonList list;
        if (const std::optional<JsonMap> company = demo::companyOfShop(st->companies, r)) {
            const QString id = J::str(company->value(u"CompanyID"_s));
            for (const Json& e : area(st).value(u"employees"_s).mapValue().value(id).listValue())
                list.append(e.mapValue().deepCopy());
        }
        return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
    });

    installSaleArea(server, st,
                    {u"fast_sale"_s,
                     u"210020501_v3"_s,
                     u"210020503_v4"_s,
                     {J::str(area(st).value(u"failRemark"_s)), J::str(area(st).value(u"failMessage"_s))},
                     0,
                     u"快速消费"_s});
}

} // namespace demo
