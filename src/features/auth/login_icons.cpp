/*
 * Draws the line glyphs at run time and returns them as icons. icon() prepares a transparent
 * pixmap for the screen's pixel density, scales the painter so that 24 units span the requested
 * size, sets a round-capped pen in the given colour and passes the painter to draw(). draw()
 * relies on that setup: it strokes the shapes of one glyph with the current pen and with no brush,
 * except where a glyph sets one itself.
 */
#include "features/auth/login_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace LoginIcons {

namespace {

// Every glyph is drawn on a 24-unit grid.
void draw(QPainter& p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::phone:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    case Glyph::account:
    case Glyph::person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock, so 0 to 180
        // * 16 is the upper half of the ellipse.
        p.drawArc(QRectF(4.5, 13.5, 15, 13), 0, 180 * 16);
        break;
    case Glyph::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        // The half ellipse ends at y = 3 + 11 / 2 = 8.5, where the two lines below take over and
        // run down to the body's top edge at 10.5.
        p.drawArc(QRectF(8, 3, 8, 11), 0, 180 * 16);
        p.drawLine(QPointF(8, 8.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 8.5), QPointF(16, 10.5));
        break;
    case Glyph::translate: {
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(1, 2, 12, 12), Qt::AlignCenter, QStringLiteral("文"));
        p.drawText(QRectF(11, 10, 12, 12), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Glyph::palette:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        // Fills the three dots; the brush is cleared again so that the larger circle stays an
        // outline.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(8.5, 9), 1.4, 1.4);
        p.drawEllipse(QPointF(12, 7), 1.4, 1.4);
        p.drawEllipse(QPointF(15.5, 9), 1.4, 1.4);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(14.5, 15), 2.2, 2.2);
        break;
    case Glyph::shop:
        p.drawLine(QPointF(4, 10), QPointF(4, 20));
        p.drawLine(QPointF(20, 10), QPointF(20, 20));
        p.drawLine(QPointF(3, 20), QPointF(21, 20));
        p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(5, 4), QPointF(19, 4), QPointF(21, 10), QPointF(3, 10)}));
        p.drawRect(QRectF(9.5, 14, 5, 6));
        break;
    case Glyph::support:
        p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
        p.drawRoundedRect(QRectF(3, 11, 4, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(17, 11, 4, 6), 1.5, 1.5);
        p.drawArc(QRectF(9, 12, 10, 8), 270 * 16, 90 * 16);
        break;
    case Glyph::arrow:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)}));
        break;
    case Glyph::chevron:
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
        break;
    case Glyph::settings:
        p.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // Saving and restoring keeps the turns from adding up. At i = 2 the tick is turned by
            // 90 degrees and runs from (18, 12) to (21, 12).
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -6), QPointF(0, -9));
            p.restore();
        }
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    case Glyph::spa: {
        QPainterPath leaf;
        leaf.moveTo(12, 20);
        leaf.cubicTo(6, 16, 6, 9, 12, 4);
        leaf.cubicTo(18, 9, 18, 16, 12, 20);
        p.drawPath(leaf);
        p.drawArc(QRectF(2, 8, 10, 12), 180 * 16, 90 * 16);
        p.drawArc(QRectF(12, 8, 10, 12), 270 * 16, 90 * 16);
        break;
    }
    case Glyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::refresh:
        // From 30 degrees through 300 more, which leaves a gap of 60 degrees on the right for the
        // arrow head.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(19, 4), QPointF(19, 9), QPointF(14, 9)}));
        break;
    }
}

} // namespace

QIcon icon(Glyph glyph, const QColor& color, int size)
{
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a size of 24 gives 48 by 48 pixels, while painting still counts in 24
    // logical units.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    draw(p, glyph);
    p.end();
    return QIcon(pixmap);
}

} // namespace LoginIcons
