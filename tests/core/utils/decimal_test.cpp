/*
 * Pins down decimal numbers held as an integer and a scale. Texts and doubles become decimals, go
 * through rounding, arithmetic and division, and are mostly compared as text. toScaledString keeps
 * the trailing zeros of the scale, so it checks value and scale together; toString drops them and
 * checks the value alone.
 */
#include "core/utils/decimal.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using R = Decimal::Rounding;

Decimal dec(const char* text)
{
    const auto d = Decimal::parse(QString::fromLatin1(text));
    // A mistyped literal fails the test here and goes on as the default value, instead of reading
    // an empty optional.
    if (!d)
        ADD_FAILURE() << "not a decimal: " << text;
    return d.value_or(Decimal());
}

TEST(DecimalParse, AcceptsPlainAndExponentForms)
{
    struct Row
    {
        const char* text;
        const char* value; // toScaledString
    };
    // The exponent moves the scale: 1.5E-3 has one decimal and gains three, giving 0.0015. Zeros
    // after the point stay and leading zeros go, so 007.10 becomes 7.10.
    const Row rows[] = {
        {"0", "0"},
        {"-0", "0"},
        {"12.50", "12.50"},
        {"+7", "7"},
        {"-3.25", "-3.25"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e3", "1000"},
        {"1.5E-3", "0.0015"},
        {"-2.5e+2", "-250"},
        {"007.10", "7.10"},
        {"0.25", "0.25"},
        {"0.08", "0.08"},
        {"-000", "0"},
        {"0000.0009", "0.0009"},
        {"123456789012345678901234567890.123", "123456789012345678901234567890.123"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto d = Decimal::parse(QString::fromLatin1(r.text));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->toScaledString(), r.value);
    }
}

TEST(DecimalParse, RefusesWhatIsNotOneDecimal)
{
    // The last text is well formed and is refused for the size of its exponent; the others fail on
    // their form.
    for (const char* text :
         {"", " 1", "1 ", "abc", "1.2.3", ".", "-", "+", "1e", "1e+", "e5", "12kg", "0x10", "1,5", "--1", "1e999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(text)));
    }
    // QChar::isDigit accepts these characters, so a parser relying on it would read 12 here.
    EXPECT_FALSE(Decimal::parse(QString::fromUtf8("１２"))); // full-width digits
}

TEST(DecimalParse, ExponentsStayWithinTheTextOfADouble)
{
    struct Row
    {
        const char* text;
        qsizetype digits; // length of toScaledString, 0 when refused
    };
    // The bound is on the written exponent, not on the scale: 4.9e-324 needs 325 decimals and
    // passes, with "0." making 327 characters, while 1e-325 is refused. -1.8e308 is a sign and 309
    // digits, and passes although it is beyond the largest double. Leading zeros in an exponent do
    // not count.
    const Row rows[] = {
        {"1e99999", 0},    {"-1e400", 0},
        {"1e-99999", 0},   {"1e325", 0},
        {"1e-325", 0},     {"1e99999999999999999999", 0},
        {"4.9e-324", 327}, {"-1.8e308", 310},
        {"1e324", 325},    {"1e0000000000000000000000000003", 4},
        {"12.50", 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto d = Decimal::parse(QString::fromLatin1(r.text));
        EXPECT_EQ(d ? d->toScaledString().size() : 0, r.digits);
    }
}

TEST(DecimalFromDouble, ShortestTextAgainstBinaryValue)
{
    struct Row
    {
        double value;
        const char* shortest;
        const char* exact;
    };
    // 9007199254740993 is 2^53 + 1, which no double holds, so the literal itself is already
    // 9007199254740992. NaN and infinity become 0 both ways.
    const Row rows[] = {
        {0.1, "0.1", "0.1000000000000000055511151231257827021181583404541015625"},
        {-2.675, "-2.675", "-2.67499999999999982236431605997495353221893310546875"},
        {0.5, "0.5", "0.5"},
        {1e21, "1000000000000000000000", "1000000000000000000000"},
        {1e-7, "0.0000001", "0.0000000999999999999999954748111825886258685613938723690807819366455078125"},
        {9007199254740993.0, "9007199254740992", "9007199254740992"},
        {-0.0, "0", "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0", "0"},
        {-std::numeric_limits<double>::infinity(), "0", "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.shortest);
        EXPECT_EQ(Decimal::fromDouble(r.value).toString(), r.shortest);
        EXPECT_EQ(Decimal::exactFromDouble(r.value).toString(), r.exact);
    }
    // Subnormals: the smallest is 2^-1074 exactly.
    const Decimal tiny = Decimal::exactFromDouble(5e-324);
    EXPECT_EQ(tiny.scale(), 1074);
    // The product is exactly 1 only if no digit was dropped, which spares writing out the whole
    // expansion.
    EXPECT_EQ(tiny * Decimal(Decimal::BigInt(1) << 1074, 0), Decimal(1));
    // Largest double: an integer of 309 digits.
    EXPECT_EQ(Decimal::exactFromDouble(std::numeric_limits<double>::max()).toString().size(), 309);
}

TEST(DecimalRounding, EveryModeOnTiesAndNonTiesOfBothSigns)
{
    struct Row
    {
        const char* value;
        const char* halfAway;
        const char* halfEven;
        const char* towardZero;
        const char* awayFromZero;
        const char* floor;
        const char* ceiling;
    };
    // Rounded to one decimal.
    const Row rows[] = {
        {"1.25", "1.3", "1.2", "1.2", "1.3", "1.2", "1.3"},
        {"-1.25", "-1.3", "-1.2", "-1.2", "-1.3", "-1.3", "-1.2"},
        {"1.35", "1.4", "1.4", "1.3", "1.4", "1.3", "1.4"},
        {"-1.35", "-1.4", "-1.4", "-1.3", "-1.4", "-1.4", "-1.3"},
        {"1.251", "1.3", "1.3", "1.2", "1.3", "1.2", "1.3"},
        {"-1.249", "-1.2", "-1.2", "-1.2", "-1.3", "-1.3", "-1.2"},
        {"-0.05", "-0.1", "0.0", "0.0", "-0.1", "-0.1", "0.0"},
        {"2.3", "2.3", "2.3", "2.3", "2.3", "2.3", "2.3"},
    };
    // -0.05 is a tie between -0.1 and 0.0. The modes that end at zero give "0.0" without a sign,
    // since an integer and a scale have no negative zero.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        const Decimal d = dec(r.value);
        EXPECT_EQ(d.rounded(1, R::HalfAwayFromZero).toScaledString(), r.halfAway);
        EXPECT_EQ(d.rounded(1, R::HalfEven).toScaledString(), r.halfEven);
        EXPECT_EQ(d.rounded(1, R::TowardZero).toScaledString(), r.towardZero);
        EXPECT_EQ(d.rounded(1, R::AwayFromZero).toScaledString(), r.awayFromZero);
        EXPECT_EQ(d.rounded(1, R::Floor).toScaledString(), r.floor);
        EXPECT_EQ(d.rounded(1, R::Ceiling).toScaledString(), r.ceiling);
    }
    EXPECT_EQ(dec("2.5").rounded(3).toScaledString(), "2.500"); // widening keeps the value
    EXPECT_EQ(dec("-7.9").truncated().toScaledString(), "-7");
    EXPECT_EQ(dec("-7.1").floor().toScaledString(), "-8");
    EXPECT_EQ(dec("7.1").ceil().toScaledString(), "8");
    // A negative digit count rounds left of the point: 1250 lies midway between 12 and 13
    // hundreds, and 12 is even.
    EXPECT_EQ(dec("1250").rounded(-2, R::HalfEven).toScaledString(), "1200");
}

TEST(DecimalArithmetic, SumsProductsAndComparisons)
{
    EXPECT_EQ((dec("0.1") + dec("0.2")).toString(), "0.3");
    // A difference takes the larger scale of its operands (2 and 1 give 2); the product below adds
    // them (1 and 2 give 3).
    EXPECT_EQ((dec("1.10") - dec("2.2")).toScaledString(), "-1.10");
    EXPECT_EQ((dec("-1.5") * dec("2.25")).toScaledString(), "-3.375");
    EXPECT_EQ(dec("2.50"), dec("2.5"));
    EXPECT_LT(dec("-0.01"), Decimal(0));
    EXPECT_GT(dec("10"), dec("9.999999999999999999999"));
    EXPECT_EQ(-dec("3.2"), dec("-3.2"));
    EXPECT_EQ(dec("-3.2").abs(), dec("3.2"));
    // Ten additions of the double 0.1 would end just below 1.
    Decimal acc;
    for (int i = 0; i < 10; ++i)
        acc += dec("0.1");
    EXPECT_EQ(acc, Decimal(1));
}

TEST(DecimalDivide, RoundsTheQuotientToTheScale)
{
    struct Row
    {
        const char* a;
        const char* b;
        int scale;
        R mode;
        const char* expected;
    };
    // The mode acts on the signed quotient, not on the operands: -2 / -3 is positive, so Floor
    // gives 0.66. 1 / 8 is 0.125, a true tie at two decimals, which HalfEven takes to 0.12.
    const Row rows[] = {
        {"1", "3", 4, R::HalfAwayFromZero, "0.3333"},
        {"2", "3", 2, R::HalfAwayFromZero, "0.67"},
        {"-2", "3", 2, R::HalfAwayFromZero, "-0.67"},
        {"2", "-3", 2, R::TowardZero, "-0.66"},
        {"-2", "-3", 2, R::Floor, "0.66"},
        {"1", "8", 2, R::HalfEven, "0.12"},
        {"-1", "8", 2, R::HalfEven, "-0.12"},
        {"-1", "8", 2, R::HalfAwayFromZero, "-0.13"},
        {"100", "0.25", 0, R::HalfEven, "400"},
        {"12.345", "10", 5, R::HalfEven, "1.23450"},
        {"7", "2", 0, R::Ceiling, "4"},
        {"-7", "2", 0, R::Ceiling, "-3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.a << " / " << r.b << " scale " << r.scale);
        EXPECT_EQ(Decimal::divide(dec(r.a), dec(r.b), r.scale, r.mode).toScaledString(), r.expected);
    }
    EXPECT_THROW(Decimal::divide(Decimal(1), dec("0.00"), 2), std::domain_error);
}

TEST(DecimalText, FixedPlainAndDouble)
{
    // Without a mode ties go away from zero. The text 2.675 is an exact tie here, unlike the
    // double 2.675, which lies below it.
    EXPECT_EQ(dec("2.675").toFixed(2), "2.68");
    EXPECT_EQ(dec("2.665").toFixed(2, R::HalfEven), "2.66");
    EXPECT_EQ(dec("-0.004").toFixed(2), "0.00"); // no sign before zero
    EXPECT_EQ(dec("-0.005").toFixed(2), "-0.01");
    EXPECT_EQ(dec("3").toFixed(3), "3.000");
    EXPECT_EQ(dec("-0.5").toFixed(0, R::HalfEven), "0");
    EXPECT_EQ(dec("12.500").toString(), "12.5");
    EXPECT_EQ(dec("100").toString(), "100");
    EXPECT_EQ(dec("-0.000").toString(), "0");
    EXPECT_EQ(Decimal::digitsOf(Decimal::pow10(40) + 7), "1" + std::string(39, '0') + "7");
    EXPECT_EQ(Decimal::digitsOf(-Decimal::BigInt(42)), "42");

    EXPECT_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(dec("-2.675").toDouble(), -2.675);
    EXPECT_EQ(Decimal::exactFromDouble(0.1).toDouble(), 0.1);
    // A negative scale appends zeros, so this is 1e400, beyond a double; scale 400 below is 1e-400
    // and underflows to zero.
    EXPECT_EQ(Decimal(1, -400).toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decimal(-1, -400).toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decimal(1, 400).toDouble(), 0.0);
    // The fraction is cut toward zero, and values beyond 64 bits stop at the nearest limit instead
    // of wrapping.
    EXPECT_EQ(dec("123.999").toInt64(), 123);
    EXPECT_EQ(dec("-123.999").toInt64(), -123);
    EXPECT_EQ(dec("1e30").toInt64(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(dec("-1e30").toInt64(), std::numeric_limits<qint64>::min());
}

} // namespace
