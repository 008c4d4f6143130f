#pragma once

#include "core/model/json_model.h"

// The server requests of the stock statistics: interface codes and parameters in the server's
// order. The report pages send them and add the page number "PN".

#include "core/model/json.h"

#include <QString>
#include <optional>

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

// ---- goods stock detail ----

inline const QString kGoodsStockShopsCode = QStringLiteral("21002030291");

// One goods item's stock per shop: GoodsID (left out when the record has none), Shops as given
// (also when empty), PN.
JsonMap goodsStockShopsParams(const JsonModel& goods, const QString& shops, int page);

} // namespace StockRequests
