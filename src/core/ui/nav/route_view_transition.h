#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPointF>

class Route;

// How a route's frame enters and leaves: a fade, a fade with a slight zoom, or a slide.
enum class TransitionStyle { none, fade, fadeScale, zoom, slideFromRight, slideFromBottom };

struct TransitionSpec
{
    TransitionStyle style = TransitionStyle::none;
    int forwardMs = 0;
    int reverseMs = 0;
    QEasingCurve::Type forwardCurve = QEasingCurve::OutCubic;
    QEasingCurve::Type reverseCurve = QEasingCurve::InCubic;

    bool operator==(const TransitionSpec&) const = default;
};

// The look of a frame at a point t (0 = gone, 1 = in place) of its transition.
struct TransitionFrame
{
    double opacity = 1;
    double scale = 1;
    QPointF offset; // in pixels
    double barrier = 1; // share of the scrim's alpha
};

class RouteTransitions
{
public:
    // The transition of a route as it is pushed. `installedDirectly` marks routes that take the
    // place of others (set root, a navigator's initial routes): they appear at once.
    static TransitionSpec forRoute(const Route& route, bool installedDirectly);
    // t is the curved progress.
    static TransitionFrame frameAt(TransitionStyle style, double t, const QSizeF& frameSize, const QSizeF& viewSize);

    // Scales every duration; 0 turns transitions off (tests set that).
    static void setDurationScale(double scale);
    static double durationScale();
    static int scaled(int ms);
};

// Draws a frame faded, scaled about its centre and moved, without touching its geometry, so the
// page stays live, focused and laid out while it animates.
class TransitionEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit TransitionEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    void setFrame(const TransitionFrame& frame);
    const TransitionFrame& frame() const { return frame_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    TransitionFrame frame_;
};
