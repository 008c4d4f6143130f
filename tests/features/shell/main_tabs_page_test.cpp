/*
 * Drives the whole shell in a real window against a loopback server: which navigation it shows,
 * when tab pages are made, what a user may open, and how texts react to scale and language. A test
 * usually sets the style, signs in, opens the shell and then clicks or resizes, calling
 * FrameScheduler::settle() before it looks at the result. Signing in comes before openShell,
 * because the tab list and the wait for permissions depend on the login. Widgets are found by
 * object name, so those names are part of what is tested. The fixture collects notices and route
 * names, and the server's log shows which requests were sent.
 */
#include "core/app/app_events.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "features/dashboard/dashboard_page.h"
#include "features/me/my_page.h"
#include "features/service/service_center_page.h"
#include "features/shell/nav_accordion.h"
#include "features/shell/rail_account_footer.h"
#include "features/shell/unavailable_page.h"
#include "shell_fixture.h"

using namespace Qt::StringLiterals;

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>

namespace {

// The prefix keeps out other buttons in the bar. The result is compared as a list, so the buttons'
// child order has to match the tab order.
QStringList destinationNames(QWidget* bar)
{
    QStringList out;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>())
        if (b->objectName().startsWith(u"main-tab-"_s))
            out.append(b->objectName());
    return out;
}

} // namespace

TEST_F(ShellTest, TradeTypeOneLeavesOutTheStockTab)
{
    // The classic style has a bottom bar even at 1280 wide, where the modern one would show a
    // sidebar without a Me tab.
    setStyle(UiStyle::classic);
    const std::pair<const char*, QStringList> cases[] = {
        {"1",
         {u"main-tab-dashboard"_s, u"main-tab-shop"_s, u"main-tab-service"_s, u"main-tab-report"_s, u"main-tab-me"_s}},
        {"2",
         {u"main-tab-dashboard"_s, u"main-tab-shop"_s, u"main-tab-service"_s, u"main-tab-stock"_s, u"main-tab-report"_s,
          u"main-tab-me"_s}},
    };
    for (const auto& [tradeType, destinations] : cases) {
        SCOPED_TRACE(tradeType);
        signIn(QString::fromLatin1(tradeType), true);
        MainTabsPage* shell = openShell(QSize(1280, 800));
        ASSERT_NE(shell->bottomBar(), nullptr);
        EXPECT_EQ(destinationNames(shell->bottomBar()), destinations);
        // The bottom bars end with the Me tab.
        EXPECT_EQ(shell->allItems().last().tab(), MainTab::me);
        shell->select(MainTab::me);
        EXPECT_EQ(shell->currentTab(), MainTab::me);
        shell->select(MainTab::dashboard);
    }
}

TEST_F(ShellTest, NavigationFollowsStyleAndWindowWidth)
{
    struct Case
    {
        UiStyle style;
        int width;
        ShellNavKind kind;
        const char* view;
    };
    // Narrowing one modern window replaces the sidebar by the rail and the rail by the bar.
    const Case cases[] = {
        {UiStyle::modern, 1280, ShellNavKind::sidebar, "app-side-nav"},
        {UiStyle::modern, 1000, ShellNavKind::rail, "navigation-rail"},
        {UiStyle::modern, 700, ShellNavKind::rail, "navigation-rail"},
        {UiStyle::modern, 500, ShellNavKind::modernBar, "brand-navigation-surface"},
        {UiStyle::classic, 1280, ShellNavKind::classicBar, "classic-bottom-navigation"},
        {UiStyle::classic, 500, ShellNavKind::classicBar, "classic-bottom-navigation"},
    };
    signIn(u"2"_s, true);
    // One shell serves all the cases, so what is tested is the switch from one kind of navigation
    // to the next, not just the first layout. The table puts 1000 and 700 in the rail's range
    // without fixing the exact widths where it begins and ends.
    MainTabsPage* shell = openShell(QSize(1280, 800));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " at " + std::to_string(c.width));
        setStyle(c.style);
        resize(QSize(c.width, 800));
        EXPECT_EQ(shell->navKind(), c.kind);
        EXPECT_NE(find(QString::fromLatin1(c.view)), nullptr);
        // The shell has either side navigation or a bottom bar, never both: the two checks below
        // expect opposite answers from this one flag.
        const bool side = c.kind == ShellNavKind::sidebar || c.kind == ShellNavKind::rail;
        EXPECT_EQ(shell->sideNavigation() != nullptr, side);
        EXPECT_EQ(shell->bottomBar() != nullptr, !side);
        // Without an account footer, the bottom bars carry the Me tab.
        EXPECT_EQ(find(u"main-tab-me"_s) != nullptr, !side);
        if (side) {
            auto* footer = shell->sideNavigation()->findChild<RailAccountFooter*>(u"rail-account-footer"_s);
            ASSERT_NE(footer, nullptr);
            EXPECT_EQ(footer->isExtended(), c.kind == ShellNavKind::sidebar);
            EXPECT_EQ(footer->width(), c.kind == ShellNavKind::sidebar ? 240 : 80);
        }
    }
}

