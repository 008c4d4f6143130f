#pragma once

#include "core/app/app_navigator.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AdaptivePagePane;
class PaneNavigatorObserver;

// The opener's handle of a two-pane route: replace its page, show a popup in it, pop inside it,
// close it. It stays valid after the pane has gone; its operations then do nothing.
class AdaptivePagePaneHandle : public std::enable_shared_from_this<AdaptivePagePaneHandle>
{
public:
    static constexpr const char* kSentinelName = "AdaptivePagePane.sentinel";

    explicit AdaptivePagePaneHandle(AppPage* page, std::function<void()> onDetailSubpageReturn = {});
    ~AdaptivePagePaneHandle();

    AppPage* currentPage() const { return page_; }
    Route* paneRoute() const { return paneRoute_; }
    Navigator* rootNavigator() const { return rootNavigator_; }
    Navigator* nestedNavigator() const { return nestedNavigator_; }
    AdaptivePagePane* paneView() const { return paneView_; }

    void attachRoute(Navigator* root, Route* paneRoute);
    void setClosed(std::shared_ptr<RouteCompletion> closing) { closing_ = std::move(closing); }
    // Completes with the value the pane route was popped with.
    QCoro::Task<PageResultValue> closed() const;
    std::shared_ptr<RouteCompletion> closing() const { return closing_; }

    bool isRouteActive() const;
    bool isRootRouteCurrent() const;
    // A popup over the pane only (its barrier leaves the host page alone); nothing when it cannot show.
    std::optional<QCoro::Task<PageResultValue>> pushPopup(AppPage* page);
    bool close(const PageResultValue& result = {});
    bool replacePage(AppPage* page);
    bool popTo(const QString& name);
    bool hasRouteNamed(const QString& name) const;
    bool isDetailRouteCurrent() const;
    void notifyDetailSubpageReturn();
    QString currentPageName() const;
    bool hasNavigatorObserver() const { return observer_ != nullptr; }

    void setOnDetailSubpageReturn(std::function<void()> callback) { onDetailSubpageReturn_ = std::move(callback); }

    // Used by the pane view.
    void attachPane(AdaptivePagePane* view, std::function<bool(AppPage*)> replace,
                    std::function<bool()> twoPaneVisible);
    void detachPane(const AdaptivePagePane* view = nullptr);
    void attachNavigator(Navigator* navigator, PaneNavigatorObserver* observer);
    AppPage* takePage();

private:
    QPointer<AppPage> page_;
    QPointer<Navigator> rootNavigator_;
    QPointer<Route> paneRoute_;
    std::shared_ptr<RouteCompletion> closing_;
    std::function<bool(AppPage*)> replaceCallback_;
    std::function<bool()> twoPaneVisibleCallback_;
    QPointer<AdaptivePagePane> paneView_;
    QPointer<Navigator> nestedNavigator_;
    PaneNavigatorObserver* observer_ = nullptr;
    std::function<void()> onDetailSubpageReturn_;
};

// Finds the pane around a widget.
class AdaptivePagePaneScope
{
public:
    static std::shared_ptr<AdaptivePagePaneHandle> maybeHandleOf(const QWidget* context);
};

// A page route inside a pane: the page inside the pane's scope.
Route* createAdaptivePaneSubroute(AppPage* page, const std::shared_ptr<AdaptivePagePaneHandle>& handle);

// The observer of a pane's nested navigator: tracks the stack, the detail route (the page right
// above the sentinel) and closes the pane when its first page is popped.
class PaneNavigatorObserver : public PageRouteObserver
{
public:
    explicit PaneNavigatorObserver(AdaptivePagePane* pane) : pane_(pane) {}
    void didPush(Route* route, Route* previousRoute) override;
    void didPop(Route* route, Route* previousRoute) override;
    void didRemove(Route* route, Route* previousRoute) override;
    void didReplace(Route* newRoute, Route* oldRoute) override;

    QString currentPageName() const;
    bool containsRouteNamed(const QString& name) const;
    bool isDetailRouteCurrent() const;
    Route* detailRoute() const { return detailRoute_; }
    void expectReplacement(Route* route) { pendingReplacement_ = route; }

private:
    void attachNavigator();
    AdaptivePagePane* pane_;
    QList<QPointer<Route>> routes_;
    QPointer<Route> detailRoute_;
    QPointer<Route> pendingReplacement_;
};

// The view of a two-pane route. On wide windows the strip left of the divider stays see-through
// (and click-through) so the page beneath stays usable; on narrow ones the pane covers the window.
class AdaptivePagePane : public QWidget, public PageLifecycleObserverScope
{
    Q_OBJECT
public:
    AdaptivePagePane(std::shared_ptr<AdaptivePagePaneHandle> handle, AdaptivePaneOptions options,
                     QWidget* parent = nullptr);
    ~AdaptivePagePane() override;

    // The width of the leading strip for an available width W and a window class.
    static double leadingWidthFor(double W, WindowClass windowClass, const AdaptivePaneOptions& options);

    const std::shared_ptr<AdaptivePagePaneHandle>& handle() const { return handle_; }
    Navigator* nestedNavigator() const { return navigator_; }
    PaneNavigatorObserver* navigatorObserver() const { return observer_.get(); }
    QRect paneGeometry() const;
    bool isTwoPaneVisible() const;
    void installNavigator();

    PageRouteObserver* lifecycleRouteObserver() const override;
    PageRouteObserver* lifecycleBridgeObserver() const override;
    Route* lifecycleBridgedRoute() const override;

    void onRoutePopped(Route* route, Route* previousRoute);
    void onDetailSubpageReturn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool replacePage(AppPage* page);
    void relayout();

    std::shared_ptr<AdaptivePagePaneHandle> handle_;
    AdaptivePaneOptions options_;
    Navigator* navigator_ = nullptr;
    QWidget* divider_ = nullptr;
    std::unique_ptr<PaneNavigatorObserver> observer_;
    QPointer<Route> sentinel_;
    std::optional<WindowClass> lastWindowClass_;
    bool windowClassNotificationPending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The two-pane route on the root navigator: opaque only on compact and medium windows.
class AdaptivePagePaneRoute : public Route
{
    Q_OBJECT
public:
    AdaptivePagePaneRoute(QString name, AdaptivePagePane* pane, bool initialOpaque);
    bool opaque() const override;
    bool hasBarrier() const override { return false; }
    void notifyWindowClassChanged();
    std::shared_ptr<AdaptivePagePaneHandle> handle() const;

private:
    QPointer<AdaptivePagePane> pane_;
    bool initialOpaque_;
};
