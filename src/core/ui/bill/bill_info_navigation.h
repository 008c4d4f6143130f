#pragma once

// The one way from a report row to a bill: the opener of the bill page, and the reading of a
// row's bill type.

#include "core/model/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// Which kind of bill the caller expects: 0 sale, 1 member recharge, 2 shop expense.
namespace BillEntry {
inline constexpr int sale = 0;
inline constexpr int recharge = 1;
inline constexpr int expense = 2;
inline bool isValid(int entryType)
{
    return entryType >= sale && entryType <= expense;
}
} // namespace BillEntry

// Opens the bill as a large dialog from the context and waits for it; nothing opens for a blank
// id or an unknown entry type. The result is the page's (true after a void), nothing when the
// page was dismissed or never opened. onChanged runs after a void while the context still lives.
QCoro::Task<std::optional<bool>> openBillInfo(QWidget* context, QString billId, int entryType,
                                              std::function<void()> onChanged = {});

// A row's bill type as a non-negative whole number: numbers as they are, anything else parsed from
// its text; fractions, negatives, infinities and non-numbers give nothing.
std::optional<qint64> parseBillType(const Json& value);