// The shell's texts follow the user's text scale, also when it changes with the shell open.
TEST_F(ShellTest, ShellTextsFollowTheTextScale)
{
    struct Probe
    {
        const char* place;
        int width;
        std::function<int()> pixels; // a font size or a text line's height
    };
    // The returned function looks the widget up by name on each call. Changing the width or the
    // scale may replace widgets, and a pointer kept from the first measurement could then dangle.
    // A missing widget gives 0, which stops the test at ASSERT_GT.
    const auto fontOf = [this](const char* name) {
        return [this, name] {
            auto* w = find(QString::fromLatin1(name));
            EXPECT_NE(w, nullptr) << name;
            return w ? w->font().pixelSize() : 0;
        };
    };
    const Probe probes[] = {
        {"sidebar brand", 1280, fontOf("rail-brand")},
        {"sidebar account name", 1280, fontOf("rail-account-name")},
        {"sidebar logout", 1280, fontOf("rail-account-logout")},
        {"rail destination label", 1000,
         [this] {
             auto* tab = find(u"main-tab-shop"_s);
             EXPECT_NE(tab, nullptr);
             return tab ? tab->sizeHint().height() - 64 : 0; // the icon's part is fixed
         }},
    };
    // The scale is set through a static call and outlasts this test. The destructor puts it back
    // even when an ASSERT leaves the function early, so later tests measure at 1.0.
    struct ScaleReset
    {
        ~ScaleReset() { UiText::setScale(1.0); }
    } reset;
    signIn(u"2"_s, true);
    openShell(QSize(1280, 800));
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.place);
        // The previous probe left the scale at 1.5, so it goes back to 1 before the plain size is
        // taken.
        UiText::setScale(1.0);
        resize(QSize(probe.width, 800));
        const int plain = probe.pixels();
        UiText::setScale(1.5);
        FrameScheduler::settle();
        const int scaled = probe.pixels();
        ASSERT_GT(plain, 0);
        // The margin absorbs rounding to whole pixels. A plain size of 13 aims at 19.5 and accepts
        // 18 to 21, while an unscaled 13 fails.
        EXPECT_NEAR(scaled, plain * 1.5, 2.0) << plain << " px at 1, " << scaled << " px at 1.5";
    }
}

