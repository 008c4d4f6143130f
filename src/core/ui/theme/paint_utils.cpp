/*
 * Helpers for painting gradients and soft shapes. Both blurs run three box passes, each along the
 * rows and then down the columns, with running sums, so the work per pixel does not grow with the
 * radius. One blur handles colour images and returns the result; the other changes a coverage mask
 * in place and treats its edges differently. The two fill functions draw onto the caller's
 * painter: one flattens a radial gradient onto a base colour, the other draws a path into a layer
 * of its own and blurs that.
 */
#include "core/ui/theme/paint_utils.h"

#include "core/ui/theme/color_ops.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace PaintUtils {

// The spec's points run from -1 to 1 around the rectangle's centre: in a 200 × 100 rectangle at
// the origin, (1, 0) lands on (200, 50).
QLinearGradient gradient(const LinearGradientSpec& g, const QRectF& r)
{
    const auto at = [&](QPointF a) {
        return QPointF(r.center().x() + a.x() * r.width() / 2, r.center().y() + a.y() * r.height() / 2);
    };
    QLinearGradient q(at(g.begin), at(g.end));
    const qsizetype n = g.colors.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Colours without a stop are placed evenly by index, three of them at 0, 0.5 and 1. A
        // single colour takes 0, as n - 1 would divide by zero.
        const double stop = i < g.stops.size() ? g.stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        q.setColorAt(stop, g.colors[i]);
    }
    return q;
}

// The result has the source's size, so a shape needs a clear margin for its blur to spread into. A
// sigma up to 0.5 returns the source in its own format; otherwise the result is premultiplied
// ARGB.
QImage blurred(const QImage& source, double sigma)
{
    if (sigma <= 0.5)
        return source;
    // Averaging premultiplied values keeps the colour of transparent pixels from bleeding into
    // their neighbours.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of this radius come close to a gaussian of the sigma. Each value of a pass
    // is the mean of the values of its window that lie inside the image, rounded down.
    const int radius = std::max(1, int(std::lround(sigma)));
    const int w = img.width(), h = img.height();
    if (w == 0 || h == 0)
        return img;
    const int window = 2 * radius + 1;
    // A whole window's mean from a look-up, the clipped ones at the edges by division.
    std::vector<uchar> divided(size_t(255) * size_t(window) + 1);
    // One entry for each sum a full window can reach: radius 2 has a window of 5, so sums run from
    // 0 to 1275.
    for (size_t sum = 0; sum < divided.size(); ++sum)
        divided[sum] = uchar(sum / size_t(window));
    const auto mean = [&](uint32_t sum, int count) {
        return count == window ? int(divided[sum]) : int(sum / uint32_t(count));
    };
    const auto pixel = [&](const uint32_t* sum, int count) {
        return qRgba(mean(sum[1], count), mean(sum[2], count), mean(sum[3], count), mean(sum[0], count));
    };
    const auto add = [](uint32_t* sum, QRgb p) {
        sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
    };
    QImage tmp(img.size(), img.format());
    // Entry x holds the sums of the pixels before x, hence the extra one. The first entry stays
    // zero.
    std::vector<uint32_t> totals(4 * (size_t(w) + 1));
    std::vector<uint32_t> sums(4 * size_t(w));
    for (int i = 0; i < 3; ++i) {
        // Along a row, a window's sums are the differences of running totals.
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(tmp.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint32_t* before = totals.data() + 4 * size_t(x);
                uint32_t* after = totals.data() + 4 * (size_t(x) + 1);
                std::copy(before, before + 4, after);
                add(after, in[x]);
            }
            for (int x = 0; x < w; ++x) {
                // The window is [lo, hi), cut at the image's edges: with radius 2, x = 0 covers
                // pixels 0 to 2 and divides by 3.
                const int lo = std::max(0, x - radius), hi = std::min(w, x + radius + 1);
                const uint32_t* a = totals.data() + 4 * size_t(lo);
                const uint32_t* b = totals.data() + 4 * size_t(hi);
                const uint32_t sum[4] = {b[0] - a[0], b[1] - a[1], b[2] - a[2], b[3] - a[3]};
                out[x] = pixel(sum, hi - lo);
            }
        }
        // Down the columns, all of a row's sums move on together.
        std::fill(sums.begin(), sums.end(), 0);
        // Loads the window of row 0, which is the row itself and up to radius rows below it.
        for (int k = 0; k <= std::min(h - 1, radius); ++k) {
            const auto* in = reinterpret_cast<const QRgb*>(tmp.constScanLine(k));
            for (int x = 0; x < w; ++x)
                add(sums.data() + 4 * size_t(x), in[x]);
        }
        for (int y = 0; y < h; ++y) {
            const int count = std::min(h - 1, y + radius) - std::max(0, y - radius) + 1;
            // Output goes to img while the sums read from tmp, so a row leaving the window still
            // has the values that were added. The next round then starts from img.
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = pixel(sums.data() + 4 * size_t(x), count);
            // Moves the window on for row y + 1, after row y is written: with radius 2 and y = 2,
            // row 5 enters and row 0 leaves.
            if (y + radius + 1 < h) {
                const auto* in = reinterpret_cast<const QRgb*>(tmp.constScanLine(y + radius + 1));
                for (int x = 0; x < w; ++x)
                    add(sums.data() + 4 * size_t(x), in[x]);
            }
            if (y - radius >= 0) {
                const auto* leaving = reinterpret_cast<const QRgb*>(tmp.constScanLine(y - radius));
                for (int x = 0; x < w; ++x) {
                    uint32_t* sum = sums.data() + 4 * size_t(x);
                    const QRgb p = leaving[x];
                    sum[0] -= qAlpha(p), sum[1] -= qRed(p), sum[2] -= qGreen(p), sum[3] -= qBlue(p);
                }
            }
        }
    }
    return img;
}

