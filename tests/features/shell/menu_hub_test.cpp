// The stock hub, the report menu and the service hub: their sections and tiles as the shared entry tables give them,
// the permission gate on a tap, and the widths that follow the language and the window.

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/controls/menu_tile.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "features/reports/report_main_page.h"
#include "features/reports/report_nav_entries.h"
#include "features/service/service_center_page.h"
#include "features/service/service_nav_entries.h"
#include "features/stock/stock_nav_entries.h"
#include "features/stock/stock_page.h"
#include "shared/nav/menu_hub.h"
#include "shell_fixture.h"
#include "support/language_scope.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests ask for a page through openPage and compare what it built with the entry tables.
// Sign-in, server replies, recorded notices and route names come from the ShellTest base, so a tap
// is judged by the notices it adds and the routes it leaves.
class MenuHubTest : public ShellTest
{
protected:
    // The page becomes the root route, so routeNames() starts with it alone. Settling before the
    // return lets the hub finish building, as the tests look up tiles straight away. A second call
    // replaces the root, so a test that opens again works with the new pointer from then on.
    template <class Page> Page* openPage(QSize size)
    {
        QWidget* root = openRoot(size);
        Q_UNUSED(root);
        auto* page = new Page;
        AppNavigator::setRoot(page);
        FrameScheduler::settle();
        return page;
    }
    // Counts come back in the grid's own order, so one comparison checks the number of sections,
    // their order and their sizes. A page without the grid yields an empty list, which fails that
    // comparison instead of crashing.
    static QList<int> tilesPerSection(QWidget* page, const QString& sectionPrefix, const QString& tilePrefix)
    {
        QList<int> counts;
        auto* grid = page->findChild<AdaptiveGrid*>(u"menu-hub-sections"_s);
        if (!grid)
            return counts;
        for (QWidget* card : grid->tiles()) {
            // A wrong section name is reported without ending the loop, so the counts are still
            // complete for the caller's comparison.
            EXPECT_TRUE(card->objectName().startsWith(sectionPrefix)) << card->objectName().toStdString();
            int n = 0;
            // The search goes down through all descendants, so a tile counts however deep the card
            // nests it. The prefix must therefore match the tile itself and none of its inner
            // widgets, or one tile would count twice.
            for (QWidget* w : card->findChildren<QWidget*>())
                if (w->objectName().startsWith(tilePrefix))
                    ++n;
            counts << n;
        }
        return counts;
    }
};

TEST_F(MenuHubTest, TheStockHubShowsItsThreeSectionsKeyedByCode)
{
    signIn(u"2"_s, true);
    auto* page = openPage<StockPage>(QSize(1280, 800));
    EXPECT_EQ(tilesPerSection(page, u"stock-menu-section-"_s, u"stock-menu-entry-"_s), (QList<int>{4, 2, 6}));
    EXPECT_NE(page->findChild<QWidget*>(u"stock-menu-section-21004050101"_s), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(u"stock-menu-section-21004050201"_s), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(u"stock-menu-section-21004050301"_s), nullptr);
    // One table for the hub and the sidebar: the same entries in the same order.
    QStringList hub, table;
    // Both tables are flattened to plain id lists, so this compares entries and order but not
    // where one section ends. The counts and section names above cover the grouping.
    for (const StockMenuSection& s : StockPage::sections())
        for (const StockMenuItem& i : s.items)
            hub << i.entry.id;
    for (const NavSection& s : stockNavSections())
        for (const NavEntry& e : s.entries)
            table << e.id;
    EXPECT_EQ(hub, table);
    EXPECT_EQ(StockPage::sections().first().items.first().image(), u"KC采购入库"_s);
    // The title is resolved for the current language when asked, so this line relies on the test
    // starting in Chinese.
    EXPECT_EQ(stockNavSections().at(0).title(L10n::current()), u"仓储管理"_s);
    saveShot(page->grab(), u"stock-hub-modern-1280"_s);
}

