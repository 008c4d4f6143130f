/*
 * Paints a bin glyph by hand over an ordinary tool button, with its strokes placed relative to the
 * button's centre so that the glyph keeps its size when the button grows.
 */
#include "core/ui/controls/bin_button.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"

#include <QPainter>
#include <QPainterPath>

PosBinButton::PosBinButton(const QString& tip, QWidget* parent) : QToolButton(parent)
{
    setMinimumSize(40, 40);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tip);
    // The button has no text, so the tip also serves as its name for screen readers.
    setAccessibleName(tip);
}

void PosBinButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so its background lies under the glyph.
    QToolButton::paintEvent(event);
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface), 1.6, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(rect()).center();
    p.drawLine(QPointF(c.x() - 7, c.y() - 5), QPointF(c.x() + 7, c.y() - 5));
    p.drawLine(QPointF(c.x() - 2.5, c.y() - 7.5), QPointF(c.x() + 2.5, c.y() - 7.5));
    QPainterPath bin;
    // The path stays open at the top, where the lid line at y - 5 closes it.
    bin.moveTo(c.x() - 5.5, c.y() - 5);
    bin.lineTo(c.x() - 4.5, c.y() + 7.5);
    bin.lineTo(c.x() + 4.5, c.y() + 7.5);
    bin.lineTo(c.x() + 5.5, c.y() - 5);
    p.drawPath(bin);
    p.drawLine(QPointF(c.x() - 1.5, c.y() - 2), QPointF(c.x() - 1.5, c.y() + 5));
    p.drawLine(QPointF(c.x() + 1.5, c.y() - 2), QPointF(c.x() + 1.5, c.y() + 5));
    if (hasFocus()) {
        p.setPen(QPen(t.scheme.primary, 1, Qt::DotLine));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}
