#pragma once

#include "core/utils/decimal.h"

#include <QString>
#include <QValidator>
#include <optional>

enum class InputFormat;

// The limits of one money or quantity field: plain decimal digits only (no exponent, no
// grouping), at most so many digits before and after the point, a sign only where a field
// takes negative amounts. Nine integer digits keep every value well inside a 64-bit integer
// and a double's exact range, so no step on the way to the wire can overflow or round.
struct NumberRule
{
    int integerDigits = 9;
    int decimals = 2;
    bool negative = false;

    friend bool operator==(const NumberRule&, const NumberRule&) = default;
};

// Checks and reads the text of a number field. A field shows only text that passes `check`
// while typing, so what it shows is exactly what `value` reads and the page sends.
class NumberInput
{
public:
    enum class Refusal {
        none,
        notANumber, // letters, an exponent, grouping, a second point, a sign where none is taken
        integerDigits, // more digits before the point than the rule takes
        decimals, // more decimals than the rule takes (any point in an integer field)
        negative, // a minus sign in a field that takes no negative amounts
    };

    static NumberRule integer(int integerDigits = 9) { return NumberRule{integerDigits, 0, false}; }
    static NumberRule money(int integerDigits = 9) { return NumberRule{integerDigits, 2, false}; }
    // Quantities and prices of stock lines, shown with their two decimals.
    static NumberRule decimal(int decimals) { return NumberRule{9, decimals, false}; }
    // A real number sent as typed, with as many decimals as are typed.
    static NumberRule real(int integerDigits = 9) { return NumberRule{integerDigits, kAnyDecimals, false}; }
    static constexpr int kAnyDecimals = 1 << 30;
    // A value that is kept or sent as a 32-bit float: seven significant digits in all, so every
    // value the rule takes comes back from the float as typed (99999.99 with two decimals).
    static NumberRule single(int decimals, bool negative = false)
    {
        return NumberRule{7 - decimals, decimals, negative};
    }
    // The largest whole number the rule's integer digits hold (999,999,999 for nine).
    static qint64 largestWhole(const NumberRule& rule);
    // The rule a shared input format stands for: integers, two-place money, four-place decimals.
    static std::optional<NumberRule> ruleOf(InputFormat format);

    // Whether the text can stand in the field, also half typed ("", "12.", "-", ".5").
    static Refusal check(const NumberRule& rule, QStringView text);
    // The number the text names; none while it names none ("", ".", "-") or is refused.
    static std::optional<Decimal> value(const NumberRule& rule, QStringView text);
    // The field's own message for a refusal, in the current language; empty for none.
    static QString message(const NumberRule& rule, Refusal refusal);
    // The message for a text that is refused, or none when the text is fine.
    static QString problem(const NumberRule& rule, QStringView text) { return message(rule, check(rule, text)); }
    // Whether the text has only the characters numbers are written with (digits, points, minus
    // signs): such a text, typed, stays in the field while it is flagged, since dropping one of its
    // keys would join the others into another number.
    static bool isNumberShaped(QStringView text);
};

// Keeps a line edit to its rule, never cutting the text to something else. A paste that breaks the
// rule, or a typed letter, is refused whole (the text stays as it was) and `refused` tells why. A
// typed digit, point or minus that leaves the text outside the rule ("1.235" in a count, "-5" where
// no minus is taken, "1.2.3") stays as typed, marked unfinished: the field flags it and nothing
// sends it, so a refused point or sign is never dropped to join the digits around it.
class NumberInputValidator : public QValidator
{
    Q_OBJECT
public:
    explicit NumberInputValidator(NumberRule rule, QObject* parent = nullptr);

    const NumberRule& rule() const { return rule_; }
    State validate(QString& input, int& pos) const override;

signals:
    void refused(const QString& message);

private:
    NumberRule rule_;
};
