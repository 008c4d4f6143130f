/*
 * Checks how a language choice and the system's list become one of the supported locales, and how
 * LocaleController keeps that choice. Resolution is a static function that needs no store. The
 * controller reduces a choice to its canonical locale, tells its listeners, then writes the name
 * through Prefs; loadFromPrefs reads it back. Prefs is shared state, so tests that use it reset
 * and open it first, and one leaves it closed on purpose.
 */
#include "await_task.h"
#include "core/l10n/locale_controller.h"
#include "core/l10n/s.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "locale_printer.h"

#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// The canonical results the tables below expect; in the store they are named zh, zh_Hant and en.
const Locale kZh = Locale::simplifiedChinese();
const Locale kZhHant = Locale::traditionalChinese();
const Locale kEn = Locale::english();

struct ResolveCase
{
    // Written with underscores or hyphens, as both forms must parse.
    const char* systemTag;
    Locale expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must keep its name and stay in the
// namespace of ResolveCase. Failures then show the tag, not the raw bytes of the struct.
void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.systemTag;
}

class SystemLocaleResolution : public ::testing::TestWithParam<ResolveCase>
{};

TEST_P(SystemLocaleResolution, FirstSystemLocaleMapsOntoSupportedSet)
{
    const ResolveCase& c = GetParam();
    // The tag as the system names it, and the same locale read through QLocale.
    EXPECT_EQ(LocaleController::resolveLocale(std::nullopt, {Locale::parse(c.systemTag)}), c.expected)
        << "parsed " << c.systemTag;
    // QLocale completes a short tag, turning ja into ja_JP for example, so the same case may reach
    // the mapping in a fuller form.
    EXPECT_EQ(LocaleController::resolveLocale(std::nullopt, {Locale::fromQLocale(QLocale(c.systemTag))}), c.expected)
        << "QLocale " << c.systemTag;
    // The window's message set is the one loaded for the result.
    const Locale resolved = LocaleController::resolveLocale(std::nullopt, {Locale::parse(c.systemTag)});
    EXPECT_EQ(S::delegate().load(resolved)->localeName(), c.expected.toString());
}

