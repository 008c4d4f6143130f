/*
 * Checks the shell's navigation lists and what happens when one of their entries is opened. The
 * helpers build the groups from the visible tabs of a trade type and look up groups or entries by
 * id. The plain tests compare ids, tabs, dividers and wiring without signing in. The fixture tests
 * sign in first, because the user and trade type affect what is offered or allowed, then open a
 * root, pass an entry to openNavEntry, let the frames settle and read the notices and route names.
 * Login, loaded permissions and notices outlive a single step, so loops over users set them
 * afresh.
 */
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/app_page.h"
#include "features/shell/nav_catalog.h"
#include "features/shell/nav_registry.h"
#include "features/shell/unavailable_page.h"
#include "shell_fixture.h"

using namespace Qt::StringLiterals;

#include <QAbstractButton>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// The me tab is dropped here, yet the groups built from this list still end with a "me" group:
// buildNavGroups adds it without needing a tab item.
QList<MainTabItem> visibleItems(const QString& tradeType)
{
    QList<MainTabItem> out;
    for (const MainTabItem& i : MainTabsPage::itemsFor(tradeType))
        if (i.tab() != MainTab::me)
            out.append(i);
    return out;
}

// Builds a new list on each call. Where a test depends on the user, sign in before calling this,
// since the Me group's content is settled while building.
QList<NavGroup> groupsFor(const QString& tradeType, S::Kind kind = S::Kind::Zh)
{
    return buildNavGroups(visibleItems(tradeType), *LanguageScope::setOf(kind));
}

QStringList ids(const QList<NavGroup>& groups)
{
    QStringList out;
    for (const NavGroup& g : groups)
        out.append(g.id);
    return out;
}

QStringList ids(const QList<NavEntry>& entries)
{
    QStringList out;
    for (const NavEntry& e : entries)
        out.append(e.id);
    return out;
}

// The result points into the list passed in, so keep that list in a variable, or use the result
// within the same expression when passing a temporary. A missing id throws, which fails the test
// instead of handing back a dangling reference.
const NavGroup& groupNamed(const QList<NavGroup>& groups, const QString& id)
{
    for (const NavGroup& g : groups)
        if (g.id == id)
            return g;
    throw std::runtime_error("no group " + id.toStdString());
}

// Returns a copy, so a temporary list may be passed. Groups are searched in order and the first
// match wins; a missing id gives nullopt, which callers test before dereferencing.
std::optional<NavEntry> entryNamed(const QList<NavGroup>& groups, const QString& id)
{
    for (const NavGroup& g : groups)
        for (const NavEntry& e : g.entries)
            if (e.id == id)
                return e;
    return std::nullopt;
}

// Flattens the sections in their order, which is the order the system group must show them in.
QList<NavEntry> tradeConfigEntries()
{
    QList<NavEntry> out;
    for (const QList<NavEntry>& l : tradeConfigNavSections())
        out.append(l);
    return out;
}

} // namespace

TEST(NavRegistry, GroupsFollowTheVisibleTabs)
{
    EXPECT_EQ(ids(groupsFor(u"1"_s)),
              (QStringList{u"dashboard"_s, u"shop-daily"_s, u"shop-marketing"_s, u"service"_s, u"report"_s, u"system"_s,
                           u"me"_s}));
    EXPECT_EQ(ids(groupsFor(u"2"_s)),
              (QStringList{u"dashboard"_s, u"shop-daily"_s, u"shop-marketing"_s, u"service"_s, u"stock"_s, u"report"_s,
                           u"system"_s, u"me"_s}));
    const QList<NavGroup> groups = groupsFor(u"2"_s);
    // Two groups may share one tab: both shop groups belong to "shop". The system and me groups
    // belong to no tab and must say so with nullopt.
    const std::pair<const char*, std::optional<QString>> tabs[] = {
        {"dashboard", u"dashboard"_s}, {"shop-daily", u"shop"_s}, {"shop-marketing", u"shop"_s},
        {"service", u"service"_s},     {"stock", u"stock"_s},     {"report", u"report"_s},
        {"system", std::nullopt},      {"me", std::nullopt},
    };
    for (const auto& [id, tab] : tabs) {
        SCOPED_TRACE(id);
        EXPECT_EQ(groupNamed(groups, QString::fromLatin1(id)).tab, tab);
    }
    // A group may have no entries at all, so code that takes a group's first entry has to allow
    // for an empty list.
    EXPECT_TRUE(groupNamed(groups, u"dashboard"_s).entries.isEmpty());
}

