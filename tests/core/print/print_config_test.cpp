/*
 * Checks how print settings are read from and written to a single JSON object in the preferences.
 * The tests store an object or raw text under the preference key and read it back through the
 * shared PrintConfig instance, so a getter must reflect what is stored at that moment. Limits and
 * defaults apply on reading: a number out of range is stored as given and replaced by its default
 * when read. The last tests cover the state around the store, a setter before it is open and
 * overlapping init() calls.
 */
#include "core/print/print_config.h"

#include "core/storage/pref_keys.h"
#include "print_test_support.h"

#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Config = PrintConfig;

class PrintConfigTest : public PrefsFixture
{
protected:
    // The reference is bound once per test and is still used after Config::resetForTests(), so
    // that reset has to keep the same object.
    Config& config = Config::instance();
    // Goes past the setters, so a test can store text that is not valid JSON. Awaiting the write
    // makes sure it is done before the first read.
    void storeText(const QString& text) { awaitTask(Prefs::setString(PrefKeys::printConfig, text)); }
    // Replaces the whole object, so keys stored by the previous case of a loop are gone.
    void storeObject(const JsonMap& m) { awaitTask(Prefs::setJson(PrefKeys::printConfig, Json(m))); }
};

TEST_F(PrintConfigTest, NothingStoredGivesEveryDefault)
{
    EXPECT_EQ(config.receiptPaperMm(), 58);
    EXPECT_EQ(config.tailFeedLines(), 3);
    EXPECT_EQ(config.labelWidthMm(), 40);
    EXPECT_EQ(config.labelHeightMm(), 30);
    EXPECT_EQ(config.labelGapMm(), 3);
    EXPECT_EQ(config.labelDensity(), 8);
    EXPECT_EQ(config.receiptLanguage(), "zh");
    EXPECT_EQ(config.header(), "");
    EXPECT_EQ(config.footer(), "");
    // A switch that was not stored counts as on, also when it is read by key as autoPrint is.
    for (bool on : {config.isBillNo(), config.isBillDate(), config.isUserName(), config.isRemark(), config.isShopTel(),
                    config.isShopAddress(), config.isQR(), config.isVipCode(), config.isVipName(), config.isMoney(),
                    config.isIntegral(), config.getBool("autoPrint")})
        EXPECT_TRUE(on);
}

TEST_F(PrintConfigTest, StoredIntegersReadWithinTheirBounds)
{
    struct Case
    {
        const char* key;
        Json stored;
        int expected;
        std::function<int(const Config&)> get;
    };
    const auto paper = [](const Config& c) { return c.receiptPaperMm(); };
    const auto feed = [](const Config& c) { return c.tailFeedLines(); };
    const auto width = [](const Config& c) { return c.labelWidthMm(); };
    const auto density = [](const Config& c) { return c.labelDensity(); };
    // A value out of bounds gives the default and not the nearest limit: 11 feed lines read as 3.
    // Paper of 76 mm lies between the two accepted widths and still reads as 58. Numbers are
    // truncated, so 80.9 is 80, while text must be a plain integer, so "80.0" is refused.
    const Case cases[] = {
        {"receiptPaperMm", Json("80"), 80, paper},    {"receiptPaperMm", Json(80.9), 80, paper},
        {"receiptPaperMm", Json("80.0"), 58, paper},  {"receiptPaperMm", Json(76), 58, paper},
        {"receiptPaperMm", Json(80), 80, paper},      {"receiptPaperMm", Json("abc"), 58, paper},
        {"receiptPaperMm", Json(nullptr), 58, paper}, {"tailFeedLines", Json(11), 3, feed},
        {"tailFeedLines", Json(-1), 3, feed},         {"tailFeedLines", Json(0), 0, feed},
        {"tailFeedLines", Json(true), 1, feed},       {"labelWidthMm", Json(19), 40, width},
        {"labelWidthMm", Json(100), 100, width},      {"labelDensity", Json(20), 8, density},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.key + QStringLiteral("=") + c.stored.encodeText()).toStdString());
        storeObject(JsonMap{{c.key, c.stored}});
        EXPECT_EQ(c.get(config), c.expected);
    }
}

