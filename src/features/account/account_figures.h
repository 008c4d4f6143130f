#pragma once

// The number texts of the member account pages: two-decimal money, the previews after an
// adjustment and the negative of a typed amount.

#include "core/model/json.h"

#include <QString>

// Two decimals of the value after rounding it to a single-precision float.
QString vipbF2(const Json& value);
// The balance after adding the adjustment text (0 when it holds no number), two decimals.
QString vipbAfterMoney(const Json& balance, const QString& text);
// A whole number after adding the whole part of the adjustment text.
QString vipbAfterIntegral(const Json& current, const QString& text);
// "-" and the magnitude of the text's leading number in plain decimals, the shortest form that
// reads back as the same number; never toggles, and a text without a number gives "-0".
QString vipbNegateText(const QString& text);
