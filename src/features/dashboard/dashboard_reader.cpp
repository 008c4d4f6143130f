// The shared readers: one implementation for the overview, member and goods/service answers.
#include "features/dashboard/dashboard_reader.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Two to the power 63, the first double above the qint64 range. The largest qint64 has no exact
// double, so integer() compares with this bound by >= before it casts.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Takes only 0 to 9. QChar::isDigit would also accept digits of other scripts, which digitsValue
// would turn into wrong numbers. The caller checks the length first, because at() needs an index
// inside the text.
bool asciiDigits(const QString& text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    }
    return true;
}

// Expects characters that asciiDigits has passed. "2024" builds up as 2, 20, 202, 2024.
int digitsValue(const QString& text, qsizetype from, qsizetype count)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i)
        v = v * 10 + (text.at(i).unicode() - u'0');
    return v;
}

} // namespace

void DashboardReader::fail(const QString& message)
{
    throw DashboardFormatError(message);
}

JsonMap DashboardReader::object(const Json& value, const QString& path) const
{
    // Keys of a decoded object are always texts here, so the field-name check cannot fail.
    if (!value.isMap())
        fail(path + u" must be an object."_s);
    return value.mapValue().shallowCopy();
}

JsonList DashboardReader::array(const Json& value, const QString& path) const
{
    if (!value.isList())
        fail(path + u" must be an array."_s);
    return value.listValue();
}

QString DashboardReader::text(const Json& value, const QString& path) const
{
    if (!value.isString())
        fail(path + u" must be a string."_s);
    return value.stringValue();
}

// Gives nothing for a value that is no number, but may give an infinity, so both callers test for
// a finite result themselves.
std::optional<double> DashboardReader::numericValue(const Json& value) const
{
    if (value.isInt())
        return double(value.intValue());
    if (value.isReal())
        return value.realValue();
    if (value.isString() && numbers_ == Numbers::textsAllowed) {
        static const QRegularExpression decimal(u"^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"_s);
        const QString t = value.stringValue().trimmed();
        if (!decimal.match(t).hasMatch())
            return std::nullopt;
        bool ok = false;
        const double d = t.toDouble(&ok);
        // An exponent beyond the range of a double is no finite number.
        if (!ok && !std::isinf(d))
            return std::nullopt;
        return d;
    }
    return std::nullopt;
}

double DashboardReader::number(const Json& value, const QString& path) const
{
    const std::optional<double> v = numericValue(value);
    if (!v || !std::isfinite(*v))
        fail(path + u" must be a finite number."_s);
    return *v;
}

qint64 DashboardReader::integer(const Json& value, const QString& path, qint64 minimum) const
{
    // fail does not return, so code after a refuse() call can rely on the condition it tested.
    const auto refuse = [&] {
        fail(path + u" must be an integer greater than or equal to "_s + QString::number(minimum) + u'.');
    };
    // Whole numbers skip the way through double, which would round large ones: 9007199254740993
    // would become 9007199254740992.
    if (value.isInt()) {
        if (value.intValue() < minimum)
            refuse();
        return value.intValue();
    }
    // A whole real or, for the overview, a numeric text: 12.0 and "12" are 12.
    const bool textAllowed = value.isString() && numbers_ == Numbers::textsAllowed;
    if (!value.isReal() && !textAllowed)
        refuse();
    const std::optional<double> v = numericValue(value);
    // The tests run from left to right and must all come before the cast, which is undefined for a
    // value outside the qint64 range. 12.5 fails because its floor is 12.
    if (!v || !std::isfinite(*v) || std::floor(*v) != *v || *v >= kTwoTo63 || *v < double(minimum))
        refuse();
    return qint64(*v);
}

QDate DashboardReader::dateOfText(const QString& text, const QString& path)
{
    // The length is tested first so that the fixed positions exist. "2024-5-01" has nine
    // characters and stops here.
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-' || !asciiDigits(text, 0, 4)
        || !asciiDigits(text, 5, 2) || !asciiDigits(text, 8, 2))
        fail(path + u" must use YYYY-MM-DD format."_s);
    const int year = digitsValue(text, 0, 4);
    const QDate d(year, digitsValue(text, 5, 2), digitsValue(text, 8, 2));
    // The right form is not enough: "2023-02-29" gets this far and is refused because that year
    // has no 29 February.
    if (year == 0 || !d.isValid())
        fail(path + u" is not a valid calendar date."_s);
    return d;
}

QDate DashboardReader::date(const Json& value, const QString& path) const
{
    if (!value.isString())
        fail(path + u" must be a YYYY-MM-DD string."_s);
    return dateOfText(value.stringValue(), path);
}