// Region outranks script in zh_Hans_HK, which resolves to Traditional Chinese. Languages outside
// the supported set, such as fr_FR, fall back to Simplified Chinese, not English.
INSTANTIATE_TEST_SUITE_P(Table, SystemLocaleResolution,
                         ::testing::Values(ResolveCase{"zh_TW", kZhHant}, ResolveCase{"zh_HK", kZhHant},
                                           ResolveCase{"zh_MO", kZhHant}, ResolveCase{"zh_Hant", kZhHant},
                                           ResolveCase{"zh_Hans_HK", kZhHant}, ResolveCase{"zh-Hant-TW", kZhHant},
                                           ResolveCase{"zh_tw", kZhHant}, ResolveCase{"zh_CN", kZh},
                                           ResolveCase{"zh_SG", kZh}, ResolveCase{"zh", kZh},
                                           ResolveCase{"zh-Hans-CN", kZh}, ResolveCase{"en_US", kEn},
                                           ResolveCase{"en_GB", kEn}, ResolveCase{"en-Latn-US", kEn},
                                           ResolveCase{"fr_FR", kZh}, ResolveCase{"ja", kZh}, ResolveCase{"de", kZh}),
                         [](const ::testing::TestParamInfo<ResolveCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique within the suite. Since hyphens become underscores,
                             // adding zh-CN beside zh_CN would produce the same name twice.
                             std::string name = info.param.systemTag;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TEST(LocaleResolution, ChoiceAndSystemListPrecedence)
{
    const QList<Locale> english{Locale::parse("en_US")};
    EXPECT_EQ(LocaleController::resolveLocale(std::nullopt, {}), kZh) << "nothing known";
    EXPECT_EQ(S::delegate().load(LocaleController::resolveLocale(std::nullopt, {}))->kind(), S::Kind::Zh);
    EXPECT_EQ(LocaleController::resolveLocale(kZhHant, english), kZhHant) << "choice wins over system";
    // Simplified Chinese is also the fallback, so this shows that choosing it differs from having
    // no choice, which would give English here.
    EXPECT_EQ(LocaleController::resolveLocale(kZh, english), kZh);
    EXPECT_EQ(LocaleController::resolveLocale(Locale::parse("zh_HK"), {}), kZhHant) << "a raw choice is mapped";
    // Only the first system preference is consulted.
    EXPECT_EQ(LocaleController::resolveLocale(std::nullopt, {Locale::parse("fr_FR"), Locale::parse("en_US")}), kZh);
    EXPECT_EQ(LocaleController::resolveLocale(std::nullopt, {Locale::parse("en_GB"), Locale::parse("zh_TW")}), kEn);
}

TEST(LocaleResolution, SupportedLocalesInOrderWithoutCountry)
{
    // List equality depends on order, so rearranging the supported locales fails as well as adding
    // or dropping one.
    EXPECT_EQ(LocaleController::supportedLocales(), (QList<Locale>{kEn, kZh, kZhHant}));
}

class LocaleControllerTest : public ::testing::Test
{
protected:
    // The reset comes first so that init starts without what an earlier test left. Waiting for
    // init matters because the controller's reads and writes throw while the store is closed.
    void SetUp() override
    {
        Prefs::resetForTests();
        QCoro::waitFor(Prefs::init());
    }
    void TearDown() override { Prefs::resetForTests(); }
};

// One call of setLocale: what goes in, what the controller then holds, and what the store then
// holds. An empty optional in the last field means the key is absent.
struct StoreCase
{
    const char* name;
    std::optional<Locale> input;
    std::optional<Locale> value;
    std::optional<QString> stored;
};

TEST_F(LocaleControllerTest, SetLocaleCanonicalisesAndStores)
{
    // With the Hant script zh_Hant_CN stays Traditional although its region is the mainland, the
    // counterpart of zh_Hans_HK in the table above. French is stored as "zh", so the store holds
    // the mapped result and not the request.
    const StoreCase cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"French", Locale::parse("fr_FR"), kZh, "zh"},
        {"Japanese", Locale::parse("ja"), kZh, "zh"},
        {"English UK", Locale::parse("en_GB"), kEn, "en"},
        {"English", kEn, kEn, "en"},
        {"Taiwan", Locale::parse("zh_TW"), kZhHant, "zh_Hant"},
        {"Hong Kong", Locale::parse("zh_HK"), kZhHant, "zh_Hant"},
        {"Macao", Locale::parse("zh_MO"), kZhHant, "zh_Hant"},
        {"Hant script", Locale::parse("zh_Hant_CN"), kZhHant, "zh_Hant"},
        {"mainland", Locale::parse("zh_CN"), kZh, "zh"},
        {"Singapore", Locale::parse("zh_SG"), kZh, "zh"},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from a different stored choice so a missing write shows.
        QCoro::waitFor(Prefs::setString(PrefKeys::locale, QStringLiteral("placeholder")));
        LocaleController controller;
        QCoro::waitFor(controller.setLocale(c.input));
        EXPECT_EQ(controller.value(), c.value);
        EXPECT_EQ(Prefs::getString(PrefKeys::locale), c.stored);
        // Clearing the choice must remove the key itself, not leave it with an empty value.
        EXPECT_EQ(Prefs::containsKey(PrefKeys::locale), c.stored.has_value());
    }
}

TEST_F(LocaleControllerTest, ListenersHearTheChangeBeforeTheStoreIsWritten)
{
    LocaleController controller;
    // Starts with a text the store never holds, so the check for an absent value below can pass
    // only if the listener really ran.
    std::optional<QString> storedWhenTold = QStringLiteral("not told");
    std::optional<Locale> valueWhenTold;
    // Connected without a context object, the lambda runs directly inside the emission, which is
    // what lets it see the store before the write.
    QObject::connect(&controller, &LocaleController::valueChanged, [&] {
        storedWhenTold = Prefs::getString(PrefKeys::locale);
        valueWhenTold = controller.value();
    });
    QCoro::waitFor(controller.setLocale(kZhHant));
    EXPECT_EQ(storedWhenTold, std::nullopt);
    EXPECT_EQ(valueWhenTold, kZhHant);
    EXPECT_EQ(Prefs::getString(PrefKeys::locale), QStringLiteral("zh_Hant"));
}

