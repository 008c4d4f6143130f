/*
 * Places one child inside a padded, width-limited body and scrolls such bodies to bring a widget
 * into view. No QLayout does the placing: childRect() works out the rectangle from window class
 * and padding, and place() gives it to the child after a resize, a changed setting or a layout
 * request from the child. heightForWidth() starts from the same rectangle, so the height a scroll
 * area is told matches the width the child gets.
 */
#include "core/ui/adaptive/page_body.h"

#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

PageBody::PageBody(QWidget* child, double maxContentWidth, bool padding, QWidget* parent)
    : QWidget(parent), child_(child), maxContentWidth_(maxContentWidth), padding_(padding)
{
    setObjectName(QStringLiteral("PageBody"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true); // a scroll area asks for the height only when the policy says so
    setSizePolicy(policy);
    if (child_) {
        child_->setParent(this);
        // A child that grows (a message under a field) asks its own layout again; the body hears it.
        child_->installEventFilter(this);
    }
}

void PageBody::setMaxContentWidth(double maxContentWidth)
{
    if (maxContentWidth == maxContentWidth_)
        return;
    maxContentWidth_ = maxContentWidth;
    // A new limit can change the height needed for the same width, so the parent is asked again.
    // place() is still called because the body's own size may stay as it is, and then no resize
    // event comes.
    updateGeometry();
    place();
}

void PageBody::setKeepsSidePadding(bool keeps)
{
    if (keeps == keepsSidePadding_)
        return;
    keepsSidePadding_ = keeps;
    updateGeometry();
    place();
}

void PageBody::setChildFillsHeight(bool fills)
{
    if (fills == childFillsHeight_)
        return;
    // No updateGeometry() here: childHeight() does not look at this flag, so the height the body
    // asks for stays the same.
    childFillsHeight_ = fills;
    place();
}

QScrollArea* PageBody::scrolling(QWidget* child, double maxContentWidth, bool padding)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("PageBody.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // It follows the focus into the form; as a Tab stop of its own it would show nothing.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new PageBody(child, maxContentWidth, padding);
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    return scroll;
}

void PageBody::fitToWindow(QWidget* scroll, const QWidget* context)
{
    if (auto* body = scroll ? scroll->findChild<PageBody*>() : nullptr) {
        const ComponentLooks& c = AppTheme::of(context).components;
        body->setMaxContentWidth(WindowClass::of(context).isWide() ? c.wideBodyWidth : c.bodyWidth);
    }
}

void PageBody::reveal(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(p);
        // An area is passed over when w is its content widget itself or lies outside the content,
        // and the search goes on to an outer one.
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(w))
            continue;
        const int y = w->mapTo(scroll->widget(), QPoint(0, 0)).y();
        // With w 500 down the content and a viewport 400 high, the bar goes to 500 - 140 = 360.
        // The bar itself caps the value at its maximum.
        scroll->verticalScrollBar()->setValue(std::max(0, y - int(scroll->viewport()->height() * 0.35)));
        return;
    }
}

void PageBody::reveal(QWidget* w, double alignment, int durationMs, std::function<void()> done)
{
    QScrollArea* scroll = nullptr;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !scroll; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (area && area->widget() && area->widget()->isAncestorOf(w))
            scroll = area;
    }
    if (!scroll) {
        if (done)
            done();
        return;
    }
    QScrollBar* bar = scroll->verticalScrollBar();
    const int y = w->mapTo(scroll->widget(), QPoint(0, 0)).y();
    const int room = scroll->viewport()->height() - w->height();
    // With alignment 0.5, y 500, w 40 high and a viewport of 400, room is 360 and the target 500 -
    // 180 = 320. Clamping first lets the next test notice a bar that is already as far as it can
    // go.
    const int target = std::clamp(y - int(alignment * room), bar->minimum(), bar->maximum());
    if (target == bar->value() || durationMs <= 0 || ReducedMotion::enabled()) {
        bar->setValue(target);
        if (done)
            done();
        return;
    }
    // The animation and its connections hang on the bar: if the scroll area is destroyed during
    // the move, nothing more runs, done included.
    auto* move = new QVariantAnimation(bar);
    move->setStartValue(bar->value());
    move->setEndValue(target);
    move->setDuration(durationMs);
    move->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(move, &QVariantAnimation::valueChanged, bar,
                     [bar](const QVariant& value) { bar->setValue(value.toInt()); });
    QObject::connect(move, &QVariantAnimation::finished, bar, [done = std::move(done)] {
        if (done)
            done();
    });
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

int PageBody::sidePadding() const
{
    const WindowClass windowClass = WindowClass::of(this);
    if (!padding_ || (!keepsSidePadding_ && UiStyleProbe::isClassic(this) && windowClass == WindowClass::compact))
        return 0;
    return windowClass.sidePadding();
}

QRect PageBody::childRect(const QSize& size) const
{
    const int pad = sidePadding();
    const int inner = std::max(0, size.width() - 2 * pad);
    if (WindowClass::of(this) == WindowClass::compact)
        return QRect(pad, 0, inner, size.height());
    // A body 1200 wide with padding 24 and a limit of 960 puts the child at x 120; at 900 wide,
    // inner is 852 and centring gives x 24, the padding again.
    const int w = std::min(inner, int(maxContentWidth_));
    return QRect((size.width() - w) / 2, 0, w, size.height());
}

int PageBody::childHeight(int childWidth) const
{
    if (!child_)
        return 0;
    const int own = child_->hasHeightForWidth() ? child_->heightForWidth(childWidth) : child_->sizeHint().height();
    // A height for width can fall short of what the child's rows need at the least.
    const int least = child_->minimumHeight() > 0 ? child_->minimumHeight() : child_->minimumSizeHint().height();
    return std::max(own, least);
}

int PageBody::heightForWidth(int width) const
{
    return childHeight(childRect(QSize(width, 0)).width());
}

QSize PageBody::sizeHint() const
{
    const QSize hint = child_ ? child_->sizeHint() : QSize(0, 0);
    const int w = hint.width() + 2 * sidePadding();
    // The height depends on the width, so the current width is used once there is one; before that
    // the hinted width stands in.
    return QSize(w, heightForWidth(width() > 0 ? width() : w));
}

QSize PageBody::minimumSizeHint() const
{
    // Zero keeps the child's own minimum from holding the body wider than a narrow viewport.
    return QSize(0, 0);
}

bool PageBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == child_ && event->type() == QEvent::LayoutRequest) {
        // The child's new need is known once its own layout has taken the request.
        updateGeometry();
        QMetaObject::invokeMethod(this, &PageBody::place, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void PageBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PageBody::place()
{
    if (!child_)
        return;
    // The child fills the body, never less than it needs for its width; a scroll area makes room.
    QRect r = childRect(size());
    if (!childFillsHeight_)
        r.setHeight(std::max(r.height(), childHeight(r.width())));
    child_->setGeometry(r);
}
