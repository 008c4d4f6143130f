// The local preferences page: the rows by style and brightness, the language stored as chosen, a
// failed style save that shows the style in force, and the reset of the launch confirmations.

#include "core/l10n/locale_controller.h"
#include "core/platform/external_launch_guard.h"
#include "core/storage/prefs.h"
#include "core/ui/form/form_rows.h"
#include "features/settings/app_settings_page.h"
#include "settings_fixture.h"
#include "support/look_scope.h"

#include <QComboBox>
#include <QLabel>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class AppSettingsPageTest : public SettingsPageTest
{
protected:
    AppSettingsPage* open()
    {
        auto* page = push(new AppSettingsPage);
        NavHarness::settle();
        return page;
    }
    // Gives null when the field is missing or holds no box named choice, so callers assert before
    // first use. The lookup runs afresh on each call, which lets a test ask again after the page
    // has rebuilt its fields.
    QComboBox* combo(AppSettingsPage* page, const QString& field) const
    {
        QWidget* f = page->findChild<QWidget*>(field);
        return f ? f->findChild<QComboBox*>(u"choice"_s) : nullptr;
    }
    // The name prefix keeps out form rows that are not settings rows. The list follows the order
    // of the child tree, which the divider check takes as the order of the rows.
    static QList<FormRow*> rowsOf(AppSettingsPage* page)
    {
        QList<FormRow*> out;
        for (FormRow* row : page->findChildren<FormRow*>())
            if (row->objectName().startsWith(u"settings-row-"_s))
                out.append(row);
        return out;
    }
    // Writes the mark straight to storage, under the key the guard itself supplies, and waits for
    // the write so that a page opened next can find it.
    void skip(ExternalLaunchKind kind) { awaitTask(Prefs::setBool(ExternalLaunchGuard::preferenceKey(kind), true)); }
};

} // namespace

TEST_F(AppSettingsPageTest, RowsFollowTheStyleAndBrightness)
{
    const struct
    {
        const char* label;
        UiStyle style;
        Brightness brightness;
        int rows;
    } cases[] = {
        {"classic dark", UiStyle::classic, Brightness::dark, 3},
        {"classic light", UiStyle::classic, Brightness::light, 4},
        {"modern dark", UiStyle::modern, Brightness::dark, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared before the page opens and destroyed after the pop below, so each page lives
        // within one look.
        LookScope look(c.style, c.brightness);
        AppSettingsPage* page = open();
        const QList<FormRow*> rows = rowsOf(page);
        ASSERT_EQ(rows.size(), c.rows);
        // The palette field accounts for the fourth row: classic dark has 3 rows and must lack it,
        // while the other two cases have 4 and must show it.
        EXPECT_EQ(page->findChild<QWidget*>(u"ThemePalettePreferenceField"_s) != nullptr, c.rows == 4);
        // Every row but the last carries a divider.
        for (qsizetype i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows.at(i)->showsDivider(), i + 1 < rows.size()) << i;
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(AppSettingsPageTest, ClassicLightWithoutAStoredPaletteSelectsClassicOrange)
{
    LookScope look(UiStyle::classic, Brightness::light, std::nullopt);
    AppSettingsPage* page = open();
    QComboBox* palette = combo(page, u"ThemePalettePreferenceField"_s);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->count(), 8);
    EXPECT_EQ(palette->currentText(), u"经典橙"_s);
}

TEST_F(AppSettingsPageTest, ChoosingTraditionalChineseStoresItAndRebuildsTheTexts)
{
    AppSettingsPage* page = open();
    QComboBox* language = combo(page, u"LanguagePreferenceField"_s);
    ASSERT_NE(language, nullptr);
    const int index = language->findText(u"繁體中文"_s);
    ASSERT_GE(index, 0);
    language->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it by hand.
    emit language->activated(index);
    ASSERT_TRUE(QTest::qWaitFor([] { return Prefs::getString(u"app_locale"_s) == u"zh_Hant"_s; }, kBound));
    // The application root puts the new message set in force; the fields follow the controller.
    LanguageScope hant(S::Kind::ZhHant);
    emit LocaleController::instance().valueChanged();
    ASSERT_TRUE(QTest::qWaitFor(
        [this, page] {
            // Fetched inside the poll because the rebuild may replace the box; a null result just
            // means another try until the bound.
            QComboBox* c = combo(page, u"LanguagePreferenceField"_s);
            return c && c->parentWidget()->findChild<QLabel*>(u"caption"_s)->text() == u"語言"_s
                && c->itemText(0) == u"跟隨系統"_s && c->currentText() == u"繁體中文"_s;
        },
        kBound));
    // The controller is a shared instance, so the chosen locale is taken back before another test
    // runs.
    awaitTask(LocaleController::instance().setLocale(std::nullopt));
}

TEST_F(AppSettingsPageTest, AFailedStyleSaveSaysSoAndShowsTheStyleInForce)
{
    LookScope look(UiStyle::modern);
    // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
    // error then surfaces through the awaited task, as a failed write would, and not at the call
    // itself.
    UiStyleController::instance().setWriter([](UiStyle) -> QCoro::Task<void> {
        throw std::runtime_error("disk full");
        co_return;
    });
    AppSettingsPage* page = open();
    QComboBox* style = combo(page, u"UiStylePreferenceField"_s);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->currentText(), u"现代"_s);
    style->setCurrentIndex(0);
    emit style->activated(0);
    ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"保存失败"_s); }, kBound));
    NavHarness::settle();
    EXPECT_EQ(UiStyleController::instance().value(), UiStyle::modern);
    // The box was moved to index 0 above, so reading the old name again proves that the selection
    // was put back.
    EXPECT_EQ(combo(page, u"UiStylePreferenceField"_s)->currentText(), u"现代"_s);
}

TEST_F(AppSettingsPageTest, TheResetRowClearsTheMarksOnceAndGoes)
{
    AppSettingsPage* page = open();
    EXPECT_FALSE(page->hasSkipped());
    EXPECT_EQ(page->findChild<QWidget*>(u"settings-ext-launch-reset"_s), nullptr);
    AppNavigator::pop(page);
    NavHarness::settle();

    skip(ExternalLaunchKind::wechat);
    skip(ExternalLaunchKind::link);
    page = open();
    EXPECT_TRUE(page->hasSkipped());
    auto* row = page->findChild<QWidget*>(u"settings-ext-launch-reset"_s);
    ASSERT_NE(row, nullptr);
    const qsizetype before = Hud::history().count(u"已恢复，下次跳转前会再次确认"_s);
    // The second click comes before the first reset is waited for. The count taken above must
    // still rise by one, not two, whatever the history held before.
    QTest::mouseClick(row, Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->hasSkipped(); }, kBound));
    NavHarness::settle();
    // Gives a late second message time to arrive; counting at once could miss it.
    QTest::qWait(100);
    EXPECT_EQ(Hud::history().count(u"已恢复，下次跳转前会再次确认"_s), before + 1);
    for (const ExternalLaunchKind kind :
         {ExternalLaunchKind::phone, ExternalLaunchKind::wechat, ExternalLaunchKind::link})
        EXPECT_FALSE(ExternalLaunchGuard::isSkipped(kind));
    EXPECT_EQ(page->findChild<QWidget*>(u"settings-ext-launch-reset"_s), nullptr);
}