TEST_F(ShellTest, TabsAreMadeOnFirstVisitAndKeptWithTheirLifecycle)
{
    signIn(u"2"_s, true);
    MainTabsPage* shell = openShell(QSize(1280, 800));
    auto* dashboard = qobject_cast<DashboardPage*>(shell->rootPage(MainTab::dashboard));
    ASSERT_NE(dashboard, nullptr); // administrators do not wait
    EXPECT_EQ(shell->rootPage(MainTab::shop), nullptr);
    EXPECT_TRUE(dashboard->hasAppeared());
    EXPECT_EQ(AppNavigator::presencePage()->value(), u"DashboardPage"_s);

    // The service hub asks for its counts each time it appears.
    const auto asked = [this] { return server.requestsFor(u"210021101"_s).size(); };
    shell->select(MainTab::service);
    FrameScheduler::settle();
    auto* service = qobject_cast<ServiceCenterPage*>(shell->rootPage(MainTab::service));
    ASSERT_NE(service, nullptr);
    // The request reaches the server through the event loop, so the test waits for it instead of
    // counting at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked() == 1; }, 5000));
    // Leaving a tab ends its page's appearance but does not delete the page: the pointer taken
    // before the switch is still used here.
    EXPECT_FALSE(dashboard->hasAppeared());
    EXPECT_EQ(AppNavigator::presencePage()->value(), u"ServiceCenterPage"_s);
    EXPECT_EQ(find<QStackedWidget>(u"main-tabs-content"_s)->currentWidget()->objectName(), u"main-tab-root-service"_s);

    shell->select(MainTab::dashboard);
    shell->select(MainTab::service);
    FrameScheduler::settle();
    EXPECT_EQ(shell->rootPage(MainTab::service), service); // kept, not made again
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked() == 2; }, 5000)) << "it appeared again";
    // The stock tab was not selected in this test, so it must not have been built.
    EXPECT_FALSE(shell->isLoaded(MainTab::stock));
}

// The classic bar has no sidebar: the shop tab itself leads to the cashier, top-ups and members.
TEST_F(ShellTest, TheShopTabOpensTheCashierTopUpsAndMembersInBothStyles)
{
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(style == UiStyle::classic ? "classic" : "modern");
        setStyle(style);
        signIn(u"2"_s, true);
        MainTabsPage* shell = openShell(QSize(1280, 800));
        shell->select(MainTab::shop);
        FrameScheduler::settle();
        AppPage* shop = shell->rootPage(MainTab::shop);
        ASSERT_NE(shop, nullptr);
        // ShopPage must be the working page; a tab without one could otherwise pass the null check
        // above with the notice page.
        EXPECT_EQ(qobject_cast<UnavailablePage*>(shop), nullptr) << "not the notice";
        EXPECT_EQ(AppNavigator::presencePage()->value(), u"ShopPage"_s);
        // The two quick actions and the daily grid's member entries of the shop home.
        const std::pair<const char*, const char*> opens[] = {
            {"shop-shortcut-1", "Pos2Page"},
            {"shop-shortcut-0", "VipAddPage"},
            {"shop-menu-entry-shopHomeMemberManagement", "VipInfoPage"},
            {"shop-menu-entry-shopHomeAddMember", "AddVipPage"},
        };
        for (const auto& [entry, page] : opens) {
            SCOPED_TRACE(entry);
            auto* tile = shop->findChild<QWidget*>(QString::fromLatin1(entry));
            ASSERT_NE(tile, nullptr);
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            FrameScheduler::settle();
            // The last route name is the page on top. If the list were empty, value() would give
            // an empty string and the check would fail without a crash.
            EXPECT_EQ(routeNames().value(routeNames().size() - 1), QString::fromLatin1(page))
                << routeNames().join(u' ').toStdString();
            // Back to the root before the next entry, because its tile lies on the shop home and
            // the page just opened would cover it.
            AppNavigator::popToRoot();
            FrameScheduler::settle();
        }
        // Lets go of the navigation before the next style signs in and opens its own shell. The
        // pointers taken from it are not used after this.
        nav.reset();
    }
}

TEST_F(ShellTest, DashboardWaitsForThePermissionLoadOnce)
{
    // The delayed reply leaves a stretch of time in which the permissions are still unknown. With
    // an immediate one, the progress bar might be gone before it could be seen.
    server.on(Purview::kLoadCode, [this](const LoopbackRequest&) {
        return LoopbackReply::file(fixture(u"shell/permissions_cashier.json"_s)).after(150);
    });
    // Signed in without the administrator flag, so the dashboard has to wait for the permission
    // list.
    signIn(u"2"_s);
    MainTabsPage* shell = openShell(QSize(1280, 800));
    EXPECT_EQ(shell->rootPage(MainTab::dashboard), nullptr);
    auto* progress = find<QProgressBar>(u"dashboard-permission-progress"_s);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());

    finishPermissionLoad();
    EXPECT_NE(shell->rootPage(MainTab::dashboard), nullptr);
    EXPECT_EQ(find<QProgressBar>(u"dashboard-permission-progress"_s), nullptr);
    // The dashboard waits for the load already under way and does not start a second one.
    EXPECT_EQ(server.requestsFor(Purview::kLoadCode).size(), 1);
}

