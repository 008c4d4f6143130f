#include "core/ui/adaptive/two_pane.h"

#include "core/ui/adaptive/window_class.h"

#include <algorithm>
#include <cmath>

TwoPane::TwoPane(QWidget* leading, QWidget* trailing, double leadingFraction, double minWidth, QWidget* parent)
    : QWidget(parent), leading_(leading), trailing_(trailing), fraction_(leadingFraction), minWidth_(minWidth)
{
    setObjectName(QStringLiteral("TwoPane"));
    leading_->setParent(this);
    trailing_->setParent(this);
}

int TwoPane::leadingFlex(double fraction)
{
    return std::clamp(int(std::round(fraction * 100)), 1, 99);
}

bool TwoPane::isSideBySide() const
{
    return WindowClass::of(this).isWide() && width() >= minWidth_;
}

QSize TwoPane::sizeHint() const
{
    const QSize a = leading_ ? leading_->sizeHint() : QSize();
    const QSize b = trailing_ ? trailing_->sizeHint() : QSize();
    return QSize(std::max(a.width(), b.width()), a.height() + b.height());
}

void TwoPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isSideBySide()) {
        const int leadingWidth = width() * leadingFlex(fraction_) / 100;
        leading_->setGeometry(0, 0, leadingWidth, height());
        trailing_->setGeometry(leadingWidth, 0, width() - leadingWidth, height());
    } else {
        const int h1 = leading_->sizeHint().height();
        leading_->setGeometry(0, 0, width(), h1);
        trailing_->setGeometry(0, h1, width(), trailing_->sizeHint().height());
    }
}
