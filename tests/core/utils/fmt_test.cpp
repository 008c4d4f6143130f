/*
 * Holds number and date formatting to agreed texts in three ways: tables with literal results,
 * printf as the reference for sample doubles, and exact decimals as the reference for rounding.
 * fixed breaks ties to even, while trimZero, round and roundDecimal break them away from zero, in
 * each case on the exact binary value. Where there is no figure to show, fixed, money, zi and
 * shownG give a dash, but trimZero, round and roundDecimal turn NaN into zero. A date text that
 * names no zone is read as local time.
 */
#include "core/utils/fmt.h"

#include "core/model/j.h"
#include "core/utils/no_figure.h"
#include "core/utils/number_text.h"
#include "message_sets.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The value is written in its own zone without conversion, so a text with an offset shows the
// clock time it was read with. The zone therefore has to be checked separately.
QString optionalDate(const std::optional<QDateTime>& d)
{
    return d ? d->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("none");
}

struct Case
{
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // Kept as a call so that the conversion runs inside its own test, not while the table is being
    // built at program start.
    std::function<QString()> call;
    // Read as UTF-8, which the dash needs.
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class FmtContract : public ::testing::TestWithParam<Case>
{};

TEST_P(FmtContract, GivesTheAgreedText)
{
    EXPECT_EQ(GetParam().call(), QString::fromUtf8(GetParam().expected));
}

// No zone is given, so this is local time, and the calendar day is the 5th wherever the test runs.
const QDateTime kJan5(QDate(2024, 1, 5), QTime(9, 30));

// The agreed results for odd and tie-breaking inputs.
const Case kContract[] = {
    {"fixed_tie_to_even_down", [] { return Fmt::fixed(0.125); }, "0.12"},
    {"fixed_tie_to_even_up", [] { return Fmt::fixed(0.375); }, "0.38"},
    {"fixed_2_5_digits_0", [] { return Fmt::fixed(2.5, 0); }, "2"},
    {"fixed_3_5_digits_0", [] { return Fmt::fixed(3.5, 0); }, "4"},
    {"fixed_minus_1_5_digits_0", [] { return Fmt::fixed(-1.5, 0); }, "-2"},
    {"fixed_1_005_below_half", [] { return Fmt::fixed(1.005); }, "1.00"},
    {"fixed_2_675", [] { return Fmt::fixed(2.675); }, "2.67"},
    {"fixed_12_345_above_half", [] { return Fmt::fixed(12.345); }, "12.35"},
    {"fixed_0_005", [] { return Fmt::fixed(0.005); }, "0.01"},
    {"fixed_0_015", [] { return Fmt::fixed(0.015); }, "0.01"},
    {"fixed_0_025", [] { return Fmt::fixed(0.025); }, "0.03"},
    {"fixed_small_negative", [] { return Fmt::fixed(-0.001); }, "-0.00"},
    {"fixed_negative_zero", [] { return Fmt::fixed(-0.0); }, "-0.00"},
    {"fixed_no_grouping", [] { return Fmt::fixed(12345.678); }, "12345.68"},
    {"fixed_large_no_exponent", [] { return Fmt::fixed(9999999999999.5); }, "9999999999999.50"},
    // Beyond what a page shows as a figure: the no-figure dash, never the digits of 1e21.
    {"fixed_1e21_no_figure", [] { return Fmt::fixed(1e21); }, "\u2014"},
    {"fixed_at_limit_no_figure", [] { return Fmt::fixed(-1e13); }, "\u2014"},
    {"money_int64_max_no_figure", [] { return Fmt::money(std::numeric_limits<qint64>::max()); }, "\u2014"},
    {"money_text_infinity", [] { return Fmt::money("Infinity"); }, "\u2014"},
    {"money_text_nan", [] { return Fmt::money(" nan"); }, "\u2014"},
    {"money_text_1e400", [] { return Fmt::money("1e400"); }, "\u2014"},
    {"money_text_int64_max", [] { return Fmt::money("9223372036854775807"); }, "\u2014"},
    {"money_nothing", [] { return Fmt::money(Json()); }, "0.00"},
    {"money_true", [] { return Fmt::money(true); }, "1.00"},
    {"money_text_without_number", [] { return Fmt::money("abc"); }, "0.00"},
    {"money_text_leading_number", [] { return Fmt::money("12.5kg"); }, "12.50"},
    {"money_nan", [] { return Fmt::money(kNaN); }, "\u2014"},
    {"money_infinity", [] { return Fmt::money(kInf); }, "\u2014"},
    {"trimZero_tie_away", [] { return Fmt::trimZero(0.125); }, "0.13"},
    {"trimZero_2_5_digits_0", [] { return Fmt::trimZero(2.5, 0); }, "3"},
    {"trimZero_minus_2_5_digits_0", [] { return Fmt::trimZero(-2.5, 0); }, "-3"},
    {"trimZero_1_10", [] { return Fmt::trimZero(1.10); }, "1.1"},
    {"trimZero_100", [] { return Fmt::trimZero(100); }, "100"},
    {"trimZero_0", [] { return Fmt::trimZero(0); }, "0"},
    {"trimZero_small_negative", [] { return Fmt::trimZero(-0.001); }, "0"},
    {"trimZero_nan", [] { return Fmt::trimZero(kNaN); }, "0"},
    {"round_0_125", [] { return NumberText::withFraction(Fmt::round(0.125)); }, "0.13"},
    {"round_2_675", [] { return NumberText::withFraction(Fmt::round(2.675)); }, "2.67"},
    {"round_nan", [] { return NumberText::withFraction(Fmt::round(kNaN)); }, "0.0"},
    {"g_0_0001", [] { return Fmt::g(0.0001); }, "0.0001"},
    {"g_0_00001", [] { return Fmt::g(0.00001); }, "1e-05"},
    {"g_123456", [] { return Fmt::g(123456); }, "123456"},
    {"g_1234567", [] { return Fmt::g(1234567); }, "1.23457e+06"},
    {"g_minus_1234567", [] { return Fmt::g(-1234567); }, "-1.23457e+06"},
    {"g_100", [] { return Fmt::g(100); }, "100"},
    {"g_123_456", [] { return Fmt::g(123.456); }, "123.456"},
    {"g_0_1_plus_0_2", [] { return Fmt::g(0.1 + 0.2); }, "0.3"},
    {"g_0_000123456789", [] { return Fmt::g(0.000123456789); }, "0.000123457"},
    {"g_precision_2", [] { return Fmt::g(1234.5678, 2); }, "1.2e+03"},
    {"g_precision_0", [] { return Fmt::g(5, 0); }, "5"},
    {"g_1e12", [] { return Fmt::g(1e12); }, "1e+12"},
    {"g_1e21", [] { return Fmt::g(1e21); }, "1e+21"},
    {"shownG_1e21_no_figure", [] { return Fmt::shownG(1e21); }, "\u2014"},
    {"shownG_int64_max_no_figure", [] { return Fmt::shownG(std::numeric_limits<qint64>::max()); }, "\u2014"},
    {"shownG_figure", [] { return Fmt::shownG(1234567); }, "1.23457e+06"},
    {"g_zero", [] { return Fmt::g(0.0); }, "0"},
    {"g_negative_zero", [] { return Fmt::g(-0.0); }, "-0"},
    {"g_nan", [] { return Fmt::g(kNaN); }, "nan"},
    {"g_negative_infinity", [] { return Fmt::g(-kInf); }, "-inf"},
    {"shownG_text_infinity", [] { return Fmt::shownG("Infinity"); }, "\u2014"},
    // A screen shows the dash where a request carries the C texts.
    {"shownG_nan", [] { return Fmt::shownG(kNaN); }, "\u2014"},
    {"shownG_negative_infinity", [] { return Fmt::shownG(-kInf); }, "\u2014"},
    {"shownG_text_nan", [] { return Fmt::shownG("NaN"); }, "\u2014"},
    {"shownG_text_minus_infinity", [] { return Fmt::shownG(" -infinity"); }, "\u2014"},
    {"shownG_int64_min", [] { return Fmt::shownG(std::numeric_limits<qint64>::min()); }, "\u2014"},
    {"shownG_text_int64_max", [] { return Fmt::shownG("9223372036854775807"); }, "\u2014"},
    {"shownG_at_the_limit", [] { return Fmt::shownG(1e13); }, "\u2014"},
    {"shownG_below_the_limit", [] { return Fmt::shownG(9999999999999.0, 13); }, "9999999999999"},
    {"shownG_tiny", [] { return Fmt::shownG(1e-300); }, "1e-300"},
    {"shownG_text_figure", [] { return Fmt::shownG("2.50"); }, "2.5"},
    {"shownG_nothing", [] { return Fmt::shownG(Json()); }, "0"},
    {"zi_12", [] { return Fmt::zi(12); }, "12"},
    {"zi_text_12_9", [] { return Fmt::zi("12.9"); }, "12"},
    {"zi_minus_3_7", [] { return Fmt::zi(-3.7); }, "-3"},
    {"zi_nothing", [] { return Fmt::zi(Json()); }, "0"},
    {"zi_letters", [] { return Fmt::zi("abc"); }, "0"},
    {"zi_largest_below_the_limit", [] { return Fmt::zi(qint64(9223372036854775806LL)); }, "9223372036854775806"},
    // Beyond what a count holds there are no digits to show, and neither a limit nor 0 stands in.
    {"zi_int64_max", [] { return Fmt::zi(std::numeric_limits<qint64>::max()); }, "\u2014"},
    {"zi_int64_min", [] { return Fmt::zi(std::numeric_limits<qint64>::min()); }, "\u2014"},
    {"zi_infinity", [] { return Fmt::zi(kInf); }, "\u2014"},
    {"zi_nan", [] { return Fmt::zi(kNaN); }, "\u2014"},
    {"zi_1e30", [] { return Fmt::zi(1e30); }, "\u2014"},
    {"zi_text_infinity", [] { return Fmt::zi("Infinity"); }, "\u2014"},
    {"zi_text_nan", [] { return Fmt::zi(" nan"); }, "\u2014"},
    {"zi_text_int64_max", [] { return Fmt::zi("9223372036854775807"); }, "\u2014"},
    {"zi_text_twenty_digits", [] { return Fmt::zi("-12345678901234567890"); }, "\u2014"},
    {"zi_text_exponent", [] { return Fmt::zi("1e30"); }, "\u2014"},
    {"zi_text_leading_zeros", [] { return Fmt::zi("000000000000000000000042"); }, "42"},
    {"toDecimal_0_1", [] { return Fmt::toDecimal(0.1).toString(); }, "0.1"},
    {"toDecimal_text_with_blanks", [] { return Fmt::toDecimal(" 2.50 ").toString(); }, "2.5"},
    {"toDecimal_7", [] { return Fmt::toDecimal(7).toString(); }, "7"},
    {"displayDate_english", [] { return Fmt::displayDate(kJan5, TestSet::en()); }, "Jan 5, 2024"},
    {"displayDate_chinese", [] { return Fmt::displayDate(kJan5, TestSet::zh()); }, "2024-01-05"},
    {"displayDate_traditional", [] { return Fmt::displayDate(kJan5, TestSet::zhHant()); }, "2024-01-05"},
    {"parse_empty", [] { return optionalDate(Fmt::parse("")); }, "none"},
    {"parse_blank", [] { return optionalDate(Fmt::parse("   ")); }, "none"},
    {"parse_slashes", [] { return optionalDate(Fmt::parse("2024/01/05")); }, "none"},
    {"startOfDay", [] { return optionalDate(Fmt::startOfDay(QDateTime(QDate(2024, 3, 10), QTime(17, 45)))); },
     "2024-03-10 00:00:00.000"},
};

// Each row runs as a test named after it, so one wrong text does not hide the rows behind it.
INSTANTIATE_TEST_SUITE_P(Edges, FmtContract, ::testing::ValuesIn(kContract),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets LC_NUMERIC for one scope and puts the previous one back.
class NumericLocale
{
public:
    // Passing null only asks for the current name. The text it returns may be overwritten by the
    // next setlocale call, so it is copied into a string before the body makes that call.
    explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr))
    {
        // When the locale is not installed, setlocale returns null and changes nothing. Callers
        // have to check ok(), or they would go on testing under the old locale.
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // The C locale belongs to the whole process, so later tests would inherit a change. The
    // destructor also runs when an ASSERT leaves the test early.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

// printf is the reference for the C conversions; the values include ties, carries into a new
// digit, subnormals and the ends of the double range.
const double kSamples[] = {0.5,
                           1.5,
                           2.5,
                           0.125,
                           0.375,
                           9.995,
                           9.9999999,
                           99999.5,
                           999999.5,
                           0.0001,
                           0.00009999,
                           0.000099995,
                           1e-5,
                           123.456,
                           1e15,
                           1e16 + 2,
                           1e21,
                           1e22,
                           1.7976931348623157e308,
                           2.2250738585072014e-308,
                           5e-324,
                           0.1 + 0.2,
                           -2.675,
                           -1234567.0,
                           3.14159265358979,
                           1.0 / 3,
                           2.0 / 3,
                           65536.125};

TEST(FmtAgainstC, FixedAndGMatchPrintfInTheCLocale)
{
    // snprintf takes its decimal point from LC_NUMERIC, so the reference texts are only right
    // under the C locale.
    NumericLocale c("C");
    ASSERT_TRUE(c.ok());
    // The longest text is the largest double with 25 decimals: a sign, 309 digits, the point and
    // 25 more, 336 characters in all.
    char buf[2048];
    for (double x : kSamples) {
        // Both signs are tried because printf keeps the minus on a value that rounds to zero, as
        // in -0.00.
        for (double v : {x, -x}) {
            // For g a precision of 0 counts as 1. 17 digits identify any double, and 25 go past
            // that, so they come out right only when taken from the exact binary value.
            for (int digits : {0, 1, 2, 3, 6, 10, 17, 25}) {
                // Hexadecimal shows the exact double, where a rounded decimal trace could make two
                // neighbours look the same.
                SCOPED_TRACE(::testing::Message() << std::hexfloat << v << " digits " << digits);
                // From J::kAmountLimit on, no figure: what printf writes there no page shows.
                const bool figure = std::fabs(v) < J::kAmountLimit;
                std::snprintf(buf, sizeof buf, "%.*f", digits, v);
                EXPECT_EQ(Fmt::fixed(v, digits), figure ? QString::fromLatin1(buf) : kNoFigure);
                std::snprintf(buf, sizeof buf, "%.*g", digits, v);
                // g is compared with printf without the limit: 1e21 has to come out as C writes
                // it, while fixed and shownG give the dash for the same value.
                EXPECT_EQ(Fmt::g(v, digits), QString::fromLatin1(buf));
                EXPECT_EQ(Fmt::shownG(v, digits), figure ? QString::fromLatin1(buf) : kNoFigure);
            }
        }
    }
}

TEST(FmtAgainstC, IgnoresTheCNumericLocale)
{
    // The set-up generates this locale; without it the test would prove nothing, so it fails.
    NumericLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.ok()) << "locale de_DE.UTF-8 is missing: tools/test.sh generates it";
    // Finding the locale is not enough: unless the decimal point really became a comma, the checks
    // below would pass even for code that depends on it.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the C numeric locale did not change";
    // Formatting through printf would now give 12,35, and reading through strtod would stop at the
    // point, so that "12.5kg" came out as 12.00.
    EXPECT_EQ(Fmt::money(12.345), "12.35");
    EXPECT_EQ(Fmt::money("12.5kg"), "12.50");
    EXPECT_EQ(Fmt::g(1234567), "1.23457e+06");
    EXPECT_EQ(Fmt::trimZero(0.125), "0.13");
    EXPECT_EQ(Fmt::round(2.675), 2.67);
    EXPECT_EQ(Fmt::toDecimal("2.50").toString(), "2.5");
}

TEST(FmtMoney, ReadsServerValuesLeniently)
{
    struct Row
    {
        const char* name;
        Json value;
        const char* expected;
    };
    // A text counts by its leading number and the rest is ignored: " 3e2x" is 300. Too large a
    // number gives the dash, too small a one gives 0.00, and a list, which holds no number, gives
    // 0.00 too. The decimal 2.675 passes through a double that lies just below the tie, hence 2.67
    // and not 2.68.
    const Row rows[] = {
        {"integer", Json(88), "88.00"},
        {"large integer", Json(qint64(123456789012LL)), "123456789012.00"},
        {"decimal through its double", Json(Decimal(2675, 3)), "2.67"},
        {"text plus point", Json("+.5"), "0.50"},
        {"text minus point", Json("-.5"), "-0.50"},
        {"text trailing point", Json("5."), "5.00"},
        {"text exponent then junk", Json(" 3e2x"), "300.00"},
        {"text overflow is no figure", Json("1e400"), "\u2014"},
        {"text negative overflow is no figure", Json("-1e400"), "\u2014"},
        {"text underflow", Json("1e-400"), "0.00"},
        {"false", Json(false), "0.00"},
        {"list", Json(JsonList{}), "0.00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Fmt::money(r.value), r.expected);
    }
}

TEST(FmtFixed, UsesTheExactBinaryValue)
{
    EXPECT_EQ(Fmt::fixed(0.1, 20), "0.10000000000000000555");
    // The double nearest 0.1 has exactly 55 decimals, so the last five of the 60 are padding
    // zeros.
    EXPECT_EQ(Fmt::fixed(0.1, 60), "0.100000000000000005551115123125782702118158340454101562500000");
    EXPECT_EQ(Fmt::fixed(5e-324, 0), "0");
    // The minus sign survives rounding to zero here, whereas trimZero drops it.
    EXPECT_EQ(Fmt::fixed(-5e-324), "-0.00");
    // 1074 decimals are just enough to write the smallest subnormal without rounding, so the whole
    // expansion can be checked: "0." and 1074 digits make 1076 characters.
    const QString tiny = Fmt::fixed(5e-324, 1074);
    // 2^-1074 has 751 significant digits, starting at the 324th decimal.
    EXPECT_EQ(tiny.size(), 1076);
    // The 2 is for "0.", then come 323 zeros and the first 18 significant digits. 323 and 751 add
    // up to the 1074 decimals.
    EXPECT_EQ(tiny.left(2 + 323 + 18), "0." + QString(323, '0') + "494065645841246544");
    EXPECT_TRUE(tiny.endsWith("533447265625")) << tiny.right(12).toStdString();
    EXPECT_EQ(Fmt::fixed(1.5, -3), "2"); // a negative count is no count
    EXPECT_EQ(Fmt::fixed(-kInf), "\u2014");
    // Blanks around a number in a text are ignored.
    EXPECT_EQ(Fmt::fixed("  -7.126 "), "-7.13");
}

// The rounding of prices and totals takes a short way for amounts that fit 64 bits; over every
// kind of double (halves, near-halves, tiny, subnormal, huge, both signs) it must give what the
// exact value rounded with big integers gives, to the digit and to the scale.
TEST(FmtRoundDecimal, TheShortWayAgreesWithTheExactValueEverywhere)
{
    // The larger entries sit where 64 bits run out: 9.2233720368547758e18 is 2^63, and
    // 922337203685477.5 comes close to it once multiplied by 10^4. 4503599627370495.5 is the
    // largest double that still has a fraction.
    std::vector<double> xs = {0.125,
                              -0.125,
                              2.675,
                              1.005,
                              0.5,
                              -0.5,
                              0.045,
                              1e-4,
                              5e-7,
                              4.9e-324,
                              -4.9e-324,
                              2.2250738585072014e-308,
                              0.0,
                              -0.0,
                              1e15 + 0.5,
                              4503599627370495.5,
                              9007199254740993.0,
                              92233720368547.75,
                              922337203685477.5,
                              9.2233720368547758e18,
                              1e19,
                              1.7e308,
                              -1.7e308,
                              123456789.125,
                              0.995,
                              99.995,
                              -99.995};
    // Halves and their neighbours at every scale the short way takes.
    for (int d = 0; d <= 6; ++d)
        for (const double base : {0.5, 1.5, 2.5, 12.345, 1234567.5}) {
            // Dividing by 10^d moves the half to the digit after the last one kept: 2.5 with d = 2
            // is 0.025, midway between 0.02 and 0.03. Most such quotients are not exact in binary
            // and land slightly to one side.
            const double half = base / std::pow(10.0, d);
            // The doubles one step below and above are added as well, because a rounding that
            // works on an inexact product would take them for ties.
            xs.insert(xs.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), -half});
        }
    // Random bit patterns over the whole range of exponents, and random amounts of money.
    std::mt19937_64 random(48);
    // The generator has a fixed seed, so a failing value comes back when the same build runs
    // again.
    for (int i = 0; i < 4000; ++i) {
        quint64 bits = random();
        double x;
        // Copying the bits makes each exponent equally likely, which random decimal numbers would
        // not do.
        std::memcpy(&x, &bits, sizeof x);
        // An exponent of all ones stands for NaN or infinity, and the loop below asserts that it
        // meets neither.
        if (std::isfinite(x))
            xs.push_back(x);
        // Gives -1000000 to 1000000 in steps of 0.001, so about one in ten ends in a 5 at the
        // third decimal, right where rounding to two decimals is decided. The cast to a signed
        // type comes before the subtraction, which would otherwise wrap around.
        xs.push_back(double(qint64(random() % 2000000001) - 1000000000) / 1000.0);
        // Dropping 11 bits leaves 53, which a double holds exactly. The power of two runs from
        // -100 to 39, so the values reach from tiny fractions to far beyond 64 bits.
        xs.push_back(std::ldexp(double(random() >> 11), int(random() % 140) - 100));
    }
    for (const double x : xs) {
        ASSERT_TRUE(std::isfinite(x)) << "no amount: the other test holds NaN and infinities";
        SCOPED_TRACE(::testing::Message() << std::hexfloat << x);
        // Goes one below and two above the 0 to 6 used for the halves, so that digit counts
        // outside that range are compared too.
        for (int d = -1; d <= 8; ++d) {
            // The reference: the double's full binary expansion, rounded once. Going through the
            // shortest text instead would make 2.675 a tie and give 2.68.
            const Decimal exact = Decimal::exactFromDouble(x).rounded(d, Decimal::Rounding::HalfAwayFromZero);
            const Decimal quick = Fmt::roundDecimal(d, x);
            ASSERT_EQ(quick.toScaledString(), exact.toScaledString()) << "digits " << d;
            // With a negative digit count the text need not reveal the scale, since 13 tens and
            // 130 ones are both written 130.
            ASSERT_EQ(quick.scale(), exact.scale()) << "digits " << d;
        }
        const double nearest = Decimal::exactFromDouble(x).rounded(2, Decimal::Rounding::HalfAwayFromZero).toDouble();
        // Comparing bits tells 0.0 from -0.0, which == treats as equal, and leaves no tolerance in
        // the last place.
        ASSERT_EQ(std::bit_cast<quint64>(Fmt::round(x)), std::bit_cast<quint64>(nearest));
    }
}

