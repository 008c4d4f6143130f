// The lists of the pickers: goods, discount and points types (members: demo_members.cpp).

#include "demo_ledger.h"

#include "core/model/j.h"
#include "server/goods_query.h"
#include "server/loopback_server.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kPageSize = 20;

qint64 pageOf(const LoopbackRequest& r)
{
    return std::max<qint64>(1, r.param(u"PN"_s).toLongLong());
}

// The rows an area keeps for the company of the request, under its company ID.
JsonList companyRows(const demo::StatePtr& st, const QString& kind, const LoopbackRequest& r)
{
    const auto company = demo::companyOfShop(st->companies, r);
    if (!company)
        return {};
    const JsonMap byCompany = st->data.value(u"pickers"_s).mapValue().value(kind).mapValue();
    return byCompany.value(J::str(company->value(u"CompanyID"_s))).listValue();
}

} // namespace

void demo::installPickerHandlers(LoopbackServer& server, const StatePtr& st)
{
    server.on(u"21002030111_v1"_s, [st](const LoopbackRequest& r) {
        JsonList rows;
        if (const auto company = demo::companyOfShop(st->companies, r)) {
            for (const Json& g : company->value(u"goods"_s).listValue())
                if (goodsMatches(*st, g.mapValue(), r))
                    rows.append(demo::goodsRow(g.mapValue(), demo::shopOfRequest(r)));
        }
        return LoopbackReply::ok(GoodsQuery::page(rows, pageOf(r), kPageSize));
    });

    // The whole list in one answer, without paging.
    server.on(u"21002060201"_s, [st](const LoopbackRequest& r) {
        JsonMap data;
        data.insert(u"List"_s, companyRows(st, u"discountTypes"_s, r));
        return LoopbackReply::ok(data);
    });

    server.on(u"21002060401_v1"_s, [st](const LoopbackRequest& r) {
        return LoopbackReply::ok(GoodsQuery::page(companyRows(st, u"integralTypes"_s, r), pageOf(r), kPageSize));
    });
}