// Each of the hub's twelve entries has a picture of its own, in the modern and the dark classic look.
TEST(StockHubIcons, EveryEntryHasItsOwnPicture)
{
    // The sets hold file contents, not paths: two entries with different file names but identical
    // bytes fall together. One such pair among twelve entries would leave 11 in the set.
    QSet<QByteArray> modern, dark;
    int entries = 0;
    for (const StockMenuSection& s : StockPage::sections())
        for (const StockMenuItem& i : s.items) {
            ++entries;
            QFile file(AppImages::resource(AppImages::modernPath(i.image())));
            // Stops here because a file that did not open would read as empty bytes and enter the
            // set as if it were a picture.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i.image().toStdString();
            modern.insert(file.readAll());
            const std::optional<QString> darkPath = AppImages::classicDarkPath(i.image());
            // A picture may lack a dark counterpart, and the next line dereferences the result, so
            // a missing one has to end the test first.
            ASSERT_TRUE(darkPath.has_value()) << i.image().toStdString();
            QFile darkFile(AppImages::resource(*darkPath));
            ASSERT_TRUE(darkFile.open(QIODevice::ReadOnly)) << darkPath->toStdString();
            dark.insert(darkFile.readAll());
        }
    // The fixed count keeps the two size checks meaningful: with an empty table they would pass as
    // 0 against 0.
    EXPECT_EQ(entries, 12);
    EXPECT_EQ(modern.size(), entries) << "no two entries share a picture";
    EXPECT_EQ(dark.size(), entries) << "no two entries share a dark picture";
}

