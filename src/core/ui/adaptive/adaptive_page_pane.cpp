/*
 * Runs a detail pane with a navigator of its own inside a route of the root navigator: beside the
 * host page on wide windows, over it on others. A shared handle is the outside's access to the
 * pane; the view attaches its callbacks to it and removes them on destruction. The nested stack
 * rests on an empty sentinel route, and an observer follows which route above it is the detail.
 * When the detail is popped down to the sentinel, its result closes the root route.
 */
#include "core/ui/adaptive/adaptive_page_pane.h"

#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/route_view.h"

#include <QResizeEvent>

#include <algorithm>

// ---- handle ------------------------------------------------------------------------------

AdaptivePagePaneHandle::AdaptivePagePaneHandle(AppPage* page, std::function<void()> onDetailSubpageReturn)
    : page_(page), onDetailSubpageReturn_(std::move(onDetailSubpageReturn))
{}

// A page without a parent was not taken over by any widget, so the handle still has to delete it.
AdaptivePagePaneHandle::~AdaptivePagePaneHandle()
{
    if (page_ && !page_->parent())
        delete page_.data();
}

void AdaptivePagePaneHandle::attachRoute(Navigator* root, Route* paneRoute)
{
    rootNavigator_ = root;
    paneRoute_ = paneRoute;
}

QCoro::Task<PageResultValue> AdaptivePagePaneHandle::closed() const
{
    // With nothing to wait for, the task gets a completion that is already done with an empty
    // result, so a caller does not hang.
    if (!closing_)
        return RouteCompletion::wait([] {
            auto done = std::make_shared<RouteCompletion>();
            done->complete({});
            return done;
        }());
    return RouteCompletion::wait(closing_);
}

bool AdaptivePagePaneHandle::isRouteActive() const
{
    return paneRoute_ && paneRoute_->isActive();
}

bool AdaptivePagePaneHandle::isRootRouteCurrent() const
{
    return paneRoute_ && rootNavigator_ && rootNavigator_->top() == paneRoute_;
}

std::optional<QCoro::Task<PageResultValue>> AdaptivePagePaneHandle::pushPopup(AppPage* page)
{
    // No route is made in this case, so the page stays with the caller.
    if (!nestedNavigator_ || !isRouteActive() || !isRootRouteCurrent())
        return std::nullopt;
    auto* route = new Route(RouteKind::popup, page->routeName(), page);
    route->setFrame(RouteFrame::popup);
    route->setBarrierAlpha(0.54);
    route->setBarrierDismissible(true);
    route->setBindsEscape(true);
    nestedNavigator_->push(route);
    return route->result();
}

// pop takes whatever is on top, so the pane's route must be the top one, or another route would
// receive this result.
bool AdaptivePagePaneHandle::close(const PageResultValue& result)
{
    if (!paneRoute_ || !rootNavigator_ || rootNavigator_->top() != paneRoute_)
        return false;
    rootNavigator_->pop(result);
    return true;
}

// The page is stored before the view is asked. Before the view has its sentinel the callback
// returns false, yet installNavigator will still pick up the stored page.
bool AdaptivePagePaneHandle::replacePage(AppPage* page)
{
    if (page_ && page_ != page && !page_->parent())
        delete page_.data();
    page_ = page;
    if (replaceCallback_)
        return replaceCallback_(page);
    return true;
}

// The pointer is kept after handing it out, which lets currentPageName fall back on it while no
// observer is attached.
AppPage* AdaptivePagePaneHandle::takePage()
{
    return page_;
}

bool AdaptivePagePaneHandle::hasRouteNamed(const QString& name) const
{
    return observer_ && observer_->containsRouteNamed(name);
}

bool AdaptivePagePaneHandle::isDetailRouteCurrent() const
{
    return observer_ && observer_->isDetailRouteCurrent();
}

