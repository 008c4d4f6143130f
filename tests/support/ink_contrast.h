#pragma once

#include "core/ui/theme/color_ops.h"

#include <QImage>
#include <QWidget>
#include <algorithm>

// How well a widget's text stands out where it is drawn: the window is painted as the user sees
// it, and the pixel of the widget's box that differs most from the background gives the contrast.
// A label drawn in a fixed colour that the theme no longer suits shows no pixel above its fill.
inline double inkContrast(QWidget* part, const QColor& background)
{
    QWidget* top = part->window();
    const QImage shot = top->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const QRect box(part->mapTo(top, QPoint(0, 0)) * dpr, part->size() * dpr);
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (shot.rect().contains(x, y))
                best = std::max(best, ColorOps::contrast(shot.pixelColor(x, y), background));
    return best;
}

// The colour the window shows at a point of a widget.
inline QColor shownColorAt(QWidget* part, QPoint at)
{
    QWidget* top = part->window();
    const QImage shot = top->grab().toImage();
    return shot.pixelColor(part->mapTo(top, at) * shot.devicePixelRatio());
}
