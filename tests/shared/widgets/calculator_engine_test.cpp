/*
 * Feeds the calculator engine key by key and checks three things after a press: the expression
 * shown, the result line, and the value the press reports, if any. The static functions for
 * validity and evaluation are tested on whole expressions, since they decide when a result is
 * reported and what it is. The controller test covers the signal by which views learn of a clear.
 */
#include "shared/widgets/calculator_engine.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString C = CalculatorEngine::kClear;
const QString B = CalculatorEngine::kBackspace;

struct Step
{
    QString key;
    QString display;
    QString result;
    // Empty when the press reports nothing, as after an operator. The result line can still show
    // the last value then, so the two are checked apart.
    std::optional<QString> reported;
};

struct Sequence
{
    const char* name;
    QList<Step> steps;
};

} // namespace

// Each key's display line, result line and reported result, from a fresh engine.
TEST(CalculatorEngine, KeySequences)
{
    const Sequence sequences[] = {
        {"a sum built key by key",
         {{u"5"_s, u"5"_s, u"5.00"_s, u"5.00"_s},
          {u"+"_s, u"5+"_s, u"5.00"_s, std::nullopt},
          {u"3"_s, u"5+3"_s, u"8.00"_s, u"8.00"_s}}},
        {"the digit after a clear replaces its 0",
         {{u"4"_s, u"4"_s, u"4.00"_s, u"4.00"_s},
          {C, u"0"_s, u"0.00"_s, u"0.00"_s},
          {u"7"_s, u"7"_s, u"7.00"_s, u"7.00"_s}}},
        {"backspace on one character keeps the last result and the append mode",
         {{u"9"_s, u"9"_s, u"9.00"_s, u"9.00"_s},
          {B, QString(), u"9.00"_s, std::nullopt},
          {u"2"_s, u"2"_s, u"2.00"_s, u"2.00"_s},
          {u"1"_s, u"21"_s, u"21.00"_s, u"21.00"_s}}},
        {"backspace on an empty expression stays empty", {{B, QString(), u"0"_s, std::nullopt}}},
        {"a first minus after a clear leaves the result line empty",
         {{C, u"0"_s, u"0.00"_s, u"0.00"_s},
          {u"-"_s, u"-"_s, QString(), std::nullopt},
          {u"5"_s, u"-5"_s, u"-5.00"_s, u"-5.00"_s}}},
        {"a first plus or point is not an expression",
         {{u"+"_s, u"+"_s, QString(), std::nullopt}, {u"2"_s, u"+2"_s, QString(), std::nullopt}}},
        {"0.1+0.2 in doubles still shows 0.30",
         {{u"0"_s, u"0"_s, u"0.00"_s, u"0.00"_s},
          {u"."_s, u"0."_s, u"0.00"_s, std::nullopt},
          {u"1"_s, u"0.1"_s, u"0.10"_s, u"0.10"_s},
          {u"+"_s, u"0.1+"_s, u"0.10"_s, std::nullopt},
          {u"0"_s, u"0.1+0"_s, u"0.10"_s, u"0.10"_s},
          {u"."_s, u"0.1+0."_s, u"0.10"_s, std::nullopt},
          {u"2"_s, u"0.1+0.2"_s, u"0.30"_s, u"0.30"_s}}},
        {"an empty operand counts as 0",
         {{u"5"_s, u"5"_s, u"5.00"_s, u"5.00"_s},
          {u"+"_s, u"5+"_s, u"5.00"_s, std::nullopt},
          {u"-"_s, u"5+-"_s, u"5.00"_s, std::nullopt},
          {u"3"_s, u"5+-3"_s, u"2.00"_s, u"2.00"_s}}},
        {"two points: the operand's leading number",
         {{u"5"_s, u"5"_s, u"5.00"_s, u"5.00"_s},
          {u"."_s, u"5."_s, u"5.00"_s, std::nullopt},
          {u"."_s, u"5.."_s, u"5.00"_s, std::nullopt},
          {u"3"_s, u"5..3"_s, u"5.00"_s, u"5.00"_s}}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        // A new engine for every sequence, since the expression, the last result and the replace
        // flag carry over from key to key.
        CalculatorEngine engine;
        for (const Step& step : s.steps) {
            SCOPED_TRACE(step.key.toStdString());
            // The press has to come first, as the two lines below read the state it leaves.
            EXPECT_EQ(engine.press(step.key), step.reported);
            EXPECT_EQ(engine.display(), step.display);
            EXPECT_EQ(engine.result(), step.result);
        }
    }
}

TEST(CalculatorEngine, StartsAndClearsToZero)
{
    CalculatorEngine engine;
    // The expression is empty at the start although the display shows 0; after clear() the
    // expression itself is "0".
    EXPECT_EQ(engine.expression(), QString());
    EXPECT_EQ(engine.display(), u"0"_s);
    EXPECT_EQ(engine.result(), u"0"_s);
    // True means that the next digit takes the place of the 0 instead of being appended to it.
    EXPECT_TRUE(engine.replaceNext());

    for (const QString& key : {u"1"_s, u"2"_s, u"+"_s})
        engine.press(key);
    engine.clear();
    EXPECT_EQ(engine.expression(), u"0"_s);
    EXPECT_EQ(engine.display(), u"0"_s);
    EXPECT_EQ(engine.result(), u"0"_s) << "not 0.00, unlike the clear key";
    EXPECT_TRUE(engine.replaceNext());
    EXPECT_EQ(engine.press(u"6"_s), u"6.00"_s) << "the next key replaces the 0";
    EXPECT_EQ(engine.display(), u"6"_s);
}

TEST(CalculatorEngine, ValidExpressions)
{
    // A complete expression starts with a digit or a minus and ends with a digit. What lies
    // between is not judged, so "5+-3" and "1..2" pass.
    const std::pair<QString, bool> cases[] = {
        {QString(), false}, {u"."_s, false},   {u"+1"_s, false},      {u".5"_s, false}, {u"5."_s, false},
        {u"5+"_s, false},   {u"5-"_s, false},  {u"-"_s, false},       {u"-5"_s, true},  {u"0"_s, true},
        {u"5+-3"_s, true},  {u"1..2"_s, true}, {u"12.5+8-3"_s, true},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(CalculatorEngine::isValid(text), valid) << text.toStdString();
}

TEST(CalculatorEngine, EvaluatesLeftToRightWithTwoDecimals)
{
    // A missing operand counts as 0, so "5+-3" is 5 + 0 - 3 = 2.00, and an operand gives its
    // leading number, so "5..3" is 5.00 and "abc" is 0. Ties round to the even digit: 1.005
    // becomes 1.00, while 2.675 becomes 2.68. evaluate also answers for text that isValid refuses,
    // such as "-".
    const std::pair<QString, QString> cases[] = {
        {u"12.5+8-3"_s, u"17.50"_s},
        {u"-5"_s, u"-5.00"_s},
        {u"10-2-3"_s, u"5.00"_s},
        {u"0.1+0.2"_s, u"0.30"_s},
        {u"5+-3"_s, u"2.00"_s},
        {u"5..3"_s, u"5.00"_s},
        {u"1.005"_s, u"1.00"_s},
        {u"0.125"_s, u"0.12"_s},
        {u"2.675"_s, u"2.68"_s}, // exact ties go to even
        {u"-"_s, u"0.00"_s},
        {u"abc+2"_s, u"2.00"_s},
        {u"99999999999+1"_s, u"100000000000.00"_s},
        // Summed as decimals, not binary reals: every cent stays at any size.
        {u"131072.01"_s, u"131072.01"_s},
        {u"9999999.99+0.01"_s, u"10000000.00"_s},
        {u"123456789-0.01"_s, u"123456788.99"_s},
        {u"0.01+0.01+0.01"_s, u"0.03"_s},
        {u"999999999.99+999999999.99"_s, u"1999999999.98"_s},
    };
    for (const auto& [text, total] : cases)
        EXPECT_EQ(CalculatorEngine::evaluate(text), total) << text.toStdString();
}

TEST(CalculatorController, ClearResetsTheEngineAndTellsTheViews)
{
    CalculatorController controller;
    // Counts the signal from before the first press, so a change signalled by the press itself
    // would be noticed.
    QSignalSpy changed(&controller, &CalculatorController::changed);
    controller.engine().press(u"8"_s);
    EXPECT_EQ(changed.count(), 0) << "a key press alone is the view's business";
    controller.clear();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controller.engine().display(), u"0"_s);
    EXPECT_EQ(controller.engine().result(), u"0"_s);
}

TEST(CalculatorEngine, AnOperandTakesNoMoreDigitsThanAnAmountField)
{
    // Keys past the limit are dropped without ending the input: the tenth digit of "1234567890"
    // disappears and the total stays 123456789.00. The count starts again at an operator, so
    // "5-12345678901" keeps nine digits after the minus and gives 5 - 123456789 = -123456784.00.
    const struct
    {
        const char* name;
        QString keys;
        QString display;
        QString result;
    } cases[] = {
        {"nine integer digits", u"1234567890"_s, u"123456789"_s, u"123456789.00"_s},
        {"two decimals", u"1.005"_s, u"1.00"_s, u"1.00"_s},
        {"each operand on its own", u"999999999+999999999"_s, u"999999999+999999999"_s, u"1999999998.00"_s},
        {"after a minus", u"5-12345678901"_s, u"5-123456789"_s, u"-123456784.00"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatorEngine engine;
        for (const QChar key : c.keys)
            engine.press(QString(key));
        EXPECT_EQ(engine.display(), c.display);
        EXPECT_EQ(engine.result(), c.result);
    }
}
