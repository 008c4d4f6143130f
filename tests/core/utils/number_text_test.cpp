/*
 * Compares two texts of a double with a table, then parses the shortest one back to the same
 * number. The forms differ where the shortest text has neither a point nor an exponent: 12 becomes
 * "12" and "12.0".
 */
#include "core/utils/number_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(NumberTextTest, ShortestAndWithFractionForms)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The rows pin where exponents begin: 0.000001 and 1e20 stay plain, 1e-7 and 1e21 do not.
    // Negative zero keeps its sign only in the fraction form.
    const struct
    {
        double in;
        const char* shortest;
        const char* withFraction;
    } cases[] = {
        {0.0, "0", "0.0"},
        {-0.0, "0", "-0.0"},
        {12.0, "12", "12.0"},
        {12.5, "12.5", "12.5"},
        {0.1, "0.1", "0.1"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {1e-7, "1e-7", "1e-7"},
        {1.5e-7, "1.5e-7", "1.5e-7"},
        {0.000001, "0.000001", "0.000001"},
        {1e21, "1e+21", "1e+21"},
        {1.5e21, "1.5e+21", "1.5e+21"},
        {1e20, "100000000000000000000", "100000000000000000000.0"},
        {1e15, "1000000000000000", "1000000000000000.0"},
        {-2.5, "-2.5", "-2.5"},
        {100.0, "100", "100.0"},
        {123e-20, "1.23e-18", "1.23e-18"},
        {5e-324, "5e-324", "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {std::nan(""), "NaN", "NaN"},
        {inf, "Infinity", "Infinity"},
        {-inf, "-Infinity", "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortest);
        EXPECT_EQ(NumberText::shortest(c.in), QString::fromLatin1(c.shortest));
        EXPECT_EQ(NumberText::withFraction(c.in), QString::fromLatin1(c.withFraction));
    }
}

TEST(NumberTextTest, ShortestReadsBackExactly)
{
    // 9007199254740993 is 2^53 + 1, which no double holds; the literal is already rounded to
    // 9007199254740992 when the round trip starts.
    for (double v : {0.1, 1.0 / 3, 2.0 / 3e10, 123456.789, 9007199254740993.0, 4.35, 1e-300}) {
        const QString s = NumberText::shortest(v);
        EXPECT_EQ(s.toDouble(), v) << s.toStdString();
    }
}
