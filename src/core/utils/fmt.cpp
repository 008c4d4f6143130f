#include "core/utils/fmt.h"

#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/utils/no_figure.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using BigInt = Decimal::BigInt;

namespace {

// round(e * 10^t) for a non-negative exact value e, ties to even.
BigInt scaledHalfEven(const Decimal& e, int t)
{
    const int s = e.scale();
    if (t >= s)
        return e.unscaled() * Decimal::pow10(t - s);
    const BigInt den = Decimal::pow10(s - t);
    BigInt q = e.unscaled() / den;
    const BigInt twice = (e.unscaled() % den) * 2;
    if (twice > den || (twice == den && (q & 1) != 0))
        q += 1;
    return q;
}

// Integer digits with a point before the last `digits` of them, zero-padded to digits + 1.
QString placePoint(const BigInt& q, int digits)
{
    std::string text = Decimal::digitsOf(q);
    if (int(text.size()) < digits + 1)
        text.insert(0, size_t(digits + 1 - int(text.size())), '0');
    if (digits > 0)
        text.insert(text.size() - size_t(digits), 1, '.');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString nonFiniteText(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

QString fixedOf(double x, int digits)
{
    if (!std::isfinite(x))
        return nonFiniteText(x);
    digits = std::max(digits, 0);
    const QString body = placePoint(scaledHalfEven(Decimal::exactFromDouble(std::fabs(x)), digits), digits);
    return std::signbit(x) ? QLatin1Char('-') + body : body;
}

void dropTrailingZeros(QString& text)
{
    if (!text.contains(QLatin1Char('.')))
        return;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
}

const QString& datePattern()
{
    static const QString p = QStringLiteral("yyyy-MM-dd");
    return p;
}

const QString& dateTimePattern()
{
    static const QString p = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return p;
}

} // namespace

namespace {

// A number no figure can stand for: not finite, or at or beyond what a page shows (J::amount's
// limit), as a number or as text ("Infinity", "NaN", "1e400", "9223372036854775807"). A text
// without a number, like anything that is no number, keeps its lenient zero as J::dbl reads it.
bool beyondFigures(const Json& value)
{
    switch (value.type()) {
    case Json::Type::Int:
    case Json::Type::Real:
    case Json::Type::Decimal:
        return !J::amount(value);
    case Json::Type::String:
        break;
    default:
        return false;
    }
    if (J::amount(value))
        return false;
    static const QRegularExpression nonFinite(QStringLiteral("^\\s*[+-]?(inf|nan)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString text = value.stringValue();
    if (nonFinite.match(text).hasMatch())
        return true;
    // The digits before the point and the exponent decide; a tiny number is no overflow.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?0*(\\d*)(?:\\.\\d*)?(?:[eE]([+-]?\\d+))?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || m.captured(0).trimmed().isEmpty())
        return false;
    const qsizetype whole = m.captured(1).size();
    const qint64 exponent = m.captured(2).isEmpty() ? 0 : std::clamp(m.captured(2).toLongLong(), -100000LL, 100000LL);
    return whole > 0 && whole + exponent > 13;
}

} // namespace

QString Fmt::fixed(const Json& value, int digits)
{
    return beyondFigures(value) ? kNoFigure : fixedOf(J::dbl(value), digits);
}

QString Fmt::money(const Json& value)
{
    return fixed(value, 2);
}

QString Fmt::shownMoney(const Json& value)
{
    return J::amount(value) ? money(value) : kNoAmount;
}

QString Fmt::shownInteger(const Json& value)
{
    return J::amount(value) ? zi(value) : kNoAmount;
}

bool Fmt::isNoFigure(const Json& value)
{
    return beyondFigures(value);
}

QString Fmt::shownG(const Json& value, int precision)
{
    return beyondFigures(value) ? kNoFigure : g(value, precision);
}

QString Fmt::g(const Json& value, int precision)
{
    const double x = J::dbl(value);
    if (std::isnan(x))
        return QStringLiteral("nan");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (x == 0)
        return std::signbit(x) ? QStringLiteral("-0") : QStringLiteral("0");
    const int p = precision <= 0 ? 1 : precision;

    // Exponential form with p significant digits, correctly rounded from the exact value.
    const Decimal exact = Decimal::exactFromDouble(std::fabs(x));
    int exponent = int(Decimal::digitsOf(exact.unscaled()).size()) - 1 - exact.scale();
    BigInt q = scaledHalfEven(exact, p - 1 - exponent);
    if (q >= Decimal::pow10(p)) { // 9.99.. rounded up to 10.0..
        q /= 10;
        ++exponent;
    }

    QString out;
    if (exponent >= -4 && exponent < p) {
        out = fixedOf(x, p - 1 - exponent);
        dropTrailingZeros(out);
        return out;
    }
    out = placePoint(q, p - 1);
    dropTrailingZeros(out);
    if (x < 0)
        out.prepend(QLatin1Char('-'));
    out += QLatin1Char('e');
    out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    return out;
}

namespace {

// x's exact value times 10^digits, rounded half away from zero, in 128-bit integers: a price or
// a line total of a sale is rounded this way many times a frame, and the big integers of the
// general path cost a thousand times more. None when the result could leave 64 bits.
std::optional<qint64> roundedUnits(double x, int digits)
{
    constexpr int kMaxDigits = 6;
    if (digits < 0 || digits > kMaxDigits || !std::isfinite(x))
        return std::nullopt;
    quint64 bits;
    const double magnitude = std::fabs(x);
    std::memcpy(&bits, &magnitude, sizeof bits);
    quint64 mantissa = bits & ((quint64(1) << 52) - 1);
    const int field = int((bits >> 52) & 0x7ff);
    int exponent = -1074;
    if (field != 0) {
        mantissa += quint64(1) << 52;
        exponent = field - 1075;
    }
    // magnitude * 10^digits = mantissa * 10^digits * 2^exponent, below 2^73 before the shift.
    static constexpr quint64 kPow10[kMaxDigits + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const unsigned __int128 scaled = (unsigned __int128)mantissa * kPow10[digits];
    unsigned __int128 units;
    if (exponent >= 0) {
        if (exponent > 40)
            return std::nullopt;
        units = scaled << exponent;
    } else if (-exponent >= 100) {
        units = 0; // below 2^-27 of a unit: nowhere near a half
    } else {
        const int shift = -exponent;
        units = scaled >> shift;
        const unsigned __int128 rest = scaled - (units << shift);
        if (rest >= ((unsigned __int128)1 << (shift - 1)))
            ++units;
    }
    if (units > (unsigned __int128)std::numeric_limits<qint64>::max())
        return std::nullopt;
    return x < 0 ? -qint64(units) : qint64(units);
}

} // namespace

Decimal Fmt::roundDecimal(int digits, double x)
{
    if (!std::isfinite(x))
        return Decimal();
    if (const auto units = roundedUnits(x, digits))
        return Decimal(BigInt(*units), digits);
    return Decimal::exactFromDouble(x).rounded(digits, Decimal::Rounding::HalfAwayFromZero);
}

double Fmt::round(double x)
{
    // Below 2^53 the units are exact in a double, and one division is the nearest double to
    // units / 100.
    constexpr qint64 kExact = qint64(1) << 53;
    const std::optional<qint64> units = roundedUnits(x, 2);
    if (units && std::llabs(*units) < kExact)
        return double(*units) / 100.0;
    return roundDecimal(2, x).toDouble();
}

QString Fmt::trimZero(const Json& value, int digits)
{
    const Decimal r = roundDecimal(digits, J::dbl(value));
    QString text = r.toFixed(std::max(digits, 0), Decimal::Rounding::HalfAwayFromZero);
    dropTrailingZeros(text);
    return text;
}

Decimal Fmt::toDecimal(const Json& value)
{
    switch (value.type()) {
    case Json::Type::Null:
        return Decimal();
    case Json::Type::Decimal:
        return value.decimalValue();
    case Json::Type::Int:
        return Decimal(value.intValue());
    case Json::Type::Real:
        return Decimal::fromDouble(value.realValue());
    case Json::Type::String:
        if (const auto d = Decimal::parse(value.stringValue().trimmed()))
            return *d;
        break;
    default:
        break;
    }
    return Decimal::fromDouble(J::dbl(value));
}

namespace {

// Whether a count's value has digits a 64-bit integer holds. At or beyond its limits, Infinity and
// NaN, J::integer answers the limit or 0, which a page would show as a figure.
bool holdsInteger(const Json& value)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    switch (value.type()) {
    case Json::Type::Int:
        return value.intValue() != kMax && value.intValue() != kMin;
    case Json::Type::Real: {
        const double d = value.realValue();
        return std::isfinite(d) && std::fabs(std::trunc(d)) < 9.2e18;
    }
    case Json::Type::Decimal:
        return value.decimalValue().abs() < Decimal(kMax);
    case Json::Type::String: {
        static const QRegularExpression notFinite(QStringLiteral("^\\s*[+-]?(inf(inity)?|nan)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?(\\d+)"));
        const QString& text = value.stringValue();
        if (notFinite.match(text).hasMatch())
            return false;
        const auto m = digits.match(text);
        if (!m.hasMatch())
            return true; // no number at all reads as 0, as ever
        const QStringView whole = m.capturedView(1);
        qsizetype lead = 0;
        while (lead + 1 < whole.size() && whole.at(lead) == u'0')
            ++lead;
        // 19 digits reach 9223372036854775807; the exponent form is read as a real.
        const double d = J::dbl(value);
        return whole.size() - lead < 19 && std::isfinite(d) && std::fabs(d) < 9.2e18;
    }
    default:
        return true;
    }
}

} // namespace

QString Fmt::zi(const Json& value)
{
    if (!holdsInteger(value))
        return kNoFigure;
    return QString::number(J::integer(value));
}

std::optional<QDateTime> Fmt::tryLongToDate(const Json& value)
{
    const qint64 ms = J::integer(value);
    if (ms > kMaxEpochMs || ms < -kMaxEpochMs)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDateTime Fmt::longToDate(const Json& value)
{
    const qint64 ms = J::integer(value);
    if (ms > kMaxEpochMs || ms < -kMaxEpochMs)
        throw std::out_of_range("epoch milliseconds out of range: " + std::to_string(ms));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QString Fmt::longToDateStr(const Json& value)
{
    return dateToDateStr(longToDate(value));
}

QString Fmt::longToDateTimeStr(const Json& value)
{
    return dateToDateTimeStr(longToDate(value));
}

QString Fmt::tryLongToDateStr(const Json& value)
{
    const auto date = tryLongToDate(value);
    return date ? dateToDateStr(*date) : QString();
}

QString Fmt::tryLongToDateTimeStr(const Json& value)
{
    const auto date = tryLongToDate(value);
    return date ? dateToDateTimeStr(*date) : QString();
}

QString Fmt::dateToDateStr(const QDateTime& date)
{
    return format(date, datePattern());
}

QString Fmt::dateToDateTimeStr(const QDateTime& date)
{
    return format(date, dateTimePattern());
}

QString Fmt::format(const QDateTime& date, const QString& pattern)
{
    return QLocale::c().toString(date, pattern);
}

QString Fmt::displayDate(const QDateTime& date, const S& set)
{
    const QString name = set.localeName();
    if (name.startsWith(QLatin1String("en")))
        return QLocale(name).toString(date, QStringLiteral("MMM d, yyyy"));
    return format(date, datePattern());
}

QDateTime Fmt::startOfDay(const QDateTime& date)
{
    return QDateTime(date.date(), QTime(0, 0), Qt::LocalTime);
}

std::optional<QDateTime> Fmt::parse(const QString& text)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        s[blank] = QLatin1Char('T');

    // Qt's own ISO reader also takes "2024/01/05" and other near misses, so the form is checked
    // here: date, optional time with seconds and fraction, optional "Z" or offset.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                                                       "(?:[Tt](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
                                                       "([Zz]|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));
    const auto m = iso.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [&m](int group) { return m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    int ms = 0;
    if (m.hasCaptured(7)) // fraction of a second, to the millisecond
        ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.hasCaptured(4) ? number(4) : 0, m.hasCaptured(5) ? number(5) : 0,
                     m.hasCaptured(6) ? number(6) : 0, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime result;
    if (!m.hasCaptured(8)) {
        result = QDateTime(date, time, Qt::LocalTime);
    } else if (m.captured(8).compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        const int hours = number(10);
        const int minutes = m.hasCaptured(11) ? number(11) : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        result = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}
