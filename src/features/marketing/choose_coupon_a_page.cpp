/*
 * Lists coupons page by page and closes with the tapped one as the page result. Each appearance
 * reloads the list; a tap goes through choose(), which completes the coupon's remark and pops the
 * page with the model wrapped in a QVariant, so the opener has to unpack a CouponModel.
 */
#include "features/marketing/choose_coupon_a_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "shared/widgets/coupon_cards.h"

#include <QPointer>

using namespace Qt::StringLiterals;

ChooseCouponAPage::ChooseCouponAPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseCouponAPage"_s);
    list_ = new PagedListController<CouponModel>(
        [](int page) { return MarketingRequests::chooseCoupons(page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    // An empty list shows no message.
    auto* view = new PagedListView(list_, [this](int index) -> QWidget* {
        // Copied, and captured by value below, so a tap returns the coupon the card shows even if
        // the list has been reloaded since.
        const CouponModel coupon = list_->items.at(index);
        QPointer<ChooseCouponAPage> self = this;
        auto* card = CouponCard::coupon(coupon, CouponCard::kDefaultMargin, [self, coupon] {
            if (self)
                self->choose(coupon);
        });
        card->setObjectName(u"chooseCoupon.row."_s + coupon.BILLID());
        return card;
    });
    view->setObjectName(u"chooseCoupon.list"_s);
    bindPagedListRefresh(this, list_);
    NavScaffoldOptions o;
    o.title = L10n::text(u"选择优惠卡券"_s, u"選擇優惠卡券"_s, u"Select a coupon"_s);
    o.body = view;
    NavScaffold::mount(this, o);
}

ChooseCouponAPage::~ChooseCouponAPage()
{
    // Disposed here although the page is its QObject parent: the parent would delete it only
    // later, in the base destructor.
    list_->dispose();
}

void ChooseCouponAPage::viewWillAppear()
{
    list_->reload();
}

void ChooseCouponAPage::choose(const CouponModel& coupon)
{
    // Popping without going through here leaves the opener with no coupon.
    AppNavigator::pop(this, QVariant::fromValue(MarketingA::withDefaultRemark(coupon)));
}
