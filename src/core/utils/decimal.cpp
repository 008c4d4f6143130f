/*
 * Does exact decimal arithmetic on a big integer and a scale, the value being integer / 10^scale.
 * Parsing and both conversions from double build such pairs, and the constructor folds a negative
 * scale away, so later code can count on a scale of zero or more. Sums and comparisons first bring
 * both sides to the larger scale; rounding and division share one quotient helper that decides on
 * the remainder. The text forms all start from the scaled string, and the way back to double goes
 * through it too.
 */
#include "core/utils/decimal.h"

#include "core/utils/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

using BigInt = Decimal::BigInt;

// A negative scale is multiplied into the integer: 5 with scale -2 becomes 500 with scale 0.
// Callers rely on this and pass negative scales freely.
Decimal::Decimal(BigInt unscaled, int scale) : unscaled_(std::move(unscaled)), scale_(scale)
{
    if (scale_ < 0) {
        unscaled_ *= pow10(-scale_);
        scale_ = 0;
    }
}

// n must not be negative, since it ends up as a table index. The loop leaves at most 18, the
// table's last entry: 40 takes ten19 twice and then small[2].
BigInt Decimal::pow10(int n)
{
    BigInt r = 1;
    static const BigInt ten19("10000000000000000000");
    while (n >= 19) {
        r *= ten19;
        n -= 19;
    }
    static const qint64 small[] = {1LL,
                                   10LL,
                                   100LL,
                                   1000LL,
                                   10000LL,
                                   100000LL,
                                   1000000LL,
                                   10000000LL,
                                   100000000LL,
                                   1000000000LL,
                                   10000000000LL,
                                   100000000000LL,
                                   1000000000000LL,
                                   10000000000000LL,
                                   100000000000000LL,
                                   1000000000000000LL,
                                   10000000000000000LL,
                                   100000000000000000LL,
                                   1000000000000000000LL};
    r *= small[n];
    return r;
}

namespace {

// cpp_int reads a leading 0 as an octal prefix ("025" would be 21), so zeros go first.
BigInt fromDigits(const std::string& digits)
{
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return BigInt(0);
    return BigInt(digits.substr(first));
}

} // namespace

std::optional<Decimal> Decimal::parse(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    int fraction = 0;
    bool anyDigit = false;
    // isDigit also accepts digits of other scripts, so the bound of 128 keeps this to ASCII.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        digits.push_back(char(text[i].unicode()));
        anyDigit = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            digits.push_back(char(text[i].unicode()));
            ++fraction;
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        bool expDigit = false;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            exponent = exponent * 10 + (text[i].unicode() - '0');
            // Checked at each digit, so a long run of exponent digits is refused before it can
            // overflow.
            if (exponent > kMaxExponent)
                return std::nullopt;
            expDigit = true;
            ++i;
        }
        if (!expDigit)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    // Anything left over, a trailing blank included, refuses the whole text.
    if (i != n)
        return std::nullopt;
    BigInt value = fromDigits(digits);
    if (negative)
        value = -value;
    // "-12.50e1" gives the digits 1250, fraction 2 and exponent 1, so -1250 with scale 1, which is
    // -125.0. For "1e3" the scale is -3 and the constructor makes it 1000.
    return Decimal(value, int(fraction - exponent));
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Decimal();
    // Negative zero ends here as well and loses its sign.
    if (value == 0)
        return Decimal();
    const auto d = NumberText::decompose(value);
    BigInt unscaled = fromDigits(d.digits.toStdString());
    if (d.negative)
        unscaled = -unscaled;
    // value = 0.digits * 10^exponent = digits * 10^(exponent - k)
    return Decimal(unscaled, int(d.digits.size()) - d.exponent);
}

// Takes the IEEE 754 bits apart into mantissa * 2^exponent. Trailing zeros stay: 0.5 has field
// 1022, hence exponent -53, and comes out with scale 53.
Decimal Decimal::exactFromDouble(double value)
{
    if (!std::isfinite(value) || value == 0)
        return Decimal();
    quint64 bits;
    const double magnitude = std::fabs(value);
    std::memcpy(&bits, &magnitude, sizeof bits);
    quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    const int field = int((bits >> 52) & 0x7ff);
    int exponent;
    if (field != 0) {
        // Normal numbers have an implied leading bit that is not stored. Subnormals, with field 0,
        // lack it and share the fixed exponent -1074.
        mantissa += quint64(1) << 52;
        exponent = field - 1075;
    } else {
        exponent = -1074;
    }
    BigInt m(mantissa);
    Decimal result;
    if (exponent < 0) {
        // m * 2^-n == m * 5^n / 10^n
        BigInt five = boost::multiprecision::pow(BigInt(5), -exponent);
        result = Decimal(m * five, -exponent);
    } else {
        result = Decimal(m << exponent, 0);
    }
    return value < 0 ? -result : result;
}

// A smaller scale returns the value unchanged, so no digit is ever lost here.
Decimal Decimal::withScale(int scale) const
{
    if (scale <= scale_)
        return *this;
    return Decimal(unscaled_ * pow10(scale - scale_), scale);
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    const int s = std::max(a.scale_, b.scale_);
    return Decimal(a.withScale(s).unscaled_ + b.withScale(s).unscaled_, s);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    const int s = std::max(a.scale_, b.scale_);
    return Decimal(a.withScale(s).unscaled_ - b.withScale(s).unscaled_, s);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return Decimal(a.unscaled_ * b.unscaled_, a.scale_ + b.scale_);
}

// Compares values, not representations: 1.5 and 1.50 both become 150 at scale 2 and are equal.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    const int s = std::max(a.scale_, b.scale_);
    const BigInt x = a.withScale(s).unscaled_;
    const BigInt y = b.withScale(s).unscaled_;
    if (x < y)
        return std::strong_ordering::less;
    if (x > y)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

