#include "features/stock/stock_actions_frame.h"

#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/window_class.h"

#include <algorithm>

namespace {

constexpr int kAbove = 8;
constexpr int kBelow = 16;

} // namespace

double stockBillContentMaxWidth(const QWidget* context, bool wideTable)
{
    if (WindowClass::of(context) == WindowClass::medium)
        return 720;
    return wideTable ? 1280 : 1080;
}

StockActionsFrame::StockActionsFrame(AdaptiveActions* actions, std::optional<double> maxWidth, QWidget* parent)
    : QWidget(parent), actions_(actions), maxWidth_(maxWidth)
{
    setObjectName(QStringLiteral("stockActionsFrame"));
    actions_->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

StockActionsFrame::Frame StockActionsFrame::frameFor(double windowWidth, double available, double maxWidth)
{
    const WindowClass cls = WindowClass::forWidth(windowWidth);
    if (cls == WindowClass::compact)
        return {false, int(std::max(0.0, available)), 0, 0, 0};
    const int side = cls.sidePadding();
    const double inner = std::clamp(available - 2 * side, 0.0, maxWidth);
    return {true, int(inner), int((available - inner) / 2), kAbove, kBelow};
}

StockActionsFrame::Frame StockActionsFrame::currentFrame(int width) const
{
    const QWidget* top = window();
    const double limit = maxWidth_ ? *maxWidth_ : stockBillContentMaxWidth(this);
    return frameFor(top ? top->width() : width, width, limit);
}

int StockActionsFrame::heightForWidth(int width) const
{
    if (!actions_)
        return 0;
    const Frame f = currentFrame(width);
    return actions_->heightForWidth(f.width) + f.top + f.bottom;
}

QSize StockActionsFrame::sizeHint() const
{
    const int w = std::max(width(), actions_ ? actions_->sizeHint().width() : 0);
    return QSize(w, heightForWidth(w));
}

void StockActionsFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void StockActionsFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

void StockActionsFrame::place()
{
    if (!actions_)
        return;
    const Frame f = currentFrame(width());
    const bool changed = f.framed != frame_.framed;
    frame_ = f;
    actions_->setGeometry(f.side, f.top, f.width, std::max(0, height() - f.top - f.bottom));
    if (changed)
        updateGeometry();
}
