// The commission number rules and the split arithmetic as tables of inputs and results.

#include "features/commission/commission_calc.h"

#include "core/l10n/l10n.h"
#include "support/language_scope.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// The expected result where a value is too large for a single.
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// floatNumber rounds a double to the nearest single and returns the shortest decimal that names
// that single. So 1/3 becomes 0.33333334, and the widened form 0.10000000149011612 comes back as
// 0.1.
TEST(FloatNumber, GivesTheShortestDecimalOfTheSingle)
{
    // The edges of the range are included: 16777217 is 2^24 + 1, which a single cannot hold, so it
    // becomes 16777216, and 1e39 lies beyond the largest single, so it becomes infinity.
    const struct
    {
        double in;
        double out;
    } cases[] = {
        {0.1, 0.1},
        {12.35, 12.35},
        {1.0 / 3.0, 0.33333334},
        {100, 100},
        {5, 5},
        {2.675, 2.675},
        {16.67, 16.67},
        {-3.33, -3.33},
        {1e39, kInf},
        {-1e39, -kInf},
        {kInf, kInf},
        {16777217, 16777216},
        {0.10000000149011612, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Compared exactly, since the result has to be the very double that the short decimal
        // denotes.
        EXPECT_EQ(floatNumber(c.in), c.out);
    }
    EXPECT_EQ(floatNumber(0), 0);
    // Zero and negative zero compare equal, so the sign bit has to be read on its own.
    EXPECT_FALSE(std::signbit(floatNumber(0)));
    EXPECT_TRUE(std::signbit(floatNumber(-0.0))) << "negative zero stays negative";
    // NaN is unequal even to itself and cannot stand in the table above.
    EXPECT_TRUE(std::isnan(floatNumber(std::nan(""))));
}

TEST(CommissionRateCalc, TextsHaveTwoDecimalsOfTheSingle)
{
    // The rounding sees the single, not the typed decimal. The single nearest 2.675 lies just
    // below it, giving 2.67, while the one nearest 12.345 lies just above, giving 12.35.
    const struct
    {
        double rate;
        const char* text;
    } rates[] = {{2.675, "2.67"}, {5, "5.00"}, {12.345, "12.35"}, {0, "0.00"}};
    for (const auto& c : rates) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(CommissionRateCalc::rateText(c.rate), QString::fromLatin1(c.text));
    }
    // Typed values may be text, a number or missing. Text is read up to where it stops being a
    // number, so "1.2.3" counts as 1.2, and text without a number counts as 0.
    const struct
    {
        Json value;
        const char* text;
    } inputs[] = {{Json(u""_s), "0.00"},      {Json(u"abc"_s), "0.00"}, {Json(u"12.5"_s), "12.50"},
                  {Json(u"1.2.3"_s), "1.20"}, {Json(), "0.00"},         {Json(2.675), "2.67"}};
    for (const auto& c : inputs) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommissionRateCalc::inputRateText(c.value), QString::fromLatin1(c.text));
    }
}

TEST(CommissionRateCalc, ValidateChecksTheTypedValueNotItsDisplay)
{
    // 100.001 would be shown as 100.00 and still is too high, and -0.001 is too low although it
    // rounds to zero. Empty text and "abc" get no message.
    const struct
    {
        const char* text;
        std::optional<QString> message;
    } cases[] = {
        {"", std::nullopt},
        {"0", std::nullopt},
        {"100", std::nullopt},
        {"100.00", std::nullopt},
        {"100.001", CommissionRateCalc::kTooHigh},
        {"250", CommissionRateCalc::kTooHigh},
        {"-1", CommissionRateCalc::kTooLow},
        {"-0.001", CommissionRateCalc::kTooLow},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CommissionRateCalc::validate(QString::fromLatin1(c.text)), c.message);
    }
}

TEST(CommissionRateCalc, MessagesInEveryLanguage)
{
    const struct
    {
        S::Kind kind;
        QString high, low;
    } cases[] = {
        {S::Kind::Zh, u"提成比例不能大于100%"_s, u"提成比例不能小于0%"_s},
        {S::Kind::ZhHant, u"抽成比例不可大於100%"_s, u"抽成比例不可小於0%"_s},
        {S::Kind::En, u"Commission rate cannot exceed 100%."_s, u"Commission rate cannot be below 0%."_s},
    };
    for (const auto& c : cases) {
        // The scope lives for one pass, so each language is put back before the next is set.
        LanguageScope language(c.kind);
        EXPECT_EQ(CommissionRateCalc::localized(CommissionRateCalc::kTooHigh), c.high);
        EXPECT_EQ(CommissionRateCalc::localized(CommissionRateCalc::kTooLow), c.low);
    }
}

TEST(SalerCommissionCalc, PoolNarrowsTheAmountBeforeTheRate)
{
    EXPECT_EQ(SalerCommissionCalc::total(200, 5), 10);
    // 99.9 as a single is 99.90000152587890625, and 3 % of that is 2.997000045776367. Taking the
    // rate of the unnarrowed amount would give 2.997.
    EXPECT_EQ(SalerCommissionCalc::total(99.9, 3), 2.997000045776367);
    EXPECT_EQ(SalerCommissionCalc::total(0, 5), 0);
    EXPECT_EQ(SalerCommissionCalc::total(200, 0), 0);
}

