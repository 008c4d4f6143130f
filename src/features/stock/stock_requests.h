#pragma once

// The server requests of the stock statistics: interface codes and parameters in the server's
// order. The report pages send them and add the page number "PN".

#include "core/model/json.h"

#include "core/utils/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class GoodsModel;
class ReportQuery;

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

// ---- Purchase-in and purchase-return bills ------------------------------------------------------

inline const QString kPurInListCode = QStringLiteral("21002030230");
inline const QString kPurOutListCode = QStringLiteral("21002030240");
inline const QString kBarcodeLookupCode = QStringLiteral("21002030110");

// What one save of a purchase bill sends.
struct PurSaveInput
{
    bool isCheck = false;
    Json billId; // null for a new bill
    std::optional<Json> supplierId;
    QString shopId;
    QString remark;
    QList<GoodsModel> lines;
    std::optional<QDateTime> billDate;
    Decimal totalMoney;
    Decimal goodsMoney;
    QString favorText;
    QString otherText;
    QString payText;
    std::optional<Json> payTypeId;
};

JsonMap purSaveParams(const PurSaveInput& in);
JsonMap purBillIdParams(const Json& billId);
JsonMap barcodeParams(const QString& shopId, const QString& code);
// "filter" only on the custom tab; the shops and dates of the query; the segment as Status.
JsonMap purStockListParams(const ReportQuery& query);

// ---- Stock-count bills ---------------------------------------------------------------------------

inline const QString kCheckBillLoadCode = QStringLiteral("21002030220_01");
inline const QString kCheckBillSaveCode = QStringLiteral("21002030221");
inline const QString kCheckBillVoidCode = QStringLiteral("21002030223");

// What one hold or completion of a count bill sends.
struct CheckSaveInput
{
    bool complete = false;
    bool existing = false;
    Json billId; // the bill row's BILLID; an existing bill without one sends no "billid"
    QString shopId;
    QString remark;
    QList<GoodsModel> lines;
    std::optional<QDateTime> billDate;
};

// A completed existing bill leaves the book figures to the server: no OldQty or NewQty.
JsonMap checkSaveParams(const CheckSaveInput& in);

} // namespace StockRequests
