#include "features/stock/stock_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_retail_widgets.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace StockRequests {

namespace {

JsonMap rangeParams(const StatRange& range)
{
    JsonMap params;
    params.insert(u"BeginDate"_s, range.beginMs);
    params.insert(u"EndDate"_s, range.endMs);
    params.insert(u"Shops"_s, range.shops);
    return params;
}

JsonMap segmentedList(const StatRange& range, const QString& filter)
{
    JsonMap params = rangeParams(range);
    params.insert(u"filter"_s, filter);
    params.insert(u"type"_s, qint64(range.segment));
    return params;
}

JsonMap segmentedDetail(const StatRange& range, const Json& goodsId)
{
    JsonMap params = rangeParams(range);
    params.insert(u"GoodsID"_s, goodsIdText(goodsId));
    params.insert(u"type"_s, qint64(range.segment));
    return params;
}

} // namespace

QString goodsIdText(const Json& goodsId)
{
    if (goodsId.isNull())
        return {};
    if (goodsId.type() == Json::Type::Real) {
        const double v = goodsId.realValue();
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9.0e15)
            return QString::number(qint64(v));
    }
    return J::str(goodsId);
}

JsonMap purchaseStatParams(const StatRange& range, const std::optional<QString>& filter)
{
    JsonMap params = rangeParams(range);
    if (filter)
        params.insert(u"filter"_s, *filter);
    return params;
}

JsonMap purchaseStatDetailParams(const StatRange& range, const Json& goodsId)
{
    JsonMap params = rangeParams(range);
    params.insert(u"GoodsID"_s, goodsIdText(goodsId));
    return params;
}

JsonMap transferStatParams(const StatRange& range, const QString& filter)
{
    return segmentedList(range, filter);
}

JsonMap transferStatDetailParams(const StatRange& range, const Json& goodsId)
{
    return segmentedDetail(range, goodsId);
}

JsonMap checkStatParams(const StatRange& range, const QString& filter)
{
    return segmentedList(range, filter);
}

JsonMap checkStatDetailParams(const StatRange& range, const Json& goodsId)
{
    return segmentedDetail(range, goodsId);
}

// --- Current stock, stock alerts and zero-stock goods ---

JsonMap goodsStockParams(int page, const std::optional<QString>& filter, const QString& shops,
                         const std::optional<QString>& typeId)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    if (filter)
        params.insert(u"FilterStr"_s, *filter);
    params.insert(u"status"_s, qint64(1));
    params.insert(u"Mode"_s, qint64(0));
    params.insert(u"ShopId"_s, shops);
    if (typeId)
        params.insert(u"TypeID"_s, *typeId);
    return params;
}

JsonMap stockTipsParams(int page, const std::optional<QString>& filter, const QString& shopId)
{
    return goodsStockParams(page, filter, shopId, QString());
}

JsonMap goodsStockInputParams(qint64 beginMs, qint64 endMs, const Json& goodsId, const QString& shops)
{
    JsonMap params;
    params.insert(u"BeginDate"_s, beginMs);
    params.insert(u"EndDate"_s, endMs);
    if (const std::optional<QString> id = posRetailRawStr(goodsId))
        params.insert(u"GoodsID"_s, *id);
    params.insert(u"Shops"_s, shops);
    return params;
}

JsonMap deleteGoodsParams(const Json& goodsId)
{
    JsonMap params;
    if (const std::optional<QString> id = posRetailRawStr(goodsId))
        params.insert(u"ID"_s, *id);
    return params;
}

StockWarn stockWarn(const GoodsModel& goods)
{
    // Compared as numbers: a stock of 20.5 is above a maximum of 20.
    const double stock = J::dbl(goods.raw(u"STOCKQTY"_s));
    const double min = J::dbl(goods.raw(u"MINSTOCKNUMBER"_s));
    const double max = J::dbl(goods.raw(u"MAXSTOCKNUMBER"_s));
    return {.over = max > 0 && stock > max, .under = min > 0 && stock < min};
}

QString goodsStockSumText(const Json& sumInfo)
{
    const JsonMap sum = J::map(sumInfo);
    return u"合计数量:"_s + Fmt::zi(sum.value(u"STOCKQTY"_s)) + u" 库存成本¥"_s + J::str(sum.value(u"STOCKCOSTAMOUNT"_s));
}

QString stockTipsCountText(qint64 count)
{
    return u"共有"_s + QString::number(count) + u"个商品库存预警"_s;
}

QString noStockCountText(qint64 count)
{
    return u"共有"_s + QString::number(count) + u"个商品零库存"_s;
}

namespace {

QCoro::Task<GoodsStockAnswer> pagedGoods(QString code, JsonMap params)
{
    const Json data = co_await Api::call(code, params);
    co_return GoodsStockAnswer{PageResult<GoodsModel>::fromData(data), J::map(data)};
}

} // namespace

QCoro::Task<GoodsStockAnswer> goodsStockList(JsonMap params)
{
    return pagedGoods(kGoodsStockCode, std::move(params));
}

QCoro::Task<GoodsStockAnswer> stockTipsList(JsonMap params)
{
    return pagedGoods(kGoodsStockTipsCode, std::move(params));
}

QCoro::Task<GoodsStockAnswer> noStockGoodsList(JsonMap params)
{
    return pagedGoods(kNoStockGoodsCode, std::move(params));
}

QCoro::Task<void> deleteGoods(Json goodsId)
{
    co_await Api::call(kDeleteGoodsCode, deleteGoodsParams(goodsId));
}

QCoro::Task<void> deleteAllNoStockGoods()
{
    co_await Api::call(kDeleteAllNoStockCode);
}

} // namespace StockRequests