TEST(NavRegistry, DividersStartEachLaterSection)
{
    const QList<NavGroup> groups = groupsFor(u"2"_s);
    // Each set holds the ids of the entries that have a divider above them. In shop-daily the two
    // quick entries form the first section, so the only divider stands before the third entry,
    // shopHomeAddMember.
    const std::pair<const char*, QSet<QString>> cases[] = {
        {"shop-daily", {u"shopHomeAddMember"_s}},
        {"shop-marketing", {}},
        {"service", {u"service.book_service"_s, u"service.return_visit"_s}},
        {"stock", {u"stock.supplier_manage"_s, u"stock.purchase_stat"_s}},
        {"report",
         {u"p5ReportMainSalesAnalysis"_s, u"p5ReportMainBusinessOverview"_s, u"p5ReportMainPerformanceStatistics"_s}},
        {"system", {u"shop-profile"_s, u"config"_s, u"app-settings"_s}},
        {"me", {u"me.onlineMall"_s}},
    };
    for (const auto& [id, dividers] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(groupNamed(groups, QString::fromLatin1(id)).dividersBefore, dividers);
    }
}

TEST(NavRegistry, DividersBetweenSkipEmptySections)
{
    NavEntry a, b, c;
    a.id = u"a"_s;
    b.id = u"b"_s;
    c.id = u"c"_s;
    // The empty middle section adds no divider of its own: sections {a}, {}, {b, c} give just one,
    // before b.
    EXPECT_EQ(navDividersBetween({{a}, {}, {b, c}}), QSet<QString>{u"b"_s});
    // Position in the list counts, not what is shown above: b sits in the second section and gets
    // a divider although the first is empty.
    EXPECT_EQ(navDividersBetween({{}, {b}}), QSet<QString>{u"b"_s});
    EXPECT_TRUE(navDividersBetween({{a, b}}).isEmpty());
}

TEST(NavRegistry, ShopDailyStartsWithTheQuickEntriesAndLeavesOutTradeSettings)
{
    const QStringList daily = ids(groupNamed(groupsFor(u"2"_s), u"shop-daily"_s).entries);
    // Stops the test early if the list is too short for the comparison of the first three ids to
    // mean anything.
    ASSERT_GE(daily.size(), 3);
    EXPECT_EQ(daily.mid(0, 3), (QStringList{u"shopQuickRecharge"_s, u"shopQuickCheckout"_s, u"shopHomeAddMember"_s}));
    EXPECT_FALSE(daily.contains(u"shopHomeTradeSettings"_s));
    // Proves that the id still exists in the source list; without this, renaming it would let the
    // check above pass for the wrong reason.
    EXPECT_TRUE(ids(shopDailyNavEntries()).contains(u"shopHomeTradeSettings"_s));
    // Two quick entries are added in front and the trade settings entry is taken out, hence plus 2
    // and minus 1.
    EXPECT_EQ(daily.size(), 2 + shopDailyNavEntries().size() - 1);
}

