#pragma once

#include "core/model/json.h"
#include "core/utils/decimal.h"

#include <QDateTime>
#include <QString>
#include <optional>

class S;

// Number, money and date texts of server values, and back.
// Number texts follow the C conversions %.*f and %.*g, but are computed from the exact binary
// value of the double with our own code, so neither the C locale nor printf's rounding takes part.
// "Any value" arguments are read leniently: `J::dbl` for reals, `J::integer` for integers.
class Fmt
{
public:
    // Exactly `digits` decimals (a negative count is taken as 0), ties to even on the exact value,
    // "-" whenever the sign bit is set (so -0.001 gives "-0.00"), no grouping, no exponent.
    // A value no figure stands for (NaN, infinities, at or beyond J::kAmountLimit, as number or
    // text) gives kNoFigure of core/utils/no_figure.h: a page never shows "Infinity" or
    // 9223372036854775807.00.
    static QString fixed(const Json& value, int digits = 2);
    // The money text of lists, receipts and reports: `fixed` with 2 decimals.
    static QString money(const Json& value);
    // %.*g: precision significant digits (0 taken as 1), trailing zeros dropped, exponent form
    // outside -4 <= X < precision. Request parameters use it too, so NaN and infinities keep
    // their C texts ("nan", "inf", "-inf"); screens use `shownG`.
    static QString g(const Json& value, int precision = 6);
    // `g` for a screen: kNoFigure for what `fixed` gives it for.
    static QString shownG(const Json& value, int precision = 6);
    // Whether no figure stands for the value: not finite, or at or beyond J::kAmountLimit, as a
    // number or as text. `fixed`, `money` and `shownG` give kNoFigure for it.
    static bool isNoFigure(const Json& value);
    // Rounded half away from zero to `digits` decimals, then trailing zeros and "." dropped;
    // never a minus sign before zero.
    static QString trimZero(const Json& value, int digits = 2);
    // The exact value of x rounded half away from zero; 0 for NaN and infinities.
    static Decimal roundDecimal(int digits, double x);
    // roundDecimal(2, x) as the nearest double.
    static double round(double x);
    // Exact decimals unchanged, integers exactly, reals through their shortest text, texts
    // trimmed and parsed (else through J::dbl); nothing, NaN and infinities give 0.
    static Decimal toDecimal(const Json& value);
    // J::integer of the value in decimal, no padding or grouping; a value no 64-bit count holds
    // (its limits, Infinity, NaN, 1e30, as number or text) gives kNoFigure of core/utils/no_figure.h.
    static QString zi(const Json& value);

    // The empty value of a server amount that is no amount (J::amount): not finite, unreadable
    // text, or more digits than a page shows. Screens show it instead of "Infinity", "NaN",
    // "1e+308" or 9223372036854775807: the same dash as every other figure that is not there.
    static inline const QString kNoAmount = QStringLiteral("\u2014");
    // `money` of an amount, else kNoAmount.
    static QString shownMoney(const Json& value);
    // `zi` of an amount, else kNoAmount.
    static QString shownInteger(const Json& value);

    // Server epoch milliseconds as local date-times. Beyond +-8.64e15 ms these throw
    // std::out_of_range; event handlers use the try forms, which give no date instead.
    static QDateTime longToDate(const Json& value);
    static QString longToDateStr(const Json& value);
    static QString longToDateTimeStr(const Json& value);
    static std::optional<QDateTime> tryLongToDate(const Json& value);
    static QString tryLongToDateStr(const Json& value); // "" when no date
    static QString tryLongToDateTimeStr(const Json& value); // "" when no date

    static QString dateToDateStr(const QDateTime& date); // "yyyy-MM-dd"
    static QString dateToDateTimeStr(const QDateTime& date); // "yyyy-MM-dd HH:mm:ss"
    // A Qt date pattern with English date symbols, whatever the system locale.
    static QString format(const QDateTime& date, const QString& pattern);
    // "MMM d, yyyy" in English message sets, "yyyy-MM-dd" otherwise.
    static QString displayDate(const QDateTime& date, const S& set);
    // Local midnight of the date's own calendar day.
    static QDateTime startOfDay(const QDateTime& date);
    // ISO 8601 after the first blank becomes "T"; "Z" gives UTC; none when unreadable.
    static std::optional<QDateTime> parse(const QString& text);

    static constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000LL;
};
