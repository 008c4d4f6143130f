/*
 * Turns the inputs of the stock pages into parameter maps, sends requests and cuts the wanted part
 * out of the answers. The functions ending in Params only fill a map; the coroutines await the
 * server and give back a page, the answer's "obj" or nothing. Bill saves put their lines into the
 * map as JSON text under "List". Supplier requests go through one replaceable sender, the only
 * changeable state kept here, which has to be set before the request it is meant for.
 */
#include "features/stock/stock_requests.h"

#include "features/account/account_expense.h"

#include "core/model/j.h"
#include "core/report/report_query.h"
#include "core/utils/fmt.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/stock/purchase/pur_bill_config.h"
#include "features/stock/stock_bill_calc.h"
#include "features/stock/suppliers/supplier_form.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace StockRequests {

namespace {

// The three keys that the statistics requests share; callers add their own after them, so these
// stay first in the order of insertion.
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
        // The bound lies just under 2^53 (about 9.007e15), below which a double holds each integer
        // exactly, and it keeps the cast within qint64. Testing isfinite first keeps infinity and
        // NaN away from the cast.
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

// Transfers and counts build identical maps; only the interface code sent with them tells the two
// apart. A key needed by just one of them must not go into the shared helper.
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
    // A new bill has a null billId and sends "" here, so the key still carries a value.
    params.insert(u"billid"_s, in.billId.isNull() ? Json(QString()) : in.billId);
    // Only an absent optional becomes ""; an optional that holds a null Json sends that null. The
    // same goes for payTypeID below.
    params.insert(u"supplierid"_s, in.supplierId ? *in.supplierId : Json(QString()));
    params.insert(u"shopid"_s, in.shopId);
    params.insert(u"remark"_s, in.remark);
    // The lines are encoded to text first, so "List" is one string value and not a nested array.
    params.insert(u"List"_s, Json(purGoodsList(in.lines)).encodeText());
    // No date leaves the key without a value: the form then carries no "BillDate".
    params.insert(u"BillDate"_s, in.billDate ? Json(reportMillisOf(in.billDate->toMSecsSinceEpoch() * 1000)) : Json());
    params.insert(u"totalMoney"_s, in.totalMoney.toDouble());
    params.insert(u"goodsMoney"_s, in.goodsMoney.toDouble());
    // These three amounts arrive as text and become numbers here, whereas the two above are
    // Decimals already worked out by the caller.
    params.insert(u"favorMoney"_s, J::dbl(Json(in.favorText)));
    params.insert(u"otherMoney"_s, J::dbl(Json(in.otherText)));
    params.insert(u"payMoney"_s, J::dbl(Json(in.payText)));
    params.insert(u"payTypeID"_s, in.payTypeId ? *in.payTypeId : Json(QString()));
    return params;
}

// Loads name the bill "BillID" while the saves write "billid"; keep each spelling with its
// request.
JsonMap purBillIdParams(const Json& billId)
{
    JsonMap params;
    params.insert(u"BillID"_s, billId);
    return params;
}

JsonMap barcodeParams(const QString& shopId, const QString& code)
{
    return BarcodeRequests::lookupParams(shopId, code);
}

JsonMap purStockListParams(const ReportQuery& query)
{
    JsonMap params;
    // The key goes out on each tab, but outside tab 4 its value is empty, so a filter left in the
    // query has no effect there.
    params.insert(u"filter"_s, query.tab() == 4 ? query.str(u"filter"_s) : QString());
    params.insert(u"begindate"_s, query.beginMs());
    params.insert(u"enddate"_s, query.endMs());
    params.insert(u"shopids"_s, query.shops());
    // Sent as text here, unlike the numeric "type" of the transfer and count statistics.
    params.insert(u"Status"_s, QString::number(query.segment()));
    return params;
}

// ---- Stock-count bills ---------------------------------------------------------------------------

namespace {

// Quantities of a count carry up to four decimals to the server; money two.
constexpr int kQtyDecimals = 4;

// A count's or a transfer's first keys: done or held, and its bill (empty for a new one).
template <typename Input> void insertBillState(JsonMap& params, const Input& in)
{
    params.insert(u"IsCheck"_s, in.complete ? u"true"_s : u"false"_s);
    // Three cases: a new bill sends "", an existing one its identifier as text, and an existing
    // one with a null billId no key at all. In the last case "" would make it look like a new
    // bill.
    if (!in.existing)
        params.insert(u"billid"_s, QString());
    else if (!in.billId.isNull())
        params.insert(u"billid"_s, J::str(in.billId));
}

} // namespace