TEST_F(ShellTest, SystemAndMeGroupsInOrder)
{
    // Signed in as administrator so that me.unregister is part of the expected Me list.
    signIn(u"2"_s, true);
    const QList<NavGroup> groups = groupsFor(u"2"_s, S::Kind::En);
    // The expected order is read from the trade configuration itself, so this checks that the
    // group keeps that order and puts app-settings last.
    QStringList system = ids(tradeConfigEntries());
    system.append(u"app-settings"_s);
    EXPECT_EQ(ids(groupNamed(groups, u"system"_s).entries), system);
    const NavGroup& me = groupNamed(groups, u"me"_s);
    EXPECT_EQ(ids(me.entries),
              (QStringList{u"me.account"_s, u"me.theme"_s, u"me.language"_s, u"me.onlineMall"_s, u"me.changePassword"_s,
                           u"me.feedback"_s, u"me.help"_s, u"me.about"_s, u"me.unregister"_s}));
    // Me menu rows are drawn as menu tiles with their image; their titles come in the set's language.
    const NavEntry& mall = me.entries[3];
    EXPECT_EQ(mall.image, u"n在线商城"_s);
    // The groups were built with the English set, and that fixes the title: asking with the
    // Chinese set still gives the English text.
    EXPECT_EQ(mall.title(*LanguageScope::setOf(S::Kind::Zh)), u"Online mall"_s);
    EXPECT_EQ(me.entries[0].icon, ShellIcon::business);
    EXPECT_FALSE(me.entries[0].image.has_value());
    // The account entry opens the merchant account itself.
    EXPECT_FALSE(me.entries[0].unwired);
    // The caller owns the page that page() creates, so it is held in a unique_ptr here.
    std::unique_ptr<AppPage> account(me.entries[0].page());
    EXPECT_EQ(account->routeName(), u"CompanyAccountPage"_s);
}

TEST_F(ShellTest, OnlyAnAdministratorIsOfferedTheAccountClosing)
{
    const struct
    {
        bool admin;
        bool offered;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        // Has to come before groupsFor, which leaves me.unregister out while building when the
        // user is no administrator.
        signIn(u"1"_s, c.admin);
        const QStringList me = ids(groupNamed(groupsFor(u"1"_s), u"me"_s).entries);
        EXPECT_EQ(me.contains(u"me.unregister"_s), c.offered) << c.admin;
        // The rest of the menu is everyone's.
        EXPECT_TRUE(me.contains(u"me.about"_s));
        // Ends this login so the next round does not start from the previous user.
        Session::instance().clear();
    }
}

TEST_F(ShellTest, RechargeCountShowsOnlyForServiceShops)
{
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"2", false}, {"", false}};
    for (const auto& [tradeType, visible] : cases) {
        SCOPED_TRACE(tradeType);
        signIn(QString::fromLatin1(tradeType));
        const auto entry = entryNamed(groupsFor(QString::fromLatin1(tradeType)), u"recharge-count"_s);
        // The entry is in the list whether or not it is to be shown; visible() alone tells the two
        // apart, so users of the list have to ask it.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->visible(), visible);
    }
}

TEST(NavRegistry, ActionEntriesHaveNoPage)
{
    const NavEntry e = NavEntry::makeAction(u"x"_s, navTitle(u"甲"_s, u"甲"_s, u"A"_s), [](QWidget*) {});
    // Caught by hand so that the message can be compared too; FAIL covers the case where nothing
    // is thrown.
    try {
        e.page();
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& err) {
        EXPECT_STREQ(err.what(), "NavEntry.action entries have no target page");
    }
}

