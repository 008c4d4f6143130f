// Reading a server key as request text: what the server left out must stay apart from an empty text.

#include "features/account/account_expense.h"

#include "core/model/json.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AccountExpense, RawStrKeepsMissingApartFromEmpty)
{
    JsonMap map;
    map.insert(u"Null"_s, Json());
    map.insert(u"Empty"_s, Json(u""_s));
    map.insert(u"Whole"_s, Json(12.0));
    map.insert(u"Half"_s, Json(3.5));
    map.insert(u"Flag"_s, Json(true));
    map.insert(u"Text"_s, Json(u"A7"_s));
    const JsonModel model(map);

    EXPECT_FALSE(AccountExpense::rawStr(model, u"Missing"_s).has_value());
    EXPECT_FALSE(AccountExpense::rawStr(model, u"Null"_s).has_value());

    const struct
    {
        const char16_t* key;
        const char16_t* text;
    } cases[] = {{u"Empty", u""}, {u"Whole", u"12"}, {u"Half", u"3.5"}, {u"Flag", u"1"}, {u"Text", u"A7"}};
    for (const auto& c : cases) {
        const auto got = AccountExpense::rawStr(model, QString::fromUtf16(c.key));
        ASSERT_TRUE(got.has_value()) << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(*got, QString::fromUtf16(c.text)) << QString::fromUtf16(c.key).toStdString();
    }
}
