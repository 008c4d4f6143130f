/*
 * Tells pages when they appear and disappear, combining route events, host returns and the
 * visibility scope around them. Pages enter a registry when constructed; mounting a widget subtree
 * finds those inside it and binds each to its route, observer, optional bridge to an outer route,
 * and nearest visibility scope. Events from these sources then pass through shared checks that
 * keep appear and disappear paired, and the first appear waits for a frame to finish. During a
 * batch pop, returns are held until the batch ends and judged by the stack as it then stands.
 * Disposing a page ends its subscriptions for good.
 */
#include "core/ui/nav/page_lifecycle.h"

#include "core/app/app_navigator.h"
#include "core/ui/nav/frame_scheduler.h"

#include <QVBoxLayout>

namespace {

QList<PageLifecycle*>& registry()
{
    static QList<PageLifecycle*> pages;
    return pages;
}

} // namespace

// ---- LifecycleVisibility -------------------------------------------------------------------

LifecycleVisibility::LifecycleVisibility(bool visible, QWidget* parent) : QWidget(parent), visible_(visible)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

LifecycleVisibility::~LifecycleVisibility()
{
    // The pages inside take themselves off dependants_ as they go, so they go while it stands.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void LifecycleVisibility::setChild(QWidget* child)
{
    layout()->addWidget(child);
    // In a route already active, the child is mounted here; otherwise it waits for a later mount
    // of the subtree, such as the one at the end of Navigator::push.
    if (Route* route = Route::of(this); route && route->isActive())
        PageLifecycle::mountSubtree(child);
}

void LifecycleVisibility::setLifecycleVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    // The new value is stored first because pages read it back. The loop walks a copy, since a
    // page's hook may change dependants_, and the registry check skips pages deleted by an earlier
    // hook.
    for (PageLifecycle* page : QList<PageLifecycle*>(dependants_))
        if (registry().contains(page))
            page->lifecycleDependenciesChanged();
}

LifecycleVisibility* LifecycleVisibility::nearest(const QWidget* context)
{
    for (QWidget* w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<LifecycleVisibility*>(w))
            return scope;
    return nullptr;
}

// Empty when no scope encloses the widget, which callers treat as visible.
std::optional<bool> LifecycleVisibility::of(const QWidget* context)
{
    if (auto* scope = nearest(context))
        return scope->visible_;
    return std::nullopt;
}

PageLifecycleObserverScope* PageLifecycleObserverScope::maybeOf(const QWidget* context)
{
    for (QWidget* w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* scope = dynamic_cast<PageLifecycleObserverScope*>(w))
            return scope;
    return nullptr;
}

// ---- PageLifecycle -------------------------------------------------------------------------

class PageLifecycle::Bridge : public RouteAware
{
public:
    // A separate subscriber, so that events of the outer route reach the didBridge handlers and
    // are not mistaken for those of the page's own route.
    explicit Bridge(PageLifecycle* page) : page_(page) {}
    void didPushNext() override { page_->didBridgePushNext(); }
    void didPopNext() override { page_->didBridgePopNext(); }
    void didPop() override { page_->didBridgePop(); }

private:
    PageLifecycle* page_;
};

PageLifecycle::PageLifecycle(QWidget* host) : host_(host), alive_(std::make_shared<bool>(true))
{
    registry().append(this);
}

PageLifecycle::~PageLifecycle()
{
    // Does nothing if the navigator has already disposed the page; otherwise it ends the
    // subscriptions while the members they need still exist.
    lifecycleDispose();
    *alive_ = false;
    registry().removeAll(this);
}

void PageLifecycle::mountSubtree(QWidget* root)
{
    if (!root)
        return;
    // Hooks run from here may create or delete pages, so the loop walks a copy and looks each page
    // up again before touching it.
    for (PageLifecycle* page : QList<PageLifecycle*>(registry()))
        if (registry().contains(page) && (page->host_ == root || root->isAncestorOf(page->host_)))
            page->lifecycleDependenciesChanged();
}

void PageLifecycle::disposeSubtree(QWidget* root)
{
    if (!root)
        return;
    for (PageLifecycle* page : QList<PageLifecycle*>(registry()))
        if (registry().contains(page) && (page->host_ == root || root->isAncestorOf(page->host_)))
            page->lifecycleDispose();
}

