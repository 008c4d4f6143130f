/*
 * Pure calculations on prices, hours, bookings, date ranges and remark text, each working from its
 * arguments alone with no state kept between calls. Prices pass through single precision before
 * rounding, and a total is built on that rounded text. Bookings and date ranges are compared or
 * returned as milliseconds since the epoch, with calendar steps such as a month's start taken in
 * local time. Input that cannot be read mostly yields an empty or skipped result; a preset index
 * out of range throws.
 */
#include "features/service/widgets/service_logic.h"

#include "core/model/j.h"
#include "core/utils/decimal.h"
#include "core/utils/fmt.h"

#include <QRegularExpression>
#include <stdexcept>

using namespace Qt::StringLiterals;

QString ServiceLogic::floatFixed(double value)
{
    return Fmt::fixed(Json(double(float(value))));
}

QString ServiceLogic::addBookTotal(const QString& quantityText, const QString& priceText)
{
    const float price = float(J::dbl(Json(priceText)));
    if (price == 0.0f)
        return Fmt::fixed(Json(0.0));
    // The shown price is exact cents; a product of doubles through a single would lose cents of
    // large quantities, so the total is worked out on the shown price itself.
    const std::optional<Decimal> shown = Decimal::parse(floatFixed(price));
    const qint64 quantity = J::integer(Json(quantityText));
    // A shown price that does not parse falls back to a default Decimal. A shown 19.90 times 3
    // gives 59.70.
    return (shown.value_or(Decimal()) * Decimal(quantity)).toFixed(2);
}

std::array<bool, 24> ServiceLogic::hourOccupancy(const ServiceEmployeeModel& employee)
{
    std::array<bool, 24> busy{};
    for (int hour = 0; hour < 24; ++hour) {
        // The hour is padded to two digits, so hour 7 reads HH07; a missing field leaves its hour
        // unmarked by this step.
        const QString key = u"HH"_s + QString::number(hour).rightJustified(2, u'0');
        if (!employee.has(key))
            continue;
        const qint64 minutes = employee.integer(key);
        if (minutes <= 0)
            continue;
        // Rounds up to whole hours: 90 minutes at hour 9 give (90 + 59) / 60 = 2, marking hours 9
        // and 10.
        const qint64 hours = (minutes + 59) / 60;
        const qint64 last = std::min<qint64>(23, hour + hours - 1);
        for (qint64 h = hour; h <= last; ++h)
            busy[size_t(h)] = true;
    }
    return busy;
}

