/*
 * Turns each catalogue operation into one server call: a plain function builds the parameter map,
 * and a coroutine sends it with an interface code and reads the answer. The two halves are joined
 * either inside the coroutine, as the goods lists do with a query struct, or by the caller, who
 * passes a ready map to the save, delete, detail and stock move calls. No state is kept between
 * calls. The builders leave an optional key out when it has no value, which is not the same
 * request as sending it with empty text. The coroutines take their arguments by value, so these
 * stay alive in the coroutine frame while the network call is pending.
 */
#include "features/goods/goods_requests.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "features/goods/goods_form.h"

using namespace Qt::StringLiterals;

namespace GoodsCatalogRequests {

// The default query on page 1 gives PN 1, status 1, Mode -1 and the ShopId, with no FilterStr or
// TypeID. A filter or typeId that is set but empty is still sent, because only the optional itself
// is tested.
JsonMap chooseGoodsParams(const ChooseGoodsQuery& query)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(query.page));
    if (query.filter)
        params.insert(u"FilterStr"_s, *query.filter);
    params.insert(u"status"_s, qint64(1));
    params.insert(u"Mode"_s, qint64(query.mode));
    params.insert(u"ShopId"_s, query.shopId);
    if (query.typeId)
        params.insert(u"TypeID"_s, *query.typeId);
    return params;
}

QCoro::Task<PageResult<GoodsModel>> chooseGoodsList(ChooseGoodsQuery query)
{
    const JsonMap params = chooseGoodsParams(query);
    const Json data = co_await Api::call(kChooseGoodsListCode, params);
    co_return PageResult<GoodsModel>::fromData(data);
}

// Only null counts as having no ID; any other value is turned into text. Callers should test the
// result before they build a save or delete, since the builders below drop a null ID silently.
std::optional<QString> recordId(const JsonModel& record)
{
    const Json id = record.raw(u"ID"_s);
    if (id.isNull())
        return std::nullopt;
    return J::str(id);
}

QString missingIdText()
{
    return L10n::text(u"该记录缺少编号，无法保存或删除。"_s, u"該記錄缺少編號，無法儲存或刪除。"_s,
                      u"This record has no ID, so it cannot be saved or deleted."_s);
}

namespace {

// A null leaves the key out rather than sending it as null or empty text. Other values go out as
// text whatever type the record held.
void insertIfPresent(JsonMap& params, const QString& key, const Json& value)
{
    if (!value.isNull())
        params.insert(key, J::str(value));
}

void insertTypeFields(JsonMap& params, const TypeFields& fields)
{
    // Sent as typed: the server keeps the spaces the user put in.
    params.insert(u"Name"_s, fields.name);
    // The order number stays text here, while a goods item's own OrderNo is converted to a whole
    // number in goodsSaveParams.
    params.insert(u"OrderNo"_s, fields.orderNo);
    params.insert(u"Remark"_s, fields.remark);
}

} // namespace

// The empty ID marks the record as new. Under a parent whose ID is 7 the map starts with ID "" and
// PID "7"; at the top level both are "".
JsonMap addTypeParams(const std::optional<GoodsTypeModel>& parent, const TypeFields& fields)
{
    JsonMap params;
    params.insert(u"ID"_s, QString());
    if (!parent)
        params.insert(u"PID"_s, QString());
    else
        insertIfPresent(params, u"PID"_s, parent->raw(u"ID"_s));
    insertTypeFields(params, fields);
    return params;
}

// PID is copied from the record, so editing the fields keeps the category under its present
// parent.
JsonMap editTypeParams(const GoodsTypeModel& record, const TypeFields& fields)
{
    JsonMap params;
    insertIfPresent(params, u"ID"_s, record.raw(u"ID"_s));
    insertIfPresent(params, u"PID"_s, record.raw(u"PID"_s));
    insertTypeFields(params, fields);
    return params;
}

// Takes the base model, so one builder serves different kinds of record. A record with no ID
// yields an empty map.
JsonMap deleteParams(const JsonModel& record)
{
    JsonMap params;
    insertIfPresent(params, u"ID"_s, record.raw(u"ID"_s));
    return params;
}

// The parent's ID is sent as PID, because the request asks for the records whose parent it is.
JsonMap subTypesParams(const GoodsTypeModel& parent)
{
    JsonMap params;
    insertIfPresent(params, u"PID"_s, parent.raw(u"ID"_s));
    params.insert(u"PN"_s, qint64(1));
    return params;
}

// The caller's code picks the interface, so lists that differ only in their code can share this
// request and its paging.
QCoro::Task<PageResult<GoodsTypeModel>> typeList(QString code, int page)
{
    // Built before the await: g++ 12 cannot take a braced list inside a coroutine's await.
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    const Json data = co_await Api::call(code, params);
    co_return PageResult<GoodsTypeModel>::fromData(data);
}

