/*
 * Drives page navigation over one installed root navigator and the nested navigators of panes. A
 * push picks the navigator and the kind of route from the widget it starts from, and returns a
 * task for the page's result. Pops that may remove several routes run as a batch, and work given
 * to deferUntilBatchPopEnds waits for the outermost batch to end. The observers added by install()
 * follow the root's routes; popTo, the host lookup and the presence name read the stack from them.
 * The static methods share one NavigatorState, so install() has to run before pages are pushed on
 * the root.
 */
#include "core/app/app_navigator.h"

#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_view.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

namespace {

struct HostReturnEntry
{
    // Compared as an identity only, never dereferenced.
    const void* owner;
    std::function<void()> callback;
};

struct NavigatorState
{
    // Turns null when the navigator is destroyed, so state() then reports no root.
    QPointer<Navigator> root;
    OriginAwarePageRouteObserver routeObserver;
    RouteStackObserver stackObserver;
    QList<std::shared_ptr<AdaptivePagePaneHandle>> adaptivePanes;
    // Panes whose return check is already queued; the strong reference keeps a handle alive until
    // that check runs.
    QList<std::shared_ptr<AdaptivePagePaneHandle>> pendingBusinessReturns;
    QHash<Route*, QList<HostReturnEntry>> hostReturnListeners;
    std::vector<std::function<void()>> batchPopDeferred;
    int batchPopDepth = 0;
    TextNotifier presencePage;
    // Reported in place of MainTabsPage when that route decides the presence name.
    QString tabPageName;
    bool presenceUpdateScheduled = false;
};

NavigatorState& navigatorState()
{
    // Never deleted, so the observers and the notifier stay valid for widgets destroyed while the
    // process exits.
    static NavigatorState* state = new NavigatorState;
    return *state;
}

const QString kMainTabsPage = QStringLiteral("MainTabsPage");

} // namespace

void AppNavigator::install(Navigator* root)
{
    auto& s = navigatorState();
    // Going on with the same root would remove and add both observers again for nothing.
    if (s.root == root)
        return;
    if (s.root) {
        s.root->removeObserver(&s.routeObserver);
        s.root->removeObserver(&s.stackObserver);
    }
    s.root = root;
    root->addObserver(&s.routeObserver);
    root->addObserver(&s.stackObserver);
}

Navigator* AppNavigator::state()
{
    return navigatorState().root;
}

OriginAwarePageRouteObserver* AppNavigator::routeObserver()
{
    return &navigatorState().routeObserver;
}

RouteStackObserver* AppNavigator::stackObserver()
{
    return &navigatorState().stackObserver;
}

Navigator* AppNavigator::requireRoot()
{
    Navigator* root = navigatorState().root;
    if (!root)
        throw std::logic_error("AppNavigator used before the root navigator was installed");
    return root;
}

QCoro::Task<PageResultValue> AppNavigator::pushRoute(Navigator* navigator, Route* route)
{
    // A plain function, not a coroutine, like the push methods that call it: the route is pushed
    // before the call returns, even if the caller drops the task, and a missing root throws from
    // the call itself.
    navigator->push(route);
    return route->result();
}

// ---- pushing -------------------------------------------------------------------------------

QCoro::Task<PageResultValue> AppNavigator::push(AppPage* page, QWidget* context)
{
    if (!context)
        return pushRoute(requireRoot(),
                         [&] { return new Route(RouteKind::hostOriginPage, page->routeName(), page); }());
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        navigator = requireRoot();
    // In a nested navigator inside a pane, the page becomes a subroute of that pane. Without a
    // pane handle it is an ordinary page route on the navigator found.
    if (navigator != state()) {
        if (auto handle = AdaptivePagePaneScope::maybeHandleOf(context))
            return pushRoute(navigator, createAdaptivePaneSubroute(page, handle));
    }
    auto* route = new Route(RouteKind::hostOriginPage, page->routeName(), page);
    route->setHostRoute(hostRouteCoveredByPane(context));
    return pushRoute(navigator, route);
}

QCoro::Task<PageResultValue> AppNavigator::pushFrom(AppPage* page, QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        navigator = requireRoot();
    // Unlike push(), this uses the pane around the context even when the nearest navigator is the
    // root one.
    if (auto handle = AdaptivePagePaneScope::maybeHandleOf(context))
        return pushRoute(navigator, createAdaptivePaneSubroute(page, handle));
    auto* route = new Route(RouteKind::hostOriginPage, page->routeName(), page);
    route->setHostRoute(hostRouteCoveredByPane(context));
    return pushRoute(navigator, route);
}

