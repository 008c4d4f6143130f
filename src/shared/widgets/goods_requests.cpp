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

} // namespace GoodsRequests
