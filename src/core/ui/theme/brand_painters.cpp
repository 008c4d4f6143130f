/*
 * Draws the brand decorations as vector shapes filled or stroked with gradients. Each painter
 * builds a path for the given size and a gradient over the same rectangle, then hands both to the
 * blur helper or a pen. PainterLayer reaches them through paintLayer, which opens the QPainter for
 * the widget.
 */
#include "core/ui/theme/brand_painters.h"

#include "core/ui/theme/paint_utils.h"
#include "core/ui/theme/theme_palette.h"

#include <QPainter>

QPainterPath AmbientRibbonPainter::path(const QSizeF& s)
{
    const double w = s.width(), h = s.height();
    QPainterPath p;
    // Points are fractions of the size, so the ribbons stretch with the page. The first hangs
    // between the left and right edges; the second rises from the bottom edge.
    p.moveTo(0, 0.16 * h);
    p.cubicTo(0.3 * w, 0.85 * h, 0.47 * w, 0.91 * h, w, 0.2 * h);
    p.lineTo(w, 0.02 * h);
    p.cubicTo(0.53 * w, 0.76 * h, 0.25 * w, 0.51 * h, 0, 0);
    p.closeSubpath();
    p.moveTo(0.28 * w, h);
    p.cubicTo(0.58 * w, 0.41 * h, 0.75 * w, 0.48 * h, w, 0.7 * h);
    p.lineTo(w, h);
    p.closeSubpath();
    return p;
}

void AmbientRibbonPainter::paint(QPainter* painter, const QSizeF& size) const
{
    if (gradient_.colors.isEmpty())
        return;
    const QLinearGradient g = PaintUtils::gradient(gradient_, QRectF(QPointF(0, 0), size));
    PaintUtils::fillBlurred(painter, size, path(size), g, blurSigma(size));
}

QPainterPath StatisticSurfacePainter::path(const QSizeF& s)
{
    const double w = s.width(), h = s.height();
    QPainterPath p;
    p.moveTo(0.62 * w, h);
    p.cubicTo(0.7 * w, 0.98 * h, 0.7 * w, 0.64 * h, 0.8 * w, 0.65 * h);
    p.cubicTo(0.9 * w, 0.7 * h, 0.88 * w, 0.37 * h, w, 0.43 * h);
    p.lineTo(w, h);
    p.closeSubpath();
    return p;
}

LinearGradientSpec StatisticSurfacePainter::gradient() const
{
    LinearGradientSpec g;
    // Gradient ends run from -1 to 1 across the box, so (1, -1) is the top right corner.
    g.begin = QPointF(1, -1);
    g.end = QPointF(-1, 1);
    g.colors = {withAlpha(color_, 0.12), withAlpha(color_, 0.025)};
    return g;
}

void StatisticSurfacePainter::paint(QPainter* painter, const QSizeF& size) const
{
    const QLinearGradient g = PaintUtils::gradient(gradient(), QRectF(QPointF(0, 0), size));
    PaintUtils::fillBlurred(painter, size, path(size), g, kBlurSigma);
}

QPainterPath BrandMottoUnderlinePainter::path(const QSizeF& s)
{
    const double w = s.width(), h = s.height();
    QPainterPath p;
    // Heights are pixels up from the bottom, not fractions: at height 20 the stroke starts at 18,
    // bends towards 10 and ends at 13. A taller layer moves it down without making it steeper.
    p.moveTo(0.1 * w, h - 2);
    p.quadTo(0.52 * w, h - 10, 0.98 * w, h - 7);
    return p;
}

LinearGradientSpec BrandMottoUnderlinePainter::gradient() const
{
    LinearGradientSpec g;
    g.begin = QPointF(-1, 0);
    g.end = QPointF(1, 0);
    g.colors = {withAlpha(color_, 0.4), color_, withAlpha(color_, 0.08)};
    // Full colour sits at 0.38 of the width, 76 on a layer 200 wide, and thins towards both ends.
    g.stops = {0, 0.38, 1};
    return g;
}

void BrandMottoUnderlinePainter::paint(QPainter* painter, const QSizeF& size) const
{
    const QLinearGradient g = PaintUtils::gradient(gradient(), QRectF(QPointF(0, 0), size));
    QPen pen(QBrush(g), kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    // The path is open, and drawPath would fill the area under the curve if a brush were left set.
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path(size));
    painter->restore();
}

void paintLayer(QWidget* widget, const std::function<void(QPainter*, const QSizeF&)>& paint)
{
    // A widget may be painted on only during its paint event, so call this from paintEvent.
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(&painter, QSizeF(widget->size()));
}
