#pragma once

#include "core/model/json.h"
#include "core/utils/decimal.h"

#include <QString>
#include <functional>
#include <optional>
#include <tuple>

// Money of the payment chain as exact decimals: what the pay-type sheet shows and what a scan
// payment charges. Never binary floating point.
class PayMoney
{
public:
    // The number that a typed or stored text shows: the whole trimmed text when it is a decimal
    // literal, else its leading number. Keeps the scale it was written with. None when the text
    // shows no number, or one whose exponent is beyond Decimal::kMaxExponent ("1e99999").
    static std::optional<Decimal> tryParse(const QString& text);
    // tryParse, zero when it gives none.
    static Decimal parse(const QString& text);
    // Two decimals, ties away from zero; a value with at most two decimals is returned as it is.
    static Decimal round2(const Decimal& value);
    // Exactly two decimals after round2, no grouping, no sign before a zero.
    static QString fixed2(const Decimal& value);
    // The amount a scan payment may charge: round2 of it, or none when that is not above zero.
    static std::optional<Decimal> scanChargeAmount(const Decimal& amount);
};

// How many of a member's points one payment uses and how much money they cover.
class IntegralDeduction
{
public:
    IntegralDeduction(Decimal money, qint64 payIntegral, Decimal integralMoney, Decimal payMoney);

    // The company configuration of the signed-in user; until the session is wired in, an empty
    // map (so points neither are limited nor worth anything).
    static std::function<JsonMap()> companyConfig;

    static IntegralDeduction fromConfig(const Decimal& money, qint64 memberPoints);
    static IntegralDeduction compute(qint64 memberPoints, const Json& maxIntegral, const Decimal& money, bool wholeYuan,
                                     double rate);

    const Decimal& money() const { return money_; }
    qint64 payIntegral() const { return payIntegral_; }
    const Decimal& integralMoney() const { return integralMoney_; }
    const Decimal& payMoney() const { return payMoney_; }

    // (points used, money covered, money to pay) with or without points.
    std::tuple<qint64, Decimal, Decimal> pick(bool usePoints) const;

    QString toString() const;

private:
    Decimal money_;
    qint64 payIntegral_ = 0;
    Decimal integralMoney_;
    Decimal payMoney_;
};
