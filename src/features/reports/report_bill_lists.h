#pragma once

// The four bill lists of a shop's takings (daily sales, shop expenses, member recharges, member
// sales), each a drill-down list whose rows open the bill page.

#include "core/model/json.h"

#include <QString>
#include <functional>

class ReportSimplePage;
class ReportModel;

enum class ReportBillKind { daySale, shopExpense, vipRecharge, vipSale };

namespace ReportBill {
// The list's interface code.
QString code(ReportBillKind kind);
QString titleKey(ReportBillKind kind);
// The entry type its bills open with.
int entryType(ReportBillKind kind);
// Whether a tap on the row opens its bill: online-shop sales are not bills of this shop.
bool opensRow(ReportBillKind kind, const ReportModel& row);
} // namespace ReportBill

// Not shown yet: the caller pushes or presents it. params runs afresh for every request.
ReportSimplePage* reportBillDetailPage(ReportBillKind kind, std::function<JsonMap()> params,
                                       std::function<void()> onChanged = {});
