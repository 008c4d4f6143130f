/*
 * Lists a member's coupons as a scrolling column of cards under a title with the member's name.
 * The constructor takes the coupons from the member record and setupContent() builds one card for
 * each, so nothing is requested here.
 */
#include "features/vip/vip_coupon_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/nav/nav_scaffold.h"
#include "shared/widgets/coupon_cards.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

// The list is read from member_, not from the moved-from parameter; this relies on member_ being
// declared before coupons_ in the class.
VipCouponPage::VipCouponPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), member_(std::move(member)), coupons_(member_.couponList())
{
    setObjectName(u"VipCouponPage"_s);
    setupContent();
}

QString VipCouponPage::titleFor(const VipInfoModel& member)
{
    return L10n::text(u"会员优惠券 - "_s, u"會員優惠券 - "_s, u"Member coupons - "_s) + member.NAME();
}

void VipCouponPage::setupContent()
{
    auto* list = new QWidget;
    list->setObjectName(u"vipCoupon.list"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item));
    column->setSpacing(PageLayout::spacingOf(Gap::item));
    for (const VipCouponModel& coupon : coupons_)
        column->addWidget(new VipCouponCard(coupon, list));
    // The stretch takes the spare height, so a few cards stay together at the top.
    column->addStretch(1);
    NavScaffoldOptions o;
    o.title = titleFor(member_);
    o.body = PageBody::scrolling(list, 960, false);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new NavScaffold(o, this));
}
