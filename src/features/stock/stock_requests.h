#pragma once

// The stock area holds the stock tab: its hub, the count and transfer bills with their editors,
// current and zero stock, alerts and statistics, purchases (purchase/), suppliers (suppliers/)
// and their requests (this file).
//
// The server requests of the stock statistics: interface codes and parameters in the server's
// order. The report pages send them and add the page number "PN".

#include "core/model/json.h"
#include "core/model/json_model.h"
#include "core/ui/list/page_data.h"
#include "features/goods/goods_requests.h"
#include "shared/models/goods_models.h"
#include "shared/widgets/barcode_requests.h"

#include "core/utils/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class GoodsModel;
class StockOtherSupplierForm;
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
inline const QString kPurInDetailCode = QStringLiteral("21002030231");
inline const QString kPurInSaveCode = QStringLiteral("21002030232");
inline const QString kPurInVoidCode = QStringLiteral("21002030233");
inline const QString kPurOutDetailCode = QStringLiteral("21002030241");
inline const QString kPurOutSaveCode = QStringLiteral("21002030242");
inline const QString kPurOutVoidCode = QStringLiteral("21002030243");
// The same lookup the shared sale views send.
inline const QString& kBarcodeLookupCode = BarcodeRequests::kLookupCode;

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
// The goods record of a code in a shop; without an "ID" when the code is unknown.
QCoro::Task<GoodsModel> lookupBarcode(QString shopId, QString code);
// A held or saved purchase bill: the answer's "obj".
QCoro::Task<JsonMap> loadPurBill(QString detailCode, Json billId);
// A save, hold or void of a purchase bill under the bill kind's code.
QCoro::Task<void> sendPurBill(QString code, JsonMap params);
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

// Suppliers: the list, saving and deleting a record, the reconciliation and one supplier's statement.
namespace StockRequests {

inline const QString kSupplierListCode = QStringLiteral("21002061101");
inline const QString kSupplierSaveCode = QStringLiteral("21002061102");
inline const QString kSupplierDeleteCode = QStringLiteral("21002061103");
inline const QString kSupplierCheckCode = QStringLiteral("21002061111");
inline const QString kSupplierStatementCode = QStringLiteral("21002061111_01");

// How the supplier pages send a request: Api::call, unless a test holds the answers.
using SupplierSend = std::function<QCoro::Task<Json>(const QString& code, const JsonMap& params)>;
void setSupplierSender(SupplierSend send); // an empty function restores Api::call
QCoro::Task<Json> sendSupplierRequest(const QString& code, const JsonMap& params);

// A record's "ID" as sent back: null when missing or null, else its lenient text.
Json supplierIdOf(const JsonMap& supplier);

JsonMap supplierListParams(int page, const QString& filter);
// A record as the save sends it: texts as typed, "IsStop" as "true" or "false".
JsonMap supplierSaveParams(const StockOtherSupplierForm& form, const Json& id);
JsonMap supplierDeleteParams(const Json& id);
JsonMap supplierCheckParams(int page, const QString& filter, int type);
JsonMap supplierStatementParams(int page, qint64 beginMs, qint64 endMs, const Json& supplierId);
// ---- goods stock detail ----

inline const QString kGoodsStockShopsCode = QStringLiteral("21002030291");

// One goods item's stock per shop: GoodsID (left out when the record has none), Shops as given
// (also when empty), PN.
JsonMap goodsStockShopsParams(const JsonModel& goods, const QString& shops, int page);
QCoro::Task<PageResult<GoodsModel>> goodsStockShops(JsonMap params);

// --- Current stock, stock alerts and zero-stock goods ---

inline const QString kGoodsStockCode = QStringLiteral("21002030290");
inline const QString kGoodsStockTipsCode = QStringLiteral("21002030295");
inline const QString kNoStockGoodsCode = QStringLiteral("21002030293");
inline const QString kDeleteAllNoStockCode = QStringLiteral("21002030294");
inline const QString& kDeleteGoodsCode = GoodsCatalogRequests::kGoodsDeleteCode;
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

// ---- Stock-count bill editor ----
namespace StockRequests {

// {"BillID": the bill row's BILLID as it came} of a load or a void.
JsonMap checkBillIdParams(const Json& billId);
// The held or saved count bill: the answer's "obj".
QCoro::Task<JsonMap> loadCheckBill(Json billId);
// A saved row of GOODSLIST as an editor line: the goods keys renamed, null entries left out.
GoodsModel checkLineFromBill(const JsonMap& row);

} // namespace StockRequests

// ---- Uncounted goods, stock bill lists and transfer bills ----------------------------------------

namespace StockRequests {

inline const QString kUncountedGoodsCode = QStringLiteral("21002030222");
inline const QString kCheckBillListCode = QStringLiteral("21002030220");
inline const QString kTransferBillListCode = QStringLiteral("21002030250");
inline const QString kTransferBillLoadCode = QStringLiteral("21002030251");
inline const QString kTransferBillSaveCode = QStringLiteral("21002030252");
inline const QString kTransferBillVoidCode = QStringLiteral("21002030253");

// "FilterStr" only once a search or scan has set it ("" included); the bare shop ID; the bill's
// quoted goods list unchanged.
JsonMap uncountedGoodsParams(int page, const std::optional<QString>& filter, const QString& shopId,
                             const QString& billGoodsIds);
QCoro::Task<PageResult<GoodsModel>> uncountedGoods(JsonMap params);

// What one hold or completion of a transfer bill sends.
struct TransferSaveInput
{
    bool complete = false;
    bool existing = false;
    Json billId; // the row's BILLID; an existing bill without one sends no "billid"
    QString inShopId;
    QString outShopId;
    QString remark;
    QList<GoodsModel> lines;
    QDateTime billDate;
};

// IsCheck, billid, InShopID, OutShopID, remark, List, BillDate.
JsonMap transferSaveParams(const TransferSaveInput& in);
// {"BillID": the row's BILLID as it came} of a load or a void.
JsonMap transferBillIdParams(const Json& billId);
// The held or saved transfer bill: the answer's "obj".
QCoro::Task<JsonMap> loadTransferBill(Json billId);

} // namespace StockRequests
