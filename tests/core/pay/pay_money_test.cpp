/*
 * Covers the money arithmetic of the payment code: reading amounts from text, rounding to cents,
 * the sum a scan payment charges, and how many points pay for part of a bill. Comparisons use
 * Decimal, as text where the number of decimals matters and by value elsewhere. The last tests
 * read the deduction rules from a replaceable configuration function and from the signed-in
 * session, both shared by the whole process, so they put them back or clear them.
 */
#include "core/pay/pay_money.h"

#include "core/session/session.h"
#include "shared/models/login_model.h"
#include <cmath>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// For valid literals only: the parse result is dereferenced without a check.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

// Surrounding space is trimmed and the longest leading number is taken, so "1,000" is 1, "12.5.3"
// is 12.5, and "1e" is 1 because the exponent has no digits. Text without a leading number is
// zero.
TEST(PayMoneyParse, WholeTextLeadingNumberOrZero)
{
    struct Case
    {
        QString text;
        const char* scaled; // the value with the scale it keeps
    } cases[] = {
        {u"  12.5 "_s, "12.5"}, {u"12.5元"_s, "12.5"}, {u"8.80"_s, "8.80"},   {u"1,000"_s, "1"},
        {u".5"_s, "0.5"},       {u"5."_s, "5"},        {u"1e2"_s, "100"},     {u"-3.25E-1"_s, "-0.325"},
        {u"+7"_s, "7"},         {u"1e"_s, "1"},        {u"12.5.3"_s, "12.5"}, {u"abc"_s, "0"},
        {u"."_s, "0"},          {u"-"_s, "0"},         {u""_s, "0"},          {u"\t\n"_s, "0"},
        {u"１２"_s, "0"}, // full-width digits are not ASCII digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PayMoney::parse(c.text).toScaledString(), QString::fromLatin1(c.scaled));
    }
    // Equality ignores the scale, which is why the table compares scaled text: 8.80 and 8.8 are
    // equal values but print differently.
    EXPECT_EQ(PayMoney::parse(u"8.80"_s), dec("8.8"));
}