QString DashboardReader::timestamp(const Json& value, const QString& path, Timestamp kind)
{
    if (!value.isString())
        fail(path + u" must be a string."_s);
    const QString t = value.stringValue();
    const QString notIso = path + u" must be an ISO timestamp with a time zone."_s;
    const QString notValid = path + u" is not a valid timestamp."_s;
    // The loose kind asks only for a date, a T, some text and a zone at the end; Qt's own ISO
    // parser then judges the time in between.
    if (kind == Timestamp::loose) {
        static const QRegularExpression loose(u"^([0-9]{4}-[0-9]{2}-[0-9]{2})T.+(?:Z|[+-][0-9]{2}:[0-9]{2})$"_s);
        const QRegularExpressionMatch m = loose.match(t);
        if (!m.hasMatch())
            fail(notIso);
        // Called only for its checks; the day it returns is not needed.
        dateOfText(m.captured(1), path);
        if (!QDateTime::fromString(t, Qt::ISODateWithMs).isValid())
            fail(notValid);
        return t;
    }
    // A fraction of a second may have any length. It is not captured, so it plays no part in the
    // checks below, yet it stays in the returned text.
    static const QRegularExpression strict(
        u"^([0-9]{4}-[0-9]{2}-[0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})$"_s);
    const QRegularExpressionMatch m = strict.match(t);
    if (!m.hasMatch())
        fail(notIso);
    const QDate day = dateOfText(m.captured(1), path);
    const int hours = m.captured(2).toInt(), minutes = m.captured(3).toInt(), seconds = m.captured(4).toInt();
    const QString zone = m.captured(5);
    int offset = 0;
    if (zone != u"Z"_s) {
        const int zh = zone.mid(1, 2).toInt(), zm = zone.mid(4, 2).toInt();
        if (zh > 23 || zm > 59)
            fail(notValid);
        // The sign covers hours and minutes alike: "-03:30" gives -(3 * 3600 + 30 * 60) = -12600
        // seconds. For "Z" the offset stays 0.
        offset = (zone.at(0) == u'-' ? -1 : 1) * (zh * 3600 + zm * 60);
    }
    // A leap second written as 60 is refused too, since QTime has no such second.
    if (hours > 23 || minutes > 59 || seconds > 59)
        fail(notValid);
    // Every part is checked above; the moment itself must exist in that zone.
    const QDateTime moment(day, QTime(hours, minutes, seconds), QTimeZone(offset));
    if (!moment.isValid())
        fail(notValid);
    return t;
}

void DashboardReader::checkRange(const QDate& begin, const QDate& end, const QString& label)
{
    // daysTo leaves out the first day: 1 to 31 January gives 30, which is the longest range
    // allowed. An invalid date would give 0 and pass, so callers must validate both days first.
    const qint64 days = begin.daysTo(end);
    if (days < 0)
        fail(label + u" EndDate must not be before BeginDate."_s);
    if (days > 30)
        fail(label + u" date range must contain no more than 31 days."_s);
}

QDate DashboardReader::requestDay(const QDateTime& dateTime)
{
    // Takes the day as the QDateTime shows it in its own time zone, without converting. QDate
    // itself can hold negative years and years above 9999, hence the bounds.
    const QDate d = dateTime.date();
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        fail(u"Request dates must use a four-digit year."_s);
    return d;
}

// Unlike DashboardPageRequest::days, this sets no limit at today, so a range may end in the
// future.
std::pair<QDate, QDate> DashboardReader::requestDays(const QDateTime& beginDate, const QDateTime& endDate,
                                                     const QString& shopId)
{
    if (blank(shopId))
        fail(u"ShopID must not be empty."_s);
    const QDate begin = requestDay(beginDate);
    const QDate end = requestDay(endDate);
    checkRange(begin, end, u"Request"_s);
    return {begin, end};
}

DashboardReader::Scope DashboardReader::scope(const JsonMap& result) const
{
    Scope s;
    s.shopId = text(result.value(u"ShopID"_s), u"Result.ShopID"_s);
    if (blank(s.shopId))
        fail(u"Result.ShopID must not be empty."_s);
    // Both days are read before the range is checked, so a malformed date is reported under its
    // own field and not as a bad range.
    s.begin = date(result.value(u"BeginDate"_s), u"Result.BeginDate"_s);
    s.end = date(result.value(u"EndDate"_s), u"Result.EndDate"_s);
    checkRange(s.begin, s.end, u"Result"_s);
    return s;
}

std::pair<qint64, qint64> DashboardReader::paging(const JsonMap& result) const
{
    const qint64 page = integer(result.value(u"Page"_s), u"Result.Page"_s, 1);
    const qint64 pageSize = integer(result.value(u"PageSize"_s), u"Result.PageSize"_s, 1);
    if (pageSize > 100)
        fail(u"Result.PageSize must not exceed 100."_s);
    return {page, pageSize};
}

QStringList DashboardReader::keptSections(const QStringList& have, const QStringList& allowed)
{
    QStringList kept;
    for (const QString& key : have) {
        if (allowed.contains(key))
            kept.append(key);
    }
    return kept;
}

bool DashboardReader::inCatalogOrder(const QStringList& requested, const QStringList& catalog, QStringList* ordered)
{
    // The set merges repeats, so the sizes compare distinct keys. With a catalog of A, B, C, a
    // request of B, A, B gives A, B and true; A, X gives false, with A still left in `ordered`.
    const QSet<QString> wanted(requested.begin(), requested.end());
    ordered->clear();
    for (const QString& key : catalog) {
        if (wanted.contains(key))
            ordered->append(key);
    }
    return ordered->size() == wanted.size();
}
