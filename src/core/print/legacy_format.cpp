/*
 * Turns loosely typed JSON values into receipt text and local dates. toDate does the sorting:
 * numbers and number text are taken as epoch milliseconds, other text goes to the date parser, and
 * d and dt format the result. A value that gives no date becomes the empty text there.
 */
#include "core/print/legacy_format.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"

#include <cmath>

namespace {

std::optional<QDateTime> fromMillis(double ms)
{
    if (!std::isfinite(ms) || std::fabs(ms) > double(Fmt::kMaxEpochMs))
        return std::nullopt;
    // Beyond the range of representable dates there is no date.
    return Fmt::tryLongToDate(Json(std::trunc(ms)));
}

} // namespace

QString LegacyFormat::s(const Json& value)
{
    return value.isNull() ? QString() : J::str(value);
}

QString LegacyFormat::f2(const Json& value)
{
    return Fmt::money(value);
}

std::optional<QDateTime> LegacyFormat::toDate(const QDateTime& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toLocalTime();
}

std::optional<QDateTime> LegacyFormat::toDate(const Json& value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.isInt())
        return Fmt::tryLongToDate(value);
    if (value.isReal())
        return fromMillis(value.realValue());
    if (value.isDecimal())
        return fromMillis(value.decimalValue().toDouble());
    const QString text = J::str(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Numbers are tried before dates, so "20240101" is read as milliseconds, a few hours into
    // 1970, and not as a day.
    const double ms = text.toDouble(&ok);
    if (ok)
        return fromMillis(ms);
    return Fmt::parse(text);
}

QString LegacyFormat::d(const Json& value)
{
    const auto date = toDate(value);
    return date ? Fmt::dateToDateStr(*date) : QString();
}

QString LegacyFormat::dt(const Json& value)
{
    const auto date = toDate(value);
    return date ? Fmt::dateToDateTimeStr(*date) : QString();
}
