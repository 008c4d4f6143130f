#include "shared/widgets/barcode_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"

using namespace Qt::StringLiterals;

namespace BarcodeRequests {

JsonMap lookupParams(const QString& shopId, const QString& code)
{
    JsonMap params;
    params.insert(u"ShopId"_s, shopId);
    params.insert(u"Code"_s, code);
    return params;
}

std::optional<GoodsModel> goodsFrom(const Json& data)
{
    // An unknown code comes back as an empty "obj", or with none at all.
    const JsonMap record = J::map(J::map(data).value(u"obj"_s));
    if (J::str(record.value(u"ID"_s)).trimmed().isEmpty())
        return std::nullopt;
    return GoodsModel(record);
}

QCoro::Task<std::optional<GoodsModel>> lookup(QString shopId, QString code)
{
    const Json data = co_await Api::call(kLookupCode, lookupParams(shopId, code));
    co_return goodsFrom(data);
}

} // namespace BarcodeRequests
