/*
 * Holds one actions widget and gives it either the full width or a centred, bounded one.
 * frameFor() does the arithmetic from plain numbers, and currentFrame() feeds it the live window,
 * popup state and limit. Measuring and placing both go through currentFrame(), so the height
 * reported to a parent layout matches the placement.
 */
#include "core/ui/adaptive/wide_actions_frame.h"

#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"

#include <QResizeEvent>

#include <algorithm>

WideActionsFrame::WideActionsFrame(QWidget* actions, double maxWidth, QWidget* parent)
    : QWidget(parent), actions_(actions), maxWidth_(maxWidth)
{
    setObjectName(QStringLiteral("wideActionsFrame"));
    actions_->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets a parent layout ask heightForWidth(), since actions may need more height when narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

WideActionsFrame::Frame WideActionsFrame::frameFor(double windowWidth, bool inPopup, double available, double maxWidth,
                                                   Margins margins)
{
    const WindowClass cls = WindowClass::forWidth(windowWidth);
    if (cls == WindowClass::compact || inPopup)
        return {false, int(std::max(0.0, available)), 0, 0, 0};
    const int side = cls.sidePadding();
    // With 1000 available, a side padding of 24 and a limit of 600, the actions get 600 and each
    // side 200. With 500 available they get 452 and 24.
    const double inner = std::clamp(available - 2 * side, 0.0, maxWidth);
    return {true, int(inner), int((available - inner) / 2), margins.above, margins.below};
}

void WideActionsFrame::setMaxWidthRule(std::function<double(const QWidget*)> rule)
{
    maxWidthRule_ = std::move(rule);
    updateGeometry();
}

void WideActionsFrame::setMargins(Margins margins)
{
    margins_ = margins;
    updateGeometry();
}

void WideActionsFrame::setFramedInPopup(bool framed)
{
    framedInPopup_ = framed;
    updateGeometry();
}

WideActionsFrame::Frame WideActionsFrame::currentFrame(int width) const
{
    const QWidget* top = window();
    const bool inPopup = !framedInPopup_ && RouteView::isInPresentedRoute(this);
    const double limit = maxWidthRule_ ? maxWidthRule_(this) : maxWidth_;
    // The window's width picks the class, while the frame's own width is the room to share out.
    return frameFor(top ? top->width() : width, inPopup, width, limit, margins_);
}

int WideActionsFrame::heightForWidth(int width) const
{
    if (!actions_)
        return 0;
    const Frame f = currentFrame(width);
    // Measured at the width the actions will really get, not at the frame's full width.
    const int inner = actions_->hasHeightForWidth() ? actions_->heightForWidth(f.width) : actions_->sizeHint().height();
    return inner + f.vertical + f.below;
}

QSize WideActionsFrame::sizeHint() const
{
    const int w = std::max(width(), actions_ ? actions_->sizeHint().width() : 0);
    return QSize(w, heightForWidth(w));
}

void WideActionsFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void WideActionsFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

void WideActionsFrame::place()
{
    if (!actions_)
        return;
    const Frame f = currentFrame(width());
    // Only these values alter the frame's own height. Asking for a new layout just when they
    // change keeps ordinary resizes from requesting one each time.
    const bool changed = f.framed != frame_.framed || f.vertical != frame_.vertical || f.below != frame_.below;
    frame_ = f;
    actions_->setGeometry(f.side, f.vertical, f.width, std::max(0, height() - f.vertical - f.below));
    if (changed)
        updateGeometry();
}
