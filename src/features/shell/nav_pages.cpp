/*
 * Maps a page's class name, as a navigation row gives it, to a function that makes that page.
 * nav_catalog.cpp hands builtNavPage to setNavPageSource together with unwiredPage, which covers
 * the targets this table lacks. Finding a page and making it are two steps: the lookup builds no
 * widget, and the page's constructor runs when the returned function is called. The names are
 * plain strings that the compiler cannot check against the classes, so a mistyped one compiles and
 * simply misses. Making a page needs its full class definition, which is why the page headers are
 * included here.
 */
#include "features/shell/nav_pages.h"

#include "features/account/account_page.h"
#include "features/commission/percentage_page.h"
#include "features/expense/shop_money_out_page.h"
#include "features/goods/goods_page.h"
#include "features/marketing/add_direct_coupon_page.h"
#include "features/marketing/add_gift_page.h"
#include "features/marketing/coupon_page.h"
#include "features/marketing/discount_activity_page.h"
#include "features/marketing/discount_goods_page.h"
#include "features/marketing/reg_gift_page.h"
#include "features/notify/wechat_page.h"
#include "features/pos/pay_biz_order_list_page.h"
#include "features/reports/amount_change_report_page.h"
#include "features/reports/dhlptj_report_page.h"
#include "features/reports/djzftj_report_page.h"
#include "features/reports/dpjygk_report_page.h"
#include "features/reports/hycztj_report_page.h"
#include "features/reports/hyjfbd_report_page.h"
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/hyzctj_report_page.h"
#include "features/reports/hyzhfx_report_page.h"
#include "features/reports/jcxh_report_page.h"
#include "features/reports/spxsfx_report_page.h"
#include "features/reports/syjztj_report_page.h"
#include "features/reports/szjytj_report_page.h"
#include "features/reports/ygyjtj_report_page.h"
#include "features/service/book_manager_page.h"
#include "features/service/book_service_page.h"
#include "features/service/member_care_pages.h"
#include "features/service/resturn_visit_page.h"
#include "features/settings/add_calc_count_set_page.h"
#include "features/settings/clear_data_page.h"
#include "features/settings/config_set_page.h"
#include "features/settings/discount_type_page.h"
#include "features/settings/employee_page.h"
#include "features/settings/integral_type_page.h"
#include "features/settings/pay_type_page.h"
#include "features/settings/print_set_page.h"
#include "features/settings/shop_info_page.h"
#include "features/settings/trade_config_page.h"
#include "features/settings/user_info_page.h"
#include "features/stock/count_report_page.h"
#include "features/stock/goods_stock_page.h"
#include "features/stock/no_stock_goods_page.h"
#include "features/stock/purchase/pur_stock_list.h"
#include "features/stock/purchase/purchase_report_page.h"
#include "features/stock/stock_bill_list.h"
#include "features/stock/stock_tips_page.h"
#include "features/stock/suppliers/supplier_check_money_page.h"
#include "features/stock/suppliers/supplier_page.h"
#include "features/stock/transfer_report_page.h"
#include "features/vip/add_vip_page.h"
#include "features/vip/add_we_chat_vip_page.h"
#include "features/vip/vip_info_page.h"

#include <QHash>

using namespace Qt::StringLiterals;

