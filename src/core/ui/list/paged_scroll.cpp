#include "core/ui/list/paged_scroll.h"

#include "core/ui/list/paged_list_controller.h"
#include "core/utils/queued_once.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <climits>
#include <cstdlib>

namespace {

// A row the keys scrolled out of view would still take Enter, unseen: the focus goes to the row in
// view nearest to it (the top one after a page down, the bottom one after a page up).
void keepFocusInView(QAbstractScrollArea* area)
{
    QWidget* viewport = area->viewport();
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !viewport->isAncestorOf(focused))
        return;
    const QRect view = viewport->rect();
    const auto placed = [viewport](const QWidget* w) { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); };
    if (view.contains(placed(focused)))
        return;
    const int from = placed(focused).center().y();
    QWidget* nearest = nullptr;
    int distance = INT_MAX;
    for (QWidget* w : viewport->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(viewport)
            || !view.contains(placed(w)))
            continue;
        const int d = std::abs(placed(w).center().y() - from);
        if (d < distance) {
            nearest = w;
            distance = d;
        }
    }
    if (nearest)
        nearest->setFocus(Qt::OtherFocusReason);
}

class ScrollBinding : public QObject
{
public:
    ScrollBinding(QAbstractScrollArea* area, PagedListNotifier* controller)
        : QObject(area), area_(area), controller_(controller)
    {
        QScrollBar* bar = area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { check(true); });
        connect(bar, &QScrollBar::rangeChanged, this, [this] { check(false); });
        // The end is measured a turn after the change is told, once every listener has placed its rows.
        connect(controller, &PagedListNotifier::changed, this, &ScrollBinding::checkLater);
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == area_ && event->type() == QEvent::Show)
            checkLater();
        // A key a focused row left to the list: the list scrolls on it, then the focus follows.
        if (event->type() == QEvent::KeyPress && watched == area_)
            QMetaObject::invokeMethod(
                this, [this] { keepFocusInView(area_); }, Qt::QueuedConnection);
        // The type first: the area sends events to itself while it is destroyed, when its own
        // members may no longer be called.
        if (event->type() == QEvent::Wheel && watched == area_->viewport()) {
            QScrollBar* bar = area_->verticalScrollBar();
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (dy > 0 && bar->value() == 0 && controller_ && !controller_->loading())
                controller_->beginRefresh();
            // With nothing left to scroll the wheel moves no value: the turn itself asks.
            else if (dy < 0 && bar->value() == bar->maximum())
                check(true);
        }
        return false;
    }

private:
    void checkLater()
    {
        later_.ask(this, [this] { check(false); });
    }

    void check(bool byUser)
    {
        if (!controller_ || !area_->isVisible() || controller_->loading() || controller_->isLastPage()
            || controller_->itemCount() == 0)
            return;
        if (!byUser) {
            auto* r = controller_->refreshController();
            if (r && r->footer() == RefreshIndicator::failed)
                return;
        }
        const QScrollBar* bar = area_->verticalScrollBar();
        if (bar->maximum() - bar->value() <= PagedScroll::kTriggerOffset)
            controller_->loadMore();
    }

    QAbstractScrollArea* area_;
    QPointer<PagedListNotifier> controller_;
    QueuedOnce later_;
};

} // namespace

void PagedScroll::bind(QAbstractScrollArea* area, PagedListNotifier* controller)
{
    new ScrollBinding(area, controller);
}
