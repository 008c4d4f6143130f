/*
 * Supplies the shop's navigation entries as three lists, with a table of tile images for two of
 * them. The lists are built on first use and handed out by const reference, so what depends on the
 * session is decided later, by the functions an entry carries, when it is opened. An entry's id
 * ties the parts together: it selects the image, and it is how the marketing list finds the one
 * entry that opens through openSmsMarketing instead of building a page.
 */
#include "features/shop/shop_nav_entries.h"

#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/detached_task.h"
#include "features/pos/pos2_page.h"
#include "features/pos/pos_page.h"
#include "features/sms_group/sms_group_entry.h"
#include "features/vip_recharge/vip_add_page.h"

#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

const QList<NavEntry>& shopDailyNavEntries()
{
    // The ids here have to match the keys in shopNavImage, which returns an empty name for an id
    // it doesn't hold.
    static const NavRow rows[] = {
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
    static const QList<NavEntry> list = navEntriesOf(rows);
    return list;
}

const QList<NavEntry>& shopMarketingNavEntries()
{
    // Built in a lambda because one entry is altered after navEntriesOf has made it, before the
    // list becomes const.
    static const QList<NavEntry> list = [] {
        static const NavRow rows[] = {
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
        QList<NavEntry> out = navEntriesOf(rows);
        for (NavEntry& e : out) {
            // Found by id and not by position, so the rows can be reordered freely, but a changed
            // id has to be changed here too.
            if (e.id == u"shopHomeSmsMarketing") {
                // No page of its own: the opener decides, after the code's check.
                e.page = navEntryNoPage;
                // ShopPage::openEntry looks at open before page: it checks the entry's code, calls
                // this function and doesn't go on to build a page.
                e.open = openSmsMarketing;
                e.unwired = false;
            }
        }
        return out;
    }();
    return list;
}

// The order matters beyond display: ShopPage::openCard picks entries by position, 0 for recharge
// and 1 for checkout, and its Ctrl+1 and Ctrl+2 shortcuts pass those same numbers.
const QList<NavEntry>& shopQuickNavEntries()
{
    static const QList<NavEntry> list = [] {
        NavEntry recharge;
        recharge.id = u"shopQuickRecharge"_s;
        recharge.title = navTitle(u"会员充值"_s, u"會員充值"_s, u"Member recharge"_s);
        recharge.code = u"21004010101"_s;
        recharge.target = u"VipAddPage"_s;
        // Makes a new page at each call. ShopPage::openMenu calls it only after the permission
        // check, so a refusal builds nothing.
        recharge.page = [] { return static_cast<AppPage*>(new VipAddPage); };

        NavEntry checkout;
        checkout.id = u"shopQuickCheckout"_s;
        checkout.title = navTitle(u"收银结帐"_s, u"收銀結帳"_s, u"Checkout"_s);
        checkout.code = u"21004010102"_s;
        checkout.target = u"PosPage / Pos2Page"_s;
        // The cashier page depends on the trade type at the moment of opening.
        checkout.page = []() -> AppPage* {
            // Only the exact text "1" gives PosPage; any other trade type, an empty one included,
            // gives Pos2Page. The two returns differ in type, so the lambda has to state AppPage*
            // itself.
            if (Session::instance().loginModelOrEmpty().TradeType() == u"1")
                return new PosPage;
            return new Pos2Page;
        };
        return QList<NavEntry>{recharge, checkout};
    }();
    return list;
}

QString shopNavImage(const QString& entryId)
{
    // Written out in full because the name can't be derived from the title in every case: most are
    // "n" plus the simplified Chinese title, but payBizTitle uses a different one.
    static const QHash<QString, QString> images = {
        {u"shopHomeAddMember"_s, u"n添加会员"_s},
        {u"shopHomeMemberManagement"_s, u"n会员管理"_s},
        {u"shopHomeGoodsManagement"_s, u"n商品管理"_s},
        {u"shopHomeTradeSettings"_s, u"n营业设置"_s},
        {u"reportBillShopExpense"_s, u"n店铺支出"_s},
        {u"shopHomeAccountManagement"_s, u"n账户管理"_s},
        {u"shopHomeCommissionSettings"_s, u"n提成设置"_s},
        {u"shopHomeNotificationSettings"_s, u"n配置通知"_s},
        {u"payBizTitle"_s, u"n移动收款"_s},
        {u"shopHomeWechatMembers"_s, u"n微信会员"_s},
        {u"shopHomeCoupons"_s, u"n优惠卡券"_s},
        {u"shopHomeTargetedCoupons"_s, u"n定向优惠券"_s},
        {u"shopHomeDiscountedGoods"_s, u"n优惠商品"_s},
        {u"shopHomeDiscountActivities"_s, u"n优惠活动"_s},
        {u"shopHomeSmsMarketing"_s, u"n短信营销"_s},
        {u"shopHomeRegistrationGifts"_s, u"n注册好礼"_s},
        {u"shopHomeRechargeGifts"_s, u"n充值好礼"_s},
    };
    return images.value(entryId);
}

void openSmsMarketing(QWidget* context)
{
    if (Session::instance().loginModelOrEmpty().IsAdmin()) {
        // The coroutine may still be running when the widget is deleted, so it holds a QPointer;
        // data() then gives null instead of a dangling pointer.
        launchDetached([context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
            co_await SmsGroupEntry::open(context.data());
        });
        return;
    }
    [[maybe_unused]] auto told = Hud::loading(L10n::text(u"您无权进行此操作."_s, u"您無權進行此操作."_s,
                                                         u"You do not have permission to perform this action."_s));
}
