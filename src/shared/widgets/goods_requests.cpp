/*
 * Builds the parameters of the goods type and goods list requests, sends them with Api::call and
 * turns the answers into models. Each coroutine builds its parameters first and passes the awaited
 * answer to a plain function, so both the parameters and the parsing can be used without a
 * request.
 */
#include "shared/widgets/goods_requests.h"

#include "core/net/api.h"
#include "core/ui/list/page_data.h"

using namespace Qt::StringLiterals;

namespace GoodsRequests {

JsonMap goodsTypesParams(int page)
{
    JsonMap params;
    params.insert(u"PN"_s, page);
    return params;
}

QList<GoodsTypeModel> goodsTypesFrom(const Json& data)
{
    QList<GoodsTypeModel> types;
    for (const JsonMap& row : PageData::from(data).DataArr())
        types.append(GoodsTypeModel(row));
    return types;
}

QCoro::Task<QList<GoodsTypeModel>> goodsTypes(int page)
{
    const JsonMap params = goodsTypesParams(page);
    const Json data = co_await Api::call(kGoodsTypesCode, params);
    co_return goodsTypesFrom(data);
}

JsonMap goodsListParams(const GoodsListQuery& query)
{
    JsonMap params;
    params.insert(u"PN"_s, query.page);
    if (query.filter)
        params.insert(u"FilterStr"_s, *query.filter);
    params.insert(u"status"_s, -1);
    params.insert(u"Mode"_s, -1);
    if (query.shopId)
        params.insert(u"ShopId"_s, *query.shopId);
    if (query.typeId)
        params.insert(u"TypeID"_s, *query.typeId);
    return params;
}

PageResult<GoodsModel> goodsListFrom(const Json& data)
{
    return PageResult<GoodsModel>::fromData(data);
}

// Both arguments are taken by value, so the coroutine holds its own copies while it waits for the
// answer.
QCoro::Task<PageResult<GoodsModel>> goodsList(QString interfaceCode, GoodsListQuery query)
{
    const JsonMap params = goodsListParams(query);
    const Json data = co_await Api::call(interfaceCode, params);
    co_return goodsListFrom(data);
}

} // namespace GoodsRequests
