/*
 * Checks which message set a locale leads to and which set a widget sees. Lookup turns a parsed
 * Locale into a set of one kind or throws; attaching a set to a widget opens a scope that S::of
 * finds by going up from a widget through its parents. Where no scope is found, the answer is
 * L10n's current set. That set is global state, so the fixture saves it before each scope test and
 * puts it back afterwards.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh_hant.h"
#include "support/language_scope.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(LookupS, ScriptDecidesChineseAndCountryIsIgnored)
{
    // Only the script Hant selects the traditional set: zh_TW has no script and gets Zh, while
    // zh_Hant_CN gets ZhHant in spite of its country.
    const struct
    {
        const char* tag;
        S::Kind kind;
    } cases[] = {
        {"zh_Hant", S::Kind::ZhHant},    {"zh_Hant_TW", S::Kind::ZhHant},
        {"zh_Hant_CN", S::Kind::ZhHant}, {"zh", S::Kind::Zh},
        {"zh_Hans", S::Kind::Zh},        {"zh_TW", S::Kind::Zh},
        {"zh_Hans_HK", S::Kind::Zh},     {"en", S::Kind::En},
        {"en_GB", S::Kind::En},          {"en_Latn_US", S::Kind::En},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto set = lookupS(Locale::parse(c.tag));
        // Ends the test on a null set, because the next line dereferences it.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->kind(), c.kind);
        // The delegate loads the same kind of set at once.
        EXPECT_TRUE(S::delegate().isSupported(Locale::parse(c.tag)));
        EXPECT_EQ(S::delegate().load(Locale::parse(c.tag))->kind(), c.kind);
    }
}

TEST(LookupS, OtherLanguagesAreRefusedByName)
{
    for (const char* tag : {"fr_FR", "ja", "de", ""}) {
        SCOPED_TRACE(tag);
        const Locale locale = Locale::parse(tag);
        EXPECT_FALSE(S::delegate().isSupported(locale));
        try {
            lookupS(locale);
            ADD_FAILURE() << "no error for " << tag;
        } catch (const UnsupportedLocaleError& e) {
            // The empty tag is left out because searching for an empty string succeeds in any text
            // and would prove nothing.
            if (*tag) {
                EXPECT_NE(std::string(e.what()).find(tag), std::string::npos) << e.what();
            }
        }
    }
}

TEST(SDelegateTest, NeverAsksForAReload)
{
    EXPECT_FALSE(S::delegate().shouldReload(S::delegate()));
    EXPECT_FALSE(S::delegate().shouldReload(SDelegate()));
}

// Leaves L10n's current set as it found it, also for the tests that call its setter.
class ScopeTest : public ::testing::Test
{
protected:
    void SetUp() override { saved_ = L10n::currentShared(); }
    void TearDown() override { L10n::setCurrent(saved_); }

    std::shared_ptr<const S> saved_;
};

TEST_F(ScopeTest, NearestScopeAboveTheWidgetWins)
{
    QWidget root;
    auto* page = new QWidget(&root);
    auto* pane = new QWidget(page);
    auto* field = new QWidget(pane);
    S::attach(&root, std::make_shared<SEn>());
    S::attach(pane, std::make_shared<SZhHant>());

    EXPECT_EQ(S::of(&root).kind(), S::Kind::En);
    EXPECT_EQ(S::of(page).kind(), S::Kind::En);
    EXPECT_EQ(S::of(pane).kind(), S::Kind::ZhHant);
    EXPECT_EQ(S::of(field).kind(), S::Kind::ZhHant);

    // With the inner scope gone, the search from field passes pane and page and ends at root, so
    // the answer goes from ZhHant back to En.
    S::detach(pane);
    EXPECT_EQ(S::of(field).kind(), S::Kind::En);

    // A new set replaces the old one for the whole subtree.
    S::attach(&root, std::make_shared<SZhHant>());
    EXPECT_EQ(S::of(field).kind(), S::Kind::ZhHant);
}

TEST_F(ScopeTest, ScopeKeepsItsSetAlive)
{
    QWidget root;
    auto* child = new QWidget(&root);
    {
        // The local pointer dies with this block. The set found afterwards can only be alive if
        // the scope on root holds its own share of it.
        auto set = std::make_shared<SEn>();
        S::attach(&root, set);
    }
    const auto found = S::maybeOf(child);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->localeName(), QStringLiteral("en"));
    // Both calls must reach the very same object, hence the comparison of addresses rather than of
    // contents.
    EXPECT_EQ(&S::of(child), found.get());
}

TEST_F(ScopeTest, OutsideEveryScopeFallsBackToTheCurrentSet)
{
    QWidget loose;
    EXPECT_EQ(S::maybeOf(&loose), nullptr);
    EXPECT_EQ(S::maybeOf(nullptr), nullptr);

    LanguageScope english(S::Kind::En);
    EXPECT_EQ(S::of(&loose).kind(), S::Kind::En);
    EXPECT_EQ(S::of(nullptr).kind(), S::Kind::En);
    // The fallback hands out the current set itself, not another set of the same kind.
    EXPECT_EQ(&S::of(&loose), &L10n::current());

    // Reparenting into a scope changes the answer.
    QWidget root;
    S::attach(&root, std::make_shared<SZhHant>());
    loose.setParent(&root);
    EXPECT_EQ(S::of(&loose).kind(), S::Kind::ZhHant);
    // Both widgets live on the stack and root, declared later, is destroyed first. A QWidget
    // deletes its children, so loose must leave root before that or it would be deleted once by
    // root and again at the end of its own scope.
    loose.setParent(nullptr);
}

TEST_F(ScopeTest, CurrentSetPicksTheTextOfAPlaceOfUse)
{
    const struct
    {
        std::shared_ptr<const S> set;
        const char* expected;
    } cases[] = {
        {lookupS(Locale::simplifiedChinese()), "简"},
        {lookupS(Locale::traditionalChinese()), "繁"},
        {lookupS(Locale::english()), "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        L10n::setCurrent(c.set);
        EXPECT_EQ(L10n::text("简", "繁", "en"), QString::fromUtf8(c.expected));
        EXPECT_EQ(L10n::currentShared(), c.set);
    }
    // A null set keeps the one in force.
    L10n::setCurrent(nullptr);
    // The last row of the table set English, so English is what must survive the null.
    EXPECT_EQ(L10n::current().kind(), S::Kind::En);
}

TEST_F(ScopeTest, CurrentSetStartsAsSimplifiedChinese)
{
    // Every test here restores the set it found, so the start value is still visible.
    EXPECT_EQ(saved_->kind(), S::Kind::Zh);
    EXPECT_EQ(saved_->localeName(), QStringLiteral("zh"));
}

} // namespace
