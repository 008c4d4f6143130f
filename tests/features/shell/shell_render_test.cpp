/*
 * Opens the shell once for each row of a table of looks and checks that style and width together
 * give the expected kind of navigation. Each pass sets language, style, permission answer and
 * session before the shell is built, waits for the permission load, checks the navigation widget
 * and the tab widths, and then drops the window. Pictures are saved only when the environment
 * variable names a folder.
 */
#include "features/shell/nav_accordion.h"
#include "features/shell/rail_account_footer.h"
#include "shell_fixture.h"

using namespace Qt::StringLiterals;

#include <QAbstractButton>
#include <QDir>

namespace {

// One row of the table. The defaults describe a wide, light window, so a row names only what
// differs from that.
struct Look
{
    const char* name;
    UiStyle style;
    S::Kind language;
    bool manager;
    int width = 1280;
    // Read only in the sidebar case; the bars and the rail ignore it.
    const char16_t* openGroup = u"shop-daily";
    Brightness brightness = Brightness::light;
};

} // namespace

// The shell as a user sees it at 1280 × 800: set TESSARO_SHOTS to a folder to keep the
// pictures. Checked here: the navigation the style calls for, and no destination or sidebar
// row narrower than its own text needs.
TEST_F(ShellTest, RendersAtDesktopSizeInEveryStyleAndLanguage)
{
    // The modern widths pick one case each: 500 is below 600 and gives the bar, 1000 is below 1200
    // and gives the rail, 1280 gives the sidebar. The classic rows are all 1280 wide.
    const Look looks[] = {
        {"classic_zh_manager", UiStyle::classic, S::Kind::Zh, true},
        {"classic_en_cashier", UiStyle::classic, S::Kind::En, false},
        {"modern_zh_cashier", UiStyle::modern, S::Kind::Zh, false},
        {"modern_en_manager", UiStyle::modern, S::Kind::En, true},
        {"modern_hant_manager", UiStyle::modern, S::Kind::ZhHant, true},
        {"modern_en_me_group", UiStyle::modern, S::Kind::En, true, 1280, u"me"},
        {"modern_en_system_group", UiStyle::modern, S::Kind::En, false, 1280, u"system"},
        {"modern_en_rail", UiStyle::modern, S::Kind::En, false, 1000},
        {"modern_zh_compact", UiStyle::modern, S::Kind::Zh, false, 500},
        {"classic_hant_manager_dark", UiStyle::classic, S::Kind::ZhHant, true, 1280, u"shop-daily", Brightness::dark},
        {"modern_zh_me_group_dark", UiStyle::modern, S::Kind::Zh, true, 1280, u"me", Brightness::dark},
        {"modern_hant_system_group_dark", UiStyle::modern, S::Kind::ZhHant, false, 1280, u"system", Brightness::dark},
    };
    const QString shots = qEnvironmentVariable("TESSARO_SHOTS");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        // Declared inside the loop, so the language holds for this look only.
        LanguageScope language(look.language);
        setStyle(look.style, look.brightness);
        server.onFixture(
            Purview::kLoadCode,
            fixture(look.manager ? u"shell/permissions_manager.json"_s : u"shell/permissions_cashier.json"_s));
        // Purview is shared by the passes. Without the reset the list loaded for the previous look
        // would still count for this user.
        Purview::instance().reset();
        signIn(QStringLiteral("2"), false, look.manager ? u"m-1"_s : u"c-1"_s);
        MainTabsPage* shell = openShell(QSize(look.width, 800));
        finishPermissionLoad();
        ASSERT_NE(shell->rootPage(MainTab::dashboard), nullptr);

        // Style is tested before width, because the classic look keeps its bottom bar even at
        // 1280, where the modern look has a sidebar.
        if (look.style == UiStyle::classic) {
            EXPECT_EQ(shell->navKind(), ShellNavKind::classicBar);
            auto* bar = find<QWidget>(u"classic-bottom-navigation"_s);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->width(), 1280);
        } else if (look.width < 600) {
            EXPECT_EQ(shell->navKind(), ShellNavKind::modernBar);
            ASSERT_NE(find<QWidget>(u"brand-navigation-surface"_s), nullptr);
        } else if (look.width < 1200) {
            EXPECT_EQ(shell->navKind(), ShellNavKind::rail);
            auto* rail = find<QWidget>(u"navigation-rail"_s);
            ASSERT_NE(rail, nullptr);
            EXPECT_EQ(rail->width(), 80);
        } else {
            EXPECT_EQ(shell->navKind(), ShellNavKind::sidebar);
            auto* side = find<AccordionSidebar>(u"app-side-nav"_s);
            ASSERT_NE(side, nullptr);
            EXPECT_EQ(side->width(), 240);
            // Open a group so its entries are in the picture too.
            side->accordion()->activateGroup(QString::fromUtf16(look.openGroup));
            FrameScheduler::settle();
            auto* footer = side->findChild<RailAccountFooter*>(u"rail-account-footer"_s);
            ASSERT_NE(footer, nullptr);
            // A QRect's bottom is top + height - 1, so a footer flush with the lower edge of an
            // 800 high sidebar ends at 799. The limit of 798 leaves one pixel of play.
            EXPECT_GE(footer->geometry().bottom(), side->height() - 2);
        }
        const auto destinations = nav->window->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : destinations) {
            // Hidden tabs are skipped, since their width says nothing about what a user sees.
            if (!b->objectName().startsWith(u"main-tab-"_s) || !b->isVisible())
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_GE(b->width(), b->sizeHint().width());
        }
        if (!shots.isEmpty())
            nav->window->grab().save(shots + u'/' + QLatin1String(look.name) + u".png"_s);
        // The window is closed while this pass's language still holds, and the next look starts
        // without it.
        nav.reset();
        FrameScheduler::settle();
    }
}
