#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Navigator;
class AdaptivePagePaneHandle;

// What a page pops with. An invalid QVariant means "popped without a result".
using PageResultValue = QVariant;

// How a route sits in its navigator's stack.
enum class RouteKind {
    page, // standard page route (set root, pane sub-pages, sentinel, detail routes)
    hostOriginPage, // page opened by push / pushFrom / full pushAdaptive; may remember a host
    hostOriginCupertino, // the camera scan page, sliding in from the right
    adaptivePresentation, // dialog or side sheet of pushAdaptive: a page route over a scrim
    adaptivePane, // the two-pane route of pushAdaptivePane
    popup, // raw dialog route: not a page route, covers nothing for lifecycle
    bottomSheet, // modal bottom sheet: not a page route
};

// How the content of a route is framed by its route view.
enum class RouteFrame { fill, dialog, side, sheet, popup };

// How a page presented by pushAdaptive is shown (read by AppNavigator::isAdaptivePopup).
enum class AdaptivePresentation { dialog, sheet, side };

// The shared completion of a route: outlives the route so that awaiting code always hears the end.
class RouteCompletion : public QObject, public std::enable_shared_from_this<RouteCompletion>
{
    Q_OBJECT
public:
    friend class Route;
    bool isDone() const { return done_; }
    const PageResultValue& value() const { return value_; }
    // Completes once; listeners and awaiting tasks resume in a later turn, never inside the pop.
    void complete(const PageResultValue& value);
    void onDone(std::function<void(const PageResultValue&)> callback);
    // Waits for the value; the task holds the completion alive.
    static QCoro::Task<PageResultValue> wait(std::shared_ptr<RouteCompletion> completion);

signals:
    void finished();

private:
    bool done_ = false;
    bool emitted_ = false;
    PageResultValue value_;
    std::vector<std::function<void(const PageResultValue&)>> callbacks_;
};

class Route : public QObject
{
    Q_OBJECT
public:
    Route(RouteKind kind, QString name, QWidget* content);
    ~Route() override;

    RouteKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    // Page routes take part in the page lifecycle; popups and bottom sheets do not.
    bool isPageRoute() const { return kind_ != RouteKind::popup && kind_ != RouteKind::bottomSheet; }
    bool isHostOrigin() const
    {
        return kind_ == RouteKind::hostOriginPage || kind_ == RouteKind::hostOriginCupertino
            || kind_ == RouteKind::adaptivePresentation;
    }

    QWidget* content() const { return content_; }
    QWidget* view() const { return view_; }
    Navigator* navigator() const { return navigator_; }
    bool isActive() const { return navigator_ != nullptr; }
    bool isCurrent() const;
    bool isFirst() const;

    // The page route whose page opened this one while it lay under a visible two-pane route.
    Route* hostRoute() const { return hostRoute_; }
    void setHostRoute(Route* route) { hostRoute_ = route; }
    // The pane that an adaptive presentation was opened from.
    std::shared_ptr<AdaptivePagePaneHandle> owningPane() const { return owningPane_; }
    void setOwningPane(std::shared_ptr<AdaptivePagePaneHandle> pane) { owningPane_ = std::move(pane); }
    // The pane whose scope encloses this route's page (pane sub-pages).
    std::shared_ptr<AdaptivePagePaneHandle> paneScope() const { return paneScope_; }
    void setPaneScope(std::shared_ptr<AdaptivePagePaneHandle> pane) { paneScope_ = std::move(pane); }

    // Marks a non-page route that presence still counts as a page (sheets of pushAdaptive).
    bool countsAsPresencePage() const { return presenceBusiness_; }
    void setCountsAsPresencePage(bool on) { presenceBusiness_ = on; }
    std::optional<AdaptivePresentation> presentation() const { return presentation_; }
    void setPresentation(AdaptivePresentation p) { presentation_ = p; }

    RouteFrame frame() const { return frame_; }
    void setFrame(RouteFrame frame) { frame_ = frame; }
    int maxFrameWidth() const { return maxFrameWidth_; }
    void setMaxFrameWidth(int width) { maxFrameWidth_ = width; }
    bool barrierDismissible() const { return barrierDismissible_; }
    void setBarrierDismissible(bool on) { barrierDismissible_ = on; }
    double barrierAlpha() const { return barrierAlpha_; }
    void setBarrierAlpha(double alpha) { barrierAlpha_ = alpha; }
    // Escape handling: none (bottom sheets), pop when dismissible, or swallowed.
    bool bindsEscape() const { return bindsEscape_; }
    void setBindsEscape(bool on) { bindsEscape_ = on; }
    // The widget that had the focus when the route was pushed; it gets it back when the route goes.
    QWidget* focusBefore() const { return focusBefore_; }
    void setFocusBefore(QWidget* widget) { focusBefore_ = widget; }

    // Whether the route hides the routes beneath it.
    virtual bool opaque() const;
    // Whether a barrier (scrim) is drawn under the frame.
    virtual bool hasBarrier() const;

    // A pop guard asked by maybe-pops; false refuses (it may do its own work instead).
    void setWillPop(std::function<bool()> guard) { willPop_ = std::move(guard); }
    bool willPop() const { return willPop_ ? willPop_() : true; }
    const std::function<bool()>& willPopGuard() const { return willPop_; }

    // Called once the route is in its navigator, before the pages inside learn of it.
    void setOnInstalled(std::function<void()> hook) { onInstalled_ = std::move(hook); }

    std::shared_ptr<RouteCompletion> completion() const { return completion_; }
    QCoro::Task<PageResultValue> result() { return RouteCompletion::wait(completion_); }

    // The route whose view holds the widget, or nothing.
    static Route* of(const QWidget* widget);

private:
    friend class Navigator;
    RouteKind kind_;
    QString name_;
    QPointer<QWidget> content_;
    QPointer<QWidget> view_;
    Navigator* navigator_ = nullptr;
    QPointer<Route> hostRoute_;
    std::shared_ptr<AdaptivePagePaneHandle> owningPane_;
    std::shared_ptr<AdaptivePagePaneHandle> paneScope_;
    bool presenceBusiness_ = false;
    std::optional<AdaptivePresentation> presentation_;
    RouteFrame frame_ = RouteFrame::fill;
    int maxFrameWidth_ = 560;
    bool barrierDismissible_ = true;
    double barrierAlpha_ = 0.32;
    bool bindsEscape_ = false;
    QPointer<QWidget> focusBefore_;
    std::function<bool()> willPop_;
    std::function<void()> onInstalled_;
    std::shared_ptr<RouteCompletion> completion_;
};