TEST(FmtRoundDecimal, RoundsHalfAwayOnTheExactValue)
{
    struct Row
    {
        int digits;
        double x;
        const char* expected;
    };
    // toString drops trailing zeros, so 1.005, stored just below the tie, shows as 1 and not 1.00.
    // With -1 digits, 125 is a tie between 120 and 130 and goes away from zero. NaN and both
    // infinities give 0.
    const Row rows[] = {
        {2, 0.125, "0.13"}, {2, -0.125, "-0.13"}, {2, 1.005, "1"},  {2, 2.675, "2.67"},
        {0, 0.5, "1"},      {0, -0.5, "-1"},      {1, 0.05, "0.1"}, {3, 1e-4, "0"},
        {2, kNaN, "0"},     {2, kInf, "0"},       {2, -kInf, "0"},  {-1, 125.0, "130"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.x << " digits " << r.digits);
        EXPECT_EQ(Fmt::roundDecimal(r.digits, r.x).toString(), r.expected);
    }
    // 1234.5 is exact in binary, so this is a true tie; fixed would take it to the even 1234.
    EXPECT_EQ(Fmt::trimZero(1234.5, 0), "1235");
    EXPECT_EQ(Fmt::trimZero("3.14159", 4), "3.1416");
    // No minus is left when the result is zero; -0.006 below rounds to a real cent and keeps it.
    EXPECT_EQ(Fmt::trimZero(-0.004), "0");
    EXPECT_EQ(Fmt::trimZero(-0.006), "-0.01");
}

