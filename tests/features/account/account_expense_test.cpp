// Reading a server key as request text: what the server left out must stay apart from an empty text.

#include "features/account/account_expense.h"

#include "core/model/json.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Two value readers are checked here against tables of JSON values and expected texts. The raw
// reader returns an optional, empty for a missing or null key, while the yuan reader turns
// whatever it is given into a display text, falling back to zero or a dash.
TEST(AccountExpense, RawStrKeepsMissingApartFromEmpty)
{
    JsonMap map;
    // Null is stored under a key, while "Missing" is never inserted; both must read as no value,
    // unlike the empty text below.
    map.insert(u"Null"_s, Json());
    map.insert(u"Empty"_s, Json(u""_s));
    map.insert(u"Whole"_s, Json(12.0));
    map.insert(u"Half"_s, Json(3.5));
    map.insert(u"Flag"_s, Json(true));
    map.insert(u"Text"_s, Json(u"A7"_s));
    const JsonModel model(map);

    EXPECT_FALSE(AccountExpense::rawStr(model, u"Missing"_s).has_value());
    EXPECT_FALSE(AccountExpense::rawStr(model, u"Null"_s).has_value());

    // Numbers lose a needless fraction, so 12.0 reads "12" while 3.5 stays "3.5", and true reads
    // "1".
    const struct
    {
        const char16_t* key;
        const char16_t* text;
    } cases[] = {{u"Empty", u""}, {u"Whole", u"12"}, {u"Half", u"3.5"}, {u"Flag", u"1"}, {u"Text", u"A7"}};
    for (const auto& c : cases) {
        const auto got = AccountExpense::rawStr(model, QString::fromUtf16(c.key));
        // The assertion stops the test before an empty optional would be dereferenced on the next
        // line.
        ASSERT_TRUE(got.has_value()) << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(*got, QString::fromUtf16(c.text)) << QString::fromUtf16(c.key).toStdString();
    }
}

// Amounts pass through single precision before the exact half-to-even rounding at the cent.
TEST(AccountExpense, YuanReadsLenientlyThroughSinglePrecision)
{
    // Worked cases: 16777217 is 2^24 + 1, which a float cannot hold, so it shows as 16777216.00.
    // 0.125 is an exact tie and goes to the even cent, 0.12. Text is read up to the first
    // character that does not fit, so "1,234.50" gives 1.00.
    const struct
    {
        Json value;
        const char16_t* text;
    } cases[] = {
        {Json(), u"\u00A50.00"},
        {Json(u""_s), u"\u00A50.00"},
        {Json(u"abc"_s), u"\u00A50.00"},
        {Json(u" 12.3"_s), u"\u00A512.30"},
        {Json(u"12.3abc"_s), u"\u00A512.30"},
        {Json(u"1,234.50"_s), u"\u00A51.00"},
        {Json(true), u"\u00A51.00"},
        {Json(-5), u"\u00A5-5.00"},
        {Json(-20.0), u"\u00A5-20.00"},
        {Json(1.115), u"\u00A51.12"},
        {Json(123456.785), u"\u00A5123456.78"},
        {Json(12345678.9), u"\u00A512345679.00"},
        {Json(16777217), u"\u00A516777216.00"},
        {Json(0.125), u"\u00A50.12"},
        {Json(-0.001), u"\u00A5-0.00"},
        // Beyond any figure: the dash alone, not "Infinity".
        {Json(1e39), u"\u2014"},
        {Json(u"NaN"_s), u"\u2014"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountExpense::yuan(c.value), QString::fromUtf16(c.text)) << J::str(c.value).toStdString();
    // The sign must be U+00A5; the full-width U+FFE5 looks much alike but is a different
    // character.
    EXPECT_FALSE(AccountExpense::yuan(Json(12)).contains(QChar(0xFFE5)));
}
