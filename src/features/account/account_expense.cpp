#include "features/account/account_expense.h"

#include "shared/sale/pos_retail_calc.h"

std::optional<QString> AccountExpense::rawStr(const JsonModel& model, const QString& key)
{
    // One rule with the cashier's own reading of raw values.
    return posRetailRawStr(model.raw(key));
}