// The permission gate of openNavEntry, per user and load state.
TEST_F(ShellTest, OpeningAnEntryPassesItsGate)
{
    // The two refusals are kept apart: the first means the permission list is not loaded yet, the
    // second that the list is loaded but does not allow the entry.
    const QString loading = u"权限尚未加载完成..."_s;
    const QString denied = u"您无权进行此操作."_s;
    struct Case
    {
        const char* entry;
        const char* tradeType;
        bool admin;
        bool loaded; // with the manager's list
        // What openNavEntry returns, held apart from pushed: true means only that the gate let the
        // entry through. The SMS test below gets true while no page goes up.
        bool opened;
        QString notice;
        bool pushed;
        const char* route = nullptr; // the page on top afterwards, where it matters
    };
    const Case cases[] = {
        {"shopQuickCheckout", "2", false, false, false, loading, false},
        {"shopQuickCheckout", "2", false, true, true, {}, true},
        {"shopQuickRecharge", "2", false, true, true, {}, true},
        {"shop-profile", "2", false, true, true, {}, true},
        {"employee", "2", false, true, false, denied, false}, // not in the list
        {"employee", "2", true, false, true, {}, true}, // administrators pass every gate
        {"stock.check", "2", false, true, true, {}, true},
        {"stock.check", "1", false, true, false, denied, false}, // granted, but no stock code for service shops
        {"payBizTitle", "2", false, true, true, {}, true}, // needs only a loaded list
        {"print", "2", false, false, false, loading, false},
        {"print", "2", false, true, true, {}, true, "PrintSetPage"}, // any loaded list will do
        {"me.theme", "2", false, false, true, {}, true}, // actions run without a check
        {"app-settings", "2", false, false, true, {}, true}, // no code: no check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " trade " + c.tradeType + (c.admin ? " admin" : "")
                     + (c.loaded ? " loaded" : ""));
        // Without the reset, a list loaded for an earlier row would still count and the "not
        // loaded" rows would pass the gate.
        Purview::instance().reset();
        notices.clear();
        signIn(QString::fromLatin1(c.tradeType), c.admin);
        if (c.loaded) {
            server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_manager.json"_s));
            // The load has to finish before the entry is opened, or the gate would still answer
            // that permissions are not loaded.
            awaitTask(Purview::instance().load());
        }
        QWidget* root = openRoot();
        // An entry outside this trade type's sidebar is still opened by its area's hub.
        auto entry = entryNamed(groupsFor(QString::fromLatin1(c.tradeType)), QString::fromLatin1(c.entry));
        // For example, stock.check with trade type 1 is not found, as that type has no stock
        // group. It is taken from type 2's groups, but the gate still judges it for the signed-in
        // type 1 and refuses.
        if (!entry)
            entry = entryNamed(groupsFor(u"2"_s), QString::fromLatin1(c.entry));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(openNavEntry(root, *entry), c.opened);
        FrameScheduler::settle();
        EXPECT_EQ(notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        // The root page alone counts 1; an opened page or dialog on top of it makes 2.
        EXPECT_EQ(routeNames().size(), c.pushed ? 2 : 1) << routeNames().join(u' ').toStdString();
        if (c.route) {
            EXPECT_EQ(routeNames().last(), QString::fromLatin1(c.route));
        }
    }
}

// The checkout entry opens the cashier of the shop's trade type: the member list for the service
// shop, the retail cashier for every other trade type.
TEST_F(ShellTest, CheckoutOpensTheCashierOfTheTradeType)
{
    const struct
    {
        const char* tradeType;
        const char* page;
    } cases[] = {{"1", "PosPage"}, {"2", "Pos2Page"}, {"3", "Pos2Page"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tradeType);
        // An administrator passes every gate, so no permission list has to be loaded here.
        signIn(QString::fromLatin1(c.tradeType), true);
        QWidget* root = openRoot();
        // Taken from type 2's groups in all rounds, so a different page can only come from the
        // signed-in trade type, not from the entry.
        auto entry = entryNamed(groupsFor(u"2"_s), u"shopQuickCheckout"_s);
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(openNavEntry(root, *entry));
        FrameScheduler::settle();
        EXPECT_EQ(routeNames(), QStringList({u"RootPage"_s, QString::fromLatin1(c.page)}));
    }
}

