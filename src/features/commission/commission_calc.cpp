/*
 * Validates and words commission rates, and splits a commission pool among salespeople. Rates and
 * amounts are narrowed with posF32 before they form a pool, and computed shares go through
 * Fmt::round. Limits on a whole split are compared in integer cents, where 10000 stands for 100 %,
 * so binary fractions cannot tip the result.
 */
#include "features/commission/commission_calc.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/utils/fmt.h"
#include "shared/sale/pos_retail_calc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

double floatNumber(double x)
{
    const double a = posF32(x);
    if (!std::isfinite(a) || a == 0)
        return a;
    char buf[64];
    // Tries ever more digits until the text narrows back to the same single: 0.1 already matches
    // at p = 1. Nine significant digits are enough to tell any two singles apart.
    for (int p = 1; p <= 9; ++p) {
        // glibc prints the exact binary value correctly rounded, and strtod reads correctly rounded.
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, a);
        const double parsed = std::strtod(buf, nullptr);
        if (posF32(parsed) == a)
            return parsed;
    }
    return a;
}

QString CommissionRateCalc::rateText(double rate)
{
    return Fmt::fixed(Json(posF32(rate)));
}

QString CommissionRateCalc::inputRateText(const Json& value)
{
    return Fmt::fixed(Json(posFloatValue(value)));
}

std::optional<QString> CommissionRateCalc::validate(const QString& text)
{
    // The typed value itself: 100.001 shows as 100.00 but is still too much.
    const double v = J::dbl(Json(text));
    if (v > 100)
        return kTooHigh;
    // NaN fails this comparison as well as the one above, so it would be refused as too low.
    if (v >= 0)
        return std::nullopt;
    return kTooLow;
}

// The simplified-Chinese constants double as keys here; text that matches neither comes back
// unchanged.
QString CommissionRateCalc::localized(const QString& message)
{
    if (message == kTooHigh)
        return L10n::text(kTooHigh, u"抽成比例不可大於100%"_s, u"Commission rate cannot exceed 100%."_s);
    if (message == kTooLow)
        return L10n::text(kTooLow, u"抽成比例不可小於0%"_s, u"Commission rate cannot be below 0%."_s);
    return message;
}

double SalerCommissionCalc::total(double amount, double rate)
{
    return posF32(amount) * (posF32(rate) / 100);
}

SalerCommissionCalc::Share SalerCommissionCalc::fromMoney(const QString& typed, double amount, double rate)
{
    const double d = J::dbl(Json(typed));
    const double m = Fmt::round(d);
    // An amount that rounds to nothing, such as 0.004, must not keep a rate worked from its
    // unrounded value.
    if (posF32(m) == 0)
        return {m, 0};
    const double pool = total(amount, rate);
    // A zero pool would divide by zero. With amount 200 and rate 5 the pool is 10, so a typed 2.5
    // gives 25 %.
    return {m, pool == 0 ? 0 : Fmt::round(d / pool * 100)};
}

SalerCommissionCalc::Share SalerCommissionCalc::fromRate(const QString& typed, double amount, double rate)
{
    const double d = J::dbl(Json(typed));
    const double r = Fmt::round(d);
    if (posF32(r) == 0)
        return {0, r};
    return {Fmt::round(total(amount, rate) * (d / 100)), r};
}

SalerCommissionCalc::Share SalerCommissionCalc::equal(int n, double pool)
{
    if (n <= 0)
        return {};
    const double part = 100.0 / double(n);
    // Money uses the unrounded part: three people sharing 1000 get 333.33 each, where 33.33 %
    // would give 333.30.
    return {Fmt::round(part / 100 * pool), Fmt::round(part)};
}

namespace {

qint64 cents(double value)
{
    // Rounds because truncation could lose a cent: 1.15 * 100 is slightly below 115 in binary.
    return std::llround(value * 100);
}

} // namespace

QList<SalerCommissionCalc::Share> SalerCommissionCalc::evenSplit(int n, double pool)
{
    if (n <= 0)
        return {};
    const Share one = equal(n, pool);
    QList<Share> shares(n, one);
    const qint64 others = n - 1;
    // Six shares of 1667 make 10002, so the last becomes 10000 - 8335 = 1665, or 16.65 %. Three at
    // 33.33 % stay as they are.
    if (cents(one.rate) * n > 10000)
        shares.last().rate = double(10000 - cents(one.rate) * others) / 100;
    // Money is corrected separately from the rate; the floor of zero keeps the last payout from
    // turning negative.
    if (cents(one.money) * n > cents(pool))
        shares.last().money = double(std::max<qint64>(0, cents(pool) - cents(one.money) * others)) / 100;
    return shares;
}

SalerCommissionCalc::Excess SalerCommissionCalc::excess(const QList<Share>& shares, double pool)
{
    qint64 rate = 0;
    qint64 money = 0;
    for (const Share& s : shares) {
        rate += cents(s.rate);
        money += cents(s.money);
    }
    // The money is what is paid out, so it is named first.
    if (money > cents(pool))
        return Excess::money;
    if (rate > 10000)
        return Excess::rate;
    return Excess::none;
}

QString SalerCommissionCalc::excessMessage(Excess excess, const QString& pool)
{
    switch (excess) {
    case Excess::rate:
        return L10n::text(u"提成比例合计不能大于100%"_s, u"抽成比例合計不可大於100%"_s,
                          u"The commission rates cannot add up to more than 100%."_s);
    case Excess::money:
        return L10n::text(u"提成金额合计不能大于"_s + pool + u"元"_s, u"抽成金額合計不可大於"_s + pool + u"元"_s,
                          u"The commission amounts cannot add up to more than "_s + pool + u" yuan."_s);
    case Excess::none:
        break;
    }
    return {};
}
