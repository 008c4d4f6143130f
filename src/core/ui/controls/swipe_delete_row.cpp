/*
 * Turns horizontal mouse movement into a row sliding aside over a delete area. Events on the
 * content, seen through an event filter, and events on the row itself meet in pointerPress,
 * pointerMove and pointerRelease, which feed one SwipeDrag. Its step distances go to dragBy and
 * its final velocity to endDrag, which picks an end position and animates to it. All of these
 * paths change the open fraction through setValue, and arrange turns that fraction into the
 * positions of content, shield and delete area.
 */
#include "core/ui/controls/swipe_delete_row.h"

#include "core/ui/a11y/reduced_motion.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// ---- the drag ----

void SwipeDrag::press(QPointF global, qint64 time)
{
    pressed_ = true;
    dragging_ = false;
    pressAt_ = lastAt_ = global;
    lastTime_ = time;
    velocity_ = 0;
}

// The threshold is measured sideways from the press point, so vertical movement never starts a
// drag. The last position is not updated below the threshold, so the first reported step includes
// the distance held back: pressed at x 100, a move to 98 gives nothing and a move to 95 then gives
// -5.
std::optional<double> SwipeDrag::move(QPointF global, qint64 time)
{
    if (!pressed_)
        return std::nullopt;
    if (!dragging_ && std::fabs(global.x() - pressAt_.x()) < kSlop)
        return std::nullopt;
    dragging_ = true;
    const double dx = global.x() - lastAt_.x();
    // Two events with the same timestamp would divide by zero, so the earlier velocity stays. A
    // step of -6 pixels in 12 ms gives -500 pixels per second.
    if (time > lastTime_)
        velocity_ = dx * 1000.0 / double(time - lastTime_);
    lastAt_ = global;
    lastTime_ = time;
    return dx;
}

// Ends the press whether or not it was a drag. The velocity is that of the last timed step alone,
// not an average over the drag.
std::optional<double> SwipeDrag::release(qint64 time)
{
    const bool wasDrag = pressed_ && dragging_;
    pressed_ = false;
    dragging_ = false;
    if (!wasDrag)
        return std::nullopt;
    // A pointer that stopped before letting go has no fling.
    return time - lastTime_ > 100 ? 0.0 : velocity_;
}

// ---- the row ----

namespace {

// The open row's delete area.
class DeleteArea : public QAbstractButton
{
public:
    explicit DeleteArea(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        SwipeDeleteRow::paintDeleteArea(p, rect(), AppTheme::of(this), text());
    }
};

} // namespace

// Static and free of row state, so a list that paints its own rows can draw the same area. The
// painter is handed back with its pen and font restored.
void SwipeDeleteRow::paintDeleteArea(QPainter& p, QRect area, const AppTheme& t, const QString& label)
{
    p.save();
    p.fillRect(area, t.scheme.error);
    QFont font = UiText::font(t, t.textTheme.labelLarge);
    const QRectF inner = QRectF(area).adjusted(4, 0, -4, 0);
    const double needed = QFontMetricsF(font).horizontalAdvance(label);
    // Scales the font by the share of the width available, rounded down so the label does not
    // outgrow it. In a 98 pixel area the label has 90; one that needs 120 at 14 pixels is set at
    // 10. The size stays at least 1 because Qt rejects a pixel size of 0.
    if (needed > inner.width() && inner.width() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * inner.width() / needed))));
    p.setFont(font);
    p.setPen(t.scheme.onError);
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, label);
    p.restore();
}

// Leftward velocity is negative and opens; a fling outweighs the position, so 0.2 with -400
// settles open. Without a fling the row must be more than half open: exactly 0.5 closes.
double SwipeDeleteRow::settleTarget(double value, double velocity)
{
    if (velocity < -kFlingVelocity)
        return 1;
    if (velocity > kFlingVelocity)
        return 0;
    return value > 0.5 ? 1 : 0;
}

