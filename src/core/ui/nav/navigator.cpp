#include "core/ui/nav/navigator.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/nav/route_view.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>

Navigator::Navigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
    // Under a dialog or sheet the page is inert: a screen reader meets only what lies above it.
    A11y::setHiddenChildren(this, [this](const QWidget* child) {
        qsizetype barrier = -1;
        for (qsizetype i = routes_.size() - 1; i >= 0 && barrier < 0; --i)
            if (routes_[i]->hasBarrier())
                barrier = i;
        if (barrier < 0)
            return false;
        for (qsizetype i = 0; i < barrier; ++i)
            if (routes_[i]->view() == child)
                return true;
        return false;
    });
    // A focused control that is deleted, hidden or disabled with nothing to pass the keyboard to
    // leaves it with no one: Escape and Tab would then reach the window, past the route on top.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now)
            QMetaObject::invokeMethod(
                this,
                [this, old = QPointer<QWidget>(old)] {
                    // Taken away on purpose (a tap outside every field) only when the control
                    // that had it is still there to take it.
                    recoverLostFocus(!old || !old->isVisible() || !old->isEnabled());
                },
                Qt::QueuedConnection);
    });
}

NavigatorObserver::~NavigatorObserver()
{
    if (navigator_)
        navigator_->removeObserver(this);
}

Navigator::~Navigator()
{
    for (Route* route : std::as_const(initialRoutes_))
        delete route;
    const auto routes = routes_;
    routes_.clear();
    for (Route* route : routes) {
        PageLifecycle::disposeSubtree(route->view());
        route->navigator_ = nullptr;
        route->completion()->complete({});
        delete route;
    }
    for (NavigatorObserver* observer : std::as_const(observers_))
        observer->navigator_ = nullptr;
}

void Navigator::addObserver(NavigatorObserver* observer)
{
    observer->navigator_ = this;
    observers_.append(observer);
}

void Navigator::removeObserver(NavigatorObserver* observer)
{
    observers_.removeAll(observer);
    if (observer->navigator_ == this)
        observer->navigator_ = nullptr;
}

void Navigator::setInitialRoutes(QList<Route*> routes)
{
    initialRoutes_ = std::move(routes);
}

void Navigator::installInitialRoutes()
{
    auto routes = std::move(initialRoutes_);
    initialRoutes_.clear();
    const bool was = installingDirectly_;
    installingDirectly_ = true;
    for (Route* route : routes)
        push(route);
    installingDirectly_ = was;
}

void Navigator::installView(Route* route)
{
    auto* view = new RouteView(route, this);
    route->view_ = view;
    route->navigator_ = this;
    view->setGeometry(rect());
    view->show();
    view->raise();
    view->layoutFrame();
    // Presentations and pages take the keyboard, so that Escape and Tab act on what is on top; a
    // page that focused one of its fields while it was shown keeps that.
    QWidget* focused = QApplication::focusWidget();
    if (route->bindsEscape() || (route->isPageRoute() && !(focused && view->isAncestorOf(focused))))
        view->frameWidget()->setFocus(Qt::OtherFocusReason);
    // The first route and routes that replace the stack appear at once.
    const bool direct = installingDirectly_ || routes_.size() == 1;
    view->playTransition(RouteTransitions::forRoute(*route, direct), true);
}

void Navigator::push(Route* route)
{
    Route* previous = top();
    route->setParent(this);
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        route->setFocusBefore(focused);
    routes_.append(route);
    installView(route);
    updateRouteVisibility();
    for (NavigatorObserver* observer : observersCopy())
        observer->didPush(route, previous);
    if (route->onInstalled_)
        route->onInstalled_();
    PageLifecycle::mountSubtree(route->view());
    if (route->hasBarrier())
        enterPresentation(route);
    else if (route->isPageRoute())
        enterPage(route);
    emit stackChanged();
}

