#include "features/vip_recharge/recharge_calc.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;

namespace {

QString money(double value)
{
    return Fmt::fixed(Json(value), 2);
}

} // namespace

bool RechargeCalc::isZero(const QString& text)
{
    return posFloatValue(Json(text)) == 0;
}

QString RechargeCalc::total(const QString& pay, const QString& gift)
{
    // Each amount is a single; their sum is exact, so 200,076.67 + 43.20 keeps its cent.
    const Decimal a = Decimal::exactFromDouble(posFloatValue(Json(pay)));
    const Decimal b = Decimal::exactFromDouble(posFloatValue(Json(gift)));
    return (a + b).toFixed(2, Decimal::Rounding::HalfEven);
}

QString RechargeCalc::integral(const QString& amount, double rate)
{
    const double a = posFloatValue(Json(amount));
    const double r = posF32(rate);
    return money(posF32(a * r));
}

QString RechargeCalc::integralOnMoneyEnd(const QString& amount, double rate)
{
    if (posF32(rate) == 0)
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