QCoro::Task<PageResultValue> AppNavigator::pushCupertinoFrom(AppPage* page, QWidget* context)
{
    Navigator* root = requireRoot();
    // The name is fixed and not taken from the page, so popTo finds this route as DIYScanPage
    // whatever page it shows.
    auto* route = new Route(RouteKind::hostOriginCupertino, QStringLiteral("DIYScanPage"), page);
    route->setHostRoute(hostRouteCoveredByPane(context));
    return pushRoute(root, route);
}

QCoro::Task<PageResultValue> AppNavigator::pushAdaptive(AppPage* page, PresentKind kind, bool barrierDismissible,
                                                        QWidget* origin)
{
    Navigator* root = requireRoot();
    const WindowClass windowClass = WindowClass::of(root);
    std::shared_ptr<AdaptivePagePaneHandle> pane;
    Route* host = nullptr;
    if (origin) {
        pane = AdaptivePagePaneScope::maybeHandleOf(origin);
        host = hostRouteCoveredByPane(origin);
    }
    // In a compact window every kind becomes a full page, and barrierDismissible has no effect.
    if (windowClass == WindowClass::compact || kind == PresentKind::full) {
        auto* route = new Route(RouteKind::hostOriginPage, page->routeName(), page);
        route->setHostRoute(host);
        return pushRoute(root, route);
    }
    if (kind == PresentKind::bottomSheet) {
        auto* route = new Route(RouteKind::bottomSheet, page->routeName(), page);
        // recomputePresencePage accepts a route with this flag even if it is not a page route, so
        // the sheet's name can be reported.
        route->setCountsAsPresencePage(true);
        route->setFrame(RouteFrame::sheet);
        route->setBarrierAlpha(0.54);
        route->setBarrierDismissible(barrierDismissible);
        route->setPresentation(AdaptivePresentation::sheet);
        return pushRoute(root, route);
    }
    auto* route = new Route(RouteKind::adaptivePresentation, page->routeName(), page);
    route->setHostRoute(host);
    // shouldBridgePaneLifecycle compares this with the pane it is asked about; an origin outside
    // any pane leaves it null.
    route->setOwningPane(pane);
    route->setBarrierDismissible(barrierDismissible);
    route->setBarrierAlpha(0.32);
    route->setBindsEscape(true);
    // A side panel needs a large window. In a window that is neither compact nor large,
    // PresentKind::side falls to the branch below and becomes a dialog at most 560 wide; only
    // largeDialog gets 720.
    if (kind == PresentKind::side && windowClass == WindowClass::large) {
        route->setFrame(RouteFrame::side);
        route->setPresentation(AdaptivePresentation::side);
    } else {
        route->setFrame(RouteFrame::dialog);
        route->setMaxFrameWidth(kind == PresentKind::largeDialog ? 720 : 560);
        route->setPresentation(AdaptivePresentation::dialog);
    }
    return pushRoute(root, route);
}

std::shared_ptr<AdaptivePagePaneHandle> AppNavigator::pushAdaptivePane(AppPage* page, AdaptivePaneOptions options)
{
    Navigator* root = requireRoot();
    auto handle = std::make_shared<AdaptivePagePaneHandle>(page, options.onDetailSubpageReturn);
    const QString name = page->routeName();
    auto* pane = new AdaptivePagePane(handle, options);
    auto* route = new AdaptivePagePaneRoute(name, pane, !WindowClass::of(root).isWide());
    handle->attachRoute(root, route);
    // Listed before the push, so code that runs during the push already finds the pane.
    navigatorState().adaptivePanes.append(handle);
    handle->setClosed(route->completion());
    // The handle has been given the route's completion, so a strong capture in the completion's
    // callback could make the two keep each other alive.
    std::weak_ptr<AdaptivePagePaneHandle> weak = handle;
    route->completion()->onDone([weak](const PageResultValue&) {
        if (auto h = weak.lock())
            navigatorState().adaptivePanes.removeAll(h);
    });
    root->push(route);
    return handle;
}

void AppNavigator::setRoot(AppPage* page)
{
    Navigator* root = state();
    if (!root) {
        // This method owns the page it is given, so without a navigator to take it the page is
        // deleted here.
        delete page;
        return;
    }
    auto* route = new Route(RouteKind::page, page->routeName(), page);
    // No route satisfies the predicate, so all the old ones go and the new page is left alone on
    // the stack.
    root->pushAndRemoveUntil(route, [](Route*) { return false; });
}

// ---- popping -------------------------------------------------------------------------------

bool AppNavigator::pop(QWidget* context, const PageResultValue& result)
{
    Navigator* navigator = Navigator::of(context);
    return navigator && navigator->maybePop(result);
}

void AppNavigator::popUntil(const std::function<bool(Route*)>& predicate, QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        return;
    runBatchPop([&] { navigator->popUntil(predicate); });
}

