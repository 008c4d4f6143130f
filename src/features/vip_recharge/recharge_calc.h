#pragma once

// The arithmetic of member top-ups, in exact decimals: the total and the points of an amount are
// those of the amount keyed, at any size.

#include "features/commission/commission_calc.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class RechargeCalc
{
public:
    // Blank, unparsable or zero text; NaN is not zero.
    static bool isZero(const QString& text);
    // Two decimals of pay + gift.
    static QString total(const QString& pay, const QString& gift);
    // Two decimals of the points an amount earns at a rate.
    static QString integral(const QString& amount, double rate);
    // "0.00" at a zero rate whatever the amount, else integral().
    static QString integralOnMoneyEnd(const QString& amount, double rate);
    // The local date-time now; tests replace the clock.
    static QDateTime now();
    static inline std::function<QDateTime()> clock;
    // start (default: now) plus whole days of 24 hours.
    static QDateTime afterDays(qint64 days, std::optional<QDateTime> start = std::nullopt);
    // What the points text is sent as: its leading number truncated toward zero.
    static qint64 wholePoints(const QString& points);
    // A date as the server takes it: milliseconds since the epoch.
    static qint64 epochMs(const QDateTime& date);
};