bool PageLifecycle::isShownForLifecycle() const
{
    return LifecycleVisibility::of(host_).value_or(true);
}

bool PageLifecycle::isCurrentRoute() const
{
    if (!route_)
        return true;
    return route_->isCurrent();
}

// Can be run again at any time: each binding is compared with the one held and replaced only when
// it differs, so a repeated mount does not subscribe twice.
void PageLifecycle::lifecycleDependenciesChanged()
{
    if (disposed_)
        return;
    mounted_ = true;

    // 1-2: the page route and the observer it reports to.
    Route* route = Route::of(host_);
    PageLifecycleObserverScope* scope = PageLifecycleObserverScope::maybeOf(host_);
    PageRouteObserver* observer = scope ? scope->lifecycleRouteObserver() : AppNavigator::routeObserver();
    // Only a page route is taken as the page's own; inside another kind of route, whatever was
    // bound before stays.
    if (route && route->isPageRoute() && (route != route_ || observer != observer_)) {
        if (route_) {
            if (observer_)
                observer_->unsubscribe(this);
            AppNavigator::unsubscribeHostReturn(route_, this);
        }
        route_ = route;
        observer_ = observer;
        AppNavigator::subscribeHostReturn(route, this, [this] { didHostOriginReturn(); });
        observer->subscribe(this, route);
    }

    // 3: the bridge to the route that holds a nested navigator.
    Route* bridged = scope ? scope->lifecycleBridgedRoute() : nullptr;
    PageRouteObserver* bridgeObserver = scope ? scope->lifecycleBridgeObserver() : nullptr;
    if (bridged != bridgedRoute_ || bridgeObserver != bridgeObserver_) {
        if (bridgedRoute_ && bridgeObserver_ && bridge_)
            bridgeObserver_->unsubscribe(bridge_.get());
        bridgedRoute_ = bridged;
        bridgeObserver_ = bridgeObserver;
        if (bridged && bridgeObserver) {
            if (!bridge_)
                bridge_ = std::make_unique<Bridge>(this);
            bridgeObserver->subscribe(bridge_.get(), bridged);
        }
    }

    // 4: visibility.
    LifecycleVisibility* visibility = LifecycleVisibility::nearest(host_);
    if (visibility != visibilityScope_) {
        if (visibilityScope_)
            visibilityScope_->dependants_.removeAll(this);
        visibilityScope_ = visibility;
        if (visibility)
            visibility->dependants_.append(this);
    }
    const bool visible = visibility ? visibility->isLifecycleVisible() : true;
    // Only a change of visibility acts here. Becoming visible counts only on the current route; a
    // covered page waits for didPopNext instead.
    if (lastVisible_ == true && !visible) {
        notifyDisappear();
    } else if (lastVisible_ == false && visible && isCurrentRoute()) {
        if (appearedOnce_)
            notifyAppear();
        else
            scheduleFirstAppear();
    }
    lastVisible_ = visible;
}

// Final: disposed_ turns later mounts into no-ops. No disappear is sent from here; on a pop, the
// navigator tells its observers before it disposes the route. Clearing mounted_ also silences
// callbacks still waiting.
void PageLifecycle::lifecycleDispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    if (observer_)
        observer_->unsubscribe(this);
    if (route_)
        AppNavigator::unsubscribeHostReturn(route_, this);
    if (bridgedRoute_ && bridgeObserver_ && bridge_)
        bridgeObserver_->unsubscribe(bridge_.get());
    if (visibilityScope_)
        visibilityScope_->dependants_.removeAll(this);
    observer_ = nullptr;
    bridgeObserver_ = nullptr;
    mounted_ = false;
}

// appeared_ lets several sources report the same return while the page hears one appear per
// disappear.
void PageLifecycle::notifyAppear()
{
    if (!mounted_ || !isShownForLifecycle() || appeared_)
        return;
    appeared_ = true;
    viewWillAppear();
}

void PageLifecycle::notifyDisappear()
{
    if (!appeared_)
        return;
    // Cleared even when the page is not mounted, so that a later appear is not swallowed; only the
    // hook needs a mounted page.
    appeared_ = false;
    if (mounted_)
        viewWillDisappear();
}

