// The number texts of the account pages: single-precision rounding before two decimals, whole
// numbers truncated toward zero, and the exact negative of a typed amount.

#include "features/account/account_figures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VipbFigures, TwoDecimalsRoundTheSingleFloatHalfToEven)
{
    const struct
    {
        Json value;
        QString text;
    } cases[] = {
        {Json(12.5), u"12.50"_s},
        {Json(0.125), u"0.12"_s},
        {Json(1234567.89), u"1234567.88"_s}, // the float nearest lies below
        {Json(2.675), u"2.67"_s},
        {Json(u"7"_s), u"7.00"_s},
        {Json(), u"0.00"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vipbF2(c.value), c.text) << c.value.encodeText().toStdString();
}

TEST(VipbFigures, TheBalanceAfterAddsInSinglePrecision)
{
    const struct
    {
        double balance;
        QString text;
        QString after;
    } cases[] = {
        {100.1, u"-0.1"_s, u"100.00"_s},      {50, u"-80.5"_s, u"-30.50"_s},
        {16777217, u""_s, u"16777216.00"_s}, // 2^24 + 1 has no single float
        {1234567.89, u""_s, u"1234567.88"_s}, {99.99, u"0.01"_s, u"100.00"_s},
        {100, u"0.001"_s, u"100.00"_s},       {20, u"abc"_s, u"20.00"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vipbAfterMoney(Json(c.balance), c.text), c.after) << c.balance << " " << c.text.toStdString();
}

TEST(VipbFigures, TheWholeNumberAfterTruncatesBothSides)
{
    const struct
    {
        double current;
        QString text;
        QString after;
    } cases[] = {
        {120, u"-20"_s, u"100"_s},  {120, u"2.9"_s, u"122"_s}, {120.7, u""_s, u"120"_s},
        {120, u"-2.9"_s, u"118"_s}, {5, u"-8"_s, u"-3"_s},     {0, u"-"_s, u"0"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vipbAfterIntegral(Json(c.current), c.text), c.after) << c.current << " " << c.text.toStdString();
}

TEST(VipbFigures, NegationIsExactAndNeverToggles)
{
    const struct
    {
        QString text;
        QString negated;
    } cases[] = {
        {u""_s, u"-0"_s},
        {u"-5"_s, u"-5"_s},
        {u"3abc"_s, u"-3"_s},
        {u"0.00001"_s, u"-0.00001"_s}, // no exponent form
        {u"12345.67"_s, u"-12345.67"_s}, // all digits kept
        {u"0.5"_s, u"-0.5"_s},
        {u"100"_s, u"-100"_s},
        {u"1234567"_s, u"-1234567"_s},
        {u"0.1"_s, u"-0.1"_s}, // shortest form, not the binary expansion
    };
    for (const auto& c : cases)
        EXPECT_EQ(vipbNegateText(c.text), c.negated) << c.text.toStdString();
}