TEST(SalerCommissionCalc, EvenSplitRoundsEachShareAndKeepsTheRemainder)
{
    // Each share is rounded by itself: 10 among three gives 3.33 each, 9.99 together, and the
    // missing 0.01 is not handed out.
    const struct
    {
        int n;
        double pool;
        double rate, money;
    } cases[] = {
        {1, 10, 100, 10}, {2, 10, 50, 5}, {3, 10, 33.33, 3.33}, {6, 10, 16.67, 1.67}, {2, 2.997000045776367, 50, 1.5},
        {4, 0, 25, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " on " << c.pool);
        // A Share holds the money first and the rate second, the reverse of the table's columns.
        EXPECT_EQ(SalerCommissionCalc::equal(c.n, c.pool), (SalerCommissionCalc::Share{c.money, c.rate}));
    }
}

TEST(SalerCommissionCalc, TypedMoneyOrRateGivesTheOtherFromTheUnroundedText)
{
    using Share = SalerCommissionCalc::Share;
    // On 200 at 5 % the pool is 10. Typed as money, 3.456 gives a rate of 34.56, where the rounded
    // 3.46 would give 34.6. A pool of zero gives 0 for the other value instead of a division.
    // Values past the whole, such as 12 for 120 %, are not cut here.
    const struct
    {
        const char* typed;
        double amount, rate;
        Share fromMoney;
        Share fromRate;
    } cases[] = {
        {"4", 200, 5, {4, 40}, {0.4, 4}},     {"3.456", 200, 5, {3.46, 34.56}, {0.35, 3.46}},
        {"12", 200, 5, {12, 120}, {1.2, 12}}, {"25", 200, 5, {25, 250}, {2.5, 25}},
        {"0.004", 200, 5, {0, 0}, {0, 0}},    {"", 200, 5, {0, 0}, {0, 0}},
        {"0", 200, 5, {0, 0}, {0, 0}},        {"5", 0, 5, {5, 0}, {0, 5}},
        {"5", 200, 0, {5, 0}, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(SalerCommissionCalc::fromMoney(typed, c.amount, c.rate), c.fromMoney);
        EXPECT_EQ(SalerCommissionCalc::fromRate(typed, c.amount, c.rate), c.fromRate);
    }
}

TEST(SalerCommissionCalc, EvenSplitNeverPaysBeyondTheWhole)
{
    using Share = SalerCommissionCalc::Share;
    // Only the last share is ever lowered, and only where the total would pass the whole: for six
    // on 10, five times 1.67 is 8.35, leaving 1.65. For seven on 1 the money fits and only the
    // rate drops, to 14.26.
    const struct
    {
        int n;
        double pool;
        Share each, last;
    } cases[] = {
        {1, 10, {10, 100}, {10, 100}},
        {3, 10, {3.33, 33.33}, {3.33, 33.33}}, // short of the whole: the remainder goes to nobody
        {6, 10, {1.67, 16.67}, {1.65, 16.65}}, // six equal shares would make 100.02 % and 10.02
        {7, 1, {0.14, 14.29}, {0.14, 14.26}},
        {2, 2.997000045776367, {1.5, 50}, {1.5, 50}}, // the pool shows as 3.00
        {6, 0, {0, 16.67}, {0, 16.65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " on " << c.pool);
        const QList<Share> shares = SalerCommissionCalc::evenSplit(c.n, c.pool);
        ASSERT_EQ(shares.size(), c.n);
        // Covers all shares but the last, which has its own expectation. With one share the loop
        // does not run.
        for (int i = 0; i + 1 < c.n; ++i)
            EXPECT_EQ(shares.at(i), c.each);
        EXPECT_EQ(shares.last(), c.last);
        EXPECT_EQ(SalerCommissionCalc::excess(shares, c.pool), SalerCommissionCalc::Excess::none);
    }
    EXPECT_TRUE(SalerCommissionCalc::evenSplit(0, 10).isEmpty());
}

TEST(SalerCommissionCalc, SharesBeyondTheWholeAreNamed)
{
    using Share = SalerCommissionCalc::Share;
    using Excess = SalerCommissionCalc::Excess;
    // When both totals are exceeded, the money is named. Money is measured against the pool as
    // shown, so 3.00 out of 2.997 passes.
    const struct
    {
        QList<Share> shares;
        double pool;
        Excess excess;
    } cases[] = {
        {{}, 10, Excess::none},
        {{{7.5, 75}, {2.5, 25}}, 10, Excess::none},
        {{{6.66, 150}, {2.22, 50}}, 4.44, Excess::money}, // 150 % + 50 %: 8.88 out of 4.44
        {{{0, 150}, {0, 50}}, 0, Excess::rate},
        {{{5, 50}, {5.01, 50}}, 10, Excess::money},
        {{{3, 0}}, 0, Excess::money}, // money typed on a pool of nothing
        {{{1.5, 50}, {1.5, 50}}, 2.997000045776367, Excess::none},
        {{{0, 100.01}}, 10, Excess::rate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shares.size() << " on " << c.pool);
        EXPECT_EQ(SalerCommissionCalc::excess(c.shares, c.pool), c.excess);
    }
    // Only the money message contains the pool text passed in; the rate message names 100 %.
    const struct
    {
        S::Kind kind;
        QString rate, money;
    } texts[] = {
        {S::Kind::Zh, u"提成比例合计不能大于100%"_s, u"提成金额合计不能大于4.44元"_s},
        {S::Kind::ZhHant, u"抽成比例合計不可大於100%"_s, u"抽成金額合計不可大於4.44元"_s},
        {S::Kind::En, u"The commission rates cannot add up to more than 100%."_s,
         u"The commission amounts cannot add up to more than 4.44 yuan."_s},
    };
    for (const auto& t : texts) {
        LanguageScope language(t.kind);
        EXPECT_EQ(SalerCommissionCalc::excessMessage(Excess::rate, u"4.44"_s), t.rate);
        EXPECT_EQ(SalerCommissionCalc::excessMessage(Excess::money, u"4.44"_s), t.money);
    }
}