TEST(FmtToDecimal, ReadsEveryKindOfValue)
{
    struct Row
    {
        const char* name;
        Json value;
        const char* expected;
    };
    // A real is taken by its shortest text, so 2.675 stays 2.675 and does not become 2.67499 and
    // so on. A text that is not one whole decimal falls back to its leading number, which turns
    // "12.5kg" into 12.5. Exponents beyond a double's range give 0 on either path, with or without
    // a unit.
    const Row rows[] = {
        {"nothing", Json(), "0"},
        {"decimal kept", Json(Decimal(12345, 3)), "12.345"},
        {"large integer exact", Json(qint64(9007199254740993LL)), "9007199254740993"},
        {"real shortest text", Json(2.675), "2.675"},
        {"real tiny", Json(1e-7), "0.0000001"},
        {"real nan", Json(kNaN), "0"},
        {"real infinity", Json(-kInf), "0"},
        {"text exponent", Json("1.5e3"), "1500"},
        {"text with unit falls back", Json("12.5kg"), "12.5"},
        {"text huge exponent", Json("1e99999"), "0"},
        {"text beyond a double", Json("-1e400"), "0"},
        {"text tiny exponent", Json("1e-99999"), "0"},
        {"text huge exponent and unit", Json("1e99999kg"), "0"},
        {"text without number", Json("abc"), "0"},
        {"truth", Json(true), "1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Fmt::toDecimal(r.value).toString(), r.expected);
    }
    // The largest power of ten within a double's range is still written out in full: a 1 and 308
    // zeros.
    EXPECT_EQ(Fmt::toDecimal(Json("1e308")).toString(), "1" + QString(308, u'0'));
}

TEST(FmtDates, EpochMillisecondsBecomeLocalTimes)
{
    // Built and formatted in local time, so the expected texts hold in whatever zone the test
    // runs.
    const QDateTime local(QDate(2024, 1, 5), QTime(10, 20, 30));
    const qint64 ms = local.toMSecsSinceEpoch();
    EXPECT_EQ(Fmt::longToDateTimeStr(ms), "2024-01-05 10:20:30");
    EXPECT_EQ(Fmt::longToDateStr(QString::number(ms)), "2024-01-05");
    // A double carries these milliseconds exactly: they are about 1.7e12, far below 2^53.
    EXPECT_EQ(Fmt::longToDate(double(ms)).timeSpec(), Qt::LocalTime);
    // Zero is a real moment, the start of the epoch, and not a missing date. These two checks
    // compare in UTC and so fix the instant itself, which the local texts above cannot do.
    EXPECT_EQ(Fmt::longToDate(0).toUTC().toString(Qt::ISODate), "1970-01-01T00:00:00Z");
    EXPECT_EQ(Fmt::longToDate(1704421230123).toUTC().toString(Qt::ISODateWithMs), "2024-01-05T02:20:30.123Z");
    EXPECT_EQ(Fmt::tryLongToDateTimeStr(ms), "2024-01-05 10:20:30");
    EXPECT_EQ(Fmt::dateToDateStr(local), "2024-01-05");
    EXPECT_EQ(Fmt::dateToDateTimeStr(local), "2024-01-05 10:20:30");
}

TEST(FmtDates, MillisecondsOutOfRange)
{
    // The limit itself is accepted at both ends; the first millisecond past it is refused.
    const qint64 limit = Fmt::kMaxEpochMs;
    EXPECT_NO_THROW(Fmt::longToDate(limit));
    EXPECT_NO_THROW(Fmt::longToDate(-limit));
    // The range applies however the number arrives: as an integer, a text or a real.
    for (const Json& v : {Json(limit + 1), Json(-limit - 1), Json(QStringLiteral("9e15")), Json(1e300)}) {
        SCOPED_TRACE(J::str(v).toStdString());
        EXPECT_THROW(Fmt::longToDate(v), std::out_of_range);
        EXPECT_THROW(Fmt::longToDateStr(v), std::out_of_range);
        EXPECT_THROW(Fmt::longToDateTimeStr(v), std::out_of_range);
        // For the same input the try forms return an empty value where the plain ones throw, so
        // callers choose between the two by name.
        EXPECT_FALSE(Fmt::tryLongToDate(v).has_value());
        EXPECT_EQ(Fmt::tryLongToDateStr(v), QString());
        EXPECT_EQ(Fmt::tryLongToDateTimeStr(v), QString());
    }
}

TEST(FmtDates, FormatUsesEnglishSymbolsWhateverTheDefaultLocale)
{
    // A default-constructed QLocale is a copy of the current default, which makes this the value
    // to put back at the end. The checks in between have to stay EXPECTs: a failing ASSERT would
    // leave the test early and German in place for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime d(QDate(2024, 3, 1), QTime(8, 5, 9));
    // The German day and month names differ from Fri and Mar, so names taken from the default
    // locale would show up here.
    EXPECT_EQ(Fmt::format(d, "ddd MMM d HH:mm"), "Fri Mar 1 08:05");
    EXPECT_EQ(Fmt::format(d, "MM-dd"), "03-01");
    EXPECT_EQ(Fmt::displayDate(d, TestSet::en()), "Mar 1, 2024");
    QLocale::setDefault(previous);
}

TEST(FmtDates, StartOfDayIsLocalMidnightOfTheSameCalendarDay)
{
    // One millisecond before midnight UTC it is already 11 March in zones to the east. The day has
    // to come from the value's own calendar date, not from its conversion to local time, so the
    // 10th is expected everywhere.
    const QDateTime utcLate(QDate(2024, 3, 10), QTime(23, 59, 59, 999), QTimeZone::utc());
    const QDateTime start = Fmt::startOfDay(utcLate);
    EXPECT_EQ(start.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(start.date(), QDate(2024, 3, 10));
    EXPECT_EQ(start.time(), QTime(0, 0));
}

TEST(FmtDates, ParseReadsServerDateTexts)
{
    struct Row
    {
        const char* text;
        const char* expected; // "none", or the value as read in its own zone
        // Compared only when a date was read; in the "none" rows it has no effect.
        Qt::TimeSpec spec;
    };
    // One space or a T may separate date and time, but two spaces are refused. A fraction may
    // follow a point or a comma and is cut to milliseconds: .1234567 becomes .123, and ,5 becomes
    // .500. Impossible values such as 30 February, hour 25 or an offset of 25 hours are refused
    // and not carried over into the next unit.
    const Row rows[] = {
        {"2024-01-05 10:20:30", "2024-01-05 10:20:30.000", Qt::LocalTime},
        {"2024-01-05 10:20:30+08:00", "2024-01-05 10:20:30.000", Qt::OffsetFromUTC},
        {"  2024-01-05T10:20:30  ", "2024-01-05 10:20:30.000", Qt::LocalTime},
        {"2024-01-05 10:20:30.250", "2024-01-05 10:20:30.250", Qt::LocalTime},
        {"2024-01-05T10:20:30Z", "2024-01-05 10:20:30.000", Qt::UTC},
        {"2024-01-05T10:20:30+08:00", "2024-01-05 10:20:30.000", Qt::OffsetFromUTC},
        {"2024-01-05T10:20:30.1234567z", "2024-01-05 10:20:30.123", Qt::UTC},
        {"2024-01-05 10:20:30,5-0530", "2024-01-05 10:20:30.500", Qt::OffsetFromUTC},
        {"2024-01-05T10:20", "2024-01-05 10:20:00.000", Qt::LocalTime},
        {"2024-01-05", "2024-01-05 00:00:00.000", Qt::LocalTime},
        {"2024-02-30", "none", Qt::LocalTime},
        {"2024-01-05T25:00", "none", Qt::LocalTime},
        {"2024-01-05T10:20:30+25:00", "none", Qt::LocalTime},
        {"2024/01/05 10:20:30", "none", Qt::LocalTime},
        {"2024-1-5", "none", Qt::LocalTime},
        {"2024-01-05  10:20:30", "none", Qt::LocalTime},
        {"2024-01-05 10:20:30 x", "none", Qt::LocalTime},
        {"2024-13-05", "none", Qt::LocalTime},
        {"05.01.2024", "none", Qt::LocalTime},
        {"abc", "none", Qt::LocalTime},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto d = Fmt::parse(QString::fromLatin1(r.text));
        EXPECT_EQ(optionalDate(d), r.expected);
        if (d) {
            EXPECT_EQ(d->timeSpec(), r.spec);
        }
    }
    // The table compares clock times in their own zone and would miss an offset applied the wrong
    // way round. Here 10:20:30 at +08:00 must be 02:20:30 UTC, and at -05:30 it must be 15:50:30
    // UTC.
    const auto east = Fmt::parse("2024-01-05 10:20:30+08:00");
    const auto west = Fmt::parse("2024-01-05 10:20:30-0530");
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(east && west);
    EXPECT_EQ(east->toUTC().toString(Qt::ISODate), "2024-01-05T02:20:30Z");
    EXPECT_EQ(west->toUTC().toString(Qt::ISODate), "2024-01-05T15:50:30Z");
    const auto local = Fmt::parse("2024-01-05 10:20:30");
    ASSERT_TRUE(local);
    // Compares the instant as well as the text, so the reading must use the same local zone that
    // QDateTime uses.
    EXPECT_EQ(local->toMSecsSinceEpoch(), QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30)).toMSecsSinceEpoch());
}

} // namespace