// Divides by the full window even at the edges, so whatever lies outside the mask counts as zero
// coverage. With radius 1, an edge pixel in a row of 255 becomes 510 / 3 = 170 in the first row
// pass, where blurred() would keep 255. Masks in another format are left untouched.
void boxBlurCoverage(QImage& mask, int radius)
{
    if (radius < 1 || mask.isNull() || mask.format() != QImage::Format_Alpha8)
        return;
    const int w = mask.width(), h = mask.height();
    const int window = 2 * radius + 1;
    // A division by the window for every sum there can be: a look-up instead of a division a value.
    std::vector<uchar> divided(size_t(255) * size_t(window) + 1);
    for (size_t sum = 0; sum < divided.size(); ++sum)
        divided[sum] = uchar(sum / size_t(window));
    // Rows may be padded beyond the width, so rows are reached by the stride and the copy below
    // includes the padding.
    const qsizetype stride = mask.bytesPerLine();
    uchar* bits = mask.bits();
    std::vector<uint32_t> rowTotals(size_t(w) + 1);
    std::vector<uint32_t> columnSums(static_cast<size_t>(w));
    std::vector<uchar> previous(size_t(stride) * size_t(h));
    for (int round = 0; round < 3; ++round) {
        // Along a row, a window's sum is the difference of two running totals.
        for (int y = 0; y < h; ++y) {
            uchar* row = bits + y * stride;
            rowTotals[0] = 0;
            for (int x = 0; x < w; ++x)
                rowTotals[size_t(x) + 1] = rowTotals[size_t(x)] + row[x];
            // The row can be overwritten in place because its totals were taken beforehand.
            for (int x = 0; x < w; ++x)
                row[x] = divided[rowTotals[size_t(std::min(w, x + radius + 1))]
                                 - rowTotals[size_t(std::max(0, x - radius))]];
        }
        // Down the columns, all of a row's sums move on together: the row entering adds, the one
        // leaving subtracts.
        std::memcpy(previous.data(), bits, previous.size());
        std::fill(columnSums.begin(), columnSums.end(), 0);
        // Stops one row short of the first window, since the loop below adds row y + radius before
        // it writes.
        for (int k = 0; k < std::min(h, radius); ++k) {
            const uchar* in = previous.data() + k * stride;
            for (int x = 0; x < w; ++x)
                columnSums[size_t(x)] += in[x];
        }
        for (int y = 0; y < h; ++y) {
            if (y + radius < h) {
                const uchar* in = previous.data() + (y + radius) * stride;
                for (int x = 0; x < w; ++x)
                    columnSums[size_t(x)] += in[x];
            }
            // With radius 2 and y = 3, row 5 has just entered and row 0 leaves, which makes the
            // window rows 1 to 5.
            if (y - radius - 1 >= 0) {
                const uchar* out = previous.data() + (y - radius - 1) * stride;
                for (int x = 0; x < w; ++x)
                    columnSums[size_t(x)] -= out[x];
            }
            uchar* row = bits + y * stride;
            for (int x = 0; x < w; ++x)
                row[x] = divided[columnSums[size_t(x)]];
        }
    }
}

// Compositing the stops onto the base first lets the area be filled with finished colours, without
// blending over what is there. This expects an opaque base.
void fillRadialOver(QPainter* painter, const QRect& area, const QRadialGradient& gradient, const QColor& base)
{
    QGradientStops stops = gradient.stops();
    for (QGradientStop& stop : stops)
        stop.second = ColorOps::over(stop.second, base);
    QRadialGradient opaque(gradient.center(), gradient.radius(), gradient.focalPoint());
    opaque.setStops(stops);
    // A gradient with the default pad spread continues its last stop beyond the radius, so a flat
    // fill matches it there.
    const QColor outer = stops.isEmpty() ? base : stops.last().second;
    const double r = gradient.radius();
    // Rounded outwards, so pixels the circle only partly covers still get the gradient.
    const QRect circle = QRectF(gradient.center() - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect();
    const QRect shaded = area & circle;
    if (!shaded.isEmpty())
        painter->fillRect(shaded, opaque);
    // When the circle misses the area, this fills all of it.
    for (const QRect& rest : QRegion(area).subtracted(QRegion(shaded)))
        painter->fillRect(rest, outer);
}

// The path is in the layer's coordinates, whose origin is the painter's own. The size must leave
// room for the blur, which is cut off at the layer's edge.
void fillBlurred(QPainter* painter, const QSizeF& size, const QPainterPath& path, const QBrush& brush, double sigma)
{
    const QSize pixels = size.toSize();
    if (pixels.isEmpty())
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show around the path.
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is read for blurring.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, brush);
    }
    painter->drawImage(QPointF(0, 0), blurred(layer, sigma));
}

} // namespace PaintUtils