void Navigator::enterPage(Route* route)
{
    // A page opens on its first stop: its frame (or the page, for its shortcuts) only holds the keys,
    // and a screen reader there hears a bare frame. In the next turn, so a page that focuses a control
    // of its own when shown keeps it; a focus moved anywhere else meanwhile is left alone.
    auto* view = qobject_cast<RouteView*>(route->view());
    if (!view)
        return;
    auto enter = [frame = QPointer<QWidget>(view->frameWidget()), route = QPointer<Route>(route)] {
        if (!frame || !route || !route->isCurrent())
            return;
        // Still on the frame, or on the page itself, which holds the keys for its shortcuts: neither
        // shows where the keyboard is.
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (focused != frame && !(frame->isAncestorOf(focused) && !FocusWalk::isStop(focused, frame))))
            return;
        for (QWidget* stop : FocusWalk::chainStops(frame, frame))
            if (stop != frame) {
                stop->setFocus(Qt::TabFocusReason);
                return;
            }
    };
    QMetaObject::invokeMethod(this, enter, Qt::QueuedConnection);
}

void Navigator::enterPresentation(Route* route)
{
    // A dialog or sheet opens on a named control of its own, not on its frame: in the next turn,
    // once a page that focuses a field of its own when shown has done so.
    auto* view = qobject_cast<RouteView*>(route->view());
    if (!view)
        return;
    auto enter = [frame = QPointer<QWidget>(view->frameWidget())] {
        if (!frame)
            return;
        QWidget* focused = QApplication::focusWidget();
        if (!focused || !frame->isAncestorOf(focused) || !FocusWalk::isStop(focused, frame))
            FocusWalk::enter(frame);
    };
    QMetaObject::invokeMethod(this, enter, Qt::QueuedConnection);
}

namespace {

// Hides a view that has gone and deletes it later. Qt repaints a child's area of its parent when
// the child is destroyed, hidden or not; that area was repainted as the view was hidden, so the
// view is first collapsed to nothing and the page beneath is not painted a second time.
void retire(QWidget* view)
{
    view->hide();
    view->setGeometry(QRect(view->pos(), QSize()));
    view->deleteLater();
}

} // namespace

void Navigator::dispose(Route* route, bool animateExit)
{
    PageLifecycle::disposeSubtree(route->view());
    route->navigator_ = nullptr;
    if (auto* view = qobject_cast<RouteView*>(route->view())) {
        const TransitionSpec spec = RouteTransitions::forRoute(*route, false);
        QPointer<RouteView> guard = view;
        // The leaving view stays on top until its exit has played; nothing in it is reachable.
        // Routes popped while another exit plays (batch pops) go at once, hidden beneath it.
        std::erase_if(leaving_, [](const QPointer<RouteView>& v) { return !v || !v->transition(); });
        if (animateExit && leaving_.empty() && view->playTransition(spec, false, [guard] {
                if (guard)
                    retire(guard);
            })) {
            view->raise();
            leaving_.push_back(view);
        } else {
            retire(view);
        }
    } else if (QWidget* other = route->view()) {
        retire(other);
    }
    route->deleteLater();
}

void Navigator::pop(const PageResultValue& result)
{
    if (routes_.size() <= 1)
        return;
    Route* route = routes_.takeLast();
    Route* previous = top();
    updateRouteVisibility();
    route->navigator_ = nullptr;
    for (NavigatorObserver* observer : observersCopy())
        observer->didPop(route, previous);
    route->completion()->complete(result);
    // Only when the focus was in the route that goes (or nowhere): a page that moved it elsewhere in
    // the meantime keeps its choice. Asked before the view hides, which moves the focus on its own.
    QWidget* focused = QApplication::focusWidget();
    const bool refocus = !focused || (route->view() && route->view()->isAncestorOf(focused));
    dispose(route, true);
    if (refocus)
        restoreFocus(route, previous);
    emit stackChanged();
}