// The signal follows the canonical value, not the call: en_US after en maps to the same locale and
// stays silent. The count therefore goes 0, 1, 1, 2.
TEST_F(LocaleControllerTest, EqualValueTellsNobody)
{
    LocaleController controller;
    QSignalSpy spy(&controller, &LocaleController::valueChanged);
    QCoro::waitFor(controller.setLocale(std::nullopt));
    EXPECT_EQ(spy.count(), 0) << "none over none";
    QCoro::waitFor(controller.setLocale(kEn));
    QCoro::waitFor(controller.setLocale(Locale::parse("en_US"))); // canonically the same
    EXPECT_EQ(spy.count(), 1);
    QCoro::waitFor(controller.setLocale(std::nullopt));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(LocaleControllerTest, RemovingTheChoiceFollowsTheSystemAgain)
{
    LocaleController controller;
    QCoro::waitFor(controller.setLocale(kZh));
    QCoro::waitFor(controller.setLocale(std::nullopt));
    EXPECT_FALSE(Prefs::containsKey(PrefKeys::locale));
    EXPECT_EQ(LocaleController::resolveLocale(controller.value(), {Locale::parse("en_US")}), kEn);
    // The system's languages differ between machines, so the expected value is computed from the
    // same list instead of being fixed.
    EXPECT_EQ(controller.resolvedLocale(), LocaleController::resolveLocale(std::nullopt, systemPreferredLocales()));
}

// Loading matches the stored name exactly and does not map it. zh_TW would resolve to Traditional
// Chinese as a choice, yet as a stored name it counts as no choice, and so does "EN" in capitals.
TEST_F(LocaleControllerTest, LoadFromPrefsAcceptsOnlyTheThreeStoredNames)
{
    const struct
    {
        std::optional<QString> stored;
        std::optional<Locale> expected;
    } cases[] = {
        {"zh", kZh},          {"zh_Hant", kZhHant}, {"en", kEn},          {"zh_TW", std::nullopt},
        {"fr", std::nullopt}, {"", std::nullopt},   {"EN", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)").toStdString());
        LocaleController controller;
        // A prior choice must be replaced, including by "follow the system".
        QCoro::waitFor(controller.setLocale(c.expected == kEn ? kZh : kEn));
        // Must follow setLocale, which writes the same key and would overwrite the text under
        // test.
        QCoro::waitFor(Prefs::setString(PrefKeys::locale, c.stored));
        controller.loadFromPrefs();
        EXPECT_EQ(controller.value(), c.expected);
    }
}

// The two controllers share nothing but Prefs, so the second stands for a new run of the program.
TEST_F(LocaleControllerTest, StoredChoiceSurvivesARestart)
{
    LocaleController before;
    QCoro::waitFor(before.setLocale(Locale::parse("zh_HK")));
    LocaleController after;
    after.loadFromPrefs();
    EXPECT_EQ(after.value(), kZhHant);
    EXPECT_EQ(after.resolvedLocale(), kZhHant);
}

// Uses plain TEST because the fixture would open the store. The reset closes it even if an earlier
// test left it open.
TEST(LocaleControllerClosedStore, StoreStateErrorReachesTheCaller)
{
    Prefs::resetForTests();
    LocaleController controller;
    EXPECT_THROW(controller.loadFromPrefs(), PrefsStateError);
    EXPECT_THROW(awaitTask(controller.setLocale(kEn)), PrefsStateError);
    // The value is set before the write is attempted.
    EXPECT_EQ(controller.value(), kEn);
}

// The empty value holds only while no earlier test in the process sets a choice on the shared
// instance; the tests above use controllers of their own.
TEST(LocaleControllerInstance, OneProcessWideControllerStartingWithNoChoice)
{
    EXPECT_EQ(&LocaleController::instance(), &LocaleController::instance());
    EXPECT_EQ(LocaleController::instance().value(), std::nullopt);
}

} // namespace