// The Me group's theme and language entries open the preference panel with their own fields.
TEST_F(ShellTest, MePreferenceEntriesOpenTheirFields)
{
    struct Case
    {
        const char* entry;
        QStringList fields;
    };
    const Case cases[] = {
        {"me.theme", {u"UiStylePreferenceField"_s, u"ThemeModePreferenceField"_s, u"ThemePalettePreferenceField"_s}},
        {"me.language", {u"LanguagePreferenceField"_s}},
    };
    signIn(u"2"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QWidget* root = openRoot();
        const auto entry = entryNamed(groupsFor(u"2"_s), QString::fromLatin1(c.entry));
        ASSERT_TRUE(entry.has_value());
        EXPECT_FALSE(entry->unwired);
        EXPECT_TRUE(openNavEntry(root, *entry));
        FrameScheduler::settle();
        auto* panel = navigator->findChild<QWidget*>(u"PreferencePanel"_s);
        ASSERT_NE(panel, nullptr);
        // Goes through all four fields, so a field that belongs to the other entry's panel fails
        // the test just as a missing one does.
        for (const QString& field : {u"UiStylePreferenceField"_s, u"ThemeModePreferenceField"_s,
                                     u"ThemePalettePreferenceField"_s, u"LanguagePreferenceField"_s})
            EXPECT_EQ(panel->findChild<QWidget*>(field) != nullptr, c.fields.contains(field)) << field.toStdString();
        EXPECT_EQ(routeNames(), (QStringList{u"RootPage"_s, u"AdaptiveDialog"_s})) << "a dialog, not a page";
        // Closed and settled before the next round, which looks for a panel with the same object
        // name.
        QTest::mouseClick(panel->findChild<QAbstractButton*>(u"PreferencePanel.close"_s), Qt::LeftButton);
        FrameScheduler::settle();
    }
}

TEST_F(ShellTest, SmsMarketingOpensAfterItsCodeForAdministratorsOnly)
{
    server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
    // One entry serves both users below: gate and opener look at whoever is signed in when it is
    // opened, not when the list was built.
    const auto entry = entryNamed(groupsFor(u"2"_s), u"shopHomeSmsMarketing"_s);
    ASSERT_TRUE(entry.has_value());

    signIn(u"2"_s);
    QWidget* root = openRoot();
    EXPECT_FALSE(openNavEntry(root, *entry)); // list not loaded: the code's gate refuses first
    EXPECT_EQ(notices, QStringList{u"权限尚未加载完成..."_s});
    awaitTask(Purview::instance().load());
    // The opener's refusal goes to the Hud and not to notices. Its history may already hold
    // messages, so growth is checked before the last one is read.
    const qsizetype before = Hud::history().size();
    EXPECT_TRUE(openNavEntry(root, *entry)); // the code is granted; the opener refuses a non-administrator
    FrameScheduler::settle();
    ASSERT_GT(Hud::history().size(), before);
    EXPECT_EQ(Hud::history().last(), u"您无权进行此操作."_s);
    EXPECT_EQ(routeNames().size(), 1);

    // An administrator reaches group SMS: its template list, then the templates page.
    server.on(u"000005H"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            JsonMap{{u"Result"_s, JsonMap{{u"ActiveSignId"_s, u"S1"_s}, {u"ActiveSignName"_s, u"小店"_s}}}});
    });
    signIn(u"2"_s, true);
    EXPECT_TRUE(openNavEntry(root, *entry));
    // The page appears only after the server has answered, so this polls for up to 5000 ms instead
    // of just settling frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return routeNames().size() == 2; }, 5000));
    EXPECT_EQ(routeNames().last(), u"SmsGroupTemplatesPage"_s);
}

// Every entry and every tab root opens its built page, none the notice.
TEST(NavRegistry, EveryEntryAndTabRootOpensItsBuiltPage)
{
    // Collects ids instead of failing at the first one, so a failure names them all. Being a set,
    // it lists an entry found under both trade types once.
    QSet<QString> unwired;
    for (const char* tradeType : {"1", "2"})
        for (const NavGroup& g : groupsFor(QString::fromLatin1(tradeType)))
            for (const NavEntry& e : g.entries)
                if (e.unwired)
                    unwired.insert(e.id);
    // Walked separately because the sidebar leaves out shopHomeTradeSettings, which the groups
    // above would therefore miss.
    for (const NavEntry& e : shopDailyNavEntries())
        if (e.unwired)
            unwired.insert(e.id);
    // A tab whose area is not built shows the notice as its root.
    for (MainTab tab : {MainTab::dashboard, MainTab::shop, MainTab::service, MainTab::stock, MainTab::report}) {
        std::unique_ptr<AppPage> root(MainTabsPage::pageFor(tab));
        if (qobject_cast<UnavailablePage*>(root.get()))
            unwired.insert(MainTabsPage::rootPageName(tab));
    }

    EXPECT_EQ(unwired, QSet<QString>()) << "opens the notice instead of its page";
}
