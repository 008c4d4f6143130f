#include "features/shell/nav_catalog.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/session/session.h"
#include "core/ui/hud.h"
#include "core/utils/detached_task.h"
#include "features/shell/nav_pages.h"
#include "features/shell/unavailable_page.h"
#include "features/sms_group/sms_group_entry.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using Row = NavRow;

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

namespace {

template <std::size_t N> QList<NavEntry> entriesOf(const Row (&rows)[N])
{
    return navEntriesOf(rows);
}

NavSection section(const char16_t* id, NavTitle title, QList<NavEntry> entries)
{
    return NavSection{std::move(entries), q(id), std::move(title)};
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

const QList<NavEntry>& shopDailyNavEntries()
{
    static const Row rows[] = {
        {u"shopHomeAddMember", u"21004010201", u"添加会员", u"新增會員", u"Add member", u"AddVipPage"},
        {u"shopHomeMemberManagement", u"21004010202", u"会员管理", u"會員管理", u"Members", u"VipInfoPage"},
        {u"shopHomeGoodsManagement", u"21004010203", u"商品管理", u"商品管理", u"Products", u"GoodsPage"},
        {u"shopHomeTradeSettings", u"", u"营业设置", u"營業設定", u"Business settings", u"TradeConfigPage", true},
        {u"reportBillShopExpense", u"21004010204", u"店铺支出", u"店鋪支出", u"Shop expense", u"ShopMoneyOutPage"},
        {u"shopHomeAccountManagement", u"21004010205", u"账户管理", u"帳戶管理", u"Accounts", u"AccountPage"},
        {u"shopHomeCommissionSettings", u"21004010206", u"提成设置", u"抽成設定", u"Commission settings",
         u"PercentagePage"},
        {u"shopHomeNotificationSettings", u"", u"配置通知", u"通知設定", u"Notifications", u"WechatPage", true},
        {u"payBizTitle", u"", u"支付补单", u"付款補單", u"Payment recovery", u"PayBizOrderListPage", true},
    };
    static const QList<NavEntry> list = entriesOf(rows);
    return list;
}

void openSmsMarketing(QWidget* context)
{
    if (Session::instance().loginModelOrEmpty().IsAdmin()) {
        launchDetached([context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
            co_await SmsGroupEntry::open(context.data());
        });
        return;
    }
    [[maybe_unused]] auto told =
        Hud::loading(L10n::text(QStringLiteral("您无权进行此操作."), QStringLiteral("您無權進行此操作."),
                                QStringLiteral("You do not have permission to perform this action.")));
}

const QList<NavEntry>& shopMarketingNavEntries()
{
    static const QList<NavEntry> list = [] {
        static const Row rows[] = {
            {u"shopHomeWechatMembers", u"21004010301", u"微信会员", u"微信會員", u"WeChat members",
             u"AddWeChatVipPage"},
            {u"shopHomeCoupons", u"21004010302", u"优惠卡券", u"優惠卡券", u"Coupons", u"CouponPage"},
            {u"shopHomeTargetedCoupons", u"21004010303", u"定向优惠券", u"定向優惠券", u"Targeted coupons",
             u"AddDirectCouponPage"},
            {u"shopHomeDiscountedGoods", u"21004010304", u"优惠商品", u"優惠商品", u"Discounted products",
             u"DiscountGoodsPage"},
            {u"shopHomeDiscountActivities", u"21004010305", u"优惠活动", u"優惠活動", u"Promotions",
             u"DiscountActivityPage"},
            {u"shopHomeSmsMarketing", u"21004010306", u"短信营销", u"簡訊行銷", u"SMS marketing", u"SmsGroupEntry"},
            {u"shopHomeRegistrationGifts", u"21004010307", u"注册好礼", u"註冊好禮", u"Sign-up gifts", u"RegGiftPage"},
            {u"shopHomeRechargeGifts", u"21004010308", u"充值好礼", u"儲值好禮", u"Recharge gifts", u"AddGiftPage"},
        };
        QList<NavEntry> out = entriesOf(rows);
        for (NavEntry& e : out) {
            if (e.id == u"shopHomeSmsMarketing") {
                // No page of its own: the opener decides, after the code's check.
                e.page = navEntryNoPage;
                e.open = openSmsMarketing;
                e.unwired = false;
            }
        }
        return out;
    }();
    return list;
}

QList<NavSection> serviceNavSections()
{
    static const Row customer[] = {
        {u"service.month_add", u"21004030101", u"本月新增", u"本月新增", u"New members this month", u"MonthAddVipPage"},
        {u"service.birthday", u"21004030102", u"本月生日", u"本月生日", u"Members with birthdays this month",
         u"BirthdayVipPage"},
        {u"service.invalid_vip", u"21004030103", u"过期提醒", u"到期提醒", u"Expiry reminders", u"InvalidVipPage"},
    };
    static const Row booking[] = {
        {u"service.book_service", u"21004030201", u"预约项目", u"預約項目", u"Bookable services", u"BookServicePage"},
        {u"service.book_manager", u"21004030202", u"预约管理", u"預約管理", u"Appointment management",
         u"BookManagerPage"},
        {u"service.book_customer", u"21004030203", u"客户预约", u"客戶預約", u"Customer appointments",
         u"BookCustomerPage"},
    };
    static const Row afterSales[] = {
        {u"service.return_visit", u"21004030301", u"售后回访", u"售後回訪", u"After-sales Follow-up",
         u"ResturnVisitPage"},
    };
    return {
        section(u"service.customer", navTitle(u"客户关怀"_s, u"客戶關懷"_s, u"Customer care"_s), entriesOf(customer)),
        section(u"service.booking", navTitle(u"预约服务"_s, u"預約服務"_s, u"Bookings"_s), entriesOf(booking)),
        section(u"service.after_sales", navTitle(u"售后服务"_s, u"售後服務"_s, u"After-sales"_s),
                entriesOf(afterSales)),
    };
}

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

QString myPageDestinationName(MyPageDestination d)
{
    switch (d) {
    case MyPageDestination::account:
        return QStringLiteral("account");
    case MyPageDestination::onlineMall:
        return QStringLiteral("onlineMall");
    case MyPageDestination::changePassword:
        return QStringLiteral("changePassword");
    case MyPageDestination::feedback:
        return QStringLiteral("feedback");
    case MyPageDestination::help:
        return QStringLiteral("help");
    case MyPageDestination::about:
        return QStringLiteral("about");
    case MyPageDestination::unregister:
        return QStringLiteral("unregister");
    case MyPageDestination::settings:
        return QStringLiteral("settings");
    }
    return {};
}

QString myPageDestinationPageName(MyPageDestination d)
{
    switch (d) {
    case MyPageDestination::account:
        return QStringLiteral("CompanyAccountPage");
    case MyPageDestination::onlineMall:
        return QStringLiteral("OnlineMallPage");
    case MyPageDestination::changePassword:
        return QStringLiteral("NewPasswdPage");
    case MyPageDestination::feedback:
        return QStringLiteral("FaceBackPage");
    case MyPageDestination::help:
        return QStringLiteral("HelpPage");
    case MyPageDestination::about:
        return QStringLiteral("UsInfoingPage");
    case MyPageDestination::unregister:
        return QStringLiteral("UnRegisterPage");
    case MyPageDestination::settings:
        return QStringLiteral("AppSettingsPage");
    }
    return {};
}

QList<MyPageMenuRecord> myPageMenuEntries(const S& s)
{
    using D = MyPageDestination;
    return {
        {D::onlineMall, u"n在线商城"_s, s.pick(u"在线商城"_s, u"線上商城"_s, u"Online mall"_s)},
        {D::changePassword, u"n修改密码"_s, s.pick(u"修改密码"_s, u"修改密碼"_s, u"Change password"_s)},
        {D::feedback, u"n意见反馈"_s, s.pick(u"意见反馈"_s, u"意見回饋"_s, u"Feedback"_s)},
        {D::help, u"n帮助说明"_s, s.pick(u"帮助说明"_s, u"幫助說明"_s, u"Help"_s)},
        {D::about, u"n关于我们"_s, s.pick(u"关于我们"_s, u"關於我們"_s, u"About us"_s)},
        {D::unregister, u"n账号注销"_s, s.pick(u"账号注销"_s, u"帳號註銷"_s, u"Close account"_s)},
    };
}
