/*
 * Does the payment chain's arithmetic on exact decimals: it reads amounts from text, rounds them
 * to two places and splits a bill between member points and money. The split starts from the
 * company configuration, limits the points, turns them into money at the rate, and recomputes them
 * when the money is cut down. What is left to pay is the bill minus the covered amount, and pick
 * then chooses between paying with the points or without them.
 */
#include "core/pay/pay_money.h"

#include "core/session/session.h"

#include "core/model/j.h"
#include "core/utils/fmt.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression& leadingNumber()
{
    static const QRegularExpression re(u"^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"_s);
    return re;
}

// The ceiling of a / b, computed on the exact fraction; 0 when b is zero.
qint64 ceilDiv(const Decimal& a, const Decimal& b)
{
    // A zero rate reaches this from the whole-amount branch of compute, which then uses no points
    // instead of dividing by zero.
    if (b.isZero())
        return 0;
    return Decimal::divide(a, b, 0, Decimal::Rounding::Ceiling).toInt64();
}

} // namespace

std::optional<Decimal> PayMoney::tryParse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const auto whole = Decimal::parse(trimmed))
        return whole;
    // The prefix of a refused exponent is the whole of it, so "1e99999kg" stays refused.
    const auto m = leadingNumber().match(trimmed);
    // "12.50kg" is refused as a whole and read as 12.50; "abc" has no leading number and gives
    // none.
    if (m.hasMatch())
        return Decimal::parse(m.capturedView(0));
    return std::nullopt;
}

Decimal PayMoney::parse(const QString& text)
{
    return tryParse(text).value_or(Decimal());
}

Decimal PayMoney::round2(const Decimal& value)
{
    // Returning early keeps the written scale, so 5 stays 5, while 1.005 becomes 1.01 and -1.005
    // becomes -1.01.
    if (value.scale() <= 2)
        return value;
    return value.rounded(2, Decimal::Rounding::HalfAwayFromZero);
}

QString PayMoney::fixed2(const Decimal& value)
{
    return round2(value).toFixed(2, Decimal::Rounding::HalfAwayFromZero);
}

std::optional<Decimal> PayMoney::scanChargeAmount(const Decimal& amount)
{
    // Rounding comes before the sign test: 0.004 becomes 0.00 and is refused, while 0.005 becomes
    // 0.01 and may be charged.
    const Decimal charged = round2(amount);
    if (charged.sign() <= 0)
        return std::nullopt;
    return charged;
}

// The signed-in company's configuration; tests replace it.
std::function<JsonMap()> IntegralDeduction::companyConfig = [] {
    return Session::instance().loginModelOrEmpty().CompanyConfig().values();
};

IntegralDeduction::IntegralDeduction(Decimal money, qint64 payIntegral, Decimal integralMoney, Decimal payMoney)
    : money_(std::move(money)), payIntegral_(payIntegral), integralMoney_(std::move(integralMoney)),
      payMoney_(std::move(payMoney))
{}

IntegralDeduction IntegralDeduction::fromConfig(const Decimal& money, qint64 memberPoints)
{
    const JsonMap config = companyConfig ? companyConfig() : JsonMap();
    return compute(memberPoints, config.value(u"MAXINTEGRALMONEY"_s), money,
                   J::boolean(config.value(u"ISPAYINTEGRALZERO"_s)), J::dbl(config.value(u"INTEGRALRATE"_s)));
}

IntegralDeduction IntegralDeduction::compute(qint64 memberPoints, const Json& maxIntegral, const Decimal& money,
                                             bool wholeYuan, double rate)
{
    qint64 points = memberPoints;
    const qint64 cap = J::integer(maxIntegral);
    // A cap of 0, as with a missing setting, means no limit.
    if (cap != 0 && points >= cap)
        points = cap;
    // Neither recompute below may use more points than this.
    const qint64 usable = std::max<qint64>(points, 0);

    const Decimal rateDec = Fmt::toDecimal(Json(rate));
    Decimal integralMoney = PayMoney::round2(Decimal(usable) * rateDec);
    if (integralMoney > money) {
        // Points are worth more than the bill, so only enough to cover it are used, rounded up. A
        // bill of 5 at rate 0.01 takes 500 of 1000 points and leaves 0 to pay.
        points = ceilDiv(money, rateDec);
        integralMoney = money;
    } else if (wholeYuan) {
        integralMoney = integralMoney.truncated();
        // 1234 points at 0.01 give 12.34, cut to 12, which takes 1200 points. 199 points at 0.005
        // give 0.995, rounded to 1.00, which asks for 200; the clamp below brings that back to
        // 199.
        points = ceilDiv(integralMoney, rateDec);
    } else {
        points = usable;
    }
    // The ceiling of a rounded amount can ask for a point more than the member holds.
    points = std::clamp<qint64>(points, 0, usable);

    return IntegralDeduction(money, points, integralMoney, PayMoney::round2(money - integralMoney));
}

std::tuple<qint64, Decimal, Decimal> IntegralDeduction::pick(bool usePoints) const
{
    if (usePoints)
        return {payIntegral_, integralMoney_, payMoney_};
    // Without points the full amount is due just as it was passed in, not rounded.
    return {0, Decimal(), money_};
}

QString IntegralDeduction::toString() const
{
    return u"IntegralDeduction(money: "_s + money_.toString() + u", payIntegral: "_s + QString::number(payIntegral_)
        + u", integralMoney: "_s + integralMoney_.toString() + u", payMoney: "_s + payMoney_.toString() + u')';
}