// Returns the bare items without the page information, so a caller cannot tell from the result
// whether more exist.
QCoro::Task<QList<GoodsTypeModel>> subTypes(GoodsTypeModel parent)
{
    // Only the first page: a category rarely has more sub-categories than one page holds.
    const Json data = co_await Api::call(kSubTypesCode, subTypesParams(parent));
    co_return PageResult<GoodsTypeModel>::fromData(data).items;
}

// Accepts the map of either addTypeParams or editTypeParams. For a new category the returned ID is
// what its picture must be named by.
QCoro::Task<QString> saveType(JsonMap params)
{
    const Json data = co_await Api::call(kTypeSaveCode, params);
    co_return J::str(J::map(data).value(u"ID"_s));
}

QCoro::Task<void> deleteType(JsonMap params)
{
    co_await Api::call(kTypeDeleteCode, params);
}

// A new unit sends an empty PID, though editing one sends none. The braced list is fine here
// because this is not a coroutine.
JsonMap addUnitParams(const QString& name, const QString& remark)
{
    return JsonMap{{u"ID"_s, QString()}, {u"PID"_s, QString()}, {u"Name"_s, name}, {u"Remark"_s, remark}};
}

JsonMap editUnitParams(const GoodsUnitModel& record, const QString& name, const QString& remark)
{
    JsonMap params;
    insertIfPresent(params, u"ID"_s, record.raw(u"ID"_s));
    params.insert(u"Name"_s, name);
    params.insert(u"Remark"_s, remark);
    return params;
}

QCoro::Task<PageResult<GoodsUnitModel>> unitList(QString code, int page)
{
    // Built before the await: g++ 12 cannot take a braced list inside a coroutine's await.
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    const Json data = co_await Api::call(code, params);
    co_return PageResult<GoodsUnitModel>::fromData(data);
}

QCoro::Task<void> saveUnit(JsonMap params)
{
    co_await Api::call(kUnitSaveCode, params);
}

QCoro::Task<void> deleteUnit(JsonMap params)
{
    co_await Api::call(kUnitDeleteCode, params);
}

JsonMap goodsListParams(const GoodsListQuery& query)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(query.page));
    if (query.filter)
        params.insert(u"FilterStr"_s, *query.filter);
    // The management list shows disabled items and services too.
    params.insert(u"status"_s, qint64(-1));
    params.insert(u"Mode"_s, qint64(-1));
    params.insert(u"ShopId"_s, query.shopId);
    if (query.typeId)
        params.insert(u"TypeID"_s, *query.typeId);
    params.insert(u"SortText"_s, query.sortText);
    return params;
}

QCoro::Task<GoodsListPage> goodsList(GoodsListQuery query)
{
    const JsonMap params = goodsListParams(query);
    const JsonMap answer = co_await Api::callMap(kGoodsListCode, params);
    GoodsListPage out;
    // The totals first: the rows' reader may take the answer to another thread.
    out.totals = J::map(answer.value(u"SumTotalInfo"_s));
    // Unlike the fromData used by the other lists, this reader is itself a task, so the rows have
    // to be awaited.
    QCoro::Task<PageResult<GoodsModel>> reading = PageResult<GoodsModel>::read(Json(answer));
    out.rows = co_await std::move(reading);
    co_return out;
}

QCoro::Task<QString> saveGoods(JsonMap params)
{
    const JsonMap answer = co_await Api::callMap(kGoodsSaveCode, params);
    co_return J::str(answer.value(u"Outid"_s));
}

// The request carries no parameters, so the generated code does not depend on anything entered in
// the form.
QCoro::Task<QString> generateGoodsCode()
{
    const JsonMap answer = co_await Api::callMap(kGoodsCodeCode, JsonMap());
    co_return J::str(answer.value(u"Code"_s));
}

QCoro::Task<void> deleteGoods(QString id)
{
    JsonMap params;
    params.insert(u"ID"_s, id);
    co_await Api::call(kGoodsDeleteCode, params);
}

JsonMap goodsDetailParams(const QString& shopId, const GoodsModel& goods)
{
    JsonMap params;
    params.insert(u"ShopId"_s, shopId);
    if (const std::optional<QString> id = recordId(goods))
        params.insert(u"ID"_s, *id);
    return params;
}

QCoro::Task<GoodsModel> goodsDetail(JsonMap params)
{
    const JsonMap answer = co_await Api::callMap(kGoodsDetailCode, params);
    co_return GoodsModel(J::map(answer.value(u"obj"_s)));
}