JsonMap checkSaveParams(const CheckSaveInput& in)
{
    // The totals come from the same lines that are encoded into "List" below, so both describe one
    // state of the bill.
    const StockCheckTotals totals = StockCheckTotals::calc(in.lines);
    JsonMap params;
    insertBillState(params, in);
    params.insert(u"shopid"_s, in.shopId);
    // Only completing an existing bill leaves these two out. Holding an existing bill, or
    // completing a new one, still sends them, and the differences below are sent in all cases.
    if (!(in.existing && in.complete)) {
        params.insert(u"OldQty"_s, StockFloat::boxSum(totals.oldQty, kQtyDecimals));
        params.insert(u"NewQty"_s, StockFloat::boxSum(totals.newQty, kQtyDecimals));
    }
    params.insert(u"DiffQty"_s, StockFloat::boxSum(totals.diffQty, kQtyDecimals));
    params.insert(u"DiffMoney"_s, StockFloat::boxSum(totals.diffMoney, 2));
    params.insert(u"remark"_s, in.remark);
    params.insert(u"List"_s, J::fromMaps(StockBillGoods::checkList(in.lines)).encodeText());
    // The factor 1000 turns milliseconds into the microseconds handed to reportMillisOf. Without a
    // date the key is left out altogether, where a purchase save inserts it with a null value.
    if (in.billDate)
        params.insert(u"BillDate"_s, reportMillisOf(in.billDate->toMSecsSinceEpoch() * 1000));
    return params;
}

} // namespace StockRequests

// Suppliers.
#include "core/net/api.h"

namespace StockRequests {

namespace {

// The static inside the function is created on first use, so it exists even if a sender is set
// during program start. It is returned by reference so that setSupplierSender can assign to it,
// and it starts empty, which means Api::call.
SupplierSend& supplierSenderSlot()
{
    static SupplierSend send;
    return send;
}

} // namespace

void setSupplierSender(SupplierSend send)
{
    supplierSenderSlot() = std::move(send);
}

// The parameters are references that the coroutine does not copy: the caller must keep code and
// params alive until the task has finished.
QCoro::Task<Json> sendSupplierRequest(const QString& code, const JsonMap& params)
{
    if (supplierSenderSlot()) {
        // A copy: the test may replace the sender while this request waits.
        const SupplierSend send = supplierSenderSlot();
        co_return co_await send(code, params);
    }
    co_return co_await Api::call(code, params);
}

// An ID that came as 12.0 goes back as the text "12". Null stays null instead of turning into the
// "" that goodsIdText would give, so a missing ID can still be told from an empty one.
Json supplierIdOf(const JsonMap& supplier)
{
    const Json id = supplier.value(u"ID"_s);
    if (id.isNull())
        return Json();
    return goodsIdText(id);
}

JsonMap supplierListParams(int page, const QString& filter)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    params.insert(u"ActionType"_s, qint64(1));
    params.insert(u"FilterStr"_s, filter);
    return params;
}

// The id goes in unchanged, null included. Of the form's texts only firstMoney is converted, to a
// number.
JsonMap supplierSaveParams(const StockOtherSupplierForm& form, const Json& id)
{
    // Texts go as typed: only the checks trim.
    JsonMap p;
    p.insert(u"Id"_s, id);
    p.insert(u"Code"_s, form.code);
    p.insert(u"Name"_s, form.name);
    p.insert(u"Linker"_s, form.linker);
    p.insert(u"Linkerphoneno"_s, form.linkerPhone);
    p.insert(u"Remark"_s, form.remark);
    p.insert(u"Address"_s, form.address);
    p.insert(u"Tel"_s, form.tel);
    p.insert(u"Fax"_s, form.fax);
    p.insert(u"Phoneno"_s, form.phoneNo);
    p.insert(u"Email"_s, form.email);
    p.insert(u"Qq"_s, form.qq);
    p.insert(u"Weixin"_s, form.weixin);
    p.insert(u"IsStop"_s, form.isStop ? u"true"_s : u"false"_s);
    p.insert(u"FirstMoney"_s, J::dbl(Json(form.firstMoney)));
    return p;
}

