// A page's background: the theme's gradients, drawn once per size and look.

#include "core/ui/nav/page_background.h"

#include "core/ui/theme/theme_values.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// Alignments run from -1 to 1 on each axis with 0 at the centre: in a 200 by 100 rect at the
// origin, (-1, 0) gives (0, 50).
QPointF pageAlignmentPoint(const QPointF& alignment, const QRectF& r)
{
    return QPointF(r.center().x() + alignment.x() * r.width() / 2, r.center().y() + alignment.y() * r.height() / 2);
}

template <typename Gradient> void setStops(Gradient& g, const QList<QColor>& colors, const QList<double>& stops)
{
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A colour with no stop of its own is spread evenly by index: three colours without stops
        // land at 0, 0.5 and 1. A single colour takes 0, which avoids dividing by zero.
        const double stop = i < stops.size() ? stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        g.setColorAt(stop, colors[i]);
    }
}

} // namespace

QLinearGradient PageBackground::linear(const LinearGradientSpec& gradient, const QRectF& r)
{
    QLinearGradient g(pageAlignmentPoint(gradient.begin, r), pageAlignmentPoint(gradient.end, r));
    setStops(g, gradient.colors, gradient.stops);
    return g;
}

QRadialGradient PageBackground::radial(const RadialGradientSpec& gradient, const QRectF& r)
{
    // The radius is a fraction of half the shorter side, so 1.0 in a 400 by 200 rect reaches 100.
    const double radius = gradient.radius * std::min(r.width(), r.height()) / 2;
    QRadialGradient g(pageAlignmentPoint(gradient.center, r), radius);
    setStops(g, gradient.colors, gradient.stops);
    return g;
}

// The reference points into the kept list, which the next call may reorder or evict from, so paint
// from it or copy it before asking again.
const QImage& PageBackground::image(const Layers& layers)
{
    struct Entry
    {
        Layers layers;
        QImage image;
    };
    static std::vector<Entry> kept;
    constexpr size_t kKept = 3;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].layers == layers) {
            // A hit moves to the front and the rest keep their order, so a hit on C turns A, B, C
            // into C, A, B and the back is the least recently used.
            std::rotate(kept.begin(), kept.begin() + qsizetype(i), kept.begin() + qsizetype(i) + 1);
            return kept.front().image;
        }
    }
    QImage image(layers.size * layers.dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(layers.dpr);
    image.fill(Qt::transparent);
    {
        // The painter must end before the image is moved into the list.
        QPainter p(&image);
        for (const auto& [area, brush] : layers.fills)
            p.fillRect(area, brush);
    }
    if (kept.size() == kKept)
        kept.pop_back();
    kept.insert(kept.begin(), Entry{layers, std::move(image)});
    return kept.front().image;
}
