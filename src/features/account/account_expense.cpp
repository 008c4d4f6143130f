#include "features/account/account_expense.h"

#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"
#include "shared/sale/pos_retail_calc.h"

std::optional<QString> AccountExpense::rawStr(const JsonModel& model, const QString& key)
{
    // One rule with the cashier's own reading of raw values.
    return posRetailRawStr(model.raw(key));
}

QString AccountExpense::yuan(const Json& value)
{
    // The half-width sign U+00A5, not the full-width one of the goods cells.
    const Json single(f32(value));
    // No figure has no currency either.
    if (Fmt::isNoFigure(value) || Fmt::isNoFigure(single))
        return kNoFigure;
    return QChar(0x00A5) + Fmt::fixed(single, 2);
}
