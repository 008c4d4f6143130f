#pragma once

// Number texts of the stock pages (every stored value through 32-bit float first), and the fixed
// Chinese label texts of stock and supplier code shown in the current language.

#include "core/model/json.h"
#include "core/utils/decimal.h"

#include <QString>

class QWidget;
class S;

class StockOtherFmt
{
public:
    // Two decimals, ties to even on the exact value of the 32-bit rounding.
    static QString f2(const Json& value);
    // Two decimals of an exact sum, rounded once at the end (ties to even): a total is no stored
    // value, so it takes no 32-bit step.
    static QString sum(const Decimal& value);
    // %g with six significant digits of the 32-bit rounding.
    static QString g(const Json& value);
    // The value as the nearest 32-bit float, widened back.
    static double f32(const Json& value);
};

// The label prefixes that the display text recognises, in the order they are tried.
enum class StockOtherLegacyPrefix {
    previousQuantity,
    profitLossQuantity,
    totalQuantity,
    countedQuantity,
    stockQuantity,
    lastTransaction,
    supplierCode,
    phone,
    paymentAccount,
    goodsStockCost,
    stockCost,
    storeStock,
    contact,
    quantity,
    rowNumber,
    disabled,
    enabled,
    noValue,
};

QString toString(StockOtherLegacyPrefix prefix);
// The localised label of a prefix in a message set.
QString stockOtherPrefixLabel(StockOtherLegacyPrefix prefix, const S& set);
// A fixed Chinese label text in the language of the set (texts in other languages pass unchanged).
QString stockOtherDisplayText(const S& set, const QString& text);
// The same in the language in force at the widget.
QString stockOtherDisplayText(const QWidget* context, const QString& text);