void PageLifecycle::scheduleFirstAppear()
{
    if (appearedOnce_ || firstAppearScheduled_)
        return;
    firstAppearScheduled_ = true;
    // The callback may outlive the page, so it checks this token before touching any member.
    std::weak_ptr<bool> alive = alive_;
    FrameScheduler::instance().addPostFrameCallback([this, alive] {
        if (alive.expired() || !*alive.lock())
            return;
        firstAppearScheduled_ = false;
        // Things may have changed since scheduling. If B covers A before the frame ends, A finds
        // itself not current and appearedOnce_ stays false, so popping B schedules A's first
        // appear again.
        if (!mounted_ || appearedOnce_ || LifecycleVisibility::of(host_) == false)
            return;
        if (isCurrentRoute()) {
            appearedOnce_ = true;
            notifyAppear();
        }
    });
}

void PageLifecycle::appearOrFirst()
{
    if (!mounted_ || !isShownForLifecycle() || !isCurrentRoute())
        return;
    if (appearedOnce_)
        notifyAppear();
    else
        scheduleFirstAppear();
}

void PageLifecycle::didPush()
{
    scheduleFirstAppear();
}

void PageLifecycle::didPushNext()
{
    // A page in a hidden scope was told to disappear when the scope hid, so it is left alone here.
    if (mounted_ && isShownForLifecycle())
        notifyDisappear();
}

void PageLifecycle::didPop()
{
    if (mounted_ && isShownForLifecycle())
        notifyDisappear();
}

void PageLifecycle::didPopNext()
{
    if (!AppNavigator::isBatchPopRunning()) {
        appearOrFirst();
        return;
    }
    // A page uncovered midway through a batch may be popped next, so the decision waits for the
    // end, where appearOrFirst checks again that it is mounted, shown and current.
    std::weak_ptr<bool> alive = alive_;
    AppNavigator::deferUntilBatchPopEnds([this, alive] {
        if (alive.expired())
            return;
        if (!bridgedRoute_ || bridgedRoute_->isActive())
            appearOrFirst();
    });
}

void PageLifecycle::didHostOriginReturn()
{
    if (!AppNavigator::isBatchPopRunning()) {
        hostOriginReturnAppear();
        return;
    }
    // Several returns within one batch collapse into a single appear.
    if (hostReturnPending_)
        return;
    hostReturnPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    AppNavigator::deferUntilBatchPopEnds([this, alive] {
        if (alive.expired())
            return;
        hostReturnPending_ = false;
        // Only a page still covered on an active route is handled here; one that ends the batch as
        // current is left to didPopNext.
        if (route_ && route_->isActive() && !route_->isCurrent())
            hostOriginReturnAppear();
    });
}

void PageLifecycle::hostOriginReturnAppear()
{
    // Deliberately no appeared check: the page never left the screen beside the pane.
    if (mounted_ && isShownForLifecycle() && appearedOnce_)
        viewWillAppear();
}

void PageLifecycle::didBridgePushNext()
{
    // Only the page on top of its own inner stack reacts; those beneath it already disappeared
    // when they were covered.
    if (AppNavigator::shouldBridgePaneLifecycle(bridgedRoute_) && mounted_ && isShownForLifecycle() && isCurrentRoute())
        notifyDisappear();
}

void PageLifecycle::didBridgePopNext()
{
    if (!AppNavigator::shouldBridgePaneLifecycle(bridgedRoute_))
        return;
    if (!AppNavigator::isBatchPopRunning()) {
        appearOrFirst();
        return;
    }
    // The route is remembered so that a page bridged to a different route by the end of the batch
    // ignores this return.
    QPointer<Route> captured = bridgedRoute_;
    std::weak_ptr<bool> alive = alive_;
    AppNavigator::deferUntilBatchPopEnds([this, alive, captured] {
        if (alive.expired() || !captured)
            return;
        if (captured == bridgedRoute_ && captured->isCurrent())
            appearOrFirst();
    });
}

void PageLifecycle::didBridgePop()
{
    // Unlike the other two bridge events, this one does not ask shouldBridgePaneLifecycle: popping
    // the outer route takes the inner page with it.
    if (mounted_ && isShownForLifecycle() && isCurrentRoute())
        notifyDisappear();
}
