#pragma once

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_observer.h"
#include "core/ui/text/text_notifier.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class AdaptivePagePaneHandle;
class Navigator;

// How pushAdaptive presents a page; every kind is a full page on compact windows.
enum class PresentKind {
    full, // full page on the root navigator
    dialog, // centred dialog at most 560 wide
    largeDialog, // centred dialog at most 720 wide
    bottomSheet, // modal bottom sheet on the root navigator
    side, // right-hand side sheet 400 wide on large windows, else a 560 dialog
};

// Sizes of a two-pane route; absent values take the pane's defaults.
struct AdaptivePaneOptions
{
    std::optional<double> leadingFraction;
    std::optional<double> expandedLeadingWidth;
    std::optional<double> largeLeadingWidth;
    std::optional<double> minTrailingWidth;
    std::optional<double> maxTrailingWidth;
    std::function<void()> onDetailSubpageReturn;
};

// The one navigation service: every page is shown through it. A "context" is any widget inside
// the place the call comes from; it decides which navigator (root or a pane's) is meant.
class AppNavigator
{
public:
    // The root application installs its navigator once; the observers are attached to it.
    static void install(Navigator* root);
    static Navigator* state();
    static OriginAwarePageRouteObserver* routeObserver();
    static RouteStackObserver* stackObserver();

    // Pushing. Each returns what the page is popped with.
    static QCoro::Task<PageResultValue> push(AppPage* page, QWidget* context = nullptr);
    static QCoro::Task<PageResultValue> pushFrom(AppPage* page, QWidget* context);
    static QCoro::Task<PageResultValue> pushCupertinoFrom(AppPage* page, QWidget* context);
    static QCoro::Task<PageResultValue> pushAdaptive(AppPage* page, PresentKind kind, bool barrierDismissible = true,
                                                     QWidget* origin = nullptr);
    static std::shared_ptr<AdaptivePagePaneHandle> pushAdaptivePane(AppPage* page, AdaptivePaneOptions options = {});
    static void setRoot(AppPage* page);

    // Popping. Multi-route pops run as batch pops.
    static bool pop(QWidget* context, const PageResultValue& result = {});
    static void popCount(QWidget* context);
    static void popUntil(const std::function<bool(Route*)>& predicate, QWidget* context);
    static bool popTo(const QString& name);
    static void popToRoot();

    // While a batch pop runs, lifecycle reactions are queued and delivered once it ends.
    template <class F> static auto runBatchPop(F&& action) -> std::invoke_result_t<F>
    {
        beginBatchPop();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
                action();
                endBatchPop();
            } else {
                auto result = action();
                endBatchPop();
                return result;
            }
        } catch (...) {
            endBatchPop();
            throw;
        }
    }
    static void deferUntilBatchPopEnds(std::function<void()> callback);
    static bool isBatchPopRunning();
    static int batchPopDepth();

    // Host returns: a page beside an open pane hears when a route it opened has closed.
    static void subscribeHostReturn(Route* route, const void* owner, std::function<void()> callback);
    static void unsubscribeHostReturn(Route* route, const void* owner);
    static void notifyHostReturn(Route* route);
    static Route* hostRouteCoveredByPane(QWidget* context);

    static bool isAdaptivePopup(const QWidget* context);
    static bool shouldBridgePaneLifecycle(Route* bridgedRoute);

    // The page name reported to presence, recomputed once at the end of a frame.
    static TextNotifier* presencePage();
    static void updatePresencePage();
    static void setPresenceTabPage(const QString& pageName);
    static bool isPresenceName(const QString& name);

    // Open two-pane routes, oldest first.
    static const QList<std::shared_ptr<AdaptivePagePaneHandle>>& adaptivePanes();
    static void resetAdaptivePanes();
    static void scheduleAdaptiveBusinessPageReturnCheck(const std::shared_ptr<AdaptivePagePaneHandle>& pane);

private:
    static void beginBatchPop();
    static void endBatchPop();
    static void flushBatchPopDeferred();
    static Navigator* requireRoot();
    static QCoro::Task<PageResultValue> pushRoute(Navigator* navigator, Route* route);
    static void recomputePresencePage();
};
