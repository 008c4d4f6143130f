/*
 * Checks the shell's tab table without opening a window: which tabs a trade type gets and in what
 * order, their images and titles, and the page made for a tab. Items come from
 * MainTabsPage::itemsFor and are compared through their tab values; titles are looked up by key in
 * a language object passed in by the test, so no current language has to be switched. Pages come
 * from pageFor and belong to the caller.
 */
#include "features/shell/main_tab.h"
#include "features/shell/main_tabs_page.h"
#include "support/language_scope.h"

using namespace Qt::StringLiterals;

#include <stdexcept>

namespace {

// Turns tabs into names, so a failed comparison prints readable text and also covers the order.
QStringList tabNames(const QList<MainTabItem>& items)
{
    QStringList out;
    for (const MainTabItem& i : items)
        out.append(mainTabName(i.tab()));
    return out;
}

} // namespace

TEST(MainTabItems, TradeTypeOneHasNoStockTab)
{
    struct Case
    {
        const char* tradeType;
        QStringList tabs;
    };
    const QStringList withStock = {u"dashboard"_s, u"shop"_s, u"service"_s, u"stock"_s, u"report"_s, u"me"_s};
    const Case cases[] = {
        {"1", {u"dashboard"_s, u"shop"_s, u"service"_s, u"report"_s, u"me"_s}},
        {"2", withStock},
        {"", withStock},
        {"01", withStock}, // only the exact text "1" is a service shop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tradeType);
        EXPECT_EQ(tabNames(MainTabsPage::itemsFor(QString::fromLatin1(c.tradeType))), c.tabs);
    }
}

TEST(MainTabItems, ClassicImagesAndTitlesInEachLanguage)
{
    struct Case
    {
        MainTab tab;
        const char16_t* image;
        const char16_t* selected;
        const char16_t* zh;
        const char16_t* zhHant;
        const char16_t* en;
    };
    const Case cases[] = {
        {MainTab::dashboard, u"", u"", u"仪表盘", u"儀表板", u"Dashboard"},
        {MainTab::shop, u"店铺默认", u"店铺选中", u"店铺管理", u"店鋪管理", u"Shop"},
        {MainTab::service, u"b服务默认", u"b服务选中", u"服务中心", u"服務中心", u"Services"},
        {MainTab::stock, u"b库存默认", u"b库存选中", u"库存管理", u"庫存管理", u"Inventory"},
        {MainTab::report, u"报表默认", u"报表选中", u"报表查询", u"報表查詢", u"Reports"},
        {MainTab::me, u"我的默认", u"我的选中", u"我的", u"我的", u"Me"},
    };
    // The three languages are held side by side and handed to localizedTitle, so one item can be
    // asked for each title in turn.
    const auto zh = LanguageScope::setOf(S::Kind::Zh);
    const auto hant = LanguageScope::setOf(S::Kind::ZhHant);
    const auto en = LanguageScope::setOf(S::Kind::En);
    const QList<MainTabItem> items = MainTabsPage::itemsFor(u"2"_s);
    ASSERT_EQ(items.size(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(mainTabName(c.tab).toStdString());
        // Looks the item up by its tab, which keeps this test independent of the tab order. The
        // dashboard's empty strings in the table are real expectations: it has no classic images.
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const MainTabItem& i) { return i.tab() == c.tab; });
        ASSERT_NE(it, items.end());
        EXPECT_EQ(it->image(), QString::fromUtf16(c.image));
        EXPECT_EQ(it->selectedImage(), QString::fromUtf16(c.selected));
        EXPECT_EQ(it->localizedTitle(*zh), QString::fromUtf16(c.zh));
        EXPECT_EQ(it->localizedTitle(*hant), QString::fromUtf16(c.zhHant));
        EXPECT_EQ(it->localizedTitle(*en), QString::fromUtf16(c.en));
    }
}

TEST(MainTabItems, UnknownTitleKeyIsAnInvalidArgumentNamingTheKey)
{
    // The constructor accepts the unknown key; the error comes only when a title is asked for.
    const MainTabItem odd(MainTab::shop, u"shellTabWarehouse"_s, QString(), QString());
    const auto zh = LanguageScope::setOf(S::Kind::Zh);
    // Caught by hand because the message is checked too. It must contain "titleKey", the parameter
    // at fault. If nothing is thrown, FAIL() ends the test.
    try {
        odd.localizedTitle(*zh);
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("titleKey"), std::string::npos);
    }
}

TEST(MainTabItems, RootPagesCarryThePresenceNames)
{
    const std::pair<MainTab, const char*> cases[] = {
        {MainTab::dashboard, "DashboardPage"},   {MainTab::shop, "ShopPage"},
        {MainTab::service, "ServiceCenterPage"}, {MainTab::stock, "StockPage"},
        {MainTab::report, "ReportMainPage"},     {MainTab::me, "MyPage"},
    };
    for (const auto& [tab, name] : cases) {
        SCOPED_TRACE(name);
        // Both pages are alive together, so their addresses can be compared: if the first were
        // freed before the second was made, the allocator could hand out the same address again.
        // The smart pointers delete them, as they have no parent here.
        std::unique_ptr<AppPage> a(MainTabsPage::pageFor(tab));
        std::unique_ptr<AppPage> b(MainTabsPage::pageFor(tab));
        EXPECT_EQ(a->routeName(), QString::fromLatin1(name));
        EXPECT_NE(a.get(), b.get()); // every call makes a new page
    }
}
