#include "features/shell/unwired_pages.h"

#include "core/app/app_navigator.h"
#include "core/l10n/s.h"
#include "features/shell/unavailable_page.h"

#include <QDebug>

using namespace Qt::StringLiterals;

const QList<UnwiredPage>& unwiredPages()
{
    static const QList<UnwiredPage> pages = {
        {u"AddGoodsPage"_s, u"新增商品"_s, u"新增商品"_s, u"Add product"_s},
        {u"GoodsTypePage"_s, u"分类列表"_s, u"分類列表"_s, u"Category list"_s},
        {u"AddDirectCouponPage"_s, u"发行优惠券"_s, u"發行優惠券"_s, u"Issue targeted coupons"_s},
        {u"AddDiscountTypePage"_s, u"添加消费折扣"_s, u"新增消費折扣"_s, u"Add discount type"_s},
        {u"DiscountTypePage"_s, u"消费折扣"_s, u"消費折扣"_s, u"Discount"_s},
        {u"VipInfoDetailMoneyPage"_s, u"会员余额"_s, u"會員餘額"_s, u"Member balance"_s},
        {u"VipInfoDetailIntergralPage"_s, u"会员积分"_s, u"會員積分"_s, u"Member points"_s},
        {u"VipCouponPage"_s, u"会员优惠券"_s, u"會員優惠券"_s, u"Member coupons"_s},
        {u"VipExchangeGoodsPage"_s, u"积分兑换"_s, u"積分兌換"_s, u"Redeem points"_s},
        {u"ChooseSupplierPage"_s, u"选择供应商"_s, u"選擇供應商"_s, u"Select supplier"_s},
    };
    return pages;
}

const UnwiredPage* findUnwiredPage(const QString& name)
{
    for (const UnwiredPage& page : unwiredPages())
        if (page.name == name)
            return &page;
    return nullptr;
}

QCoro::Task<PageResultValue> openUnwiredPage(const QString& name, QWidget* context)
{
    const UnwiredPage* page = findUnwiredPage(name);
    if (!page) {
        // A caller names a page missing from the table: a slip to catch in tests, not a crash.
        qWarning().noquote() << "openUnwiredPage: no such page" << name;
        co_return PageResultValue();
    }
    // The notice reads its title again on a language change, so it keeps the three texts.
    const UnwiredPage copy = *page;
    UnavailablePage::Title title = [copy](const S& s) { return s.pick(copy.zh, copy.zhHant, copy.en); };
    co_return co_await AppNavigator::push(new UnavailablePage(u"UnavailablePage"_s, std::move(title), true), context);
}
