#pragma once

#include "core/ui/nav/navigator.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

// Something told about the route it subscribed for.
class RouteAware
{
public:
    virtual ~RouteAware() = default;
    virtual void didPush() {}
    virtual void didPushNext() {}
    virtual void didPopNext() {}
    virtual void didPop() {}
};

// Route-aware subscribers per page route. Pushes and pops notify only between page routes, so
// dialogs and sheets leave the page beneath untouched.
class PageRouteObserver : public NavigatorObserver
{
public:
    ~PageRouteObserver() override;
    // Subscribing calls didPush at once on a first subscription for the route.
    void subscribe(RouteAware* subscriber, Route* route);
    void unsubscribe(RouteAware* subscriber);
    bool isSubscribed(RouteAware* subscriber, Route* route) const;

    void didPush(Route* route, Route* previousRoute) override;
    void didPop(Route* route, Route* previousRoute) override;

private:
    QList<RouteAware*> subscribersOf(Route* route) const;
    QHash<Route*, QList<RouteAware*>> table_;
    QHash<Route*, QMetaObject::Connection> watch_;
};

// The root navigator's page-route observer: records the route it is pushing or popping while it
// tells subscribers, and tells host pages when a route opened from them beside a pane closes.
class OriginAwarePageRouteObserver : public PageRouteObserver
{
public:
    Route* delivering() const { return delivering_; }
    void didPush(Route* route, Route* previousRoute) override;
    void didPop(Route* route, Route* previousRoute) override;

private:
    Route* delivering_ = nullptr;
};

// The mirror of the root navigator's stack, bottom first.
class RouteStackObserver : public NavigatorObserver
{
public:
    QStringList names() const;
    bool isPopupRouteTop() const;
    Route* topRoute() const;
    const QList<QPointer<Route>>& routes() const { return routes_; }
    int indexOf(const Route* route) const;

    void didPush(Route* route, Route* previousRoute) override;
    void didPop(Route* route, Route* previousRoute) override;
    void didRemove(Route* route, Route* previousRoute) override;
    void didReplace(Route* newRoute, Route* oldRoute) override;

private:
    void syncNavigator();
    QList<QPointer<Route>> routes_;
    QPointer<Navigator> lastSeen_;
};
