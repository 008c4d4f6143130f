/*
 * Pins down the arithmetic behind a top-up: adding paid and gift amounts, turning money into
 * points, telling a zero amount, and moving a date by whole days. Amounts go in and come out as
 * text, so the cases compare exact strings with two decimals. They include sums large enough to
 * show a loss of precision in the cents.
 */
#include "features/vip_recharge/recharge_calc.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RechargeCalc, TotalAddsTheTwoTextsReadLeniently)
{
    struct Case
    {
        // Text that does not start with a number counts as 0, and trailing letters are ignored:
        // "12abc" reads as 12, and with 0.5 gives "12.50".
        QString pay, gift, total;
    };
    const Case cases[] = {
        {u"100"_s, u"20"_s, u"120.00"_s},
        {u""_s, u""_s, u"0.00"_s},
        {u"abc"_s, u"5"_s, u"5.00"_s},
        {u"0.1"_s, u"0.2"_s, u"0.30"_s},
        {u"12abc"_s, u"0.5"_s, u"12.50"_s},
        {u"99.99"_s, u"0"_s, u"99.99"_s},
        // A single sum showed 200,119.88 and 320,000,032.00.
        {u"200076.67"_s, u"43.20"_s, u"200119.87"_s},
        {u"320000000"_s, u"36"_s, u"320000036.00"_s},
        // Single precision made these 132,072.02 and 10,001,000.00.
        {u"131072.01"_s, u"1000.00"_s, u"132072.01"_s},
        {u"9999999.99"_s, u"1000.00"_s, u"10000999.99"_s},
        {u"123456789"_s, u"0.01"_s, u"123456789.01"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RechargeCalc::total(c.pay, c.gift), c.total) << c.pay.toStdString() << " + " << c.gift.toStdString();
}

TEST(RechargeCalc, PointsFollowTheRateAndAreSentTruncated)
{
    struct Case
    {
        QString amount;
        double rate;
        // The amount is multiplied before anything is rounded: 6.495 * 2 = 12.99. Rounding 6.495
        // to cents first would give 13.00 or 12.98.
        QString points, onMoneyEnd;
        qint64 sent;
    };
    const Case cases[] = {
        {u"99.99"_s, 1, u"99.99"_s, u"99.99"_s, 99},
        {u"100"_s, 0, u"0.00"_s, u"0.00"_s, 0},
        // A rate too small to earn a cent earns nothing.
        {u"100"_s, 1e-50, u"0.00"_s, u"0.00"_s, 0},
        {u"10"_s, 1.5, u"15.00"_s, u"15.00"_s, 15},
        {u"abc"_s, 2, u"0.00"_s, u"0.00"_s, 0},
        {u"6.495"_s, 2, u"12.99"_s, u"12.99"_s, 12},
        {u"131072.01"_s, 1, u"131072.01"_s, u"131072.01"_s, 131072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString() + " @ " + std::to_string(c.rate));
        EXPECT_EQ(RechargeCalc::integral(c.amount, c.rate), c.points);
        EXPECT_EQ(RechargeCalc::integralOnMoneyEnd(c.amount, c.rate), c.onMoneyEnd);
        // Whole points are cut, not rounded, so "99.99" is sent as 99 and "12.99" as 12.
        EXPECT_EQ(RechargeCalc::wholePoints(c.onMoneyEnd), c.sent);
    }
    EXPECT_EQ(RechargeCalc::integralOnMoneyEnd(u"anything"_s, 0), u"0.00"_s);
}

TEST(RechargeCalc, ZeroMeansBlankUnparsableOrZero)
{
    // The parsed value decides, not its two-decimal form: "1e-3" would display as 0.00 but is not
    // zero, and neither is a negative amount.
    const std::pair<QString, bool> cases[] = {
        {u""_s, true},      {u"0"_s, true},    {u"0.00"_s, true}, {u"abc"_s, true},
        {u"0.01"_s, false}, {u"2.5"_s, false}, {u"-1"_s, false},  {u"1e-3"_s, false},
    };
    for (const auto& [text, zero] : cases)
        EXPECT_EQ(RechargeCalc::isZero(text), zero) << text.toStdString();
}

TEST(RechargeCalc, AfterDaysAddsWholeDaysKeepingTheTimeOfDay)
{
    const QDateTime start(QDate(2026, 2, 20), QTime(14, 35, 12, 250));
    EXPECT_EQ(RechargeCalc::afterDays(365, start), QDateTime(QDate(2027, 2, 20), QTime(14, 35, 12, 250)));
    // February 2026 has 28 days, so 8 of the 30 days reach its end and the other 22 lead to 22
    // March.
    EXPECT_EQ(RechargeCalc::afterDays(30, start), QDateTime(QDate(2026, 3, 22), QTime(14, 35, 12, 250)));
    EXPECT_EQ(RechargeCalc::afterDays(0, start), start);
    // Read before the call, so the result cannot lie less than a full day after it. The extra
    // minute allows for a slow machine.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime fromNow = RechargeCalc::afterDays(1);
    EXPECT_GE(before.msecsTo(fromNow), 86'400'000);
    EXPECT_LT(before.msecsTo(fromNow), 86'400'000 + 60'000);
}