void AdaptivePagePaneHandle::notifyDetailSubpageReturn()
{
    if (twoPaneVisibleCallback_ && twoPaneVisibleCallback_() && onDetailSubpageReturn_)
        onDetailSubpageReturn_();
}

QString AdaptivePagePaneHandle::currentPageName() const
{
    if (observer_)
        return observer_->currentPageName();
    return page_ ? page_->routeName() : QString();
}

bool AdaptivePagePaneHandle::popTo(const QString& name)
{
    // Inside a batch the observer puts off its report of a return to the detail, so passing over
    // the detail on the way down does not trigger it.
    return AppNavigator::runBatchPop([&] {
        if (!hasRouteNamed(name))
            return false;
        // Routes lying over the pane on the root navigator go first; only then is the nested stack
        // unwound.
        if (rootNavigator_ && paneRoute_ && !isRootRouteCurrent())
            rootNavigator_->popUntil([this](Route* r) { return r == paneRoute_; });
        if (!nestedNavigator_)
            return false;
        // The first route ends the unwinding in any case, so the sentinel stays.
        nestedNavigator_->popUntil([&](Route* r) { return r->name() == name || r->isFirst(); });
        return true;
    });
}

void AdaptivePagePaneHandle::attachPane(AdaptivePagePane* view, std::function<bool(AppPage*)> replace,
                                        std::function<bool()> twoPaneVisible)
{
    paneView_ = view;
    replaceCallback_ = std::move(replace);
    twoPaneVisibleCallback_ = std::move(twoPaneVisible);
}

// When another view has attached in the meantime, the old one's late detach must not clear the
// newer callbacks.
void AdaptivePagePaneHandle::detachPane(const AdaptivePagePane* view)
{
    if (view && paneView_ && paneView_ != view)
        return;
    paneView_ = nullptr;
    replaceCallback_ = nullptr;
    twoPaneVisibleCallback_ = nullptr;
}

void AdaptivePagePaneHandle::attachNavigator(Navigator* navigator, PaneNavigatorObserver* observer)
{
    nestedNavigator_ = navigator;
    observer_ = observer;
}

std::shared_ptr<AdaptivePagePaneHandle> AdaptivePagePaneScope::maybeHandleOf(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        // The route's scope is looked at on the way up, so the nearest carrier of a handle wins,
        // be it a route or the pane itself.
        if (auto* view = qobject_cast<const RouteView*>(w); view && view->route() && view->route()->paneScope())
            return view->route()->paneScope();
        if (auto* pane = qobject_cast<const AdaptivePagePane*>(w))
            return pane->handle();
    }
    return nullptr;
}

Route* createAdaptivePaneSubroute(AppPage* page, const std::shared_ptr<AdaptivePagePaneHandle>& handle)
{
    auto* route = new Route(RouteKind::page, page->routeName(), page);
    route->setPaneScope(handle);
    return route;
}

// ---- nested navigator observer ---------------------------------------------------------------

void PaneNavigatorObserver::didPush(Route* route, Route* previousRoute)
{
    PageRouteObserver::didPush(route, previousRoute);
    routes_.append(route);
    // The detail is recognised in three ways: pushed right over the sentinel, second in the list
    // while none is known, or announced by replacePage. The last is needed because a replacement
    // is pushed over the old routes, not directly over the sentinel.
    const bool aboveSentinel = previousRoute && previousRoute->name() == AdaptivePagePaneHandle::kSentinelName;
    const bool firstOverSentinel = !detailRoute_ && routes_.size() == 2 && routes_.first()
        && routes_.first()->name() == AdaptivePagePaneHandle::kSentinelName;
    if (aboveSentinel || firstOverSentinel || (pendingReplacement_ && route == pendingReplacement_)) {
        detailRoute_ = route;
        pendingReplacement_ = nullptr;
    }
    attachNavigator();
}