// What screens show for server amounts: the figure, or the empty value, never "Infinity".
TEST(FmtShown, AmountsThatAreNoAmountShowTheEmptyValue)
{
    // 1e308 and the largest 64-bit integer are finite but beyond what is shown as an amount, so
    // they get the dash as well. A missing value still counts as zero, but the text "abc" gives
    // the dash, where Fmt::money gives 0.00.
    const struct
    {
        const char* name;
        Json in;
        const char* money;
        const char* integer;
    } cases[] = {
        {"a price", Json(12.5), "12.50", "12"},
        {"nothing", Json(), "0.00", "0"},
        {"a stock", Json(60), "60.00", "60"},
        {"a negative balance", Json(-3.456), "-3.46", "-3"},
        {"1e308", Json(1e308), "\u2014", "\u2014"},
        {"infinity", Json(kInf), "\u2014", "\u2014"},
        {"NaN", Json(kNaN), "\u2014", "\u2014"},
        {"the largest 64-bit stock", Json(qint64(9223372036854775807LL)), "\u2014", "\u2014"},
        {"the text 1e+308", Json(QStringLiteral("1e+308")), "\u2014", "\u2014"},
        {"the text NaN", Json(QStringLiteral("NaN")), "\u2014", "\u2014"},
        {"the text abc", Json(QStringLiteral("abc")), "\u2014", "\u2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fmt::shownMoney(c.in), QString::fromUtf8(c.money));
        // The integer form cuts and does not round: -3.456 gives -3, while the money form rounds
        // it to -3.46.
        EXPECT_EQ(Fmt::shownInteger(c.in), QString::fromUtf8(c.integer));
    }
}
