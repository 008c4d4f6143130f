#pragma once

// The server requests of the stock statistics: interface codes and parameters in the server's
// order. The report pages send them and add the page number "PN".

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/goods_models.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace StockRequests {

inline const QString kPurchaseStatCode = QStringLiteral("21002030260");
inline const QString kPurchaseStatDetailCode = QStringLiteral("21002030260_01");
inline const QString kTransferStatCode = QStringLiteral("21002030270");
inline const QString kTransferStatDetailCode = QStringLiteral("21002030270_01");
inline const QString kCheckStatCode = QStringLiteral("21002030280");
inline const QString kCheckStatDetailCode = QStringLiteral("21002030280_01");

// What a report query contributes: the range in epoch milliseconds, the quoted shop list and the
// chosen segment.
struct StatRange
{
    qint64 beginMs = 0;
    qint64 endMs = 0;
    QString shops;
    int segment = 0;
};

// A goods identifier as the detail sends it: null gives "", an integral number its integer text.
QString goodsIdText(const Json& goodsId);

// Purchases by goods: "filter" only once a search has set it ("" included).
JsonMap purchaseStatParams(const StatRange& range, const std::optional<QString>& filter);
JsonMap purchaseStatDetailParams(const StatRange& range, const Json& goodsId);
// Transfers and counts by goods: "filter" always, "type" the segment.
JsonMap transferStatParams(const StatRange& range, const QString& filter);
JsonMap transferStatDetailParams(const StatRange& range, const Json& goodsId);
JsonMap checkStatParams(const StatRange& range, const QString& filter);
JsonMap checkStatDetailParams(const StatRange& range, const Json& goodsId);

// --- Current stock, stock alerts and zero-stock goods ---

inline const QString kGoodsStockCode = QStringLiteral("21002030290");
inline const QString kGoodsStockTipsCode = QStringLiteral("21002030295");
inline const QString kNoStockGoodsCode = QStringLiteral("21002030293");
inline const QString kDeleteAllNoStockCode = QStringLiteral("21002030294");
inline const QString kDeleteGoodsCode = QStringLiteral("21002030100");
inline const QString kGoodsStockInputCode = QStringLiteral("21002030292");

// The goods stock lists: absent filter or type are left out; "" for the type means all types.
JsonMap goodsStockParams(int page, const std::optional<QString>& filter, const QString& shops,
                         const std::optional<QString>& typeId);
// The alerts ask by the bare shop identifier and always for all types.
JsonMap stockTipsParams(int page, const std::optional<QString>& filter, const QString& shopId);
// The stock journal of one goods item: range in epoch milliseconds, "GoodsID" left out when absent,
// the shops unchanged (also "").
JsonMap goodsStockInputParams(qint64 beginMs, qint64 endMs, const Json& goodsId, const QString& shops);
// "ID" left out when the goods carries none.
JsonMap deleteGoodsParams(const Json& goodsId);

// Which limit a stock has crossed. A limit that is absent or not above 0 is no limit.
struct StockWarn
{
    bool over = false;
    bool under = false;
};
StockWarn stockWarn(const GoodsModel& goods);

// The bar texts in simplified Chinese; the bottom bar shows them in the screen's language.
QString goodsStockSumText(const Json& sumInfo);
QString stockTipsCountText(qint64 count);
QString noStockCountText(qint64 count);

// One page of a goods stock list and the answer's map it came in (for its sums and totals).
struct GoodsStockAnswer
{
    PageResult<GoodsModel> page;
    JsonMap data;
};
QCoro::Task<GoodsStockAnswer> goodsStockList(JsonMap params);
QCoro::Task<GoodsStockAnswer> stockTipsList(JsonMap params);
QCoro::Task<GoodsStockAnswer> noStockGoodsList(JsonMap params);
QCoro::Task<void> deleteGoods(Json goodsId);
QCoro::Task<void> deleteAllNoStockGoods();

} // namespace StockRequests
