/*
 * Places two panes beside each other or one above the other, without a layout object. paneRects()
 * works out both rectangles from a size, and place() applies them after each resize and whenever a
 * pane asks for a new layout. The trailing pane's optional card is painted by the split itself,
 * from the geometry that place() has set.
 */
#include "core/ui/adaptive/two_pane.h"

#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

// What a box layout gives a widget of that width: its height for the width where it has one,
// else its hint, within its own bounds.
int ownHeight(const QWidget* w, int width)
{
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    // The clamp needs ordered bounds, so the upper one is raised to at least the minimum.
    return std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()));
}

} // namespace

TwoPane::TwoPane(QWidget* leading, QWidget* trailing, double leadingFraction, double minWidth, QWidget* parent)
    : TwoPane(leading, trailing, Options{.leadingFraction = leadingFraction, .minWidth = minWidth}, parent)
{}

TwoPane::TwoPane(QWidget* leading, QWidget* trailing, Options options, QWidget* parent)
    : QWidget(parent), leading_(leading), trailing_(trailing), options_(options)
{
    setObjectName(QStringLiteral("TwoPane"));
    // Both panes must be non-null here; the null checks elsewhere cover a pane deleted later.
    leading_->setParent(this);
    trailing_->setParent(this);
    // A pane whose content grows asks its own layout again; the split places both anew.
    leading_->installEventFilter(this);
    trailing_->installEventFilter(this);
}

int TwoPane::leadingFlex(double fraction)
{
    // A fraction of 0.375 gives 38, while 0 gives 1 and 1 gives 99, so neither pane loses its
    // whole share.
    return std::clamp(int(std::round(fraction * 100)), 1, 99);
}

bool TwoPane::isSideBySide() const
{
    return isSideBySide(width());
}

bool TwoPane::isSideBySide(int width) const
{
    // The window's class and the split's own width must both allow it: a narrow split in a wide
    // window still stacks.
    return WindowClass::of(this).isWide() && width >= options_.minWidth;
}

std::pair<QRect, QRect> TwoPane::paneRects(const QSize& size) const
{
    const int w = size.width();
    const int h = size.height();
    if (!leading_ || !trailing_)
        return {};
    if (isSideBySide(w)) {
        const int gap = options_.gap;
        // With width 1001, gap 20 and fraction 0.4, the leading pane gets 981 * 40 / 100 = 392.
        // The trailing pane takes the remaining 589, so no pixel is lost to rounding.
        const int leadingWidth = options_.trailingWidth > 0 ? std::max(0, w - gap - options_.trailingWidth)
                                                            : (w - gap) * leadingFlex(options_.leadingFraction) / 100;
        const int trailingWidth = options_.trailingWidth > 0 ? options_.trailingWidth : w - gap - leadingWidth;
        const int trailingHeight = options_.trailingCard ? std::min(h, ownHeight(trailing_, trailingWidth)) : h;
        return {QRect(0, 0, leadingWidth, h), QRect(leadingWidth + gap, 0, trailingWidth, trailingHeight)};
    }
    const int gap = options_.stackedGap;
    if (options_.stackedFills) {
        // The trailing pane is measured first: with height 500, gap 10 and a trailing height of
        // 120, the leading pane gets 370.
        const int trailingHeight = ownHeight(trailing_, w);
        const int leadingHeight = std::max(0, h - gap - trailingHeight);
        return {QRect(0, 0, w, leadingHeight), QRect(0, leadingHeight + gap, w, trailingHeight)};
    }
    // Here both heights come from the hints alone, and the available height plays no part.
    const int h1 = leading_->sizeHint().height();
    return {QRect(0, 0, w, h1), QRect(0, h1 + gap, w, trailing_->sizeHint().height())};
}

QSize TwoPane::sizeHint() const
{
    const QSize a = leading_ ? leading_->sizeHint() : QSize();
    const QSize b = trailing_ ? trailing_->sizeHint() : QSize();
    return QSize(std::max(a.width(), b.width()), a.height() + b.height());
}

bool TwoPane::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == leading_ || watched == trailing_) && event->type() == QEvent::LayoutRequest) {
        // The pane's new need is known once its own layout has taken the request.
        updateGeometry();
        // The filter sees the request before the pane does, so placing at once would use old
        // sizes. The queued call runs later from the event loop.
        QMetaObject::invokeMethod(this, &TwoPane::place, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TwoPane::paintEvent(QPaintEvent*)
{
    if (!options_.trailingCard || !trailing_ || !isSideBySide())
        return;
    const AppTheme& t = AppTheme::of(this);
    ShapePainter p(this);
    p.setBrush(t.components.cardColor.isValid() ? t.components.cardColor : t.scheme.surface);
    p.drawRoundedRect(QRectF(trailing_->geometry()), t.components.cardRadius, t.components.cardRadius);
}

void TwoPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TwoPane::place()
{
    if (!leading_ || !trailing_)
        return;
    const auto [leading, trailing] = paneRects(size());
    leading_->setGeometry(leading);
    trailing_->setGeometry(trailing);
    // The card is drawn from the trailing pane's geometry, so moving the pane calls for a repaint
    // of the split.
    if (options_.trailingCard)
        update();
}