void Navigator::restoreFocus(Route* popped, Route* now)
{
    // Back to the control that had the keyboard; a frame or page that only held the keys is no
    // control, and the focus goes on to the page's first one as if none had it.
    QWidget* before = popped->focusBefore();
    if (before && now && now->view() && now->view()->isAncestorOf(before) && before->isVisible() && before->isEnabled()
        && FocusWalk::isStop(before, now->view())) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto* view = now ? qobject_cast<RouteView*>(now->view()) : nullptr;
    // A dialog beneath whose control went meanwhile opens again on a control of its own.
    if (view && now->hasBarrier() && FocusWalk::enter(view->frameWidget()))
        return;
    if (!view || !(now->bindsEscape() || now->isPageRoute()))
        return;
    // A page's first control rather than its bare frame, where the page's shortcuts would not hear
    // the keys until a Tab.
    for (QWidget* stop : FocusWalk::chainStops(view->frameWidget(), view->frameWidget()))
        if (stop != view->frameWidget()) {
            stop->setFocus(Qt::OtherFocusReason);
            return;
        }
    view->frameWidget()->setFocus(Qt::OtherFocusReason);
}

void Navigator::recoverLostFocus(bool controlWent)
{
    // Only a keyboard lost inside the active window: a window left for another keeps its place.
    QWidget* win = window();
    if (QApplication::focusWidget() || !isVisible() || QApplication::activeWindow() != win || win->focusWidget())
        return;
    Route* route = top();
    auto* view = route ? qobject_cast<RouteView*>(route->view()) : nullptr;
    if (!view || !view->isVisible() || !(route->hasBarrier() || route->isPageRoute()))
        return;
    // The innermost navigator takes it back: a pane's own stack lies inside its route.
    for (const Navigator* inner : view->findChildren<Navigator*>())
        if (inner->isVisible())
            return;
    // A dialog or sheet on top takes it back on its frame, where Escape closes it and Tab stays
    // inside; no field is focused for the user, who may have put the focus away on purpose.
    if (route->hasBarrier()) {
        view->frameWidget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A page whose control went (its data came and it rebuilt its content) takes it back on its first
    // control, where the keyboard shows and its keys act.
    if (!controlWent)
        return;
    for (QWidget* stop : FocusWalk::chainStops(view->frameWidget(), view->frameWidget()))
        if (stop != view->frameWidget()) {
            stop->setFocus(Qt::OtherFocusReason);
            return;
        }
    view->frameWidget()->setFocus(Qt::OtherFocusReason);
}

bool Navigator::maybePop(const PageResultValue& result)
{
    Route* route = top();
    if (!route)
        return false;
    if (!route->willPop())
        return true; // the guard handled it
    if (!canPop())
        return false;
    pop(result);
    return true;
}

void Navigator::popUntil(const std::function<bool(Route*)>& predicate)
{
    while (Route* route = top()) {
        if (predicate(route) || routes_.size() <= 1)
            return;
        pop();
    }
}

void Navigator::removeRoute(Route* route)
{
    const int index = routes_.indexOf(route);
    if (index < 0)
        return;
    routes_.removeAt(index);
    Route* below = index > 0 ? routes_.at(index - 1) : nullptr;
    updateRouteVisibility();
    for (NavigatorObserver* observer : observersCopy())
        observer->didRemove(route, below);
    route->completion()->complete({});
    dispose(route);
    emit stackChanged();
}

void Navigator::pushAndRemoveUntil(Route* route, const std::function<bool(Route*)>& keep)
{
    const bool was = installingDirectly_;
    installingDirectly_ = true;
    push(route);
    installingDirectly_ = was;
    const auto below = routes_.mid(0, routes_.size() - 1);
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        if (keep(*it))
            break;
        removeRoute(*it);
    }
}

void Navigator::updateRouteVisibility()
{
    bool covered = false;
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        Route* route = *it;
        if (QWidget* view = route->view()) {
            view->setVisible(!covered);
            if (!covered)
                view->raise();
        }
        if (route->opaque())
            covered = true;
    }
    // Raise in stack order so the top route is drawn last.
    for (Route* route : std::as_const(routes_))
        if (route->view() && route->view()->isVisibleTo(this))
            route->view()->raise();
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (Route* route : std::as_const(routes_))
        if (auto* view = qobject_cast<RouteView*>(route->view())) {
            view->setGeometry(rect());
            view->layoutFrame();
        }
    updateRouteVisibility();
}

Navigator* Navigator::of(const QWidget* context)
{
    for (QWidget* w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    }
    return nullptr;
}
