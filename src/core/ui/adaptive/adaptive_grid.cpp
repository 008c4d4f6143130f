/*
 * Arranges tiles in rows of equally wide columns whose number follows from the width. One
 * calculation, tileRects, serves both the height the grid reports and the placement, so the two
 * agree. Placement happens on a resize and when a tile requests a new layout.
 */
#include "core/ui/adaptive/adaptive_grid.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

AdaptiveGrid::AdaptiveGrid(Options options, QWidget* parent) : QWidget(parent), options_(options)
{
    setObjectName(QStringLiteral("AdaptiveGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag in the policy a surrounding layout would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    tiles_.append(tile);
    // This only announces a changed size; the tile gets its rectangle at the next placement.
    updateGeometry();
}

// For width 1000 and spacing 16, a maximum of 300 gives ceil(1016 / 316) = 4 columns of 238, and a
// minimum of 300 gives floor(1016 / 316) = 3 of about 322.7. The maximum wins when both are set.
int AdaptiveGrid::columnCount(double width, const Options& options)
{
    int n = 1;
    if (options.maxTileWidth) {
        const double m = *options.maxTileWidth;
        n = m > 0 ? int(std::ceil((width + options.spacing) / (m + options.spacing))) : 1;
    } else if (options.minTileWidthOf || options.minTileWidth) {
        const double m = options.minTileWidthOf ? options.minTileWidthOf(width) : *options.minTileWidth;
        n = m > 0 ? int(std::floor((width + options.spacing) / (m + options.spacing))) : 1;
    }
    if (options.maxColumns)
        n = std::min(n, *options.maxColumns);
    // tileWidth divides by this count and tileRects steps by it, so it must not fall to 0.
    return std::max(1, n);
}

double AdaptiveGrid::tileWidth(double width, double spacing, int columns)
{
    return std::max(0.0, (width - spacing * (columns - 1)) / columns);
}

static int tileHeight(QWidget* tile, int width)
{
    return tile->hasHeightForWidth() ? tile->heightForWidth(width) : tile->sizeHint().height();
}

QList<QRect> AdaptiveGrid::tileRects(int width) const
{
    QList<QRect> rects;
    if (tiles_.isEmpty())
        return rects;
    const int n = columnCount(width, options_);
    const double w = tileWidth(width, options_.spacing, n);
    double y = 0;
    for (int start = 0; start < tiles_.size(); start += n) {
        const int end = std::min<int>(start + n, tiles_.size());
        int rowHeight = 0;
        for (int i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, tileHeight(tiles_[i], int(w)));
        for (int i = start; i < end; ++i) {
            const double x = (i - start) * (w + options_.spacing);
            const bool stretch = options_.equalHeight && end - start > 1;
            const int h = stretch ? rowHeight : tileHeight(tiles_[i], int(w));
            // Each x is computed from its column index and rounded only here, so rounding errors
            // do not add up across a row.
            rects.append(QRect(int(std::round(x)), int(std::round(y)), int(std::round(w)), h));
        }
        y += rowHeight + options_.runSpacing;
    }
    return rects;
}

int AdaptiveGrid::heightForWidth(int width) const
{
    int bottom = 0;
    for (const QRect& r : tileRects(width))
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

QSize AdaptiveGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

void AdaptiveGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

bool AdaptiveGrid::event(QEvent* event)
{
    // A tile that needs another height (text wrapping to a new line, a row turning from side by
    // side to stacked) asks its parent through a layout request: place the tiles again and let
    // the layout around the grid ask for the grid's new height.
    if (event->type() == QEvent::LayoutRequest) {
        placeTiles();
        updateGeometry();
    }
    return QWidget::event(event);
}

void AdaptiveGrid::placeTiles()
{
    const auto rects = tileRects(width());
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setGeometry(rects[i]);
}
