#pragma once

// The number rules of commission arithmetic: amounts and rates pass through single precision, and
// values written into requests take their shortest decimal form. The single-precision rounding
// itself is the cart's (posF32, posFloatValue in pos_retail_calc.h); these build on it.

#include "core/model/json.h"

#include <QList>
#include <QString>
#include <optional>

// The shortest decimal (1 to 9 significant digits) naming the same single as posF32(x): 0.1, not
// 0.10000000149011612. Zero, NaN and the infinities come back as posF32 gives them.
double floatNumber(double x);

class CommissionRateCalc
{
public:
    // Two decimals of the rate narrowed to single precision: 5 -> "5.00", 2.675 -> "2.67".
    static QString rateText(double rate);
    // Two decimals of whatever was typed, read leniently: "" and "abc" -> "0.00", "1.2.3" -> "1.20".
    static QString inputRateText(const Json& value);
    // None when the typed rate is acceptable (blank counts as 0), else the simplified-Chinese message;
    // localized() gives it in the current language.
    static std::optional<QString> validate(const QString& text);
    static QString localized(const QString& message);

    static inline const QString kTooHigh = QStringLiteral("提成比例不能大于100%");
    static inline const QString kTooLow = QStringLiteral("提成比例不能小于0%");
};

// One salesperson's part of a sale's or a top-up's commission.
struct SalerShare
{
    QString id; // the employee's ID
    double money = 0;
    QString name;
    double rate = 0; // percent of the pool

    bool operator==(const SalerShare&) const = default;
};

// The split of a commission pool among salespeople. amount and rate are the business's payment
// amount and its commission rate in percent; callers pass them already narrowed.
class SalerCommissionCalc
{
public:
    struct Share
    {
        double money = 0;
        double rate = 0;
        bool operator==(const Share&) const = default;
    };

    // amount x (rate / 100), in that order.
    static double total(double amount, double rate);
    // The share that follows from a typed amount; the rate is worked from the unrounded text.
    static Share fromMoney(const QString& typed, double amount, double rate);
    // The share that follows from a typed percentage; the money is worked from the unrounded text.
    static Share fromRate(const QString& typed, double amount, double rate);
    // Everybody's share when n salespeople split the pool evenly (n > 0).
    static Share equal(int n, double pool);
    // The n shares of an even split: equal, except that the last gives up what rounding would pay
    // beyond the whole (six at 16.67 % would make 100.02 %).
    static QList<Share> evenSplit(int n, double pool);

    // What the shares together exceed, counted in cents: the pool as shown, or 100 % of it.
    enum class Excess { none, rate, money };
    static Excess excess(const QList<Share>& shares, double pool);
    // The refusal of shares that exceed the whole, in the current language; pool as the summary shows it.
    static QString excessMessage(Excess excess, const QString& pool);
};
