/*
 * Queues the stored callback on a left release inside the widget; other releases take QWidget's
 * default path.
 */
#include "core/ui/tap_area.h"

#include <QMouseEvent>

PosTapArea::PosTapArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap))
{
    if (onTap_)
        setCursor(Qt::PointingHandCursor);
}

void PosTapArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The lambda's own copy outlives the widget if f deletes it mid-call; deletion before
        // delivery drops the call.
        QMetaObject::invokeMethod(this, [f = onTap_] { f(); }, Qt::QueuedConnection);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
