#include "features/account/account_expense.h"

#include "features/pos/widgets/pos_retail_widgets.h"

std::optional<QString> AccountExpense::rawStr(const JsonModel& model, const QString& key)
{
    // One rule with the cashier's own reading of raw values.
    return posRetailRawStr(model.raw(key));
}