// tryParse tells "no amount" apart from zero, while parse turns each refusal into zero. Exponents
// too small for a double are refused like those too large, so "1e-99999" is not quietly read as 0.
TEST(PayMoneyParse, ExponentsBeyondADoubleAreNoAmount)
{
    struct Case
    {
        QString text;
        const char* scaled; // nullptr when refused
    } cases[] = {
        {u"1e99999"_s, nullptr},   {u"-1e400"_s, nullptr}, {u"1e-99999"_s, nullptr}, {u" 1e99999kg"_s, nullptr},
        {u"abc"_s, nullptr},       {u""_s, nullptr},       {u"12.5kg"_s, "12.5"},    {u"8.80"_s, "8.80"},
        {u"-3.25E-1"_s, "-0.325"}, {u"1e"_s, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto amount = PayMoney::tryParse(c.text);
        EXPECT_EQ(amount ? amount->toScaledString() : QString(), QString::fromLatin1(c.scaled));
        // Checked separately because a refused amount and an empty text look the same in the
        // comparison above.
        EXPECT_EQ(amount.has_value(), c.scaled != nullptr);
        EXPECT_EQ(PayMoney::parse(c.text), amount.value_or(Decimal()));
    }
}

// round2 only shortens: 1.5 keeps one decimal, while 99.995 becomes 100.00. fixed2 pads as well,
// so 12 reads 12.00.
TEST(PayMoneyRounding, TiesAwayFromZeroAndTwoDecimalTexts)
{
    struct Case
    {
        const char* value;
        const char* round2; // with its scale
        const char* fixed2;
    } cases[] = {
        {"1.5", "1.5", "1.50"},     {"2.345", "2.35", "2.35"}, {"-2.345", "-2.35", "-2.35"},
        {"2.3449", "2.34", "2.34"}, {"0.005", "0.01", "0.01"}, {"-0.005", "-0.01", "-0.01"},
        {"-0.004", "0.00", "0.00"}, {"0", "0", "0.00"},        {"1234.5", "1234.5", "1234.50"},
        {"-0.5", "-0.5", "-0.50"},  {"12", "12", "12.00"},     {"99.995", "100.00", "100.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PayMoney::round2(dec(c.value)).toScaledString(), QString::fromLatin1(c.round2));
        EXPECT_EQ(PayMoney::fixed2(dec(c.value)), QString::fromLatin1(c.fixed2));
    }
}

// Rounding comes before the test for a positive amount: 0.005 becomes 0.01 and is charged, while
// 0.004 becomes zero and gives no charge.
TEST(PayMoneyRounding, ScanPaymentsChargeOnlyPositiveCents)
{
    struct Case
    {
        const char* amount;
        std::optional<const char*> charged;
    } cases[] = {
        {"12.345", "12.35"},     {"0.005", "0.01"},   {"100", "100"},
        {"0.004", std::nullopt}, {"0", std::nullopt}, {"-5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const auto charged = PayMoney::scanChargeAmount(dec(c.amount));
        ASSERT_EQ(charged.has_value(), c.charged.has_value());
        if (charged) {
            EXPECT_EQ(charged->toString(), QString::fromLatin1(*c.charged));
        }
    }
}

// The cap counts points, not money: 500 points at 0.01 cover 5. With whole yuan, 1234 points are
// worth 12.34, cut to 12, which takes 1200 points. The cut does not apply when points cover the
// full bill, so 10.50 is paid with 1050. Points are rounded up: the double nearest a third lies
// just below it, so covering 10 takes slightly over 30 points, hence 31. A zero or NaN rate uses
// no points.
TEST(IntegralDeductionCompute, PointsCapsAndWholeYuan)
{
    struct Case
    {
        const char* name;
        const char* money;
        qint64 points;
        Json cap;
        bool wholeYuan;
        double rate;
        qint64 expPoints;
        const char* expCovered;
        const char* expToPay;
    } cases[] = {
        {"points cover part", "50.00", 1234, Json(), false, 0.01, 1234, "12.34", "37.66"},
        {"whole yuan only", "50.00", 1234, Json(), true, 0.01, 1200, "12", "38"},
        {"cap of 500", "50.00", 1234, Json(500), false, 0.01, 500, "5", "45"},
        {"cap as text", "50.00", 1234, Json(u"500"_s), false, 0.01, 500, "5", "45"},
        {"cap above the points", "50.00", 1234, Json(2000), false, 0.01, 1234, "12.34", "37.66"},
        {"points exceed the money", "10.50", 5000, Json(), false, 0.01, 1050, "10.5", "0"},
        {"points exceed the money, whole yuan", "10.50", 5000, Json(), true, 0.01, 1050, "10.5", "0"},
        {"rate of a third", "10", 100, Json(), false, 1.0 / 3.0, 31, "10", "0"},
        {"no points", "50.00", 0, Json(), true, 0.01, 0, "0", "50"},
        {"zero rate, whole yuan", "50.00", 1234, Json(), true, 0.0, 0, "0", "50"},
        {"not-a-number rate", "50.00", 1234, Json(), true, std::nan(""), 0, "0", "50"},
        {"money with more decimals", "12.345", 0, Json(), false, 0.01, 0, "0", "12.35"},
        // The ceiling of the whole yuan asks for 4 points where only 3 are held.
        {"whole-yuan recompute held to the points", "10", 3, Json(), true, 1.0 / 3.0, 3, "1", "9"},
        {"whole-yuan recompute held to the cap", "10", 50, Json(3), true, 1.0 / 3.0, 3, "1", "9"},
        {"negative points use none", "10", -20, Json(), false, 0.01, 0, "0", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = IntegralDeduction::compute(c.points, c.cap, dec(c.money), c.wholeYuan, c.rate);
        EXPECT_EQ(d.money(), dec(c.money));
        EXPECT_EQ(d.payIntegral(), c.expPoints);
        EXPECT_EQ(d.integralMoney(), dec(c.expCovered));
        EXPECT_EQ(d.payMoney(), dec(c.expToPay));
    }
}

TEST(IntegralDeductionCompute, PickChoosesBetweenTheTwoTriples)
{
    // The triple holds points used, money covered and money left to pay. Picking false gives the
    // whole amount back to pay, so one computed deduction serves both states of the choice.
    const auto d = IntegralDeduction::compute(1234, Json(), dec("50.00"), false, 0.01);
    const auto [points, covered, toPay] = d.pick(true);
    EXPECT_EQ(points, 1234);
    EXPECT_EQ(covered, dec("12.34"));
    EXPECT_EQ(toPay, dec("37.66"));
    const auto [noPoints, noCover, all] = d.pick(false);
    EXPECT_EQ(noPoints, 0);
    EXPECT_EQ(noCover, Decimal());
    EXPECT_EQ(all, dec("50"));
    EXPECT_EQ(d.toString(),
              u"IntegralDeduction(money: 50, payIntegral: 1234, integralMoney: 12.34, payMoney: 37.66)"_s);

    // Without points the amount passes unrounded.
    const IntegralDeduction plain(dec("12.345"), 0, Decimal(), dec("12.345"));
    EXPECT_EQ(std::get<2>(plain.pick(false)).toString(), u"12.345"_s);
}

TEST(IntegralDeductionCompute, ConfigurationOfTheCompany)
{
    // The function is static and shared with the other tests, so it is saved here and restored at
    // the end. The checks are EXPECT, which carry on after a failure; an ASSERT would return
    // before the restore.
    const auto saved = IntegralDeduction::companyConfig;
    IntegralDeduction::companyConfig = [] {
        return JsonMap{
            {u"MAXINTEGRALMONEY"_s, u"500"_s}, {u"INTEGRALRATE"_s, u"0.01"_s}, {u"ISPAYINTEGRALZERO"_s, u"1"_s}};
    };
    // The settings arrive as text and are converted. 1234 points are held to the cap of 500, which
    // at 0.01 covers 5 and leaves 45.
    const auto configured = IntegralDeduction::fromConfig(dec("50.00"), 1234);
    EXPECT_EQ(configured.payIntegral(), 500);
    EXPECT_EQ(configured.integralMoney(), dec("5"));
    EXPECT_EQ(configured.payMoney(), dec("45"));

    // An empty configuration means no deduction, whatever points are held.
    IntegralDeduction::companyConfig = [] { return JsonMap(); };
    const auto unconfigured = IntegralDeduction::fromConfig(dec("50.00"), 1234);
    EXPECT_EQ(unconfigured.integralMoney(), Decimal());
    EXPECT_EQ(unconfigured.payMoney(), dec("50"));
    IntegralDeduction::companyConfig = saved;
}

TEST(IntegralDeductionCompute, ReadsTheSignedInCompanysConfiguration)
{
    JsonMap config{{u"MAXINTEGRALMONEY"_s, u"500"_s}, {u"INTEGRALRATE"_s, u"0.01"_s}, {u"ISPAYINTEGRALZERO"_s, u"1"_s}};
    // Here companyConfig is left at its default, which must find the settings in the CompanyConfig
    // of the signed-in login.
    Session::instance().beginLogin(LoginModel(JsonMap{{u"CompanyConfig"_s, config}}), u"session-1"_s);
    const auto signedIn = IntegralDeduction::fromConfig(dec("50.00"), 1234);
    EXPECT_EQ(signedIn.payIntegral(), 500);
    EXPECT_EQ(signedIn.payMoney(), dec("45"));

    // Clearing the session takes the rules away with it, so the full 50 is due, and no later test
    // inherits this login.
    Session::instance().clear();
    EXPECT_EQ(IntegralDeduction::fromConfig(dec("50.00"), 1234).payMoney(), dec("50"));
}
