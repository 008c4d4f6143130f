// Qt's own texts and the default QLocale follow the chosen language, and switching them tells no
// widget anything (the application sends its one LanguageChange itself).

#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Counts the language changes a window hears.
class Listener : public QWidget
{
public:
    int changes = 0;

protected:
    // Only counts and then passes the event on, so the widget still reacts as a plain QWidget
    // would.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++changes;
        QWidget::changeEvent(event);
    }
};

struct Case
{
    const char* name;
    Locale locale;
    const char* qtLocale;
    // Empty for English, because Qt's texts are written in English in its source and need no
    // translation file.
    const char* file;
    QString cancel; // Qt's own "Cancel" button text
};

class QtTranslationsTest : public ::testing::TestWithParam<Case>
{
protected:
    // The translations and the default QLocale belong to the whole process, so each case returns
    // to simplified Chinese for the tests that follow.
    void TearDown() override { QtTranslations::apply(Locale::simplifiedChinese()); }
};

TEST_P(QtTranslationsTest, QtTextsAndTheDefaultLocaleFollowTheLanguage)
{
    const Case& c = GetParam();
    Listener window;
    window.show();
    QCoreApplication::processEvents();
    // Showing the window brings events of its own. They are delivered first and the counter is
    // then cleared, so that only changes caused by apply() are counted.
    window.changes = 0;

    EXPECT_TRUE(QtTranslations::apply(c.locale));
    // Runs the event loop once more, so that a change which was posted rather than sent would also
    // reach the counter.
    QCoreApplication::processEvents();
    EXPECT_EQ(QtTranslations::fileNameFor(c.locale), QString::fromLatin1(c.file));
    EXPECT_EQ(QLocale().name(), QString::fromLatin1(c.qtLocale));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.cancel);
    EXPECT_EQ(window.changes, 0) << "no second rebuild of every page";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, QtTranslationsTest,
    ::testing::Values(Case{"simplified", Locale::simplifiedChinese(), "zh_CN", "qtbase_zh_CN", u"取消"_s},
                      Case{"traditional", Locale::traditionalChinese(), "zh_TW", "qtbase_zh_TW", u"取消"_s},
                      Case{"taiwan", Locale(u"zh"_s, {}, u"TW"_s), "zh_TW", "qtbase_zh_TW", u"取消"_s},
                      Case{"english", Locale::english(), "en_US", "", u"Cancel"_s}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(QtTranslationsSwitch, GoingBackAndForthLeavesNoOldTexts)
{
    QtTranslations::apply(Locale::traditionalChinese());
    QtTranslations::apply(Locale::english());
    // "Cancel" is the source text and appears only when no translator answers. A traditional
    // translator left installed would still give the Chinese word.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    QtTranslations::apply(Locale::simplifiedChinese());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"取消"_s);
}

} // namespace
