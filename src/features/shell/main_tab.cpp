/*
 * Defines the shell's tabs: their text identifiers, title keys, image names and the tab list for
 * each trade type. An item stores a title key rather than a text, and localizedTitle resolves it
 * when asked, so the shared lists can stay as they are when the language changes. A new tab needs
 * an entry in both switches, a row in the title table and a place in the lists.
 */
#include "features/shell/main_tab.h"

#include "core/l10n/s.h"

#include <stdexcept>

QString mainTabName(MainTab tab)
{
    switch (tab) {
    case MainTab::shop:
        return QStringLiteral("shop");
    case MainTab::dashboard:
        return QStringLiteral("dashboard");
    case MainTab::service:
        return QStringLiteral("service");
    case MainTab::stock:
        return QStringLiteral("stock");
    case MainTab::report:
        return QStringLiteral("report");
    case MainTab::me:
        return QStringLiteral("me");
    }
    // Each enumerator returns above, so this is reached only by a value cast from outside the
    // enum.
    return {};
}

MainTabItem::MainTabItem(MainTab tab, QString titleKey, QString image, QString selectedImage)
    : tab_(tab), titleKey_(std::move(titleKey)), image_(std::move(image)), selectedImage_(std::move(selectedImage))
{}

QString MainTabItem::localizedTitle(const S& s) const
{
    struct Title
    {
        const char16_t* key;
        const char16_t* zh;
        const char16_t* zhHant;
        const char16_t* en;
    };
    static const Title titles[] = {
        {u"shellTabShop", u"店铺管理", u"店鋪管理", u"Shop"},
        {u"dashboardTitle", u"仪表盘", u"儀表板", u"Dashboard"},
        {u"shellTabService", u"服务中心", u"服務中心", u"Services"},
        {u"shellTabStock", u"库存管理", u"庫存管理", u"Inventory"},
        {u"shellTabReport", u"报表查询", u"報表查詢", u"Reports"},
        {u"shellTabMe", u"我的", u"我的", u"Me"},
    };
    // The key has to equal a table key exactly: "shellTabMe" matches the last row and pick chooses
    // among its three texts. A key missing from the table ends in the throw below.
    for (const Title& t : titles) {
        if (titleKey_ == QStringView(t.key))
            return s.pick(QString::fromUtf16(t.zh), QString::fromUtf16(t.zhHant), QString::fromUtf16(t.en));
    }
    throw std::invalid_argument("titleKey: no tab title for \"" + titleKey_.toStdString() + "\"");
}

namespace {

MainTabItem item(MainTab tab)
{
    switch (tab) {
    case MainTab::shop:
        return {tab, QStringLiteral("shellTabShop"), QStringLiteral("店铺默认"), QStringLiteral("店铺选中")};
    case MainTab::dashboard:
        return {tab, QStringLiteral("dashboardTitle"), QString(), QString()};
    case MainTab::service:
        return {tab, QStringLiteral("shellTabService"), QStringLiteral("b服务默认"), QStringLiteral("b服务选中")};
    case MainTab::stock:
        return {tab, QStringLiteral("shellTabStock"), QStringLiteral("b库存默认"), QStringLiteral("b库存选中")};
    case MainTab::report:
        return {tab, QStringLiteral("shellTabReport"), QStringLiteral("报表默认"), QStringLiteral("报表选中")};
    case MainTab::me:
        return {tab, QStringLiteral("shellTabMe"), QStringLiteral("我的默认"), QStringLiteral("我的选中")};
    }
    return {tab, QString(), QString(), QString()};
}

} // namespace

// Both lists are built on first use and live until the program ends, so the returned reference
// stays valid. The list order, not the enum order, sets a tab's position: report is at index 3 for
// trade type "1" and at index 4 otherwise, where stock comes before it.
const QList<MainTabItem>& mainTabItemsFor(const QString& tradeType)
{
    static const QList<MainTabItem> service = {item(MainTab::dashboard), item(MainTab::shop), item(MainTab::service),
                                               item(MainTab::report), item(MainTab::me)};
    static const QList<MainTabItem> other = {item(MainTab::dashboard), item(MainTab::shop),   item(MainTab::service),
                                             item(MainTab::stock),     item(MainTab::report), item(MainTab::me)};
    // Any value other than "1", the empty string included, gets the list with the stock tab.
    return tradeType == u"1" ? service : other;
}