void PaneNavigatorObserver::didPop(Route* route, Route* previousRoute)
{
    PageRouteObserver::didPop(route, previousRoute);
    routes_.removeAll(route);
    QPointer<AdaptivePagePane> pane = pane_;
    // Only a page popped straight onto the detail counts as a return, and only while no root route
    // covers the pane.
    if (route && route->isPageRoute() && previousRoute && previousRoute == detailRoute_
        && pane_->handle()->isRootRouteCurrent()) {
        if (!AppNavigator::isBatchPopRunning()) {
            pane_->onDetailSubpageReturn();
        } else {
            QPointer<Route> captured = detailRoute_;
            // By the end of the batch the detail may be gone, replaced or covered, so everything
            // is checked again. The pane comes first, because it owns this observer.
            AppNavigator::deferUntilBatchPopEnds([this, pane, captured] {
                if (!pane || !captured || captured != detailRoute_)
                    return;
                if (isDetailRouteCurrent() && pane->handle()->isRootRouteCurrent())
                    pane->onDetailSubpageReturn();
            });
        }
    }
    pane_->onRoutePopped(route, previousRoute);
    AppNavigator::updatePresencePage();
}

// A removed route leaves the bookkeeping without reporting a return or closing the pane, unlike a
// popped one.
void PaneNavigatorObserver::didRemove(Route* route, Route*)
{
    routes_.removeAll(route);
    if (route == detailRoute_)
        detailRoute_ = nullptr;
    AppNavigator::updatePresencePage();
}

void PaneNavigatorObserver::didReplace(Route* newRoute, Route* oldRoute)
{
    const int index = routes_.indexOf(oldRoute);
    if (index >= 0) {
        // The new route takes the old one's index, and with it the role of detail if the old one
        // held it.
        routes_[index] = newRoute;
        if (oldRoute == detailRoute_)
            detailRoute_ = newRoute;
    }
    attachNavigator();
}

void PaneNavigatorObserver::attachNavigator()
{
    if (navigator())
        pane_->handle()->attachNavigator(navigator(), this);
    AppNavigator::updatePresencePage();
}

QString PaneNavigatorObserver::currentPageName() const
{
    // Searched from the top down, passing over destroyed routes, unnamed ones and the sentinel; an
    // empty name means nothing else is there.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if (!*it)
            continue;
        const QString& name = (*it)->name();
        if (!name.isEmpty() && name != AdaptivePagePaneHandle::kSentinelName)
            return name;
    }
    return {};
}

bool PaneNavigatorObserver::containsRouteNamed(const QString& name) const
{
    return std::any_of(routes_.begin(), routes_.end(),
                       [&](const QPointer<Route>& r) { return r && r->name() == name; });
}

bool PaneNavigatorObserver::isDetailRouteCurrent() const
{
    return detailRoute_ && !routes_.isEmpty() && routes_.last() == detailRoute_;
}

// ---- pane view -------------------------------------------------------------------------------

AdaptivePagePane::AdaptivePagePane(std::shared_ptr<AdaptivePagePaneHandle> handle, AdaptivePaneOptions options,
                                   QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)), options_(std::move(options))
{
    setObjectName(QStringLiteral("AdaptivePagePane"));
    divider_ = new QWidget(this);
    divider_->setObjectName(QStringLiteral("AdaptivePagePane.divider"));
    divider_->setAutoFillBackground(true);
    QPalette dividerPalette = divider_->palette();
    dividerPalette.setColor(QPalette::Window, palette().color(QPalette::Mid));
    divider_->setPalette(dividerPalette);
    navigator_ = new Navigator(this);
    navigator_->setObjectName(QStringLiteral("AdaptivePagePane.navigator"));
    navigator_->setAutoFillBackground(true);
    observer_ = std::make_unique<PaneNavigatorObserver>(this);
    navigator_->addObserver(observer_.get());
    // The handle is shared and may outlive this view. Its callbacks hold only a weak token, and
    // once that has expired they answer false without touching the view.
    std::weak_ptr<bool> alive = alive_;
    handle_->attachPane(
        this, [this, alive](AppPage* page) { return !alive.expired() && replacePage(page); },
        [this, alive] { return !alive.expired() && isTwoPaneVisible(); });
}