// Keeps the speed the same whatever the distance: from 0.25 to 1 takes 150 ms. The result is never
// 0, even for a tiny remainder.
int SwipeDeleteRow::animationMs(double from, double to)
{
    return std::max(1, int(std::lround(kDurationMs * std::fabs(to - from))));
}

// The child becomes a child widget of the row and is watched with all its descendants. A disabled
// row returns early, which leaves the shield, area and action null; arrange relies on that to skip
// them.
SwipeDeleteRow::SwipeDeleteRow(QWidget* child, std::function<void()> onDelete, const QString& deleteLabel, bool enabled,
                               QWidget* parent)
    : QWidget(parent), child_(child), onDelete_(std::move(onDelete)), label_(deleteLabel), enabled_(enabled)
{
    setObjectName(u"swipeDeleteRow"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (child_) {
        child_->setParent(this);
        watch(child_);
    }
    if (!enabled_)
        return;
    // The shield is not watched by the event filter. As a plain widget it ignores mouse events,
    // which therefore climb to the row's own handlers.
    shield_ = new QWidget(this);
    shield_->setObjectName(u"swipeDeleteRow.shield"_s);
    shield_->hide();
    deleteArea_ = new DeleteArea(this);
    deleteArea_->setObjectName(u"swipeDeleteRow.area"_s);
    deleteArea_->setText(label_);
    deleteArea_->setAccessibleName(label_);
    deleteArea_->hide();
    connect(deleteArea_, &QAbstractButton::clicked, this, &SwipeDeleteRow::deleteNow);
    // The same deletion without the gesture, for keyboard and assistive use.
    deleteAction_ = new QAction(label_, this);
    deleteAction_->setObjectName(u"swipeDeleteRow.action"_s);
    connect(deleteAction_, &QAction::triggered, this, &SwipeDeleteRow::deleteNow);
    addAction(deleteAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The distance must stay above zero because dragBy divides by it. The open fraction is kept, so a
// row that is open moves to the new distance at once.
void SwipeDeleteRow::setOpenDistance(double distance)
{
    openDistance_ = distance;
    arrange();
}

void SwipeDeleteRow::animateTo(double target)
{
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        anim_->setEasingCurve(QEasingCurve::Linear);
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setValue(v.toDouble()); });
    }
    anim_->stop();
    if (value_ == target)
        return;
    // Less motion: the row jumps to where the drag settles.
    if (ReducedMotion::enabled()) {
        setValue(target);
        return;
    }
    anim_->setDuration(animationMs(value_, target));
    anim_->setStartValue(value_);
    anim_->setEndValue(target);
    anim_->start();
}

// Values outside 0 to 1 are clamped, so dragging past either end has no effect, and an unchanged
// value costs no new layout.
void SwipeDeleteRow::setValue(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    if (v == value_)
        return;
    value_ = v;
    arrange();
}

void SwipeDeleteRow::dragBy(double dx)
{
    if (!enabled_)
        return;
    // A settling animation still running would overwrite the dragged value on its next tick.
    if (anim_)
        anim_->stop();
    // Dragging left gives a negative distance, hence the minus: -49 pixels with a distance of 98
    // opens the row by 0.5.
    setValue(value_ - dx / openDistance_);
}

void SwipeDeleteRow::endDrag(double velocity)
{
    if (enabled_)
        animateTo(settleTarget(value_, velocity));
}

// The row shuts without animation before the callback runs, so a callback that keeps the item
// finds the row already closed.
void SwipeDeleteRow::deleteNow()
{
    if (anim_)
        anim_->stop();
    setValue(0);
    if (onDelete_)
        onDelete_();
}

// The content keeps its full width and slides out to the left. With a width of 300, a distance of
// 98 and a value of 0.5 the shift is 49: the content starts at -49, the shield covers 0 to 251 and
// the delete area the last 49 pixels. Both are raised because they must lie above the content.
void SwipeDeleteRow::arrange()
{
    const int shift = int(std::lround(openDistance_ * value_));
    if (child_)
        child_->setGeometry(-shift, 0, width(), height());
    if (!deleteArea_)
        return;
    const bool open = isOpen();
    shield_->setVisible(open);
    deleteArea_->setVisible(open);
    if (open) {
        shield_->setGeometry(0, 0, std::max(0, width() - shift), height());
        shield_->raise();
        deleteArea_->setGeometry(width() - shift, 0, shift, height());
        deleteArea_->raise();
    }
}