namespace {

bool cancelled(const BookManagerModel& booking)
{
    // A cancelled booking is known by its status text alone, in Chinese or either English
    // spelling; any other text still holds its time.
    const QString status = booking.STATUSNAME();
    return status == u"已取消"_s || status.compare(u"Canceled"_s, Qt::CaseInsensitive) == 0
        || status.compare(u"Cancelled"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<BookManagerModel> ServiceLogic::overlappingBooking(const QList<BookManagerModel>& bookings,
                                                                 const QDateTime& start, qint64 minutes)
{
    const qint64 from = start.toMSecsSinceEpoch();
    const qint64 to = from + std::max<qint64>(minutes, 1) * 60'000;
    for (const BookManagerModel& booking : bookings) {
        if (cancelled(booking))
            continue;
        const std::optional<QDateTime> at = Fmt::tryLongToDate(booking.SERVICETIME());
        if (!at)
            continue;
        const qint64 begin = at->toMSecsSinceEpoch();
        const qint64 end = begin + std::max<qint64>(booking.SERVICEMINUTE(), 1) * 60'000;
        // Both spans are half-open, so a booking from 10:00 to 11:00 does not clash with a new one
        // starting at 11:00.
        if (from < end && begin < to)
            return booking;
    }
    return std::nullopt;
}

qint64 ServiceLogic::newBookingMinutes(const QList<BookManagerModel>& bookings, const QString& goodsId)
{
    // An empty id would match bookings that have no item, so it goes straight to the default
    // length.
    if (!goodsId.isEmpty())
        for (const BookManagerModel& booking : bookings)
            if (booking.GOODSID() == goodsId && booking.SERVICEMINUTE() > 0)
                return booking.SERVICEMINUTE();
    return kUnknownBookingMinutes;
}

QString ServiceLogic::bookVipName(const BookManagerModel& booking)
{
    return booking.NAME() + u'[' + booking.VIPCODE() + u']';
}

QString ServiceLogic::bookServiceTime(const Json& serviceTime)
{
    if (serviceTime.isNull() || J::str(serviceTime).isEmpty())
        return QString();
    const std::optional<QDateTime> t = Fmt::tryLongToDate(serviceTime);
    return t ? Fmt::format(*t, u"yyyy-MM-dd HH:mm"_s) : QString();
}

QDateTime ServiceLogic::addMonth(const QDateTime& t)
{
    const QDate d = t.date();
    const int year = d.month() == 12 ? d.year() + 1 : d.year();
    const int month = d.month() == 12 ? 1 : d.month() + 1;
    // The day is clamped to the target month: 31 January 2023 becomes 28 February, while 31
    // December becomes 31 January of the next year.
    const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
    return QDateTime(QDate(year, month, day), t.time());
}

qint64 ServiceLogic::secMs(const QDateTime& t)
{
    return (t.toMSecsSinceEpoch() / 1000) * 1000;
}

QString ServiceLogic::quotedShopId(const QString& shopId)
{
    return u'\'' + shopId + u'\'';
}

namespace {

// Fixed spans of 24-hour days, so a range across a daylight-saving change ends at another
// wall-clock time.
constexpr qint64 kWeekMs = 604800000;
constexpr qint64 kThirtyDaysMs = 2592000000;

qint64 monthStartMs(const QDateTime& now)
{
    const QDate d = now.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)).toMSecsSinceEpoch();
}

void checkPreset(int index)
{
    if (index < 0 || index > 3)
        throw std::invalid_argument("index");
}

} // namespace

std::pair<qint64, qint64> ServiceLogic::monthAddRange(int index, const QDateTime& now)
{
    checkPreset(index);
    const qint64 n = secMs(now);
    switch (index) {
    case 1:
        return {n - kWeekMs, n};
    case 2:
        return {monthStartMs(now), n};
    case 3:
        return {n - kThirtyDaysMs, n};
    default:
        // Preset 0 gives both ends the same instant.
        return {n, n};
    }
}

std::pair<qint64, qint64> ServiceLogic::futureRange(int index, const QDateTime& now)
{
    checkPreset(index);
    const qint64 n = secMs(now);
    switch (index) {
    case 1:
        return {n, n + kWeekMs};
    case 2: {
        const QDate d = now.date();
        const QDate next = QDate(d.year(), d.month(), 1).addMonths(1);
        // One second before the next month's midnight: in February 2024 the range ends on the 29th
        // at 23:59:59.
        return {monthStartMs(now), QDateTime(next, QTime(0, 0)).toMSecsSinceEpoch() - 1000};
    }
    case 3:
        return {n, n + kThirtyDaysMs};
    default:
        return {n, n};
    }
}

QString ServiceLogic::visitGroupKey(const Json& value)
{
    static const QRegularExpression ymd(u"^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"_s);
    const QRegularExpressionMatch m = ymd.match(value.isNull() ? QString() : J::str(value));
    if (!m.hasMatch())
        return QString();
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    // Counting on from 1 January rolls over excess values: 2024-2-30 goes to 1 February plus 29
    // days, 2024-03-01.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    // QDate has no year 0, so such a text ends here as an empty key.
    if (!date.isValid())
        return QString();
    static const QStringList weekdays = {u"星期一"_s, u"星期二"_s, u"星期三"_s, u"星期四"_s,
                                         u"星期五"_s, u"星期六"_s, u"星期日"_s};
    return date.toString(u"yyyy-MM-dd"_s) + u' ' + weekdays.at(date.dayOfWeek() - 1);
}

qint64 ServiceLogic::localDayMs(const QDate& day)
{
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

QString ServiceLogic::visitRemark(const QString& oldText, int selectionStart, int selectionEnd, const QString& newText)
{
    if (newText.size() <= kRemarkLimit)
        return newText;
    int s = selectionStart, e = selectionEnd;
    // Without a known selection the change is taken as an insertion at the end.
    if (s < 0 || e < 0)
        s = e = int(oldText.size());
    if (s > e)
        std::swap(s, e);
    const int kept = int(oldText.size()) - (e - s); // what stays of the old text
    const int inserted = int(newText.size()) - kept;
    const int room = kRemarkLimit - kept;
    // The old text stays, cut to the limit, when the kept part already fills it or the selection
    // does not match the new text.
    if (room <= 0 || inserted < 0 || s > newText.size())
        return oldText.size() <= kRemarkLimit ? oldText : oldText.left(kRemarkLimit);
    // Pasting 5 characters at 100 into 198 leaves room for 2: the first 102 characters plus the 98
    // after the paste make 200.
    return newText.left(s + std::min(room, inserted)) + newText.mid(s + inserted);
}
