/*
 * Passes keyed text and rates through posMoney() so that sums and products are made in Decimal,
 * and derives dates from one clock that can be replaced.
 */
#include "features/vip_recharge/recharge_calc.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

#include <cmath>

using namespace Qt::StringLiterals;

bool RechargeCalc::isZero(const QString& text)
{
    // NaN is sorted out first, so the result does not depend on what posMoney() makes of it.
    if (std::isnan(J::dbl(Json(text))))
        return false;
    return posMoney(Json(text)).isZero();
}

QString RechargeCalc::total(const QString& pay, const QString& gift)
{
    // Exact, so 131,072.01 + 1,000.00 is 132,072.01 and not a cent more.
    return (posMoney(Json(pay)) + posMoney(Json(gift))).toFixed(2, Decimal::Rounding::HalfEven);
}

QString RechargeCalc::integral(const QString& amount, double rate)
{
    return (posMoney(Json(amount)) * posMoney(Json(rate))).toFixed(2, Decimal::Rounding::HalfEven);
}

QString RechargeCalc::integralOnMoneyEnd(const QString& amount, double rate)
{
    if (posMoney(Json(rate)).isZero())
        return u"0.00"_s;
    return integral(amount, rate);
}

QDateTime RechargeCalc::now()
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QDateTime RechargeCalc::afterDays(qint64 days, std::optional<QDateTime> start)
{
    const QDateTime from = start ? *start : now();
    // The product is 64-bit: 30 days are 2,592,000,000 ms, already too many for a 32-bit integer.
    // A negative count goes back in time.
    return from.addMSecs(days * 86'400'000LL);
}

qint64 RechargeCalc::wholePoints(const QString& points)
{
    return J::integer(Json(points));
}

qint64 RechargeCalc::epochMs(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}
