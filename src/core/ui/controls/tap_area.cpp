/*
 * Makes a plain widget pressable: a left release inside it or an activation key ends in tap, which
 * runs the callback at once or queues it. The pressed flag ties a release to its press when the
 * pressed look is on; without that look, a release inside is enough.
 */
#include "core/ui/controls/tap_area.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/activation_keys.h"

#include <QMouseEvent>

TapArea::TapArea(std::function<void()> onTap, QWidget* parent) : TapArea(std::move(onTap), Options{}, parent) {}

TapArea::TapArea(std::function<void()> onTap, Options options, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), options_(options)
{
    if (onTap_)
        setCursor(Qt::PointingHandCursor);
    // A card is pressed and named (by its text) for a screen reader as for a click.
    A11y::install();
}

// Callers must check that a callback is set. The queued form holds its own copy and runs after the
// event handler has returned; Qt drops it if the area is destroyed first.
void TapArea::tap()
{
    if (options_.immediate)
        onTap_();
    else
        QMetaObject::invokeMethod(
            this, [f = onTap_] { f(); }, Qt::QueuedConnection);
}

void TapArea::setPressed(bool on)
{
    if (pressed_ == on)
        return;
    pressed_ = on;
    update();
}

void TapArea::mousePressEvent(QMouseEvent* event)
{
    if (options_.pressedLook && onTap_ && event->button() == Qt::LeftButton)
        setPressed(true);
    QWidget::mousePressEvent(event);
}

void TapArea::mouseReleaseEvent(QMouseEvent* event)
{
    // Kept because setPressed clears the flag the condition below needs.
    const bool wasPressed = pressed_;
    setPressed(false);
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && (wasPressed || !options_.pressedLook)) {
        tap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TapArea::keyPressEvent(QKeyEvent* event)
{
    if (options_.keys && onTap_ && isActivationKey(event)) {
        tap();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TapArea::leaveEvent(QEvent* event)
{
    // Dragged off the area, the press no longer taps.
    setPressed(false);
    QWidget::leaveEvent(event);
}
