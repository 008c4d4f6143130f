// Pictures of the settings hub (alone and with the print settings open beside it) and of the print
// settings page, written only when TESSARO_SHOTS names a folder: compact and large, both looks,
// the three languages.

#include "core/print/print_config.h"
#include "core/print/printer_bluetooth.h"
#include "features/settings/print_set_page.h"
#include "features/settings/trade_config_page.h"
#include "features/settings/widgets/settings_a_widgets.h"

#include "settings_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the pictures. It signs in as an administrator of trade type 1, so the hub shows its
// full list and the print row opens without loading permissions. PrintConfig keeps state between
// tests, so it is reset before and after.
class TradeConfigShotsTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        PrintConfig::resetForTests();
        JsonMap m;
        m.insert(u"ShopID"_s, u"900101"_s);
        m.insert(u"CompanyName"_s, u"泰萨罗示范店"_s);
        m.insert(u"TradeType"_s, u"1"_s);
        m.insert(u"IsAdmin"_s, true);
        Session::instance().beginLogin(LoginModel(m), u"sid"_s);
    }
    void TearDown() override
    {
        PrintConfig::resetForTests();
        SettingsPageTest::TearDown();
    }
    // Lets the window settle before grabbing it, so that no half-finished layout is pictured. A
    // picture that cannot be written fails the test.
    void shot(const QString& name)
    {
        NavHarness::settle();
        EXPECT_TRUE(saveShot(nav->window->grab(), name));
    }
};

} // namespace

TEST_F(TradeConfigShotsTest, Pictures)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            for (const QSize size : {QSize(420, 800), QSize(1300, 800)}) {
                // Look, language number and size class together name one round: a width of 420
                // gives _compact, 1300 gives _large. The 2 × 3 × 2 = 12 rounds of five pictures
                // thus write 60 files without overwriting each other.
                const QString suffix = QString::fromLatin1(lookName(style)) + u"_"_s + QString::number(int(kind))
                    + (size.width() < 600 ? u"_compact"_s : u"_large"_s);
                openWindow(size);
                TradeConfigPage* hub = push(new TradeConfigPage);
                shot(u"trade_config_"_s + suffix);
                click(hub->row(u"print"_s));
                shot(u"trade_config_print_"_s + suffix);
                // A new window, so the print settings are pictured alone and not over the hub and
                // its pane.
                openWindow(size);
                auto* print = push(new PrintSetPage);
                shot(u"print_set_"_s + suffix);
                auto* body = print->findChild<QScrollArea*>(u"print-set-body"_s);
                QWidget* row = print->findChild<QWidget*>(u"print-set-row-isVipName"_s);
                // The row's y inside the scrolled content is the scroll value that brings it to
                // the top of the view. The scroll bar limits it to its maximum.
                body->verticalScrollBar()->setValue(row->mapTo(body->widget(), QPoint(0, 0)).y());
                shot(u"print_set_scrolled_"_s + suffix);
                body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
                shot(u"print_set_printers_"_s + suffix);
            }
        }
    }
    // Drops the last window and its pages before TearDown() resets PrintConfig.
    nav.reset();
}
