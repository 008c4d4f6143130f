#pragma once

// A painter for filled shapes on a widget or image: antialiased edges and no outline, as the
// painted widgets draw their bodies, discs, chips and badges. The brush is the caller's.

#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/color_scheme.h"

#include <QPainter>
#include <QWidget>

class ShapePainter : public QPainter
{
public:
    explicit ShapePainter(QPaintDevice* device) : QPainter(device)
    {
        setRenderHint(QPainter::Antialiasing);
        setPen(Qt::NoPen);
    }
    // The same on a focusable widget: outlined by a two-pixel ring while it has the focus.
    ShapePainter(QWidget* widget, const QColor& focusRing) : ShapePainter(static_cast<QPaintDevice*>(widget))
    {
        if (widget->hasFocus())
            setPen(QPen(focusRing, 2));
    }

    // The disc of a round badge or avatar in the primary container colour (primary where a scheme
    // has none); answers the ink for what stands on it.
    QColor fillBadgeDisc(const QRect& rect, const ColorScheme& scheme)
    {
        setBrush(ColorOps::orElse(scheme.primaryContainer, scheme.primary));
        drawEllipse(rect);
        return ColorOps::orElse(scheme.onPrimaryContainer, scheme.onPrimary);
    }
};