void AppNavigator::popCount(QWidget* context)
{
    int calls = 0;
    // Pops at most two routes, with the predicate asked once per route from the top. With A, B, C,
    // D and D on top, D is call 1 and C is call 2, both popped; B is call 3 and stays. With only A
    // and B, B goes and A stays because it is the first.
    popUntil(
        [&calls](Route* route) {
            ++calls;
            return calls > 2 || route->isFirst();
        },
        context);
}

bool AppNavigator::popTo(const QString& name)
{
    return runBatchPop([&] {
        // A copy, since a pane whose route completes is removed from the shared list while the
        // pops run.
        const auto panes = navigatorState().adaptivePanes;
        for (auto it = panes.rbegin(); it != panes.rend(); ++it) {
            const auto& pane = *it;
            if (!pane->isRouteActive())
                continue;
            if (pane->hasRouteNamed(name))
                return pane->popTo(name);
            // Only the newest active pane is asked; if it lacks the name, the search moves to the
            // root stack and not to older panes.
            break;
        }
        // Checked before popping, so an unknown name leaves the stack as it is instead of
        // unwinding it to the first route.
        if (!stackObserver()->names().contains(name))
            return false;
        // The topmost route of that name wins. If it is already on top nothing is popped, and the
        // result is still true.
        if (Navigator* root = state())
            root->popUntil([&](Route* r) { return r->name() == name || r->isFirst(); });
        return true;
    });
}

void AppNavigator::popToRoot()
{
    Navigator* root = state();
    if (!root)
        return;
    runBatchPop([&] { root->popUntil([](Route* r) { return r->isFirst(); }); });
}

// ---- batch pops ----------------------------------------------------------------------------

void AppNavigator::beginBatchPop()
{
    ++navigatorState().batchPopDepth;
}

void AppNavigator::endBatchPop()
{
    // Batches nest, and only the end that brings the depth back to 0 runs the deferred work. Each
    // end must match one begin: an extra one would make the depth negative, and the next batch
    // would not defer.
    if (--navigatorState().batchPopDepth == 0)
        flushBatchPopDeferred();
}

void AppNavigator::flushBatchPopDeferred()
{
    auto& deferred = navigatorState().batchPopDeferred;
    while (!deferred.empty()) {
        // Moved out before running, because a callback may start a batch pop of its own, which
        // appends to the shared vector and flushes it in a nested call. Iterating over the shared
        // vector itself would then be invalid.
        auto batch = std::move(deferred);
        deferred.clear();
        for (auto& callback : batch)
            callback();
    }
}

void AppNavigator::deferUntilBatchPopEnds(std::function<void()> callback)
{
    if (navigatorState().batchPopDepth > 0)
        navigatorState().batchPopDeferred.push_back(std::move(callback));
    else
        callback();
}

bool AppNavigator::isBatchPopRunning()
{
    return navigatorState().batchPopDepth > 0;
}

int AppNavigator::batchPopDepth()
{
    return navigatorState().batchPopDepth;
}

// ---- host returns --------------------------------------------------------------------------

void AppNavigator::subscribeHostReturn(Route* route, const void* owner, std::function<void()> callback)
{
    auto& list = navigatorState().hostReturnListeners[route];
    // One entry per owner and route: a repeated subscription keeps the first callback and drops
    // the new one.
    for (const auto& entry : list)
        if (entry.owner == owner)
            return;
    list.append({owner, std::move(callback)});
}

void AppNavigator::unsubscribeHostReturn(Route* route, const void* owner)
{
    auto& listeners = navigatorState().hostReturnListeners;
    auto it = listeners.find(route);
    if (it == listeners.end())
        return;
    it->removeIf([owner](const HostReturnEntry& e) { return e.owner == owner; });
    // Empty lists are removed so that the map does not keep a route's pointer as a key after its
    // last listener has left.
    if (it->isEmpty())
        listeners.erase(it);
}

void AppNavigator::notifyHostReturn(Route* route)
{
    // Callbacks may subscribe or unsubscribe, so the loop runs over a copy; an entry removed
    // meanwhile is still called in this round. value() gives an empty list for an unknown route
    // without adding a key.
    const auto copy = navigatorState().hostReturnListeners.value(route);
    for (const auto& entry : copy)
        entry.callback();
}

Route* AppNavigator::hostRouteCoveredByPane(QWidget* context)
{
    // A widget inside a pane has no host: its own pane does not cover it.
    if (!context || AdaptivePagePaneScope::maybeHandleOf(context))
        return nullptr;
    Route* route = Route::of(context);
    if (!route || !route->isPageRoute() || !route->isActive())
        return nullptr;
    const int i = stackObserver()->indexOf(route);
    if (i < 0)
        return nullptr;
    for (const auto& pane : std::as_const(navigatorState().adaptivePanes)) {
        if (!pane->isRouteActive() || !pane->paneView() || !pane->paneView()->isTwoPaneVisible())
            continue;
        // The pane must lie directly above the context's route and show both halves. With the
        // route at index 2, a pane at 3 makes it the host; a pane at 4, with another route between
        // them, does not.
        if (stackObserver()->indexOf(pane->paneRoute()) == i + 1)
            return route;
    }
    return nullptr;
}

