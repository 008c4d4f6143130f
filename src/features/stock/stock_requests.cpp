#include "features/stock/stock_requests.h"

#include "features/account/account_expense.h"

#include "core/model/j.h"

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

// ---- goods stock detail ----

JsonMap goodsStockShopsParams(const JsonModel& goods, const QString& shops, int page)
{
    JsonMap params;
    if (const std::optional<QString> id = AccountExpense::rawStr(goods, QStringLiteral("ID")))
        params.insert(QStringLiteral("GoodsID"), *id);
    params.insert(QStringLiteral("Shops"), shops);
    params.insert(QStringLiteral("PN"), qint64(page));
    return params;
}

} // namespace StockRequests
