#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<Route> route_;
    QFrame* frame_ = nullptr;
};
