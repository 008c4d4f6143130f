#include "features/vip/vip_figure_pages.h"

#include "core/utils/detached_task.h"
#include "features/shell/unwired_pages.h"

#include <QPointer>

using namespace Qt::StringLiterals;

void openVipFigurePage(const VipInfoModel& member, VipFigure figure, QWidget* context)
{
    (void)member;
    QString page;
    switch (figure) {
    case VipFigure::Balance: page = u"VipInfoDetailMoneyPage"_s; break;
    case VipFigure::Points: page = u"VipInfoDetailIntergralPage"_s; break;
    case VipFigure::Coupons: page = u"VipCouponPage"_s; break;
    }
    QPointer<QWidget> from(context);
    launchDetached([page, from]() -> QCoro::Task<void> { co_await openUnwiredPage(page, from.data()); });
}
