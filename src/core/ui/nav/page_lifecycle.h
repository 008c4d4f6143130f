#pragma once

#include "core/ui/nav/route_observer.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PageLifecycle;

// A subtree whose pages are visible or not as one (the tabs of the main shell, a drawer).
// Pages below a hidden one receive nothing until it is shown again.
class LifecycleVisibility : public QWidget
{
    Q_OBJECT
public:
    explicit LifecycleVisibility(bool visible = true, QWidget* parent = nullptr);
    ~LifecycleVisibility() override;
    void setChild(QWidget* child);
    bool isLifecycleVisible() const { return visible_; }
    void setLifecycleVisible(bool visible);
    // The value of the nearest one around the widget, or nothing.
    static std::optional<bool> of(const QWidget* context);
    static LifecycleVisibility* nearest(const QWidget* context);

private:
    friend class PageLifecycle;
    bool visible_;
    QList<PageLifecycle*> dependants_;
};

// Placed above a nested navigator: pages inside subscribe to its observer, and the route that
// holds the nested navigator on the root navigator is bridged to them.
class PageLifecycleObserverScope
{
public:
    virtual ~PageLifecycleObserverScope() = default;
    virtual PageRouteObserver* lifecycleRouteObserver() const = 0;
    virtual PageRouteObserver* lifecycleBridgeObserver() const = 0;
    virtual Route* lifecycleBridgedRoute() const = 0;
    static PageLifecycleObserverScope* maybeOf(const QWidget* context);
};

// Gives a page viewWillAppear each time it becomes the visible, current page, and
// viewWillDisappear when it stops being so. Mix it into a page:
//   class MemberListPage : public AppPage, public PageLifecycle { MemberListPage() : PageLifecycle(this) {} ... };
// The navigator connects it when the page's route is pushed and disconnects it when it goes.
class PageLifecycle : public RouteAware
{
public:
    explicit PageLifecycle(QWidget* host);
    ~PageLifecycle() override;
    PageLifecycle(const PageLifecycle&) = delete;
    PageLifecycle& operator=(const PageLifecycle&) = delete;

    virtual void viewWillAppear() = 0;
    virtual void viewWillDisappear() {}

    // Re-reads the enclosing route, observer scope and visibility (after a move in the widget tree).
    void lifecycleDependenciesChanged();
    void lifecycleDispose();
    bool isLifecycleMounted() const { return mounted_; }
    bool hasAppeared() const { return appeared_; }

    // The navigation core calls these for the pages of a route's subtree.
    static void mountSubtree(QWidget* root);
    static void disposeSubtree(QWidget* root);

    void didPush() override;
    void didPushNext() override;
    void didPopNext() override;
    void didPop() override;

private:
    class Bridge;
    bool isShownForLifecycle() const;
    bool isCurrentRoute() const;
    void notifyAppear();
    void notifyDisappear();
    void scheduleFirstAppear();
    void appearOrFirst();
    void didHostOriginReturn();
    void hostOriginReturnAppear();
    void didBridgePushNext();
    void didBridgePopNext();
    void didBridgePop();

    QWidget* host_;
    std::shared_ptr<bool> alive_;
    QPointer<Route> route_;
    PageRouteObserver* observer_ = nullptr;
    QPointer<Route> bridgedRoute_;
    PageRouteObserver* bridgeObserver_ = nullptr;
    std::unique_ptr<Bridge> bridge_;
    QPointer<LifecycleVisibility> visibilityScope_;
    bool mounted_ = false;
    bool disposed_ = false;
    bool appearedOnce_ = false;
    bool firstAppearScheduled_ = false;
    bool appeared_ = false;
    bool hostReturnPending_ = false;
    std::optional<bool> lastVisible_;
};
