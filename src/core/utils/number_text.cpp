/*
 * Splits a double into its shortest round-trip digits and a decimal exponent, then places the
 * point, the padding zeros or an exponent by size. Both public forms share that layout and differ
 * only in the fraction digit of zero and of integral values written without an exponent.
 */
#include "core/utils/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

NumberText::Digits NumberText::decompose(double value)
{
    Digits d;
    d.negative = std::signbit(value);
    if (value == 0) {
        d.digits = QStringLiteral("0");
        d.exponent = 1;
        return d;
    }
    char buf[64];
    // Without a precision argument, to_chars gives the shortest text that reads back as the same
    // double: 12.5 becomes "1.25e+01", hence digits "125".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, res.ptr - buf);
    const auto e = text.find('e');
    QString digits;
    for (char c : text.substr(0, e))
        if (c != '.')
            digits.append(QLatin1Char(c));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    d.digits = digits;
    // One more than the printed exponent, because the point moves from behind the first digit to
    // before it: 1.25e+01 gives 2, for 0.125 * 10^2.
    d.exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return d;
}

namespace {

QString layout(double value, bool keepFraction)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0)
        return keepFraction ? (std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0"))
                            : QStringLiteral("0");

    const auto d = NumberText::decompose(value);
    const int k = d.digits.size();
    const int n = d.exponent;
    QString out = d.negative ? QStringLiteral("-") : QString();
    // 1200 has digits "12" and n = 4, so two zeros are added.
    if (k <= n && n <= 21) {
        out += d.digits + QString(n - k, QLatin1Char('0'));
        if (keepFraction)
            out += QStringLiteral(".0");
    } else if (0 < n && n <= 21) {
        out += d.digits.left(n) + QLatin1Char('.') + d.digits.mid(n);
    } else if (-6 < n && n <= 0) {
        // 0.0012 has digits "12" and n = -2, giving "0." + "00" + "12"; 1e-7 has n = -6 and takes
        // the exponent form.
        out += QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + d.digits;
    } else {
        const int e = n - 1;
        out += d.digits.left(1);
        if (k > 1)
            out += QLatin1Char('.') + d.digits.mid(1);
        out += QLatin1Char('e') + QString(e < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + QString::number(std::abs(e));
    }
    return out;
}

} // namespace

QString NumberText::shortest(double value)
{
    return layout(value, false);
}

QString NumberText::withFraction(double value)
{
    return layout(value, true);
}
