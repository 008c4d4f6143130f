#include "features/stock/stock_requests.h"

#include "core/model/j.h"
#include "core/report/report_query.h"
#include "features/stock/pur_bill_config.h"
#include "features/stock/stock_bill_calc.h"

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

// ---- Purchase-in and purchase-return bills ------------------------------------------------------

JsonMap purSaveParams(const PurSaveInput& in)
{
    JsonMap params;
    params.insert(u"IsCheck"_s, in.isCheck ? u"true"_s : u"false"_s);
    params.insert(u"billid"_s, in.billId.isNull() ? Json(QString()) : in.billId);
    params.insert(u"supplierid"_s, in.supplierId ? *in.supplierId : Json(QString()));
    params.insert(u"shopid"_s, in.shopId);
    params.insert(u"remark"_s, in.remark);
    params.insert(u"List"_s, Json(purGoodsList(in.lines)).encodeText());
    // No date leaves the key without a value: the form then carries no "BillDate".
    params.insert(u"BillDate"_s, in.billDate ? Json(reportMillisOf(in.billDate->toMSecsSinceEpoch() * 1000)) : Json());
    params.insert(u"totalMoney"_s, in.totalMoney.toDouble());
    params.insert(u"goodsMoney"_s, in.goodsMoney.toDouble());
    params.insert(u"favorMoney"_s, J::dbl(Json(in.favorText)));
    params.insert(u"otherMoney"_s, J::dbl(Json(in.otherText)));
    params.insert(u"payMoney"_s, J::dbl(Json(in.payText)));
    params.insert(u"payTypeID"_s, in.payTypeId ? *in.payTypeId : Json(QString()));
    return params;
}

JsonMap purBillIdParams(const Json& billId)
{
    JsonMap params;
    params.insert(u"BillID"_s, billId);
    return params;
}

JsonMap barcodeParams(const QString& shopId, const QString& code)
{
    JsonMap params;
    params.insert(u"ShopId"_s, shopId);
    params.insert(u"Code"_s, code);
    return params;
}

JsonMap purStockListParams(const ReportQuery& query)
{
    JsonMap params;
    params.insert(u"filter"_s, query.tab() == 4 ? query.str(u"filter"_s) : QString());
    params.insert(u"begindate"_s, query.beginMs());
    params.insert(u"enddate"_s, query.endMs());
    params.insert(u"shopids"_s, query.shops());
    params.insert(u"Status"_s, QString::number(query.segment()));
    return params;
}

// ---- Stock-count bills ---------------------------------------------------------------------------

JsonMap checkSaveParams(const CheckSaveInput& in)
{
    const StockCheckTotals totals = StockCheckTotals::calc(in.lines);
    JsonMap params;
    params.insert(u"IsCheck"_s, in.complete ? u"true"_s : u"false"_s);
    if (!in.existing)
        params.insert(u"billid"_s, QString());
    else if (!in.billId.isNull())
        params.insert(u"billid"_s, J::str(in.billId));
    params.insert(u"shopid"_s, in.shopId);
    if (!(in.existing && in.complete)) {
        params.insert(u"OldQty"_s, StockFloat::box(totals.oldQty));
        params.insert(u"NewQty"_s, StockFloat::box(totals.newQty));
    }
    params.insert(u"DiffQty"_s, StockFloat::box(totals.diffQty));
    params.insert(u"DiffMoney"_s, StockFloat::box(totals.diffMoney));
    params.insert(u"remark"_s, in.remark);
    params.insert(u"List"_s, J::fromMaps(StockBillGoods::checkList(in.lines)).encodeText());
    if (in.billDate)
        params.insert(u"BillDate"_s, reportMillisOf(in.billDate->toMSecsSinceEpoch() * 1000));
    return params;
}

} // namespace StockRequests
