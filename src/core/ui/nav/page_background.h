#pragma once

// A page's background in the modern look: the theme's gradients over the page and its bar, which
// are costly per pixel, drawn once into an image that every later paint copies from.

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QRadialGradient>
#include <QRectF>
#include <QSize>

#include <utility>

struct LinearGradientSpec;
struct RadialGradientSpec;

class PageBackground
{
public:
    // A theme's gradient laid over r (its alignments are within r).
    static QLinearGradient linear(const LinearGradientSpec& gradient, const QRectF& r);
    static QRadialGradient radial(const RadialGradientSpec& gradient, const QRectF& r);

    // The fills of a page background, in order. Two backgrounds of equal layers have equal pixels.
    struct Layers
    {
        QSize size;
        qreal dpr = 1;
        QList<std::pair<QRectF, QBrush>> fills;
        bool operator==(const Layers&) const = default;
    };
    // The layers drawn into an image. Pages of one size and look (a stack of pages, a page painted
    // again) share the image; a few looks are kept.
    static const QImage& image(const Layers& layers);
};
