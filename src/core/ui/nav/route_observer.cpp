/*
 * Turns a navigator's stack changes into calls on subscribers and into a list that mirrors the
 * stack. PageRouteObserver keeps two hashes with the same route keys: table_ holds the
 * subscribers, watch_ the connection that drops the entry when the route is destroyed.
 * OriginAwarePageRouteObserver wraps the same delivery and afterwards tells a host route that the
 * pop did not uncover directly. RouteStackObserver edits its list first and only then calls
 * AppNavigator to update presence.
 */
#include "core/ui/nav/route_observer.h"

#include "core/app/app_navigator.h"

PageRouteObserver::~PageRouteObserver()
{
    // The lambdas capture this, so a route that outlives the observer must not keep them
    // connected.
    for (const auto& connection : std::as_const(watch_))
        QObject::disconnect(connection);
}

void PageRouteObserver::subscribe(RouteAware* subscriber, Route* route)
{
    if (!route || !route->isPageRoute())
        return;
    auto& list = table_[route];
    if (list.contains(subscriber))
        return;
    list.append(subscriber);
    if (!watch_.contains(route)) {
        // The raw pointer serves only as a key here. Dropping it on destruction keeps a later
        // route at the same address from inheriting these subscribers.
        watch_.insert(route, QObject::connect(route, &QObject::destroyed, [this, route] {
                          table_.remove(route);
                          watch_.remove(route);
                      }));
    }
    // Comes last because the subscriber may change table_ from inside the call, which can
    // invalidate list.
    subscriber->didPush();
}

void PageRouteObserver::unsubscribe(RouteAware* subscriber)
{
    for (auto it = table_.begin(); it != table_.end();) {
        it->removeAll(subscriber);
        if (it->isEmpty()) {
            // The last subscriber takes the watch with it, so both hashes keep the same keys.
            QObject::disconnect(watch_.take(it.key()));
            it = table_.erase(it);
        } else {
            ++it;
        }
    }
}

bool PageRouteObserver::isSubscribed(RouteAware* subscriber, Route* route) const
{
    return table_.value(route).contains(subscriber);
}

QList<RouteAware*> PageRouteObserver::subscribersOf(Route* route) const
{
    return table_.value(route);
}

void PageRouteObserver::didPush(Route* route, Route* previousRoute)
{
    if (!route || !previousRoute || !route->isPageRoute() || !previousRoute->isPageRoute())
        return;
    // Walks a copy of the list, since a callback may unsubscribe others; the check before each
    // call skips those already gone.
    for (RouteAware* subscriber : subscribersOf(previousRoute))
        if (isSubscribed(subscriber, previousRoute))
            subscriber->didPushNext();
}

void PageRouteObserver::didPop(Route* route, Route* previousRoute)
{
    if (!route || !previousRoute || !route->isPageRoute() || !previousRoute->isPageRoute())
        return;
    // The uncovered page hears didPopNext before the popped one hears didPop.
    for (RouteAware* subscriber : subscribersOf(previousRoute))
        if (isSubscribed(subscriber, previousRoute))
            subscriber->didPopNext();
    for (RouteAware* subscriber : subscribersOf(route))
        if (isSubscribed(subscriber, route))
            subscriber->didPop();
}

namespace {

struct DeliveringScope
{
    Route*& field;
    // Restores the outer route after a nested push or pop, rather than clearing the field.
    Route* saved;
    DeliveringScope(Route*& f, Route* value) : field(f), saved(f) { field = value; }
    ~DeliveringScope() { field = saved; }
};

} // namespace

void OriginAwarePageRouteObserver::didPush(Route* route, Route* previousRoute)
{
    DeliveringScope scope(delivering_, route);
    PageRouteObserver::didPush(route, previousRoute);
}

void OriginAwarePageRouteObserver::didPop(Route* route, Route* previousRoute)
{
    DeliveringScope scope(delivering_, route);
    PageRouteObserver::didPop(route, previousRoute);
    Route* host = route ? route->hostRoute() : nullptr;
    // With a stack of A, pane, B and A as host of B, popping B gives the pane didPopNext and A
    // this call. A host directly beneath has already had didPopNext.
    if (route && route->isHostOrigin() && host && host->isActive() && host != previousRoute)
        AppNavigator::notifyHostReturn(host);
}

void RouteStackObserver::syncNavigator()
{
    Navigator* current = navigator();
    // A different navigator starts an empty mirror, so this runs before each edit of routes_.
    if (current && current != lastSeen_) {
        lastSeen_ = current;
        routes_.clear();
        AppNavigator::resetAdaptivePanes();
    }
}

QStringList RouteStackObserver::names() const
{
    QStringList names;
    for (const auto& route : routes_)
        names.append(route ? route->name() : QString());
    return names;
}

bool RouteStackObserver::isPopupRouteTop() const
{
    Route* top = topRoute();
    if (!top)
        return false;
    return top->kind() == RouteKind::popup || top->kind() == RouteKind::bottomSheet
        || top->kind() == RouteKind::adaptivePresentation;
}

Route* RouteStackObserver::topRoute() const
{
    return routes_.isEmpty() ? nullptr : routes_.last().data();
}

int RouteStackObserver::indexOf(const Route* route) const
{
    for (int i = 0; i < routes_.size(); ++i)
        if (routes_.at(i) == route)
            return i;
    return -1;
}

void RouteStackObserver::didPush(Route* route, Route*)
{
    syncNavigator();
    routes_.append(route);
    AppNavigator::updatePresencePage();
}

void RouteStackObserver::didPop(Route* route, Route*)
{
    syncNavigator();
    const int index = indexOf(route);
    if (index >= 0)
        routes_.removeAt(index);
    AppNavigator::updatePresencePage();
    if (route && route->kind() == RouteKind::adaptivePresentation)
        AppNavigator::scheduleAdaptiveBusinessPageReturnCheck(route->owningPane());
}

void RouteStackObserver::didRemove(Route* route, Route*)
{
    syncNavigator();
    const int index = indexOf(route);
    if (index >= 0)
        routes_.removeAt(index);
    AppNavigator::updatePresencePage();
}

void RouteStackObserver::didReplace(Route* newRoute, Route* oldRoute)
{
    syncNavigator();
    // A null oldRoute would match an entry whose route was deleted. Replacing b by x in a, b, c
    // gives a, x, c; an unknown oldRoute appends instead.
    const int index = oldRoute ? indexOf(oldRoute) : -1;
    if (index >= 0)
        routes_[index] = newRoute;
    else
        routes_.append(newRoute);
    AppNavigator::updatePresencePage();
}
