/*
 * Builds the one table of business settings: money, shop and system rows are turned into nav
 * entries, in that order, and kept for the life of the program. The rows are fixed, but the
 * count-recharge entry gets a rule that depends on who is logged in.
 */
#include "features/settings/trade_config_nav_entries.h"

#include "core/session/session.h"

const QList<QList<NavEntry>>& tradeConfigNavSections()
{
    // The lambda runs once, on the first call; later calls return the same lists, so the reference
    // stays valid.
    static const QList<QList<NavEntry>> lists = [] {
        static const NavRow money[] = {
            {u"points", u"210040201", u"积分设置", u"積分設定", u"Points settings", u"IntegralTypePage"},
            {u"payment", u"210040202", u"支付方式", u"付款方式", u"Payment method", u"PayTypePage"},
            {u"discount", u"210040203", u"消费折扣", u"消費折扣", u"Discount", u"DiscountTypePage"},
        };
        static const NavRow shop[] = {
            {u"shop-profile", u"210040204", u"门店档案", u"門店檔案", u"Store profile", u"ShopInfoPage"},
            {u"employee", u"210040205", u"员工档案", u"員工檔案", u"Employee records", u"EmployeePage"},
            {u"user-management", u"210040206", u"用户管理", u"用戶管理", u"User management", u"UserInfoPage"},
            {u"recharge-count", u"210040209", u"充次设置", u"充次設定", u"Count-based recharge settings",
             u"AddCalcCountSetPage"},
        };
        static const NavRow system[] = {
            {u"config", u"210040207", u"参数设置", u"參數設定", u"Configuration settings", u"ConfigSetPage"},
            {u"system-reset", u"210040208", u"系统重置", u"系統重置", u"System reset", u"ClearDataPage"},
            {u"print", u"", u"打印设置", u"打印設定", u"Print settings", u"PrintSetPage", true},
        };
        QList<NavEntry> second = navEntriesOf(shop);
        for (NavEntry& e : second) {
            // The rule is stored here and run by whoever asks: a result taken now would outlast a
            // change of login.
            if (e.id == u"recharge-count") // count-based recharge belongs to service shops
                e.isVisible = [] { return Session::instance().loginModelOrEmpty().TradeType() == u"1"; };
        }
        return QList<QList<NavEntry>>{navEntriesOf(money), second, navEntriesOf(system)};
    }();
    return lists;
}
