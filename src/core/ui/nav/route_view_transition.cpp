/*
 * Picks how a route's frame enters and leaves, turns progress into a look, and paints the frame
 * with that look. A spec with style and durations comes from the route's kind; frameAt then maps
 * curved progress and the two sizes to opacity, scale, offset and scrim share, keeping no state.
 * TransitionEffect holds the last look given to setFrame and applies it to a picture of its source
 * when drawn. The duration scale is one value shared by the whole process, and specs carry
 * unscaled milliseconds that scaled() converts.
 */
#include "core/ui/nav/route_view_transition.h"

#include "core/ui/nav/route.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

double gDurationScale = 1.0;

TransitionSpec spec(TransitionStyle style, int forward, int reverse)
{
    TransitionSpec s;
    s.style = style;
    s.forwardMs = forward;
    s.reverseMs = reverse;
    return s;
}

} // namespace

TransitionSpec RouteTransitions::forRoute(const Route& route, bool installedDirectly)
{
    // The default spec has style none and zero durations.
    if (installedDirectly)
        return {};
    switch (route.kind()) {
    case RouteKind::page:
    case RouteKind::hostOriginPage:
        return spec(TransitionStyle::zoom, 300, 300);
    case RouteKind::hostOriginCupertino:
        return spec(TransitionStyle::slideFromRight, 400, 400);
    case RouteKind::adaptivePresentation:
        return spec(route.frame() == RouteFrame::side ? TransitionStyle::slideFromRight : TransitionStyle::fadeScale,
                    220, 180);
    case RouteKind::adaptivePane:
        return spec(TransitionStyle::fade, 180, 160);
    case RouteKind::popup:
        return spec(TransitionStyle::fade, 160, 160);
    case RouteKind::bottomSheet:
        return spec(TransitionStyle::slideFromBottom, 250, 200);
    }
    return {};
}

TransitionFrame RouteTransitions::frameAt(TransitionStyle style, double t, const QSizeF& frameSize,
                                          const QSizeF& viewSize)
{
    // A curve that overshoots its ends is held at them, so opacity stays within 0 and 1.
    t = std::clamp(t, 0.0, 1.0);
    TransitionFrame f;
    f.barrier = t;
    switch (style) {
    case TransitionStyle::none:
        // With no transition the scrim has its full strength even at t = 0, like the frame itself.
        f.barrier = 1;
        break;
    case TransitionStyle::fade:
        f.opacity = t;
        break;
    case TransitionStyle::fadeScale:
        f.opacity = t;
        f.scale = 0.96 + 0.04 * t;
        break;
    case TransitionStyle::zoom:
        f.opacity = t;
        f.scale = 0.85 + 0.15 * t;
        break;
    case TransitionStyle::slideFromRight: {
        // A side sheet moves by its own width; a full page by the whole view.
        const double distance = frameSize.width() < viewSize.width() ? frameSize.width() : viewSize.width();
        // A 400 wide sheet in a 1000 wide view stands 300 to the right of its place at t = 0.25.
        f.offset = QPointF((1 - t) * distance, 0);
        break;
    }
    case TransitionStyle::slideFromBottom:
        f.offset = QPointF(0, (1 - t) * frameSize.height());
        break;
    }
    return f;
}

void RouteTransitions::setDurationScale(double scale)
{
    // A negative scale counts as 0.
    gDurationScale = std::max(0.0, scale);
}

double RouteTransitions::durationScale()
{
    return gDurationScale;
}

int RouteTransitions::scaled(int ms)
{
    return int(std::lround(ms * gDurationScale));
}

void TransitionEffect::setFrame(const TransitionFrame& frame)
{
    frame_ = frame;
    update();
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const
{
    // Cover both where the frame is and where it is drawn, so no trail is left behind.
    return rect.united(rect.translated(frame_.offset));
}

void TransitionEffect::draw(QPainter* painter)
{
    if (frame_.opacity <= 0)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    // Measured in the same units as origin: 800 device pixels at a ratio of 2 count as 400.
    const QSizeF size = pixmap.deviceIndependentSize();
    const QPointF centre = QPointF(origin) + QPointF(size.width() / 2, size.height() / 2);
    painter->save();
    painter->setOpacity(painter->opacity() * frame_.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, frame_.scale != 1);
    // Points pass through these steps from last to first: centre to zero, scale, then back with
    // the offset added. The offset is therefore not scaled.
    painter->translate(centre + frame_.offset);
    painter->scale(frame_.scale, frame_.scale);
    painter->translate(-centre);
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