AdaptivePagePane::~AdaptivePagePane()
{
    *alive_ = false;
    // The order matters: the handle lets go first, then the observer is removed so the navigator's
    // teardown cannot call into it. The navigator is deleted here because Qt would delete it as a
    // child only after observer_ is gone.
    handle_->detachPane(this);
    navigator_->removeObserver(observer_.get());
    delete navigator_;
    navigator_ = nullptr;
}

void AdaptivePagePane::installNavigator()
{
    // A sentinel shows that the stack has been set up, so a repeated call changes nothing.
    if (sentinel_)
        return;
    auto* sentinel =
        new Route(RouteKind::page, QString::fromLatin1(AdaptivePagePaneHandle::kSentinelName), new QWidget);
    sentinel_ = sentinel;
    QList<Route*> initial{sentinel};
    if (AppPage* page = handle_->takePage())
        initial.append(createAdaptivePaneSubroute(page, handle_));
    navigator_->setInitialRoutes(initial);
    navigator_->installInitialRoutes();
}

// One pixel is the divider's. With W = 1000 and 360 leading, 639 remain; a minimum trailing width
// of 700 raises that to 700 and leaves 1000 - 700 - 1 = 299 leading.
double AdaptivePagePane::leadingWidthFor(double W, WindowClass windowClass, const AdaptivePaneOptions& options)
{
    double leading;
    if (options.leadingFraction)
        leading = W * *options.leadingFraction;
    else if (windowClass == WindowClass::large)
        leading = options.largeLeadingWidth.value_or(400);
    else
        leading = options.expandedLeadingWidth.value_or(360);
    if (options.minTrailingWidth || options.maxTrailingWidth) {
        const double limit = std::clamp(W - 1, 0.0, std::max(W, 0.0));
        const double low = std::clamp(options.minTrailingWidth.value_or(0), 0.0, limit);
        const double high = std::clamp(options.maxTrailingWidth.value_or(limit), 0.0, limit);
        // std::clamp needs ordered bounds, so the upper one is lifted to low; where minimum and
        // maximum conflict, the minimum wins.
        const double trailing = std::clamp(W - leading - 1, low, std::max(low, high));
        leading = W - trailing - 1;
    }
    return leading;
}

QRect AdaptivePagePane::paneGeometry() const
{
    return navigator_->geometry();
}

// Answers from the last layout, so it is false until the first one has run.
bool AdaptivePagePane::isTwoPaneVisible() const
{
    return lastWindowClass_ && lastWindowClass_->isWide();
}

void AdaptivePagePane::relayout()
{
    const WindowClass windowClass = WindowClass::of(this);
    const int W = width(), H = height();
    QWidget* routeView = nullptr;
    // The route's view is masked too, but only when this pane is the route's whole content;
    // otherwise the view holds more than the pane.
    if (Route* route = Route::of(this); route && route->view() && route->content() == this)
        routeView = route->view();
    if (windowClass.isWide()) {
        const int leading = int(leadingWidthFor(W, windowClass, options_));
        // At W = 1000 and leading 360 the divider sits at 360 and the navigator runs from 361 over
        // 639 pixels to the edge.
        divider_->setGeometry(leading, 0, 1, H);
        divider_->show();
        navigator_->setGeometry(leading + 1, 0, std::max(0, W - leading - 1), H);
        // Nothing is drawn or caught left of the divider: the host page shows and stays usable.
        setMask(QRegion(leading, 0, std::max(0, W - leading), H));
        if (routeView)
            routeView->setMask(QRegion(leading, 0, std::max(0, W - leading), H));
    } else {
        divider_->hide();
        navigator_->setGeometry(0, 0, W, H);
        clearMask();
        if (routeView)
            routeView->clearMask();
    }
    // The first layout has nothing to compare with and notifies no one. Later changes wait for the
    // end of the frame, and the pending flag merges several into one.
    if (lastWindowClass_ && *lastWindowClass_ != windowClass && !windowClassNotificationPending_) {
        windowClassNotificationPending_ = true;
        std::weak_ptr<bool> alive = alive_;
        FrameScheduler::instance().addPostFrameCallback([this, alive] {
            if (alive.expired())
                return;
            windowClassNotificationPending_ = false;
            if (auto* route = qobject_cast<AdaptivePagePaneRoute*>(Route::of(this)))
                route->notifyWindowClassChanged();
        });
    }
    lastWindowClass_ = windowClass;
}

void AdaptivePagePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool AdaptivePagePane::replacePage(AppPage* page)
{
    // Without an active sentinel there is nothing to put the page on; the handle keeps it in page_
    // regardless.
    if (!sentinel_ || !sentinel_->isActive())
        return false;
    Route* route = createAdaptivePaneSubroute(page, handle_);
    // Must come before the push, because didPush compares the arriving route with the announced
    // one.
    observer_->expectReplacement(route);
    Route* sentinel = sentinel_;
    // Everything above the sentinel goes, the old detail together with its subpages.
    navigator_->pushAndRemoveUntil(route, [sentinel](Route* r) { return r == sentinel; });
    return true;
}

PageRouteObserver* AdaptivePagePane::lifecycleRouteObserver() const
{
    return observer_.get();
}

PageRouteObserver* AdaptivePagePane::lifecycleBridgeObserver() const
{
    return AppNavigator::routeObserver();
}

Route* AdaptivePagePane::lifecycleBridgedRoute() const
{
    Route* route = Route::of(this);
    return route && route->isPageRoute() ? route : nullptr;
}

void AdaptivePagePane::onRoutePopped(Route* route, Route* previousRoute)
{
    // Popping any route that does not uncover the sentinel leaves the pane open.
    if (!previousRoute || previousRoute != sentinel_)
        return;
    // The pane's first page went: close the pane with its result once that result is known.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<AdaptivePagePaneHandle> handle = handle_;
    // The callback holds only weak references, so waiting for the result keeps neither the view
    // nor the handle alive. close then does nothing if another root route has come on top.
    route->completion()->onDone([alive, handle](const PageResultValue& result) {
        if (alive.expired())
            return;
        if (auto h = handle.lock())
            h->close(result);
    });
}

void AdaptivePagePane::onDetailSubpageReturn()
{
    handle_->notifyDetailSubpageReturn();
}

// ---- the two-pane route ----------------------------------------------------------------------

AdaptivePagePaneRoute::AdaptivePagePaneRoute(QString name, AdaptivePagePane* pane, bool initialOpaque)
    : Route(RouteKind::adaptivePane, std::move(name), pane), pane_(pane), initialOpaque_(initialOpaque)
{
    // The nested stack is filled only once this route is installed, and only if the pane still
    // exists.
    setOnInstalled([this] {
        if (pane_)
            pane_->installNavigator();
    });
}

// On a wide window the route is not opaque, since the host page stays visible beside the pane.
// Before a navigator is set there is no window class to ask, so the constructor's value stands in.
bool AdaptivePagePaneRoute::opaque() const
{
    if (!navigator())
        return initialOpaque_;
    return !WindowClass::of(navigator()).isWide();
}

void AdaptivePagePaneRoute::notifyWindowClassChanged()
{
    // A new window class can flip opaque(), so the navigator has to work out again which routes
    // are shown.
    if (navigator())
        navigator()->updateRouteVisibility();
}

std::shared_ptr<AdaptivePagePaneHandle> AdaptivePagePaneRoute::handle() const
{
    return pane_ ? pane_->handle() : nullptr;
}
