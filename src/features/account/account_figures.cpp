/*
 * Number texts for an adjustment: money is narrowed to single precision before it is formatted,
 * while the other previews add whole numbers.
 */
#include "features/account/account_figures.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

#include <charconv>
#include <cmath>

QString vipbF2(const Json& value)
{
    return Fmt::fixed(Json(f32(value)), 2);
}

QString vipbAfterMoney(const Json& balance, const QString& text)
{
    const double a = f32(balance);
    const double b = f32(Json(text));
    // With a balance of 10.5 and the text "2.25" this gives "12.75".
    return Fmt::fixed(Json(posF32(a + b)), 2);
}

QString vipbAfterIntegral(const Json& current, const QString& text)
{
    return QString::number(J::integer(current) + J::integer(Json(text)));
}

QString vipbNegateText(const QString& text)
{
    const double m = std::fabs(J::dbl(Json(text)));
    if (!std::isfinite(m))
        return QStringLiteral("-0");
    // Fixed notation at the shortest round-trip length: no exponent, no lost digits.
    char buffer[400];
    // The largest double needs 309 digits in fixed notation and the tiniest ones some 326
    // characters, so 400 are enough.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, m, std::chars_format::fixed).ptr;
    return QStringLiteral("-") + QString::fromLatin1(buffer, int(end - buffer));
}