// A denied tile stays on the hub however often it is tapped; a granted one opens its page.
TEST_F(MenuHubTest, ATileOpensOnlyAfterItsPermission)
{
    // This reply is used only when the permissions are loaded further down. Until then the tap
    // meets the not-yet-loaded state and gives the loading notice.
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    signIn(u"2"_s);
    auto* page = openPage<StockPage>(QSize(1280, 800));
    auto* check = page->findChild<QAbstractButton*>(u"stock-menu-entry-21004050104"_s);
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(check, Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(notices, QStringList{u"权限尚未加载完成..."_s});
    // The page is not rebuilt after the load, and the same button is tapped again, so the gate has
    // to look at the permissions on each tap rather than when the tile was made.
    awaitTask(Purview::instance().load());
    // Drops the loading notice, so that the count of 20 below holds refusals alone.
    notices.clear();
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(check, Qt::LeftButton);
    FrameScheduler::settle();
    // One notice for each tap: repeated refusals are neither merged nor swallowed, and the route
    // check below shows that none of them slipped through.
    EXPECT_EQ(notices.size(), 20);
    EXPECT_EQ(notices.value(0), u"您无权进行此操作."_s);
    EXPECT_EQ(routeNames(), QStringList{u"StockPage"_s});

    // Signing in again with true grants the entry while the old page stays up, so the very tile
    // that refused now opens its page as the second route.
    signIn(u"2"_s, true);
    QTest::mouseClick(check, Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(routeNames().size(), 2) << routeNames().join(u' ').toStdString();
}

// English titles wrap at spaces, so the widest word decides; other languages measure the title.
TEST_F(MenuHubTest, TileWidthsFollowTheLanguageAndTheFloor)
{
    // The expected widths are measured with the same font that is handed to leastWidth, so the two
    // sides can be compared as exact doubles.
    const QFont font = UiText::font(AppTheme::of(nullptr), AppTheme::of(nullptr).textTheme.labelLarge);
    const QFontMetricsF fm(font);
    // With word wrapping the widest single word plus 16 counts, but never less than 72. If that
    // word measured 50, 66 would give way to 72; at 60 the result would be 76.
    EXPECT_DOUBLE_EQ(MenuTile::leastWidth({u"Income and expense balance"_s}, font, true, 16, 72),
                     std::max(72.0,
                              std::max({fm.horizontalAdvance(u"Income"_s), fm.horizontalAdvance(u"expense"_s),
                                        fm.horizontalAdvance(u"balance"_s)})
                                  + 16));
    // Without wrapping the whole title is measured as one line, plus 8, with 96 as the least.
    EXPECT_DOUBLE_EQ(MenuTile::leastWidth({u"Stock check statistics"_s}, font, false, 8, 96),
                     std::max(96.0, fm.horizontalAdvance(u"Stock check statistics"_s) + 8));
    EXPECT_DOUBLE_EQ(MenuTile::leastWidth({u"盘点"_s}, font, false, 8, 96), 96);
    // With no titles there is nothing to measure and the floor itself is the answer.
    EXPECT_DOUBLE_EQ(MenuTile::leastWidth({}, font, false, 8, 74), 74);

    signIn(u"2"_s, true);
    const struct
    {
        S::Kind kind;
        const char* name;
    } langs[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_Hant"}, {S::Kind::En, "en"}};
    for (const auto& [kind, lang] : langs) {
        SCOPED_TRACE(lang);
        // The language is set before the page is opened, so the titles are built in it, and it
        // lasts until the end of this pass. Each pass opens a page of its own.
        LanguageScope language(kind);
        auto* page = openPage<StockPage>(QSize(1280, 800));
        auto* tile = page->findChild<MenuTile*>(u"stock-menu-entry-21004050303"_s);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->titleLabel()->wordWrap(), QString::fromLatin1(lang) == u"en"_s);
        saveShot(page->grab(), u"stock-hub-"_s + QString::fromLatin1(lang));
    }
}

TEST_F(MenuHubTest, TheReportMenuShowsFourGroupsTwoAbreastFrom864)
{
    signIn(u"2"_s, true);
    auto* page = openPage<ReportMainPage>(QSize(1280, 800));
    EXPECT_EQ(tilesPerSection(page, u"report-menu-section-"_s, u"report-menu-entry-"_s), (QList<int>{4, 5, 4, 1}));
    EXPECT_EQ(kReportMenuGroups().first().items.first().image(), u"n余额查询"_s);
    {
        // The inner block limits English to these two checks. They read the table directly, so the
        // page opened above need not be retitled.
        LanguageScope english(S::Kind::En);
        // The third group and its first entry read alike in English.
        EXPECT_EQ(kReportMenuGroups().at(2).localizedTitle(L10n::current()), u"Business overview"_s);
        EXPECT_EQ(kReportMenuGroups().at(2).items.first().entry.title(L10n::current()), u"Business overview"_s);
    }
    auto* grid = page->findChild<AdaptiveGrid*>(u"menu-hub-sections"_s);
    ASSERT_NE(grid, nullptr);
    // The grid works out its rectangles for whatever width it is asked about, so the break between
    // 863 and 864 is tested without resizing the window. Equal tops of the first two tiles mean
    // they share a row.
    const auto columnsAt = [&](int width) {
        const QList<QRect> rects = grid->tileRects(width);
        return rects.size() > 1 && rects.at(1).top() == rects.at(0).top() ? 2 : 1;
    };
    EXPECT_EQ(columnsAt(863), 1);
    EXPECT_EQ(columnsAt(864), 2);
    EXPECT_EQ(columnsAt(1280), 2) << "never three abreast";
    saveShot(page->grab(), u"report-menu-modern-1280"_s);

    // After its gate, a built report opens its page: the sales analysis, the last to be built, too.
    auto* entry = page->findChild<QAbstractButton*>(u"report-menu-entry-p5ReportMainCheckout"_s);
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(routeNames(), (QStringList{u"ReportMainPage"_s, u"SYJZTJReportPage"_s}));
    // Back to the menu first: the second tap needs the menu on top, and the route list below
    // expects the new report directly above it.
    AppNavigator::popToRoot();
    FrameScheduler::settle();
    auto* later = page->findChild<QAbstractButton*>(u"report-menu-entry-p5ReportMainSalesAnalysis"_s);
    ASSERT_NE(later, nullptr);
    QTest::mouseClick(later, Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(routeNames(), (QStringList{u"ReportMainPage"_s, u"SPXSFXReportPage"_s}));
}

TEST_F(MenuHubTest, TheClassicLookStacksTheReportGroupsAndUsesImageButtons)
{
    signIn(u"2"_s, true);
    // The style is chosen before the page is opened, so the menu is built in the classic look from
    // the start.
    setStyle(UiStyle::classic);
    auto* page = openPage<ReportMainPage>(QSize(1280, 800));
    auto* grid = page->findChild<AdaptiveGrid*>(u"menu-hub-sections"_s);
    ASSERT_NE(grid, nullptr);
    const QList<QRect> rects = grid->tileRects(1280);
    // Ends the test on a wrong count, as the next line reads the first two rectangles by index.
    ASSERT_EQ(rects.size(), 4);
    EXPECT_GT(rects.at(1).top(), rects.at(0).top()) << "one group under another";
    EXPECT_NE(page->findChild<QWidget*>(u"report-menu-entry-p5ReportMainBalanceInquiry"_s), nullptr);
    // The same name is looked up as a plain widget and as a MenuTile. Both checks are needed,
    // since a missing entry would also give null here.
    EXPECT_EQ(page->findChild<MenuTile*>(u"report-menu-entry-p5ReportMainBalanceInquiry"_s), nullptr);
    saveShot(page->grab(), u"report-menu-classic-1280"_s);

    // The classic stock hub keeps a tile at least a quarter of its section wide.
    auto* hub = openPage<StockPage>(QSize(1280, 800));
    saveShot(hub->grab(), u"stock-hub-classic-1280"_s);
    auto* card = hub->findChild<QWidget*>(u"stock-menu-section-21004050301"_s);
    auto* tile = hub->findChild<MenuTile*>(u"stock-menu-entry-21004050304"_s);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(tile, nullptr);
    // For a section 1216 wide the right side is 1200, so the tile must be at least 298 wide: 298 *
    // 4 + 8 = 1200.
    EXPECT_GE(tile->width() * 4 + 8, card->width() - 16);
}

// A language switch while the hub shows retitles its sections at once.
TEST_F(MenuHubTest, ALanguageSwitchRetitlesTheSections)
{
    signIn(u"2"_s, true);
    auto* page = openPage<StockPage>(QSize(1280, 800));
    // The page is opened before the switch, so its titles begin in Chinese and only the event
    // below can bring the English ones.
    LanguageScope english(S::Kind::En);
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns, which is why the event may live on the stack. Settling
    // then lets the page finish any work put off to a frame.
    QCoreApplication::sendEvent(page, &change);
    FrameScheduler::settle();
    QStringList titles;
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page))
            titles << l->text();
    EXPECT_TRUE(titles.contains(u"Warehouse management"_s)) << titles.join(u", ").toStdString();
    EXPECT_TRUE(titles.contains(u"Stock management"_s)) << titles.join(u", ").toStdString();
    EXPECT_TRUE(titles.contains(u"Stock check statistics"_s)) << titles.join(u", ").toStdString();
}

} // namespace

