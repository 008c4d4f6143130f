#include "features/vip/vip_requests.h"

#include "core/net/api.h"
#include "core/model/j.h"
#include "core/session/session.h"

using namespace Qt::StringLiterals;

namespace VipRequests {

JsonMap vipListParams(const QString& keyword, int page)
{
    return VipListFilter().params(keyword, page);
}

PageResult<VipInfoModel> vipListFrom(const Json& data)
{
    return PageResult<VipInfoModel>::fromData(data);
}

QCoro::Task<PageResult<VipInfoModel>> vipList(QString keyword, int page)
{
    const JsonMap params = vipListParams(keyword, page);
    const Json data = co_await Api::call(kVipListCode, params);
    co_return vipListFrom(data);
}

QCoro::Task<JsonMap> vipListPage(JsonMap params)
{
    const Json data = co_await Api::call(kVipListCode, params);
    co_return J::map(data);
}

JsonMap vipFilterOptionsParams()
{
    // The same shop text as the list's "ShopId", under the key this interface spells its own way.
    return JsonMap{{u"ShopID"_s, VipListFilter().params(QString(), 1).value(u"ShopId"_s)}};
}

VipFilterOptions vipFilterOptionsFromAnswer(const Json& data)
{
    const JsonMap answer = J::map(data);
    return {vipFilterOptionsFrom(answer.value(u"TagsList"_s), u"VIPFLAG"_s),
            vipFilterOptionsFrom(answer.value(u"DiscountTypeList"_s), u"DISCOUNTTYPENAME"_s)};
}

QCoro::Task<VipFilterOptions> vipFilterOptions()
{
    const Json data = co_await Api::call(kVipFilterOptionsCode, vipFilterOptionsParams());
    co_return vipFilterOptionsFromAnswer(data);
}

} // namespace VipRequests
