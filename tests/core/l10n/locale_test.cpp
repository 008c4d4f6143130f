/*
 * Pins down how locale tags are split into language, script and country, and how the results
 * compare, print back and arrive from Qt's own locales. The tables feed tags through
 * Locale::parse, and the equality test shows that the constructor normalises case as well, so two
 * spellings of one locale are equal. The last test applies the parser to Qt's list of system
 * languages and expects systemPreferredLocales() to give the same locales in the same order.
 */
#include "core/l10n/locale.h"
#include "locale_printer.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(LocaleParse, ReadsLanguageScriptAndCountry)
{
    const struct
    {
        const char* tag;
        const char* language;
        const char* script;
        const char* country;
    } cases[] = {
        {"zh_Hant_TW", "zh", "Hant", "TW"},
        {"zh-Hans-CN", "zh", "Hans", "CN"},
        {"zh_tw", "zh", "", "TW"},
        {"ZH-hant", "zh", "Hant", ""},
        {"en", "en", "", ""},
        {"en-US", "en", "", "US"},
        {"es-419", "es", "", "419"},
        {"de_DE.UTF-8", "de", "", "DE"},
        {"sr-Latn-RS-variant", "sr", "Latn", "RS"},
        {"iw_IL", "he", "", "IL"}, // deprecated code read in its current form
        {"xx_YY", "xx", "", "YY"}, // unknown codes kept as written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const Locale l = Locale::parse(c.tag);
        EXPECT_EQ(l.language, QString::fromUtf8(c.language));
        EXPECT_EQ(l.script, QString::fromUtf8(c.script));
        EXPECT_EQ(l.country, QString::fromUtf8(c.country));
    }
    EXPECT_TRUE(Locale::parse("").isEmpty());
}

TEST(LocaleEquality, ComparesAllThreePartsAfterNormalising)
{
    EXPECT_EQ(Locale("zh", "", "tw"), Locale("zh", "", "TW"));
    EXPECT_EQ(Locale("zh", "hant"), Locale::traditionalChinese());
    // The country counts in equality: traditionalChinese() is zh_Hant without a country, so
    // zh_Hant_TW differs from it.
    EXPECT_NE(Locale("zh", "Hant", "TW"), Locale::traditionalChinese());
    EXPECT_NE(Locale("zh", "", "TW"), Locale::simplifiedChinese());
    EXPECT_EQ(Locale::parse("zh_Hant_TW").toString(), QStringLiteral("zh_Hant_TW"));
    EXPECT_EQ(Locale::parse("en-us").toString(), QStringLiteral("en_US"));
}

TEST(LocaleFromQLocale, TakesThePlatformsCodes)
{
    const Locale tw =
        Locale::fromQLocale(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
    EXPECT_EQ(tw, Locale("zh", "Hant", "TW"));
    const Locale us = Locale::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.language, QStringLiteral("en"));
    EXPECT_EQ(us.country, QStringLiteral("US"));
    // The C locale names no language a user could read, so it must come out empty rather than as a
    // language "c".
    EXPECT_TRUE(Locale::fromQLocale(QLocale::c()).isEmpty());
}

TEST(SystemPreferredLocales, MirrorsTheSystemLanguageList)
{
    const QStringList tags = QLocale::system().uiLanguages();
    const QList<Locale> locales = systemPreferredLocales();
    QList<Locale> expected;
    for (const QString& tag : tags) {
        const Locale l = Locale::parse(tag);
        // The language is compared after parsing, so a tag such as "C" is dropped here too.
        if (!l.language.isEmpty() && l.language != u"c")
            expected << l;
    }
    EXPECT_EQ(locales, expected);
}

} // namespace