namespace {

// Rounds numerator / denominator (denominator > 0) to an integer.
BigInt roundQuotient(const BigInt& numerator, const BigInt& denominator, Decimal::Rounding mode)
{
    BigInt q = numerator / denominator; // truncates toward zero
    BigInt r = numerator % denominator; // sign of numerator
    if (r.is_zero())
        return q;
    // The sign comes from the numerator because q may already be 0: -1/2 truncates to 0, yet
    // rounding away from zero must give -1.
    const int sign = numerator.sign();
    const BigInt twice = abs(r) * 2;
    bool up = false; // away from zero
    switch (mode) {
    case Decimal::Rounding::HalfAwayFromZero:
        up = twice >= denominator;
        break;
    case Decimal::Rounding::HalfEven:
        // On an exact half only an odd quotient moves: 5/2 stays 2, 7/2 becomes 4.
        up = twice > denominator || (twice == denominator && (abs(q) % 2) == 1);
        break;
    case Decimal::Rounding::TowardZero:
        up = false;
        break;
    case Decimal::Rounding::AwayFromZero:
        up = true;
        break;
    case Decimal::Rounding::Floor:
        up = sign < 0;
        break;
    case Decimal::Rounding::Ceiling:
        up = sign > 0;
        break;
    }
    if (up)
        q += sign;
    return q;
}

} // namespace

Decimal Decimal::rounded(int scale, Rounding mode) const
{
    if (scale >= scale_)
        return withScale(scale);
    // A negative scale rounds left of the point: 125 at scale -1 is 125/10, rounded half away to
    // 13, and the constructor turns it back into 130.
    return Decimal(roundQuotient(unscaled_, pow10(scale_ - scale), mode), scale);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int scale, Rounding mode)
{
    if (b.isZero())
        throw std::domain_error("Decimal division by zero");
    // a/b * 10^scale = a.u * 10^(b.s - a.s + scale) / b.u
    BigInt num = a.unscaled_;
    BigInt den = b.unscaled_;
    // Scaling before the one division means rounding happens just once. For 1/3 at scale 2 the
    // shift is 2, and 100/3 gives 33, read as 0.33.
    const int shift = b.scale_ - a.scale_ + scale;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    // roundQuotient needs a positive denominator, and Floor and Ceiling read the direction from
    // the numerator's sign.
    if (den.sign() < 0) {
        num = -num;
        den = -den;
    }
    return Decimal(roundQuotient(num, den, mode), scale);
}

qint64 Decimal::toInt64() const
{
    const BigInt q = unscaled_ / pow10(scale_);
    static const BigInt maxV(std::numeric_limits<qint64>::max());
    static const BigInt minV(std::numeric_limits<qint64>::min());
    // The limits are compared as big integers, before the conversion to 64 bits.
    if (q > maxV)
        return std::numeric_limits<qint64>::max();
    if (q < minV)
        return std::numeric_limits<qint64>::min();
    return q.convert_to<qint64>();
}

double Decimal::toDouble() const
{
    // Through the decimal text, so the result is the double nearest to the exact value.
    // from_chars, unlike strtod, ignores the C locale's decimal separator.
    const QByteArray text = toScaledString().toLatin1();
    double out = 0;
    const auto res = std::from_chars(text.constData(), text.constData() + text.size(), out);
    // from_chars leaves `out` untouched in this case and does not tell which end was passed. A
    // magnitude below 1 can only have been too small, anything else too large.
    if (res.ec == std::errc::result_out_of_range) {
        // Below the smallest subnormal or above the largest double, as strtod gives.
        const bool tiny = boost::multiprecision::abs(unscaled_) < pow10(scale_);
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return sign() < 0 ? -magnitude : magnitude;
    }
    return out;
}

std::string Decimal::digitsOf(const BigInt& value)
{
    // Eighteen digits at a time; also spares us a false stringop warning of g++ 12 on cpp_int::str.
    static const BigInt chunk(quint64(1000000000000000000ULL));
    BigInt rest = boost::multiprecision::abs(value);
    std::vector<quint64> low;
    while (rest >= chunk) {
        BigInt q, r;
        boost::multiprecision::divide_qr(rest, chunk, q, r);
        low.push_back(r.convert_to<quint64>());
        rest = std::move(q);
    }
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, rest.convert_to<quint64>());
    std::string out(buf, res.ptr);
    // The lowest chunk was stored first, so they are read backwards. Each is padded to 18 digits;
    // without that, 10^18 + 5 would read "15".
    for (auto it = low.rbegin(); it != low.rend(); ++it) {
        res = std::to_chars(buf, buf + sizeof buf, *it);
        out.append(size_t(18 - (res.ptr - buf)), '0');
        out.append(buf, res.ptr);
    }
    return out;
}

QString Decimal::toScaledString() const
{
    std::string digits = digitsOf(unscaled_);
    if (scale_ > 0) {
        // Leaves a digit before the point: 5 with scale 3 is padded to "0005" and becomes "0.005".
        if (int(digits.size()) <= scale_)
            digits.insert(0, size_t(scale_ + 1 - digits.size()), '0');
        digits.insert(digits.size() - size_t(scale_), 1, '.');
    }
    QString out = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    if (unscaled_.sign() < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString Decimal::toString() const
{
    QString s = toScaledString();
    // Only fraction zeros may go; without this test 100 would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Rounding to a larger scale pads, so 1.5 with three digits gives "1.500".
QString Decimal::toFixed(int digits, Rounding mode) const
{
    const Decimal r = rounded(digits, mode);
    QString s = r.toScaledString();
    if (r.isZero() && s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    return s;
}
