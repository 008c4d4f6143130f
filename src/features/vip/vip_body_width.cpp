/*
 * Shows one child widget in a centred column no wider than the theme's limit for the current
 * window class. The layout around it asks sizeHint and heightForWidth, which measure the child at
 * the capped width, and place() then gives the child that same width, so the height asked for fits
 * the width used. A layout request from the child comes through the event filter and ends in
 * place() again.
 */
#include "features/vip/vip_body_width.h"

#include "core/ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

VipBodyWidth::VipBodyWidth(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    setObjectName(u"vip-body-width"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    child_->setParent(this);
    child_->installEventFilter(this);
}

int VipBodyWidth::wideMax(const QWidget* context)
{
    return AppTheme::of(context).components.wideBodyWidth;
}

int VipBodyWidth::maxWidth() const
{
    const ComponentLooks& c = AppTheme::of(this).components;
    return WindowClass::of(this).isWide() ? c.wideBodyWidth : c.bodyWidth;
}

int VipBodyWidth::childWidth(int width) const
{
    return std::min(width, maxWidth());
}

int VipBodyWidth::childHeight(int childWidth) const
{
    if (!child_)
        return 0;
    const int own = child_->hasHeightForWidth() ? child_->heightForWidth(childWidth) : child_->sizeHint().height();
    // The larger of the two counts, so a child whose height for this width falls below its own
    // minimum still gets that minimum.
    return std::max(own, child_->minimumSizeHint().height());
}

int VipBodyWidth::heightForWidth(int width) const
{
    return childHeight(childWidth(width));
}

QSize VipBodyWidth::sizeHint() const
{
    const int w = child_ ? std::min(child_->sizeHint().width(), maxWidth()) : 0;
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize VipBodyWidth::minimumSizeHint() const
{
    return {0, 0};
}

bool VipBodyWidth::eventFilter(QObject* watched, QEvent* event)
{
    // The content asks for room again: the body around this box hears it as this box's request.
    if (watched == child_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // updateGeometry() only tells the parent; if the box keeps its size no resize follows, so
        // this posted event is what makes event() call place().
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::eventFilter(watched, event);
}

bool VipBodyWidth::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void VipBodyWidth::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void VipBodyWidth::place()
{
    if (!child_)
        return;
    const int w = childWidth(width());
    // With a box 1000 wide and a limit of 600, the child starts at x 200. It fills a taller box,
    // and keeps its own height when the box is shorter.
    child_->setGeometry((width() - w) / 2, 0, w, std::max(height(), childHeight(w)));
}
