#include "features/service/widgets/service_logic.h"

#include "core/model/j.h"
#include "core/utils/decimal.h"
#include "core/utils/fmt.h"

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
    return (shown.value_or(Decimal()) * Decimal(quantity)).toFixed(2);
}

std::array<bool, 24> ServiceLogic::hourOccupancy(const ServiceEmployeeModel& employee)
{
    std::array<bool, 24> busy{};
    for (int hour = 0; hour < 24; ++hour) {
        const QString key = u"HH"_s + QString::number(hour).rightJustified(2, u'0');
        if (!employee.has(key))
            continue;
        const qint64 minutes = employee.integer(key);
        if (minutes <= 0)
            continue;
        const qint64 hours = (minutes + 59) / 60;
        const qint64 last = std::min<qint64>(23, hour + hours - 1);
        for (qint64 h = hour; h <= last; ++h)
            busy[size_t(h)] = true;
    }
    return busy;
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
    const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
    return QDateTime(QDate(year, month, day), t.time());
}