TEST_F(PrintConfigTest, TruthValuesAreLenientAndNullMeansOn)
{
    // A stored null reads like a missing key, which means on. The words for off are recognised as
    // text too, so "0" does not count as true for being non-empty.
    const std::pair<Json, bool> cases[] = {
        {Json(nullptr), true}, {Json(false), false}, {Json(0), false},    {Json("0"), false},   {Json("false"), false},
        {Json("no"), false},   {Json(1), true},      {Json("yes"), true}, {Json("true"), true},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.encodeText().toStdString());
        storeObject(JsonMap{{"isQR", stored}});
        EXPECT_EQ(config.isQR(), expected);
    }
}

TEST_F(PrintConfigTest, TextThatIsNoObjectReadsAsDefaultsAndIsReplacedOnWrite)
{
    // The first text is valid JSON but an array, the second does not parse. Both must read as if
    // nothing were stored.
    for (const QString& text : {u"[1,2]"_s, u"{broken"_s}) {
        SCOPED_TRACE(text.toStdString());
        storeText(text);
        EXPECT_EQ(config.receiptPaperMm(), 58);
        EXPECT_TRUE(config.isBillNo());
        config.setTailFeedLines(5);
        // The setter is not awaited, so its value has to be readable as soon as it returns. The
        // bad text is gone and the new key stands alone.
        EXPECT_EQ(Prefs::string(PrefKeys::printConfig), R"({"tailFeedLines":5})");
    }
}

TEST_F(PrintConfigTest, WritesKeepUnknownKeysAndStoreOutOfRangeValues)
{
    storeText(R"({"future":{"a":1},"receiptPaperMm":80})");
    config.setLabelDensity(20);
    config.setIsQR(false);
    // Compares the text itself, so key order counts: existing keys keep their place and new ones
    // go to the end.
    EXPECT_EQ(Prefs::string(PrefKeys::printConfig),
              R"({"future":{"a":1},"receiptPaperMm":80,"labelDensity":20,"isQR":false})");
    EXPECT_EQ(config.labelDensity(), 8);
    EXPECT_FALSE(config.isQR());
    EXPECT_EQ(config.receiptPaperMm(), 80);
}

TEST_F(PrintConfigTest, LanguageIsEnglishOnlyForExactlyEn)
{
    for (const auto& [given, stored] : {std::pair{"en", "en"}, {"EN", "zh"}, {"fr", "zh"}}) {
        config.setReceiptLanguage(given);
        // Reads the raw stored value, which shows that the setter itself turns other languages
        // into zh before storing.
        EXPECT_EQ(config.getString("receiptLanguage"), stored) << given;
    }
    // Stores EN without the setter, so the getter has to apply the same rule on its own.
    storeObject(JsonMap{{"receiptLanguage", "EN"}});
    EXPECT_EQ(config.receiptLanguage(), "zh");
    storeObject(JsonMap{{"receiptLanguage", "en"}});
    EXPECT_EQ(config.receiptLanguage(), "en");
}

TEST_F(PrintConfigTest, SettersBeforeTheStoreIsOpenFailWhereTheCallerSeesIt)
{
    Prefs::resetForTests();
    // The exception must leave the call itself. Held in a task that nobody awaits, it would go
    // unnoticed.
    EXPECT_THROW(config.setIsQR(false), PrefsStateError);
}

TEST_F(PrintConfigTest, InitCallsShareOneLoadAndLaterCallsCompleteAtOnce)
{
    // Clears the loaded state and the count, so that a load made by the fixture does not hide the
    // one tested here.
    Config::resetForTests();
    auto first = config.init();
    auto second = config.init();
    // Nothing has run the event loop since the two calls, so both still wait for the same load.
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(Config::loadCountForTests(), 1);
    auto third = config.init();
    // Ready without being awaited: once loaded, init() does not suspend and the count stays at 1.
    EXPECT_TRUE(third.isReady());
    EXPECT_EQ(Config::loadCountForTests(), 1);
}

} // namespace
