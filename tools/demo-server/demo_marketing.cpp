// The demo's marketing: coupons issued to members, kept in memory per company in the order issued.
#include "demo_state.h"

#include "core/model/j.h"
#include "server/loopback_server.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace demo {

void installMarketingHandlers(LoopbackServer& server, const StatePtr& st)
{
    auto issued = std::make_shared<QHash<QString, JsonList>>();
    server.on(u"210021021_01"_s, [st, issued](const LoopbackRequest& r) {
        if (J::integer(Json(r.param(u"Money"_s))) <= 0)
            return LoopbackReply::fail(u"优惠金额不能为零"_s);
        if (J::integer(Json(r.param(u"Qty"_s))) <= 0)
            return LoopbackReply::fail(u"发行数量不能小等于零"_s);
        JsonList recipients;
        if (r.param(u"IsLitmitVip"_s) == u"true") {
            const std::optional<Json> list = Json::parse(r.param(u"LitmitVipList"_s));
            if (!list || !list->isList() || list->listValue().isEmpty())
                return LoopbackReply::fail(u"请先选择会员"_s);
            recipients = list->listValue();
        }
        const std::optional<JsonMap> company = companyOfShop(st->companies, r);
        const QString id = company ? J::str(company->value(u"CompanyID"_s)) : QString();
        JsonMap coupon;
        for (const QString key : {u"Money"_s, u"Qty"_s, u"Remark"_s, u"ShopList"_s, u"LimitMoney"_s, u"BeginDate"_s,
                                  u"EndDate"_s, u"IsSMS"_s})
            coupon.insert(key, r.param(key));
        coupon.insert(u"Recipients"_s, recipients);
        (*issued)[id].append(coupon);
        return LoopbackReply::ok();
    });
}

} // namespace demo
