#include "features/goods/goods_requests.h"

#include "core/net/api.h"

using namespace Qt::StringLiterals;

namespace GoodsCatalogRequests {

JsonMap chooseGoodsParams(const ChooseGoodsQuery& query)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(query.page));
    if (query.filter)
        params.insert(u"FilterStr"_s, *query.filter);
    params.insert(u"status"_s, qint64(1));
    params.insert(u"Mode"_s, qint64(query.mode));
    params.insert(u"ShopId"_s, query.shopId);
    if (query.typeId)
        params.insert(u"TypeID"_s, *query.typeId);
    return params;
}

QCoro::Task<PageResult<GoodsModel>> chooseGoodsList(ChooseGoodsQuery query)
{
    const JsonMap params = chooseGoodsParams(query);
    const Json data = co_await Api::call(kChooseGoodsListCode, params);
    co_return PageResult<GoodsModel>::fromData(data);
}

} // namespace GoodsCatalogRequests