JsonMap supplierDeleteParams(const Json& id)
{
    JsonMap params;
    params.insert(u"ID"_s, id);
    return params;
}

JsonMap supplierCheckParams(int page, const QString& filter, int type)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    params.insert(u"filter"_s, filter);
    params.insert(u"type"_s, qint64(type));
    return params;
}

JsonMap supplierStatementParams(int page, qint64 beginMs, qint64 endMs, const Json& supplierId)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    params.insert(u"beginDate"_s, beginMs);
    params.insert(u"endDate"_s, endMs);
    params.insert(u"supplierId"_s, supplierId);
    return params;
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

// --- Current stock, stock alerts and zero-stock goods ---

JsonMap goodsStockParams(int page, const std::optional<QString>& filter, const QString& shops,
                         const std::optional<QString>& typeId)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    if (filter)
        params.insert(u"FilterStr"_s, *filter);
    // Fixed for each list that uses this builder, the alerts included; a caller cannot choose
    // them.
    params.insert(u"status"_s, qint64(1));
    params.insert(u"Mode"_s, qint64(0));
    params.insert(u"ShopId"_s, shops);
    if (typeId)
        params.insert(u"TypeID"_s, *typeId);
    return params;
}

JsonMap stockTipsParams(int page, const std::optional<QString>& filter, const QString& shopId)
{
    // QString() fills the optional with an empty text, so "TypeID" is sent as ""; std::nullopt
    // would drop the key.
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
    // Both comparisons are strict. With a minimum of 5 and a maximum of 20, a stock of 5 or 20
    // gives no warning, 4 is under and 20.5 is over. The flags do not exclude each other: a
    // minimum of 30 with a maximum of 20 sets both for a stock of 25.
    return {.over = max > 0 && stock > max, .under = min > 0 && stock < min};
}

QString goodsStockSumText(const Json& sumInfo)
{
    const JsonMap sum = J::map(sumInfo);
    return u"合计数量:"_s + Fmt::zi(sum.value(u"STOCKQTY"_s)) + u" 库存成本¥"_s
        + J::str(sum.value(u"STOCKCOSTAMOUNT"_s));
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

// Takes code and params by value, so the coroutine owns them while it waits and callers may pass
// temporaries. The answer is read twice: once as a page of goods, and once as a plain map for the
// sums that the page does not hold.
QCoro::Task<GoodsStockAnswer> pagedGoods(QString code, JsonMap params)
{
    const Json data = co_await Api::call(code, params);
    co_return GoodsStockAnswer{PageResult<GoodsModel>::fromData(data), J::map(data)};
}

} // namespace

QCoro::Task<GoodsStockAnswer> goodsStockList(JsonMap params)
{
    // Not a coroutine itself: it returns the task of pagedGoods, which already holds its own
    // copies of the code and the moved params.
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
    // The temporary map lives until the whole co_await expression is done, so it outlasts the
    // wait.
    co_await Api::call(kDeleteGoodsCode, deleteGoodsParams(goodsId));
}

QCoro::Task<void> deleteAllNoStockGoods()
{
    // No parameters are passed, so the filter and shops of the list on screen do not narrow the
    // deletion.
    co_await Api::call(kDeleteAllNoStockCode);
}

} // namespace StockRequests

// ---- Stock-count bill editor ----
namespace StockRequests {

JsonMap checkBillIdParams(const Json& billId)
{
    JsonMap params;
    params.insert(u"BillID"_s, billId);
    return params;
}

// Only the keys in the table are carried over; anything else in the row is dropped. A row with
// GOODSID 7, GOODSCODE "A1" and a null OLDQTY becomes a line with ID 7 and CODE "A1".
GoodsModel checkLineFromBill(const JsonMap& row)
{
    // Each pair is the editor's key first, then the bill's key. The pairs with equal names are
    // needed too, since a key without a pair is not copied.
    static const std::pair<QString, QString> kKeys[] = {{u"ID"_s, u"GOODSID"_s},
                                                        {u"CODE"_s, u"GOODSCODE"_s},
                                                        {u"NAME"_s, u"GOODSNAME"_s},
                                                        {u"OLDQTY"_s, u"OLDQTY"_s},
                                                        {u"NEWQTY"_s, u"NEWQTY"_s},
                                                        {u"OLDCOSTPRICE"_s, u"OLDCOSTPRICE"_s},
                                                        {u"NEWCOSTPRICE"_s, u"NEWCOSTPRICE"_s},
                                                        {u"DIFFQTY"_s, u"DIFFQTY"_s},
                                                        {u"PRODUCEDATE"_s, u"PRODUCEDATE"_s}};
    JsonMap line;
    for (const auto& [to, from] : kKeys) {
        const Json value = row.value(from);
        if (!value.isNull())
            line.insert(to, value);
    }
    return GoodsModel(line);
}

} // namespace StockRequests