// The table is a function-local static: it is filled on the first call, under the language's guard
// for threads that arrive together, and only read afterwards. Each line pairs a name with a lambda
// that captures nothing and passes no parent to the page, so two calls give two separate pages and
// the caller takes over the pointer. To list another page, include its header and add a line; its
// place among the others does not affect the lookup. Keep the names unique, since a later
// duplicate replaces the earlier one silently, and spell them exactly as the rows do,
// ResturnVisitPage included.
std::function<AppPage*()> builtNavPage(const QString& target)
{
    // One line per built page.
    static const QHash<QString, std::function<AppPage*()>> pages = {
        {u"PayBizOrderListPage"_s, [] { return static_cast<AppPage*>(new PayBizOrderListPage); }},
        {u"CGTJReportPage"_s, [] { return static_cast<AppPage*>(new CGTJReportPage); }},
        {u"DBTJReportPage"_s, [] { return static_cast<AppPage*>(new DBTJReportPage); }},
        {u"PDTJReportPage"_s, [] { return static_cast<AppPage*>(new PDTJReportPage); }},
        {u"GoodsStockPage"_s, [] { return static_cast<AppPage*>(new GoodsStockPage); }},
        {u"NoStockGoodsPage"_s, [] { return static_cast<AppPage*>(new NoStockGoodsPage); }},
        {u"StockTipsPage"_s, [] { return static_cast<AppPage*>(new StockTipsPage); }},
        {u"AddVipPage"_s, [] { return static_cast<AppPage*>(new AddVipPage); }},
        {u"AddWeChatVipPage"_s, [] { return static_cast<AppPage*>(new AddWeChatVipPage); }},
        {u"PercentagePage"_s, [] { return static_cast<AppPage*>(new PercentagePage); }},
        {u"SupplierPage"_s, [] { return static_cast<AppPage*>(new SupplierPage); }},
        {u"SupplierCheckMoneyPage"_s, [] { return static_cast<AppPage*>(new SupplierCheckMoneyPage); }},
        {u"PurInStockPage"_s, [] { return static_cast<AppPage*>(new PurInStockPage); }},
        {u"PurOutStockPage"_s, [] { return static_cast<AppPage*>(new PurOutStockPage); }},
        {u"StockCheckPage"_s, [] { return static_cast<AppPage*>(new StockCheckPage); }},
        {u"StockTransferPage"_s, [] { return static_cast<AppPage*>(new StockTransferPage); }},
        {u"GoodsPage"_s, [] { return static_cast<AppPage*>(new GoodsPage); }},
        {u"VipInfoPage"_s, [] { return static_cast<AppPage*>(new VipInfoPage); }},
        // The report pages of the report menu.
        {u"SYJZTJReportPage"_s, [] { return static_cast<AppPage*>(new SYJZTJReportPage); }},
        {u"DJZFTJReportPage"_s, [] { return static_cast<AppPage*>(new DJZFTJReportPage); }},
        {u"SZJYTJReportPage"_s, [] { return static_cast<AppPage*>(new SZJYTJReportPage); }},
        {u"DPJYGKReportPage"_s, [] { return static_cast<AppPage*>(new DPJYGKReportPage); }},
        {u"HYYECXReportPage"_s, [] { return static_cast<AppPage*>(new HYYECXReportPage); }},
        {u"HYZCTJReportPage"_s, [] { return static_cast<AppPage*>(new HYZCTJReportPage); }},
        {u"HYCZTJReportPage"_s, [] { return static_cast<AppPage*>(new HYCZTJReportPage); }},
        {u"SPXSFXReportPage"_s, [] { return static_cast<AppPage*>(new SPXSFXReportPage); }},
        {u"YGYJTJReportPage"_s, [] { return static_cast<AppPage*>(new YGYJTJReportPage); }},
        {u"HYZHFXReportPage"_s, [] { return static_cast<AppPage*>(new HYZHFXReportPage); }},
        {u"AmountChangeReportPage"_s, [] { return static_cast<AppPage*>(new AmountChangeReportPage); }},
        {u"JCXHReportPage"_s, [] { return static_cast<AppPage*>(new JCXHReportPage); }},
        {u"HYJFBDReportPage"_s, [] { return static_cast<AppPage*>(new HYJFBDReportPage); }},
        {u"DHLPTJReportPage"_s, [] { return static_cast<AppPage*>(new DHLPTJReportPage); }},
        // Bookings.
        {u"BookServicePage"_s, [] { return static_cast<AppPage*>(new BookServicePage); }},
        {u"BookManagerPage"_s, [] { return static_cast<AppPage*>(new BookManagerPage); }},
        {u"BookCustomerPage"_s, [] { return static_cast<AppPage*>(new BookCustomerPage); }},
        // The shop home's notification entry.
        {u"WechatPage"_s, [] { return static_cast<AppPage*>(new WechatPage); }},
        // Business settings: the shop and staff records.
        {u"ShopInfoPage"_s, [] { return static_cast<AppPage*>(new ShopInfoPage); }},
        {u"EmployeePage"_s, [] { return static_cast<AppPage*>(new EmployeePage); }},
        // Business settings: the money master data.
        {u"IntegralTypePage"_s, [] { return static_cast<AppPage*>(new IntegralTypePage); }},
        {u"PayTypePage"_s, [] { return static_cast<AppPage*>(new PayTypePage); }},
        {u"DiscountTypePage"_s, [] { return static_cast<AppPage*>(new DiscountTypePage); }},
        {u"AddCalcCountSetPage"_s, [] { return static_cast<AppPage*>(new AddCalcCountSetPage); }},
        // Member care, return visits and the targeted coupon (no members: they are chosen on it).
        {u"MonthAddVipPage"_s, [] { return static_cast<AppPage*>(new MonthAddVipPage); }},
        {u"BirthdayVipPage"_s, [] { return static_cast<AppPage*>(new BirthdayVipPage); }},
        {u"InvalidVipPage"_s, [] { return static_cast<AppPage*>(new InvalidVipPage); }},
        {u"ResturnVisitPage"_s, [] { return static_cast<AppPage*>(new ResturnVisitPage); }},
        {u"AddDirectCouponPage"_s, [] { return static_cast<AppPage*>(new AddDirectCouponPage({})); }},
        // Business settings: users, business parameters, clearing the data.
        {u"UserInfoPage"_s, [] { return static_cast<AppPage*>(new UserInfoPage); }},
        {u"ConfigSetPage"_s, [] { return static_cast<AppPage*>(new ConfigSetPage); }},
        {u"ClearDataPage"_s, [] { return static_cast<AppPage*>(new ClearDataPage); }},
        // Business settings: the hub and this computer's printing.
        {u"TradeConfigPage"_s, [] { return static_cast<AppPage*>(new TradeConfigPage); }},
        {u"PrintSetPage"_s, [] { return static_cast<AppPage*>(new PrintSetPage); }},
        // The funding-account book.
        {u"AccountPage"_s, [] { return static_cast<AppPage*>(new AccountPage); }},
        // Marketing: the shop's coupons.
        {u"CouponPage"_s, [] { return static_cast<AppPage*>(new CouponPage); }},
        {u"DiscountActivityPage"_s, [] { return static_cast<AppPage*>(new DiscountActivityPage); }},
        {u"DiscountGoodsPage"_s, [] { return static_cast<AppPage*>(new DiscountGoodsPage); }},
        // The shop's expenses.
        {u"ShopMoneyOutPage"_s, [] { return static_cast<AppPage*>(new ShopMoneyOutPage); }},
        // Marketing: the recharge and registration gift rules.
        {u"AddGiftPage"_s, [] { return static_cast<AppPage*>(new AddGiftPage); }},
        {u"RegGiftPage"_s, [] { return static_cast<AppPage*>(new RegGiftPage); }},
    };
    // The match is exact and case-sensitive: "GoodsPage" yields its maker, while "goodsPage"
    // yields a default-constructed std::function. Test the result before calling it, because
    // calling an empty std::function throws std::bad_function_call. The maker is returned as a
    // copy, so a caller can keep it and cannot alter the table through it. An unknown name adds
    // nothing to the hash, so repeated misses leave it as it was.
    return pages.value(target);
}
