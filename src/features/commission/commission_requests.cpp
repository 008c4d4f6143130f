/*
 * Builds the parameters of the commission requests, sends them through Api::call and turns the
 * answers into models. The plain functions only map data and can be called without a network; the
 * coroutines combine them with a call and its await. No state is kept between calls. Nothing is
 * caught here, so an exception from a call reaches whoever awaits the task.
 */
#include "features/commission/commission_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/pay/pay_json.h"

using namespace Qt::StringLiterals;

namespace CommissionRequests {

JsonMap salerEmployeesParams()
{
    return JsonMap{{u"Condition"_s, QString()}};
}

QList<EmployeeModel> salerEmployeesFrom(const Json& data)
{
    QList<EmployeeModel> out;
    for (const JsonMap& m : J::mapList(J::map(data).value(u"List"_s)))
        out.append(EmployeeModel(m));
    return out;
}

QCoro::Task<QList<EmployeeModel>> salerEmployees()
{
    // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
    QCoro::Task<Json> call = Api::call(kSalerEmployeesCode, salerEmployeesParams());
    const Json data = co_await std::move(call);
    co_return salerEmployeesFrom(data);
}

Rates ratesFrom(const Json& data)
{
    const JsonMap m = J::map(data);
    return Rates{J::dbl(m.value(u"addMoneyRate"_s)), J::dbl(m.value(u"fastPayRate"_s))};
}

QCoro::Task<Rates> rates()
{
    QCoro::Task<Json> call = Api::call(kRatesCode, JsonMap());
    const Json data = co_await std::move(call);
    co_return ratesFrom(data);
}

JsonMap saveRatesParams(const QString& addMoneyRate, const QString& fastPayRate)
{
    return JsonMap{{u"addMoneyRate"_s, addMoneyRate}, {u"fastPayRate"_s, fastPayRate}};
}

// The referenced strings are read before the await, to build the map. A coroutine does not copy
// what its reference parameters point to, so reading them after the await could find them gone.
QCoro::Task<void> saveRates(const QString& addMoneyRate, const QString& fastPayRate)
{
    QCoro::Task<Json> call = Api::call(kSaveRatesCode, saveRatesParams(addMoneyRate, fastPayRate));
    co_await std::move(call);
}

JsonMap itemListParams(const ItemQuery& query)
{
    return JsonMap{{u"Filter"_s, query.filter},
                   {u"PN"_s, qint64(query.page)},
                   {u"GoodsMode"_s, qint64(query.goodsMode)},
                   {u"IsConfig"_s, query.isConfig}};
}

PageResult<GoodsModel> itemsFrom(const Json& data)
{
    const JsonMap m = J::map(data);
    // The presence of the key decides, not its content: a "PagaData" that is there but null is
    // still the one used.
    const Json envelope = m.contains(u"PagaData"_s) ? m.value(u"PagaData"_s) : m.value(u"PageData"_s);
    PageResult<GoodsModel> out;
    const PageData page(J::map(envelope));
    for (const JsonMap& row : page.DataArr())
        out.items.append(GoodsModel(row));
    out.pageData = page;
    return out;
}

// The query is taken by value, so the coroutine owns it across the await.
QCoro::Task<PageResult<GoodsModel>> items(ItemQuery query)
{
    QCoro::Task<Json> call = Api::call(kItemListCode, itemListParams(query));
    const Json data = co_await std::move(call);
    co_return itemsFrom(data);
}

// The code travels as the filter and only page 1 is asked for. The answer has the shape of the
// list answer, so scan() reads it with itemsFrom() too.
JsonMap scanParams(const QString& code, int goodsMode, const QString& shopId)
{
    return JsonMap{{u"Filter"_s, code},       {u"PN"_s, qint64(1)},
                   {u"IsGift"_s, qint64(-1)}, {u"GoodsMode"_s, qint64(goodsMode)},
                   {u"ShopId"_s, shopId},     {u"TypeID"_s, QString()}};
}

QCoro::Task<PageResult<GoodsModel>> scan(QString code, int goodsMode, QString shopId)
{
    QCoro::Task<Json> call = Api::call(kScanCode, scanParams(code, goodsMode, shopId));
    const Json data = co_await std::move(call);
    co_return itemsFrom(data);
}

JsonMap itemRulesParams(const GoodsModel& goods)
{
    JsonMap m{{u"GoodsID"_s, goods.ID()}};
    // The raw value is passed on as it was received. An item without the field sends no mode at
    // all, which keeps "unknown" distinct from 0.
    if (goods.has(u"GOODSMODE"_s))
        m.insert(u"GoodsMode"_s, goods.raw(u"GOODSMODE"_s));
    return m;
}

QList<GoodsCommissionModel> itemRulesFrom(const Json& data)
{
    QList<GoodsCommissionModel> out;
    for (const JsonMap& row : J::mapList(J::map(data).value(u"List"_s)))
        out.append(GoodsCommissionModel(row));
    return out;
}

QCoro::Task<QList<GoodsCommissionModel>> itemRules(GoodsModel goods)
{
    QCoro::Task<Json> call = Api::call(kItemRulesCode, itemRulesParams(goods));
    const Json data = co_await std::move(call);
    co_return itemRulesFrom(data);
}

JsonMap configItem(const QString& name, qint64 calcType, double value)
{
    return JsonMap{{u"Name"_s, name}, {u"CalcType"_s, calcType}, {u"CalcValue"_s, value}};
}

// The rules go as one PayJson-encoded value under "ConfigArr", and an empty list still sends that
// key.
JsonMap saveItemParams(const GoodsModel& goods, const JsonList& rules)
{
    JsonMap m{{u"GoodsID"_s, goods.ID()}};
    if (goods.has(u"GOODSMODE"_s))
        m.insert(u"GoodsMode"_s, goods.raw(u"GOODSMODE"_s));
    m.insert(u"ConfigArr"_s, PayJson::encode(Json(rules)));
    // The server reads the code from the parameters too.
    m.insert(u"InterfaceCode"_s, kSaveItemCode);
    return m;
}

QCoro::Task<void> saveItem(GoodsModel goods, JsonList rules)
{
    QCoro::Task<Json> call = Api::call(kSaveItemCode, saveItemParams(goods, rules));
    co_await std::move(call);
}

// No item is named here; the scope selects the items instead. Scope 2 with mode 1 sends type 2 and
// GoodsMode 1, that is, all services.
JsonMap saveBatchParams(int scope, int goodsMode, const JsonList& rules)
{
    return JsonMap{{u"type"_s, qint64(scope)},
                   {u"GoodsMode"_s, qint64(goodsMode)},
                   {u"ConfigArr"_s, PayJson::encode(Json(rules))}};
}

QCoro::Task<void> saveBatch(int scope, int goodsMode, JsonList rules)
{
    QCoro::Task<Json> call = Api::call(kSaveBatchCode, saveBatchParams(scope, goodsMode, rules));
    co_await std::move(call);
}

} // namespace CommissionRequests
