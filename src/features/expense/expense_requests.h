#pragma once

// The shop expenses and their items: interface codes, parameters in the server's order, the checks
// that run before anything is sent, and what the answers become.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/bill_models.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class ReportQuery;

namespace ExpenseRequests {

inline const QString kItemListCode = QStringLiteral("210020801_v1");
inline const QString kSaveItemCode = QStringLiteral("210020803");
inline const QString kDeleteItemCode = QStringLiteral("210020804_v1");
inline const QString kBookCode = QStringLiteral("210020810");
inline const QString kDeleteCode = QStringLiteral("210020811_1");
inline const QString kListCode = QStringLiteral("210020812_v1");

// One page of expense items; "Name" is always empty.
JsonMap itemListParams(int page);
QCoro::Task<PageResult<MoneyItemModel>> fetchItems(int page);
// Whether the name is blank (empty after trimming); a name is sent as typed.
bool itemNameBlank(const QString& name);
JsonMap saveItemParams(const QString& id, const QString& name, const QString& remark);
// "Id" is left out when the item carries no "ID".
JsonMap deleteItemParams(const MoneyItemModel& item);

// The list always asks for the signed-in shop; the item and pay type only on the custom tab.
JsonMap listParams(const ReportQuery& query, const QString& loginShopId);

// The first failing check: item, amount zero in single precision, pay type, handler.
std::optional<QString> bookCheck(const QString& empId, const QString& itemId, const QString& amount,
                                 const QString& payTypeId);
// "BillDate" in epoch milliseconds; "Money" the real typed, not rounded.
JsonMap bookParams(const QDateTime& date, const QString& empId, const QString& itemId, const QString& amount,
                   const QString& payTypeId, const QString& remark, const QString& shopId);
// "ShopId" and "BillId" from the row, each left out when the row lacks it.
JsonMap deleteParams(const ShopMoneyOutModel& row);
// A delete must name its bill: a row without "BILLID" offers none.
bool canDelete(const ShopMoneyOutModel& row);

} // namespace ExpenseRequests
