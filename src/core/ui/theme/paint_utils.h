#pragma once

#include "core/ui/theme/theme_values.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QRectF>

class QPainter;
class QPainterPath;
class QRadialGradient;

// Small painting helpers shared by the painted controls and the brand painters.
namespace PaintUtils {

// The gradient spec laid over a rectangle (its alignments mapped to the rectangle's corners).
QLinearGradient gradient(const LinearGradientSpec& spec, const QRectF& rect);
// A gaussian-looking blur (three box passes) of an image; sigma in pixels.
QImage blurred(const QImage& source, double sigma);
// Blurs a coverage mask (Format_Alpha8) in place by three rounds of box passes of `radius`, along
// the rows and then the columns: each value becomes the sum of the 2 * radius + 1 values around it
// that lie inside the image, over 2 * radius + 1, rounded down. Close to a gaussian of that sigma.
void boxBlurCoverage(QImage& mask, int radius);
// Fills `area` with a radial gradient laid over an opaque `base`, touching each pixel once: the
// stops are blended over the base first, and only the gradient's circle is shaded; past it the
// outer colour is a plain fill, as the gradient's padding would draw it.
void fillRadialOver(QPainter* painter, const QRect& area, const QRadialGradient& gradient, const QColor& base);
// Fills a path with a brush, blurred by sigma, onto the painter over a canvas of `size`.
void fillBlurred(QPainter* painter, const QSizeF& size, const QPainterPath& path, const QBrush& brush, double sigma);

} // namespace PaintUtils