TEST_F(ShellTest, DashboardShowsEvenWhenThePermissionLoadFails)
{
    // The failure still ends the wait. The user gets the server's own text as a notice, and the
    // dashboard opens rather than staying behind its progress bar.
    server.once(Purview::kLoadCode, LoopbackReply::fail(u"权限服务暂不可用"_s));
    signIn(u"2"_s);
    MainTabsPage* shell = openShell(QSize(1280, 800));
    finishPermissionLoad();
    EXPECT_NE(shell->rootPage(MainTab::dashboard), nullptr);
    EXPECT_EQ(notices, QStringList{u"权限服务暂不可用"_s});
    EXPECT_EQ(retries, 1);
}

// A cashier opens what the list grants; a refused entry tells why and opens nothing.
TEST_F(ShellTest, OrdinaryUserOpensOnlyPermittedEntries)
{
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    signIn(u"2"_s);
    MainTabsPage* shell = openShell(QSize(1280, 800));
    finishPermissionLoad();
    auto* side = find<AccordionSidebar>(u"app-side-nav"_s);
    ASSERT_NE(side, nullptr);
    // Opening the group also selects the shop tab, as the check below shows, and makes the group's
    // entries visible for clicking.
    side->accordion()->activateGroup(u"shop-daily"_s);
    FrameScheduler::settle();
    EXPECT_EQ(shell->currentTab(), MainTab::shop);

    struct Case
    {
        const char* tile;
        bool opens;
    };
    const Case cases[] = {
        {"nav-entry-shop-daily-shopQuickCheckout", true},
        {"nav-entry-shop-daily-shopQuickRecharge", false},
        {"nav-entry-shop-daily-shopHomeAddMember", true},
        {"nav-entry-shop-daily-shopHomeMemberManagement", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        // Cleared for each tile, so a refusal from the one before cannot count for this one.
        notices.clear();
        auto* tile = find<QAbstractButton>(QString::fromLatin1(c.tile));
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(tile->isVisible());
        QTest::mouseClick(tile, Qt::LeftButton);
        FrameScheduler::settle();
        // The root is one route and an opened page makes two. A refused entry leaves just the
        // root.
        EXPECT_EQ(routeNames().size(), c.opens ? 2 : 1);
        EXPECT_EQ(notices, c.opens ? QStringList() : QStringList{u"您无权进行此操作."_s});
        if (c.opens) {
            // A full page leaves by its back button, a presented one by its close button.
            auto back = navigator->findChildren<QAbstractButton*>(u"NavBackButton"_s);
            back += navigator->findChildren<QAbstractButton*>(u"NavCloseButton"_s);
            // The two searches together must find exactly one button, otherwise it would be
            // unclear which page the click closes. For a refused entry this part is skipped, as
            // nothing was opened.
            ASSERT_EQ(back.size(), 1);
            QTest::mouseClick(back.first(), Qt::LeftButton);
            FrameScheduler::settle();
            EXPECT_EQ(routeNames(), QStringList{u"MainTabsPage"_s});
        }
    }
}

TEST_F(ShellTest, FooterSignOutPostsLogOutOnlyWhenConfirmed)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        signIn(u"2"_s, true);
        openShell(QSize(1280, 800));
        // Declared before the subscription, whose handler refers to it: locals are destroyed in
        // reverse order, so the counter outlives the handler.
        int posted = 0;
        AppSubscription sub = AppEvents::on(AppEvents::kLogOut, [&](const std::optional<QString>&) { ++posted; });
        auto* logout = find<QAbstractButton>(u"rail-account-logout"_s);
        ASSERT_NE(logout, nullptr);
        QTest::mouseClick(logout, Qt::LeftButton);
        FrameScheduler::settle();
        // Both rounds open the same dialog and differ only in the button pressed. It is looked up
        // under the navigator, not the shell, as the dialog is shown there.
        auto* answer = navigator->findChild<QPushButton*>(confirm ? u"dialogConfirm"_s : u"dialogCancel"_s);
        ASSERT_NE(answer, nullptr);
        QTest::mouseClick(answer, Qt::LeftButton);
        FrameScheduler::settle();
        EXPECT_EQ(posted, confirm ? 1 : 0);
        EXPECT_EQ(routeNames(), QStringList{u"MainTabsPage"_s}); // the root's handler is not part of this test
    }
}

