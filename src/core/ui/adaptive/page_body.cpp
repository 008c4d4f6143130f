#include "core/ui/adaptive/page_body.h"

#include "core/ui/ui_style_probe.h"
#include "core/ui/window_class.h"

#include <algorithm>

PageBody::PageBody(QWidget* child, double maxContentWidth, bool padding, QWidget* parent)
    : QWidget(parent), child_(child), maxContentWidth_(maxContentWidth), padding_(padding)
{
    setObjectName(QStringLiteral("PageBody"));
    if (child_)
        child_->setParent(this);
}

int PageBody::sidePadding() const
{
    const WindowClass windowClass = WindowClass::of(this);
    if (!padding_ || (UiStyleProbe::isClassic(this) && windowClass == WindowClass::compact))
        return 0;
    return windowClass.sidePadding();
}

QRect PageBody::childRect(const QSize& size) const
{
    const int pad = sidePadding();
    const int inner = std::max(0, size.width() - 2 * pad);
    if (WindowClass::of(this) == WindowClass::compact)
        return QRect(pad, 0, inner, size.height());
    const int w = std::min(inner, int(maxContentWidth_));
    return QRect((size.width() - w) / 2, 0, w, size.height());
}

QSize PageBody::sizeHint() const
{
    const QSize hint = child_ ? child_->sizeHint() : QSize(0, 0);
    return QSize(hint.width() + 2 * sidePadding(), hint.height());
}

void PageBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (child_)
        child_->setGeometry(childRect(size()));
}