bool AppNavigator::isAdaptivePopup(const QWidget* context)
{
    return RouteView::isInPresentedRoute(context);
}

bool AppNavigator::shouldBridgePaneLifecycle(Route* bridgedRoute)
{
    Route* delivering = routeObserver()->delivering();
    if (!delivering)
        return true;
    // A route that carries a host route is not bridged to any pane.
    if (delivering->isHostOrigin() && delivering->hostRoute())
        return false;
    if (auto* paneRoute = qobject_cast<AdaptivePagePaneRoute*>(bridgedRoute)) {
        // A dialog or side panel is bridged only to the pane it was opened from; one opened
        // outside any pane has a null owner and matches none.
        if (delivering->kind() == RouteKind::adaptivePresentation && delivering->owningPane() != paneRoute->handle())
            return false;
    }
    return true;
}

// ---- presence ------------------------------------------------------------------------------

TextNotifier* AppNavigator::presencePage()
{
    return &navigatorState().presencePage;
}

bool AppNavigator::isPresenceName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_.]{0,127}$"));
    // In the pattern $ also matches before a final line break, so "Home\n" would pass without this
    // second test. The pattern itself allows 1 to 128 characters, the first a letter.
    return pattern.match(name).hasMatch() && !name.contains(QLatin1Char('\n'));
}

void AppNavigator::updatePresencePage()
{
    auto& s = navigatorState();
    if (s.presenceUpdateScheduled)
        return;
    // Several stack changes before the next frame end in one recomputation, which sees only the
    // final stack.
    s.presenceUpdateScheduled = true;
    FrameScheduler::instance().addPostFrameCallback([] {
        // Cleared before the recomputation, so a change made by a listener of the presence page
        // can schedule another one.
        navigatorState().presenceUpdateScheduled = false;
        recomputePresencePage();
    });
}

void AppNavigator::setPresenceTabPage(const QString& pageName)
{
    navigatorState().tabPageName = pageName;
    updatePresencePage();
}

void AppNavigator::recomputePresencePage()
{
    const auto& routes = stackObserver()->routes();
    QString name;
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        Route* route = *it;
        if (!route || (!route->isPageRoute() && !route->countsAsPresencePage()))
            continue;
        name = route->name();
        for (const auto& pane : std::as_const(navigatorState().adaptivePanes))
            if (pane->paneRoute() == route) {
                // A pane's route stands for several pages, so the pane is asked which one is
                // current.
                name = pane->currentPageName();
                break;
            }
        break;
    }
    if (name == kMainTabsPage)
        name = navigatorState().tabPageName;
    else if (name == QLatin1String("/"))
        name = QStringLiteral("LoginPage");
    // An empty or malformed name keeps the last reported page. With MainTabsPage on top and no tab
    // name set yet, for example, the name is empty and nothing changes.
    if (isPresenceName(name))
        navigatorState().presencePage.setValue(name);
}

// ---- panes ---------------------------------------------------------------------------------

const QList<std::shared_ptr<AdaptivePagePaneHandle>>& AppNavigator::adaptivePanes()
{
    return navigatorState().adaptivePanes;
}

void AppNavigator::resetAdaptivePanes()
{
    // Forgets the handles only; the panes' routes are not popped, but popTo and the host lookup no
    // longer find them.
    navigatorState().adaptivePanes.clear();
}

void AppNavigator::scheduleAdaptiveBusinessPageReturnCheck(const std::shared_ptr<AdaptivePagePaneHandle>& pane)
{
    if (!pane)
        return;
    auto& pending = navigatorState().pendingBusinessReturns;
    // Several requests for one pane before the next frame lead to a single check.
    if (pending.contains(pane))
        return;
    pending.append(pane);
    std::weak_ptr<AdaptivePagePaneHandle> weak = pane;
    FrameScheduler::instance().addPostFrameCallback([weak] {
        auto handle = weak.lock();
        if (!handle)
            return;
        navigatorState().pendingBusinessReturns.removeAll(handle);
        Route* top = stackObserver()->topRoute();
        // Judged after the frame, when the stack has settled: the pane must be the top route and
        // its detail route the current one, so a return that was followed at once by another push
        // is not reported.
        if (top && top == handle->paneRoute() && top->isActive() && handle->isDetailRouteCurrent())
            handle->notifyDetailSubpageReturn();
    });
}
