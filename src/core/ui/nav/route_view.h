#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "core/ui/nav/route_view_transition.h"
#include "core/utils/queued_once.h"

#include <functional>

class QVariantAnimation;
class Route;

// The widget of one route inside its navigator: the scrim (when the route has a barrier), the
// frame that places and clips the page, and the Escape binding of presentations.
class RouteView : public QWidget
{
    Q_OBJECT
public:
    RouteView(Route* route, QWidget* parent);
    Route* route() const { return route_; }
    QWidget* frameWidget() const { return frame_; }
    // Where the frame goes for the route's kind, for a view of the given size.
    QRect frameGeometryFor(const QSize& size) const;
    void layoutFrame();

    // Plays the route's entrance (forward) or exit; returns false when there is none to play.
    // An exit leaves the view in place, ignoring input, until `finished` runs.
    bool playTransition(const TransitionSpec& spec, bool forward, std::function<void()> finished = {});
    QVariantAnimation* transition() const { return animation_; }
    // Jumps a running transition to its end.
    void finishTransition();

    // Whether the widget stands inside a presented route (an adaptive dialog or sheet): controls ask
    // this of the view around them instead of the navigator.
    static bool isInPresentedRoute(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A route over a barrier keeps Tab and Shift+Tab among its own widgets.
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<Route> route_;
    void applyProgress(double t);
    QFrame* frame_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    TransitionStyle style_ = TransitionStyle::none;
    TransitionEffect* effect_ = nullptr;
    double barrierShare_ = 1;
    bool leaving_ = false;
    bool hadBarrier_ = false;
    QueuedOnce relayoutLater_;
    double barrierAlpha_ = 0;
};