// Uncounted goods, stock bill lists and transfer bills.
namespace StockRequests {

JsonMap uncountedGoodsParams(int page, const std::optional<QString>& filter, const QString& shopId,
                             const QString& billGoodsIds)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    if (filter)
        params.insert(u"FilterStr"_s, *filter);
    params.insert(u"shopid"_s, shopId);
    params.insert(u"GoodsList"_s, billGoodsIds);
    return params;
}

// Gives the page alone; unlike pagedGoods it does not keep the answer's map.
QCoro::Task<PageResult<GoodsModel>> uncountedGoods(JsonMap params)
{
    const Json data = co_await Api::call(kUncountedGoodsCode, params);
    co_return PageResult<GoodsModel>::fromData(data);
}

JsonMap transferSaveParams(const TransferSaveInput& in)
{
    JsonMap params;
    // Same rules for "IsCheck" and "billid" as a count bill, so a change in that helper alters
    // both saves.
    insertBillState(params, in);
    params.insert(u"InShopID"_s, in.inShopId);
    params.insert(u"OutShopID"_s, in.outShopId);
    params.insert(u"remark"_s, in.remark);
    params.insert(u"List"_s, J::fromMaps(StockBillGoods::transferList(in.lines)).encodeText());
    // The date is required here and goes out as plain epoch milliseconds, without the
    // reportMillisOf step of the purchase and count saves.
    params.insert(u"BillDate"_s, in.billDate.toMSecsSinceEpoch());
    return params;
}

} // namespace StockRequests

// ---- the bill editors' loads, saves and lookups ----

namespace StockRequests {

namespace {

// Unwraps the record under "obj", the shape shared by the barcode lookup and the three bill loads.
// Paged answers do not pass through here.
JsonMap answerObj(const Json& data)
{
    return J::map(J::map(data).value(u"obj"_s));
}

} // namespace

// An unknown code still gives a GoodsModel, so callers have to look for its "ID" before using it
// as a line.
QCoro::Task<GoodsModel> lookupBarcode(QString shopId, QString code)
{
    const Json data = co_await Api::call(kBarcodeLookupCode, barcodeParams(shopId, code));
    co_return GoodsModel(answerObj(data));
}

// Purchase-in and purchase-return bills share this load; the caller picks the kind through
// detailCode, which must match the bill.
QCoro::Task<JsonMap> loadPurBill(QString detailCode, Json billId)
{
    const Json data = co_await Api::call(detailCode, purBillIdParams(billId));
    co_return answerObj(data);
}

// The answer is dropped, so a caller learns only that the call has finished; an exception thrown
// by Api::call passes on to whoever awaits this task.
QCoro::Task<void> sendPurBill(QString code, JsonMap params)
{
    co_await Api::call(code, params);
}

QCoro::Task<PageResult<GoodsModel>> goodsStockShops(JsonMap params)
{
    const Json data = co_await Api::call(kGoodsStockShopsCode, params);
    co_return PageResult<GoodsModel>::fromData(data);
}

QCoro::Task<JsonMap> loadCheckBill(Json billId)
{
    const Json data = co_await Api::call(kCheckBillLoadCode, checkBillIdParams(billId));
    co_return answerObj(data);
}

JsonMap transferBillIdParams(const Json& billId)
{
    JsonMap params;
    params.insert(u"BillID"_s, billId);
    return params;
}

QCoro::Task<JsonMap> loadTransferBill(Json billId)
{
    const Json data = co_await Api::call(kTransferBillLoadCode, transferBillIdParams(billId));
    co_return answerObj(data);
}

} // namespace StockRequests
