/*
 * Shapes the parameters for expense items and booked expenses, and holds the checks made before a
 * write. Apart from fetchItems(), which calls the server and turns the answer into a page of
 * items, the functions only build or test values and keep no state. The pages pass in what the
 * user chose and send the resulting map themselves.
 */
#include "features/expense/expense_requests.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/print/legacy_format.h"
#include "core/report/report_query.h"
#include "core/utils/fmt.h"
#include "features/account/account_expense.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace ExpenseRequests {

namespace {

// A missing value leaves the key out altogether, while an empty string is still sent as an empty
// string.
void putRaw(JsonMap& params, const QString& key, const std::optional<QString>& value)
{
    if (value)
        params.insert(key, *value);
}

} // namespace

JsonMap itemListParams(int page)
{
    JsonMap params;
    params.insert(u"PN"_s, qint64(page));
    params.insert(u"Name"_s, u""_s);
    return params;
}

QCoro::Task<PageResult<MoneyItemModel>> fetchItems(int page)
{
    const JsonMap params = itemListParams(page);
    QCoro::Task<Json> call = Api::call(kItemListCode, params);
    const Json data = co_await std::move(call);
    co_return PageResult<MoneyItemModel>::fromData(data);
}

bool itemNameBlank(const QString& name)
{
    // Items are tested with the same blank rule that bookCheck applies to ids.
    return LegacyFormat::blank(name);
}

JsonMap saveItemParams(const QString& id, const QString& name, const QString& remark)
{
    JsonMap params;
    params.insert(u"Id"_s, id);
    params.insert(u"Name"_s, name);
    params.insert(u"Remark"_s, remark);
    return params;
}

JsonMap deleteItemParams(const MoneyItemModel& item)
{
    JsonMap params;
    putRaw(params, u"Id"_s, AccountExpense::rawStr(item, u"ID"_s));
    return params;
}

JsonMap listParams(const ReportQuery& query, const QString& loginShopId)
{
    // Only this tab applies the stored filters. With payTypeID "7" in the query, tab 4 sends "7"
    // and tab 1 sends an empty text; the keys are present either way, and the dates apply on every
    // tab.
    const bool custom = query.tab() == 4;
    JsonMap params;
    params.insert(u"ShopId"_s, loginShopId);
    params.insert(u"PayTypeId"_s, custom ? query.str(u"payTypeID"_s) : QString());
    params.insert(u"ItemId"_s, custom ? query.str(u"itemID"_s) : QString());
    params.insert(u"BeginDate"_s, Fmt::dateToDateStr(query.begin()));
    params.insert(u"EndDate"_s, Fmt::dateToDateStr(query.end()));
    return params;
}

// Returns the first problem found, in the order item, amount, payment method, handler. The strings
// double as keys that the add page compares and translates, so they are not free text.
std::optional<QString> bookCheck(const QString& empId, const QString& itemId, const QString& amount,
                                 const QString& payTypeId)
{
    if (LegacyFormat::blank(itemId))
        return u"支出项目不能为空"_s;
    // Only zero is refused: "0.00" stops here, while "-5" passes this test.
    if (f32(Json(amount)) == 0.0)
        return u"支出金额不能为零"_s;
    if (LegacyFormat::blank(payTypeId))
        return u"支付方式不能为空"_s;
    if (LegacyFormat::blank(empId))
        return u"经手人不能为空"_s;
    return std::nullopt;
}

JsonMap bookParams(const QDateTime& date, const QString& empId, const QString& itemId, const QString& amount,
                   const QString& payTypeId, const QString& remark, const QString& shopId)
{
    JsonMap params;
    params.insert(u"ShopId"_s, shopId);
    params.insert(u"ItemId"_s, itemId);
    params.insert(u"PayTypeId"_s, payTypeId);
    params.insert(u"EmpId"_s, empId);
    params.insert(u"Remark"_s, remark);
    // Sent as milliseconds since 1970 in UTC, unlike the list's date texts; midnight UTC on 2
    // January 1970 would be 86400000.
    params.insert(u"BillDate"_s, date.toMSecsSinceEpoch());
    params.insert(u"Money"_s, J::dbl(Json(amount)));
    return params;
}

// Either key is left out when the row lacks its value, so canDelete() has to be asked first to be
// sure a bill is named.
JsonMap deleteParams(const ShopMoneyOutModel& row)
{
    JsonMap params;
    putRaw(params, u"ShopId"_s, AccountExpense::rawStr(row, u"SHOPID"_s));
    putRaw(params, u"BillId"_s, AccountExpense::rawStr(row, u"BILLID"_s));
    return params;
}

bool canDelete(const ShopMoneyOutModel& row)
{
    // A row without the field and a row with a blank one both count as naming no bill.
    const std::optional<QString> bill = AccountExpense::rawStr(row, u"BILLID"_s);
    return bill && !LegacyFormat::blank(*bill);
}

} // namespace ExpenseRequests
