#include "features/shell/nav_catalog.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/session.h"
#include "features/shell/nav_pages.h"
#include "features/shell/unavailable_page.h"

using namespace Qt::StringLiterals;

namespace {

using Row = NavRow;

} // namespace

namespace {

template <std::size_t N> QList<NavEntry> entriesOf(const Row (&rows)[N])
{
    return navEntriesOf(rows);
}

} // namespace

std::function<AppPage*()> unwiredPage(QString target, NavTitle title)
{
    return [target = std::move(target), title = std::move(title)]() -> AppPage* {
        Q_UNUSED(target);
        return new UnavailablePage(QStringLiteral("UnavailablePage"), title, true);
    };
}

namespace {

// Every area's published rows open the pages the shell lists as built, else the notice.
[[maybe_unused]] const bool kNavPageSource = (setNavPageSource(builtNavPage, unwiredPage), true);

std::optional<NavEntry> publishedEntry(const QString& id)
{
    for (const QList<NavEntry>& section : tradeConfigNavSections())
        for (const NavEntry& entry : section)
            if (entry.id == id)
                return entry;
    for (const QList<NavEntry>* list : {&shopDailyNavEntries(), &shopMarketingNavEntries()})
        for (const NavEntry& entry : *list)
            if (entry.id == id)
                return entry;
    return std::nullopt;
}

[[maybe_unused]] const bool kNavEntryLookup = (setNavEntryLookup(publishedEntry), true);

} // namespace

const QList<QList<NavEntry>>& tradeConfigNavSections()
{
    static const QList<QList<NavEntry>> lists = [] {
        static const Row money[] = {
            {u"points", u"210040201", u"积分设置", u"積分設定", u"Points settings", u"IntegralTypePage"},
            {u"payment", u"210040202", u"支付方式", u"付款方式", u"Payment method", u"PayTypePage"},
            {u"discount", u"210040203", u"消费折扣", u"消費折扣", u"Discount", u"DiscountTypePage"},
        };
        static const Row shop[] = {
            {u"shop-profile", u"210040204", u"门店档案", u"門店檔案", u"Store profile", u"ShopInfoPage"},
            {u"employee", u"210040205", u"员工档案", u"員工檔案", u"Employee records", u"EmployeePage"},
            {u"user-management", u"210040206", u"用户管理", u"用戶管理", u"User management", u"UserInfoPage"},
            {u"recharge-count", u"210040209", u"充次设置", u"充次設定", u"Count-based recharge settings",
             u"AddCalcCountSetPage"},
        };
        static const Row system[] = {
            {u"config", u"210040207", u"参数设置", u"參數設定", u"Configuration settings", u"ConfigSetPage"},
            {u"system-reset", u"210040208", u"系统重置", u"系統重置", u"System reset", u"ClearDataPage"},
            {u"print", u"", u"打印设置", u"打印設定", u"Print settings", u"PrintSetPage", true},
        };
        QList<NavEntry> second = entriesOf(shop);
        for (NavEntry& e : second) {
            if (e.id == u"recharge-count") // count-based recharge belongs to service shops
                e.isVisible = [] { return Session::instance().loginModelOrEmpty().TradeType() == u"1"; };
        }
        return QList<QList<NavEntry>>{entriesOf(money), second, entriesOf(system)};
    }();
    return lists;
}