// A missing item or shop is left out, while EmpId is always sent empty. The quantity and both
// kinds are passed on unchecked, so the caller must validate them.
JsonMap stockMoveParams(int billType, const std::optional<QString>& goodsId, int moveMode, int qty,
                        const QString& remark, const std::optional<QString>& shopId)
{
    JsonMap params;
    if (goodsId)
        params.insert(u"GoodsId"_s, *goodsId);
    if (shopId)
        params.insert(u"ShopId"_s, *shopId);
    params.insert(u"EmpId"_s, QString());
    params.insert(u"Remark"_s, remark);
    params.insert(u"movemode"_s, qint64(moveMode));
    params.insert(u"Qty"_s, qint64(qty));
    params.insert(u"BillType"_s, qint64(billType));
    return params;
}

QCoro::Task<void> moveStock(JsonMap params)
{
    co_await Api::call(kStockMoveCode, params);
}

// Here the mode is optional and its key can be absent, whereas chooseGoodsParams always sends one.
JsonMap tagGoodsParams(const TagGoodsQuery& query)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(query.page));
    if (query.filter)
        params.insert(u"FilterStr"_s, *query.filter);
    params.insert(u"status"_s, qint64(1));
    if (query.mode)
        params.insert(u"Mode"_s, *query.mode);
    params.insert(u"ShopId"_s, query.shopId);
    if (query.typeId)
        params.insert(u"TypeID"_s, *query.typeId);
    return params;
}

// Asks the same interface as chooseGoodsList; only the parameters differ.
QCoro::Task<PageResult<GoodsModel>> tagGoodsList(TagGoodsQuery query)
{
    const JsonMap params = tagGoodsParams(query);
    const JsonMap answer = co_await Api::callMap(kChooseGoodsListCode, params);
    co_return PageResult<GoodsModel>::fromData(Json(answer));
}

// The form holds its numbers as typed text, so they are converted here: a price of "12.50" goes
// out as 12.5 and a minimum stock of "20" as 20. Key spelling differs from the other requests,
// such as Id and shopID against ID and ShopId, so keep each key exactly as written.
JsonMap goodsSaveParams(const GoodsFormController& form, const Json& goodsMode, const QString& id, int imageCount,
                        const std::optional<QString>& shopId)
{
    // Form switches go out as the words "true" and "false", not as JSON booleans; Iscalcortime
    // below is a real boolean.
    const auto flag = [](bool on) { return on ? u"true"_s : u"false"_s; };
    const auto real = [](const QString& t) { return Json(J::dbl(Json(t))); };
    const auto whole = [](const QString& t) { return Json(J::integer(Json(t))); };
    JsonMap p;
    p.insert(u"Id"_s, id);
    p.insert(u"Code"_s, form.code);
    p.insert(u"Name"_s, form.name);
    p.insert(u"Unitid"_s, form.unitId);
    p.insert(u"Typeid"_s, form.typeId);
    // The form's one code fills both Code and Barcode, just as its one price fills both Price and
    // Vipprice.
    p.insert(u"Barcode"_s, form.code);
    p.insert(u"Status"_s, flag(form.status));
    p.insert(u"Price"_s, real(form.price));
    p.insert(u"Vipprice"_s, real(form.price));
    p.insert(u"Purprice"_s, real(form.purPrice));
    p.insert(u"Integral"_s, qint64(0));
    p.insert(u"Iscalcortime"_s, true);
    p.insert(u"Remark"_s, form.remark);
    p.insert(u"Isgift"_s, flag(form.isGift));
    p.insert(u"Giftintegral"_s, whole(form.giftIntegral));
    p.insert(u"Pricetype"_s, qint64(0));
    p.insert(u"Minstocknumber"_s, whole(form.minStock));
    p.insert(u"Maxstocknumber"_s, whole(form.maxStock));
    p.insert(u"Isstocktips"_s, flag(form.isStockTips));
    // The shop decides whether stock is sent at all: without one, the form's stock number is
    // ignored.
    if (shopId) {
        p.insert(u"stocknumber"_s, whole(form.stockNumber));
        p.insert(u"shopID"_s, *shopId);
    }
    p.insert(u"Invalidday"_s, qint64(0));
    p.insert(u"GoodsMode"_s, goodsMode);
    for (const QString& k : {u"Field1"_s, u"Field2"_s, u"Field3"_s, u"Field4"_s, u"Field5"_s})
        p.insert(k, QString());
    p.insert(u"Specs"_s, form.specs);
    p.insert(u"OrderNo"_s, whole(form.orderNo));
    p.insert(u"IsReturnVisit"_s, flag(form.isReturnVisit));
    p.insert(u"ReturnVisitDay"_s, whole(form.returnVisitDay));
    p.insert(u"ImageCount"_s, qint64(imageCount));
    p.insert(u"IsMall"_s, flag(form.isMall));
    p.insert(u"ServiceMinute"_s, whole(form.serviceMinute));
    p.insert(u"IsNoDiscount"_s, flag(form.isNoDiscount));
    p.insert(u"SaleQty"_s, whole(form.saleQty));
    return p;
}

} // namespace GoodsCatalogRequests