QSize SwipeDeleteRow::sizeHint() const
{
    if (!child_)
        return QSize(0, 0);
    const QSize hint = child_->sizeHint();
    return QSize(hint.width(), width() > 0 ? heightForWidth(width()) : hint.height());
}

// A least width of 0 lets a narrow list squeeze the row below its content's preferred width, while
// the height still follows the current width.
QSize SwipeDeleteRow::minimumSizeHint() const
{
    if (!child_)
        return QSize(0, 0);
    return QSize(0, width() > 0 ? heightForWidth(width()) : child_->minimumSizeHint().height());
}

int SwipeDeleteRow::heightForWidth(int width) const
{
    if (!child_)
        return 0;
    return child_->hasHeightForWidth() ? child_->heightForWidth(width) : child_->sizeHint().height();
}

void SwipeDeleteRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Recursion covers the widgets present now; later ones arrive through ChildAdded. Qt moves a
// filter that is installed again instead of doubling it, so visiting a widget twice does no harm.
void SwipeDeleteRow::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

// Returning true withholds an event from the content. Presses on a closed row and moves below the
// drag threshold pass through, so buttons inside keep working.
bool SwipeDeleteRow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // The child is placed by hand, so its size changes reach the list through the row.
        if (watched == child_)
            updateGeometry();
        break;
    case QEvent::ChildAdded:
        if (QObject* added = static_cast<QChildEvent*>(event)->child(); added->isWidgetType())
            watch(added);
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!enabled_ || e->button() != Qt::LeftButton)
            break;
        pointerPress(e->globalPosition(), qint64(e->timestamp()));
        // An open row takes the press: the tap closes it instead of reaching the content.
        if (isOpen())
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pointerMove(e->globalPosition(), qint64(e->timestamp())))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && pointerRelease(qint64(e->timestamp()))) {
            // The content saw the press but must not take the drag as a click.
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->setDown(false);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Stopping the animation lets a press catch the row midway, and a drag then continues from the
// value it had reached.
void SwipeDeleteRow::pointerPress(QPointF global, qint64 time)
{
    drag_.press(global, time);
    if (anim_)
        anim_->stop();
}

bool SwipeDeleteRow::pointerMove(QPointF global, qint64 time)
{
    if (!enabled_)
        return false;
    const std::optional<double> dx = drag_.move(global, time);
    if (!dx)
        return false;
    dragBy(*dx);
    return true;
}

// A drag settles by its velocity, and a plain tap on an open row closes it. A tap on a closed row
// returns false, which leaves it to the content or the tap callback.
bool SwipeDeleteRow::pointerRelease(qint64 time)
{
    if (!enabled_ || !drag_.isPressed())
        return false;
    if (const std::optional<double> velocity = drag_.release(time)) {
        endDrag(*velocity);
        return true;
    }
    if (isOpen()) {
        animateTo(0);
        return true;
    }
    return false;
}

void SwipeDeleteRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pointerPress(event->globalPosition(), qint64(event->timestamp()));
    // Accepting the press makes the row receive the moves and the release that follow.
    event->accept();
}

void SwipeDeleteRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pointerMove(event->globalPosition(), qint64(event->timestamp())))
        QWidget::mouseMoveEvent(event);
}

void SwipeDeleteRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Read first, because pointerRelease clears the drag. A tap that the content ignored climbs up
    // to here after the filter has already ended the press, so pointerRelease returns false and
    // the tap callback runs. A disabled row takes the same way and can still be tapped.
    const bool dragged = drag_.isDragging();
    if (pointerRelease(qint64(event->timestamp())))
        return;
    if (!dragged && onTap_ && rect().contains(event->position().toPoint()))
        onTap_();
}
