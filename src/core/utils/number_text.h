#pragma once

#include <QString>

// The one place where binary reals become decimal text. Both forms use the shortest
// digits that read back as the same double.
class NumberText
{
public:
    // ECMAScript Number form: "12", "12.5", "1e-7", "1.5e+21", "NaN", "Infinity", "-0" as "0".
    static QString shortest(double value);

    // The same digits, but an integral real keeps one fraction digit ("12.0", "1e+21", "-0.0"):
    // how reals are written into generic JSON text.
    static QString withFraction(double value);

    // Shortest round-trip digits and decimal exponent: value = 0.d1d2... * 10^exponent.
    struct Digits
    {
        QString digits;
        int exponent = 0;
        bool negative = false;
    };
    static Digits decompose(double finiteValue);
};
