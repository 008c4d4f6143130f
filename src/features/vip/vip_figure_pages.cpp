/*
 * Opens the page that belongs to one of the member card's figures. Each case starts a detached
 * task that pushes the page, so the caller goes on without waiting for it.
 */
#include "features/vip/vip_figure_pages.h"

#include "core/app/app_navigator.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_coupon_page.h"
#include "features/vip/vip_info_detail_integral_page.h"
#include "features/vip/vip_info_detail_money_page.h"

#include <QPointer>

using namespace Qt::StringLiterals;

void openVipFigurePage(const VipInfoModel& member, VipFigure figure, QWidget* context)
{
    // The task refers to the context weakly: if that widget is gone when the page is pushed,
    // from.data() gives null instead of a dangling pointer.
    QPointer<QWidget> from(context);
    switch (figure) {
    case VipFigure::Balance:
        launchDetached([member, from]() -> QCoro::Task<void> {
            co_await AppNavigator::push(new VipInfoDetailMoneyPage(member), from.data());
        });
        return;
    case VipFigure::Points:
        launchDetached([member, from]() -> QCoro::Task<void> {
            co_await AppNavigator::push(new VipInfoDetailIntergralPage(member), from.data());
        });
        return;
    case VipFigure::Coupons:
        launchDetached([member, from]() -> QCoro::Task<void> {
            co_await AppNavigator::pushFrom(new VipCouponPage(member), from.data());
        });
        return;
    }
}
