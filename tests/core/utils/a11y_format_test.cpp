/*
 * Checks the wording that A11yFormat produces for amounts and dates in Simplified Chinese,
 * Traditional Chinese and English. One table drives the parameterised test: each row holds a call
 * that takes a message set, and the three texts expected from it. Two separate tests cover the
 * English month names and how the locale name affects them.
 */
#include "core/utils/a11y_format.h"

#include "message_sets.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

struct SpokenCase
{
    const char* name;
    // Takes the message set as an argument, so the same call can be run once for each language.
    std::function<QString(const S&)> call;
    const char* zh;
    const char* zhHant;
    const char* en;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in place of its
// raw bytes.
void PrintTo(const SpokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpokenForms : public ::testing::TestWithParam<SpokenCase>
{};

TEST_P(SpokenForms, ReadInEachLanguage)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.call(TestSet::zh()), QString::fromUtf8(c.zh));
    EXPECT_EQ(c.call(TestSet::zhHant()), QString::fromUtf8(c.zhHant));
    EXPECT_EQ(c.call(TestSet::en()), QString::fromUtf8(c.en));
}

// The afternoon time is arbitrary; the expected texts hold the date alone, so it must not leak
// into them.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(15, 40));
}

const SpokenCase kCases[] = {
    {"money_12_5", [](const S& s) { return A11yFormat::money(12.5, s); }, "12.5 元", "12.5 元", "12.5 yuan"},
    {"money_100", [](const S& s) { return A11yFormat::money(100, s); }, "100 元", "100 元", "100 yuan"},
    {"money_minus_3", [](const S& s) { return A11yFormat::money(-3, s); }, "负 3 元", "負 3 元", "negative 3 yuan"},
    {"money_rounds_to_zero", [](const S& s) { return A11yFormat::money(-0.001, s); }, "0 元", "0 元", "0 yuan"},
    {"money_negative_zero", [](const S& s) { return A11yFormat::money(-0.0, s); }, "0 元", "0 元", "0 yuan"},
    {"money_tie_to_even", [](const S& s) { return A11yFormat::money(0.125, s); }, "0.12 元", "0.12 元", "0.12 yuan"},
    {"money_negative_fraction", [](const S& s) { return A11yFormat::money("-12.30", s); }, "负 12.3 元", "負 12.3 元",
     "negative 12.3 yuan"},
    {"money_nothing", [](const S& s) { return A11yFormat::money(Json(), s); }, "0 元", "0 元", "0 yuan"},
    {"money_nan", [](const S& s) { return A11yFormat::money(std::numeric_limits<double>::quiet_NaN(), s); }, "\u2014",
     "\u2014", "\u2014"},
    // What a page shows where no figure is, read back as the page's own text, never as 0 yuan.
    {"money_shown_dash", [](const S& s) { return A11yFormat::money("\u2014", s); }, "\u2014", "\u2014", "\u2014"},
    {"money_shown_hyphen", [](const S& s) { return A11yFormat::money(" - ", s); }, "\u2014", "\u2014", "\u2014"},
    {"money_shown_hidden", [](const S& s) { return A11yFormat::money("***", s); }, "***", "***", "***"},
    {"money_text_infinity", [](const S& s) { return A11yFormat::money("Infinity", s); }, "\u2014", "\u2014", "\u2014"},
    {"money_int64_max", [](const S& s) { return A11yFormat::money(std::numeric_limits<qint64>::max(), s); }, "\u2014",
     "\u2014", "\u2014"},
    {"date_2024_01_05", [](const S& s) { return A11yFormat::date(day(2024, 1, 5), s); }, "2024 年 1 月 5 日",
     "2024 年 1 月 5 日", "January 5, 2024"},
    {"date_2023_12_31", [](const S& s) { return A11yFormat::date(day(2023, 12, 31), s); }, "2023 年 12 月 31 日",
     "2023 年 12 月 31 日", "December 31, 2023"},
};

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Edges, SpokenForms, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpokenDate, EveryEnglishMonthName)
{
    const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        // Months count from 1 and the array from 0. Day 9 also shows that a single digit gets no
        // leading zero.
        EXPECT_EQ(A11yFormat::date(day(2025, m, 9), TestSet::en()), QString::fromLatin1(names[m - 1]) + " 9, 2025");
    }
}

TEST(SpokenDate, MonthWordFollowsTheLocaleNameAndLayoutTheKind)
{
    // A set of another language with an English-like locale name keeps the English layout,
    // and one whose name is not English reads the month as a number.
    const NamedEnglishSet upperEnglish(QStringLiteral("EN_gb"));
    // "EN_gb" still gives a month name despite its capitals, while "fr" turns February into the
    // number 2 in the same month, day, year order.
    const NamedEnglishSet otherName(QStringLiteral("fr"));
    EXPECT_EQ(A11yFormat::date(day(2024, 2, 29), upperEnglish), "February 29, 2024");
    EXPECT_EQ(A11yFormat::date(day(2024, 2, 29), otherName), "2 29, 2024");
}

} // namespace
