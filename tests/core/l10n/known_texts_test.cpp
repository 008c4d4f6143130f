/*
 * Checks that a text found in a table of translated messages is shown in the language in force,
 * and that other texts come back unchanged.
 */
#include "core/l10n/known_texts.h"
#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Columns run Simplified Chinese, Traditional Chinese, English; the lookups here use the first.
const QList<QStringList> kChecks = {
    {u"支出项目不能为空"_s, u"支出項目不能為空"_s, u"Expense item is required."_s},
    {u"经手人不能为空"_s, u"經手人不能為空"_s, u"Handler is required."_s},
};

TEST(L10nKnownText, AKnownCheckShowsInTheLanguageInForce)
{
    const struct
    {
        S::Kind kind;
        QString expected;
    } cases[] = {
        {S::Kind::Zh, u"经手人不能为空"_s},
        {S::Kind::ZhHant, u"經手人不能為空"_s},
        {S::Kind::En, u"Handler is required."_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(l10nKnownText(kChecks, u"经手人不能为空"_s), c.expected) << int(c.kind);
    }
}

TEST(L10nKnownText, AnUnknownTextShowsAsItIs)
{
    LanguageScope language(S::Kind::En);
    EXPECT_EQ(l10nKnownText(kChecks, u"金额不能为零"_s), u"金额不能为零"_s);
    // An empty table matches nothing, so even a text known above is returned as given.
    EXPECT_EQ(l10nKnownText({}, u"经手人不能为空"_s), u"经手人不能为空"_s);
}

} // namespace