// On the bottom bars the Me tab shows the Me page; widening to the sidebar leaves it for the
// dashboard, as the sidebar lists the Me group instead.
TEST_F(ShellTest, TheMeTabShowsTheMePageOnTheBottomBars)
{
    setStyle(UiStyle::classic);
    signIn(u"2"_s, true);
    MainTabsPage* shell = openShell(QSize(1280, 800));
    QTest::mouseClick(find<QAbstractButton>(u"main-tab-me"_s), Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(shell->currentTab(), MainTab::me);
    auto* page = find<MyPage>(u"MyPage"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->entries().size(), 7);

    int posted = 0;
    AppSubscription sub = AppEvents::on(AppEvents::kLogOut, [&](const std::optional<QString>&) { ++posted; });
    // The Me page's own sign-out goes through the same confirmation as the footer's and posts the
    // same event once.
    QTest::mouseClick(find<QAbstractButton>(u"my-page-logout"_s), Qt::LeftButton);
    FrameScheduler::settle();
    auto* confirm = navigator->findChild<QPushButton*>(u"dialogConfirm"_s);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    FrameScheduler::settle();
    EXPECT_EQ(posted, 1);

    // The width is still 1280, so the style alone replaces the bottom bar with the sidebar. The
    // selected Me tab has no place there, and the shell must choose another.
    setStyle(UiStyle::modern);
    FrameScheduler::settle();
    EXPECT_EQ(shell->navKind(), ShellNavKind::sidebar);
    EXPECT_EQ(shell->currentTab(), MainTab::dashboard);
}

TEST(RailAccount, NameFallsBackToTheUserCode)
{
    struct Case
    {
        const char16_t* userName;
        const char16_t* userCode;
        const char16_t* company;
        const char16_t* shop;
        const char16_t* name;
        const char16_t* initial;
        const char16_t* tooltip;
    };
    // The name is trimmed, and if nothing is left the trimmed user code takes its place: "
    // cashier01 " gives "cashier01" with the upper-case initial "C". The tooltip joins name,
    // company and shop by line breaks and skips empty parts, so a lone shop has no leading break.
    // The last row's emoji is several code points drawn as one sign; the initial must take it
    // whole, since cutting at one QChar would split it.
    const Case cases[] = {
        {u"  王店长 ", u"boss", u"泰萨罗", u"一号店", u"王店长", u"王", u"王店长\n泰萨罗\n一号店"},
        {u"   ", u" cashier01 ", u"泰萨罗", u"", u"cashier01", u"C", u"cashier01\n泰萨罗"},
        {u"", u"", u"", u" 二号店 ", u"", u"", u"二号店"},
        {u"👩🏽‍💼 Amy", u"", u"", u"", u"👩🏽‍💼 Amy", u"👩🏽‍💼", u"👩🏽‍💼 Amy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        JsonMap m;
        m.insert(u"UserName"_s, QString::fromUtf16(c.userName));
        m.insert(u"UserCode"_s, QString::fromUtf16(c.userCode));
        m.insert(u"CompanyName"_s, QString::fromUtf16(c.company));
        m.insert(u"ShopName"_s, QString::fromUtf16(c.shop));
        const RailAccount a = RailAccount::from(LoginModel(m));
        EXPECT_EQ(a.name, QString::fromUtf16(c.name));
        EXPECT_EQ(a.initial, QString::fromUtf16(c.initial));
        EXPECT_EQ(a.tooltip, QString::fromUtf16(c.tooltip));
    }
}

// The root view announces a language change to every widget; bars and sidebar pick their texts again.
TEST_F(ShellTest, NavigationTextsFollowTheLanguage)
{
    signIn(u"2"_s, true);
    MainTabsPage* shell = openShell(QSize(1280, 800));
    auto* sidebar = find<AccordionSidebar>(u"app-side-nav"_s);
    ASSERT_NE(sidebar, nullptr);
    sidebar->accordion()->activateGroup(u"me"_s);
    FrameScheduler::settle();
    // Finds the button again on each call, so a bar or row rebuilt in between is read in its
    // current state. A missing button gives an empty text, which fails the comparison instead of
    // crashing.
    const auto textOf = [this](const char* name) {
        auto* b = find<QAbstractButton>(QString::fromLatin1(name));
        return b ? b->text() : QString();
    };
    EXPECT_EQ(textOf("nav-group-shop-daily"), u"日常管理"_s);
    EXPECT_EQ(textOf("nav-entry-me-me.onlineMall"), u"在线商城"_s);

    // Stays in scope to the end of the test, so the bar made by the later style change is covered
    // too.
    LanguageScope english(S::Kind::En);
    QEvent change(QEvent::LanguageChange);
    // The test sends the event to the window's descendants itself. sendEvent delivers at once and
    // does not take ownership, so a single event on the stack can serve the whole loop; postEvent
    // would need one on the heap for each widget.
    for (QWidget* w : nav->window->findChildren<QWidget*>())
        QCoreApplication::sendEvent(w, &change);
    FrameScheduler::settle();
    EXPECT_EQ(textOf("nav-group-shop-daily"), u"Daily management"_s);
    EXPECT_EQ(textOf("nav-entry-me-me.onlineMall"), u"Online mall"_s);
    EXPECT_TRUE(sidebar->accordion()->isExpanded(u"me"_s)); // the open row stays open
    EXPECT_EQ(find<QLabel>(u"rail-brand"_s)->text(), u"Talvu Mercavo"_s);

    setStyle(UiStyle::classic);
    FrameScheduler::settle();
    ASSERT_EQ(shell->navKind(), ShellNavKind::classicBar);
    // The classic bar did not exist when the event was sent, so it must take the English text when
    // it is built.
    EXPECT_EQ(textOf("main-tab-stock"), u"Inventory"_s);
}

// The footer's lines are cut as ElidedLabel cuts them: two lines at most, the last ending in "…",
// while the label keeps the whole account as its tip.
TEST_F(ShellTest, AccountFooterCutsALongCompanyToTwoLines)
{
    LoginModel login = signIn(u"2"_s, true);
    // Nine characters repeated eight times make 72, far more than two lines of the footer can
    // hold.
    const QString company = QString(u"泰萨罗连锁示范门店"_s).repeated(8);
    JsonMap values = login.values();
    values.insert(u"CompanyName"_s, company);
    // The footer's constructor is given no account, so the changed login has to be in the session
    // before the footer is made. The other values are those of the first sign-in, with only the
    // company replaced.
    Session::instance().beginLogin(LoginModel(values), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    RailAccountFooter footer(1.0);
    footer.show();
    auto* label = footer.findChild<QLabel*>(u"rail-account-company"_s);
    ASSERT_NE(label, nullptr);
    // The line break is part of the label's text and not left to word wrapping, so the cut can be
    // read from the text.
    const QStringList lines = label->text().split(u'\n');
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(u"…"_s)) << label->text().toStdString();
    // The first line is an unbroken start of the name: the break neither drops nor adds a
    // character before it.
    EXPECT_TRUE(company.startsWith(lines.first()));
    EXPECT_TRUE(label->toolTip().contains(company)) << "the tip keeps the whole account";
    // A short name is left whole, on one line.
    auto* name = footer.findChild<QLabel*>(u"rail-account-name"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), u"李收银"_s);
}
