#pragma once

#include "core/ui/nav/route.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class Navigator;
class RouteView;

// Told of every change of a navigator's stack, after it happened.
class NavigatorObserver
{
public:
    virtual ~NavigatorObserver();
    virtual void didPush(Route* route, Route* previousRoute) {}
    virtual void didPop(Route* route, Route* previousRoute) {}
    virtual void didRemove(Route* route, Route* previousRoute) {}
    virtual void didReplace(Route* newRoute, Route* oldRoute) {}
    Navigator* navigator() const { return navigator_; }

private:
    friend class Navigator;
    Navigator* navigator_ = nullptr;
};

// A stack of routes drawn over each other inside one widget. Opaque routes hide what lies under
// them; dialogs and sheets are overlay routes with a scrim, so no nested event loop is needed.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void addObserver(NavigatorObserver* observer);
    void removeObserver(NavigatorObserver* observer);

    // Routes pushed the first time the navigator is asked to install them (nested navigators build
    // their stack only once their own route is in place).
    void setInitialRoutes(QList<Route*> routes);
    void installInitialRoutes();

    void push(Route* route);
    // Pops the top route with the result; the first route is never popped.
    void pop(const PageResultValue& result = {});
    // Pops when the top route's guard agrees and there is a route to go back to.
    bool maybePop(const PageResultValue& result = {});
    bool canPop() const { return routes_.size() > 1; }
    void popUntil(const std::function<bool(Route*)>& predicate);
    // Pushes the route and removes every route below it for which keep() is false, bottom up.
    void pushAndRemoveUntil(Route* route, const std::function<bool(Route*)>& keep);
    void removeRoute(Route* route);

    const QList<Route*>& routes() const { return routes_; }
    Route* top() const { return routes_.isEmpty() ? nullptr : routes_.last(); }
    bool contains(const Route* route) const { return routes_.contains(const_cast<Route*>(route)); }

    // Re-evaluates which routes show (after a window-class change, for instance).
    void updateRouteVisibility();

    // The nearest navigator that holds the widget.
    static Navigator* of(const QWidget* context);

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void installView(Route* route);
    void dispose(Route* route, bool animateExit = false);
    void restoreFocus(Route* popped, Route* now);
    void enterPresentation(Route* route);
    void enterPage(Route* route);
    void recoverLostFocus(bool controlWent);
    QList<NavigatorObserver*> observersCopy() const { return observers_; }

    QList<Route*> routes_;
    QList<Route*> initialRoutes_;
    QList<NavigatorObserver*> observers_;
    bool installingDirectly_ = false;
    std::vector<QPointer<RouteView>> leaving_;
};
