#pragma once

#include <QString>
#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <optional>
#include <string>

// Exact decimal: an arbitrary-precision unscaled integer and a count of decimal digits.
// Payment and purchase arithmetic and the exact forms of Fmt rest on it.
class Decimal
{
public:
    using BigInt = boost::multiprecision::cpp_int;

    enum class Rounding {
        HalfAwayFromZero,
        HalfEven,
        TowardZero, // truncation
        AwayFromZero,
        Floor,
        Ceiling,
    };

    Decimal() = default;
    Decimal(int value) : unscaled_(value) {}
    Decimal(qint64 value) : unscaled_(value) {}
    Decimal(BigInt unscaled, int scale);

    // A decimal literal: optional sign, digits with an optional fraction, optional exponent of
    // at most kMaxExponent. Surrounding white space is not accepted here; callers trim.
    static std::optional<Decimal> parse(QStringView text);
    // Enough for the text of any double (4.9e-324, 1.8e308). A larger exponent asks for an
    // absurd count of digits ("1e99999") and is no amount.
    static constexpr int kMaxExponent = 324;
    // The decimal named by the double's shortest round-trip text; 0 for NaN and infinities.
    static Decimal fromDouble(double value);
    // The double's binary value with no rounding at all; 0 for NaN and infinities.
    static Decimal exactFromDouble(double value);

    const BigInt& unscaled() const { return unscaled_; }
    int scale() const { return scale_; }
    int sign() const { return unscaled_.sign(); }
    bool isZero() const { return unscaled_.is_zero(); }

    Decimal operator-() const { return Decimal(-unscaled_, scale_); }
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    // a / b rounded to the given scale; b must not be zero.
    static Decimal divide(const Decimal& a, const Decimal& b, int scale, Rounding mode = Rounding::HalfAwayFromZero);

    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

    Decimal abs() const { return sign() < 0 ? -*this : *this; }
    Decimal rounded(int scale, Rounding mode = Rounding::HalfAwayFromZero) const;
    Decimal truncated() const { return rounded(0, Rounding::TowardZero); }
    Decimal floor() const { return rounded(0, Rounding::Floor); }
    Decimal ceil() const { return rounded(0, Rounding::Ceiling); }
    // Integer part toward zero; saturates outside the 64-bit range.
    qint64 toInt64() const;
    double toDouble() const;

    // Plain digits without exponent and without trailing fraction zeros: 12.50 gives "12.5".
    QString toString() const;
    // Exactly `digits` decimals, rounded with the given mode; no sign before a zero result.
    QString toFixed(int digits, Rounding mode = Rounding::HalfAwayFromZero) const;
    // The unscaled digits with the point placed by the scale, trailing zeros kept.
    QString toScaledString() const;

    static BigInt pow10(int n);
    // Decimal digits of the magnitude, no sign: 0 gives "0".
    static std::string digitsOf(const BigInt& value);

private:
    Decimal withScale(int scale) const; // only to a larger scale
    BigInt unscaled_ = 0;
    int scale_ = 0;
};