// Before the permissions load every service tile, complaints too, only says so; once they are
// loaded the complaints tile, which has no page, does nothing at all.
TEST_F(MenuHubTest, TheServiceHubsComplaintsTileWaitsForPermissionsThenDoesNothing)
{
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    server.on(u"210021101"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    signIn(u"1"_s);
    auto* page = openPage<ServiceCenterPage>(QSize(1280, 800));
    for (const QString& tile : {u"客诉管理"_s, u"本月新增"_s}) {
        auto* button = page->findChild<QAbstractButton*>(u"service-action-"_s + tile);
        ASSERT_NE(button, nullptr);
        // Cleared for each tile, so the second one has to give its own notice rather than pass on
        // the first one's.
        notices.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        FrameScheduler::settle();
        EXPECT_EQ(notices, QStringList{u"权限尚未加载完成..."_s}) << tile.toStdString();
    }
    awaitTask(Purview::instance().load());
    notices.clear();
    QTest::mouseClick(page->findChild<QAbstractButton*>(u"service-action-客诉管理"_s), Qt::LeftButton);
    FrameScheduler::settle();
    // No notice and an unchanged route together show that the tap did nothing; either alone would
    // leave the other outcome open.
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(routeNames(), QStringList{u"ServiceCenterPage"_s});
    {
        LanguageScope zhHant(S::Kind::ZhHant);
        EXPECT_EQ(serviceNavSections().at(0).entries.at(2).title(L10n::current()), u"到期提醒"_s);
    }
}
