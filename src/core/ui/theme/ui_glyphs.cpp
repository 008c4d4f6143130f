/*
 * Turns a glyph, colour, size and device pixel ratio into a pixmap, asking two caches before the
 * drawing code. A request goes first to QPixmapCache in memory, then to PaintCache, which is
 * handed the drawing as a callback. Simple shapes are drawn in fractions of the size, the others
 * on a 24-unit grid. The cache key holds each input that changes the picture, so a new input to
 * the drawing has to join the key too.
 */
#include "core/ui/theme/ui_glyphs.h"

#include "core/ui/theme/paint_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>
#include <numbers>

namespace {

// Expects a painter scaled to 24 by 24 units, with the pen in the glyph's colour and no brush. Arc
// angles are in sixteenths of a degree, start at three o'clock and grow anticlockwise, so 180 * 16
// from 0 is the upper half of the box. The printer case leaves pen and brush changed, so set them
// again before drawing a second glyph on the same painter.
void drawOnGrid(QPainter& p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::phone:
        p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    case Glyph::account:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(4.5, 13.5, 15, 13), 0, 180 * 16);
        break;
    case Glyph::lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        // The arc ends at the middle of its box, y 8.5, where two short lines carry it down to the
        // body at 10.5.
        p.drawArc(QRectF(8, 3, 8, 11), 0, 180 * 16);
        p.drawLine(QPointF(8, 8.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 8.5), QPointF(16, 10.5));
        break;
    case Glyph::translate:
        // A stroked "文" at the top left and an "A" at the bottom right.
        p.drawLine(QPointF(7, 2.5), QPointF(7, 4));
        p.drawLine(QPointF(2.5, 5), QPointF(11.5, 5));
        p.drawLine(QPointF(4.5, 6.5), QPointF(10.5, 13));
        p.drawLine(QPointF(9.5, 6.5), QPointF(3, 13));
        p.drawPolyline(QPolygonF({QPointF(12.5, 21.5), QPointF(16.5, 11), QPointF(20.5, 21.5)}));
        p.drawLine(QPointF(14, 18), QPointF(19, 18));
        break;
    case Glyph::palette:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        // The brush is set for the three small dots and emptied again, or the larger circle below
        // would be filled as well.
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
    case Glyph::home:
        p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(12, 3.5), QPointF(21, 11)}));
        p.drawPolyline(QPolygonF({QPointF(5.5, 9), QPointF(5.5, 20.5), QPointF(18.5, 20.5), QPointF(18.5, 9)}));
        p.drawRect(QRectF(10, 14, 4, 6.5));
        break;
    case Glyph::support:
        p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
        p.drawRoundedRect(QRectF(3, 11, 4, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(17, 11, 4, 6), 1.5, 1.5);
        p.drawArc(QRectF(9, 12, 10, 8), 270 * 16, 90 * 16);
        break;
    case Glyph::printer: {
        p.drawRect(QRectF(7, 3, 10, 5));
        // The body's lower edge runs behind the sheet coming out.
        QPainterPath outside;
        // Taking the sheet out of the full square leaves a clip that hides the body's strokes
        // inside the sheet. save and restore keep that clip off the sheet's own outline, drawn
        // next.
        outside.addRect(QRectF(0, 0, 24, 24));
        QPainterPath sheet;
        sheet.addRect(QRectF(7, 14, 10, 7));
        p.save();
        p.setClipPath(outside.subtracted(sheet));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.restore();
        p.drawRect(QRectF(7, 14, 10, 7));
        const QColor ink = p.pen().color();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(17.5, 11), 1.1, 1.1);
        break;
    }
    case Glyph::arrow:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(19, 12), QPointF(13, 18)}));
        break;
    case Glyph::settings:
        p.drawEllipse(QPointF(12, 12), 3, 3);
        // Eight teeth, 45 degrees apart, each from radius 6 to 9. Without save and restore the
        // moves and turns would add up from one tooth to the next.
        for (int i = 0; i < 8; ++i) {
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
    case Glyph::refresh:
        // Runs from 30 to 330 degrees, leaving a gap of 60 degrees on the right for the arrow
        // head.
        p.drawArc(QRectF(5, 5, 14, 14), 30 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(19, 4), QPointF(19, 9), QPointF(14, 9)}));
        break;
    case Glyph::document:
        p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(6, 3), QPointF(6, 21), QPointF(18, 21), QPointF(18, 7),
                                  QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)}));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        p.drawLine(QPointF(9, 16), QPointF(15, 16));
        break;
    case Glyph::wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawLine(QPointF(5, 6), QPointF(16, 3));
        p.drawRoundedRect(QRectF(14, 11, 7, 4), 1, 1);
        break;
    case Glyph::ticket: {
        // Two half-round notches bite the long sides.
        QPainterPath path(QPointF(3, 6));
        path.lineTo(21, 6);
        path.lineTo(21, 10);
        // Half a turn from (21, 10) by the circle's left side at (19, 12) to (21, 14). The start
        // has to match the current point, as arcTo otherwise adds a joining line.
        path.arcTo(QRectF(19, 10, 4, 4), 90, 180);
        path.lineTo(21, 18);
        path.lineTo(3, 18);
        path.lineTo(3, 14);
        // The mirror of the right notch, going up: from (3, 14) by (5, 12) to (3, 10).
        // closeSubpath then draws the rest of the left side.
        path.arcTo(QRectF(1, 10, 4, 4), -90, 180);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(9, 9), QPointF(9, 15));
        break;
    }
    case Glyph::star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even points are tips at radius 9, odd ones inner corners at radius 4, 36 degrees
            // apart. Point 0 is at -90 degrees, which is straight up because y grows downwards:
            // (12, 3.5).
            const double r = i % 2 ? 4 : 9;
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case Glyph::history:
        // A negative span runs clockwise: from 200 degrees over the top and round to -110, the
        // same as 250, so 50 degrees stay open at the lower left.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(4.5, 11.5), QPointF(8, 10)}));
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
        break;
    case Glyph::list:
        for (const double y : {6.0, 12.0, 18.0}) {
            p.drawEllipse(QPointF(5, y), 1, 1);
            p.drawLine(QPointF(9, y), QPointF(20, y));
        }
        break;
    case Glyph::calendar:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        p.setBrush(p.pen().color());
        for (const double x : {8.0, 12.0, 16.0})
            p.drawEllipse(QPointF(x, 14), 1, 1);
        p.setBrush(Qt::NoBrush);
        break;
    case Glyph::barChart:
        p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 20.5));
        // Each bar's top and height add up to 20.5, the y of the base line, so change them
        // together.
        p.drawRect(QRectF(5.5, 12, 3, 8.5));
        p.drawRect(QRectF(10.5, 5, 3, 15.5));
        p.drawRect(QRectF(15.5, 9, 3, 11.5));
        break;
    case Glyph::paymentNote:
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 1.5, 1.5);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        p.drawLine(QPointF(5.5, 9), QPointF(7, 9));
        p.drawLine(QPointF(17, 15), QPointF(18.5, 15));
        break;
    case Glyph::pieChart:
        // Three quarters around the centre, the last quarter a little out towards the top right.
        p.drawPie(QRectF(3, 5, 16, 16), 90 * 16, 270 * 16);
        p.drawPie(QRectF(5, 3, 16, 16), 0, 90 * 16);
        break;
    // A new glyph without a case in either switch ends here and gives a fully transparent picture,
    // with no error.
    default:
        break;
    }
}

QPixmap draw(Glyph glyph, const QColor& color, int size, qreal dpr)
{
    // The pixmap is sized in device pixels but painted in logical ones: size 24 at ratio 2 gives
    // 48 by 48 pixels, while coordinates still run from 0 to 24.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // A twelfth of the size, but at least 1.5: size 24 gives 2, and sizes under 18 stay at 1.5.
    QPen pen(color, std::max(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (glyph) {
    case Glyph::back: // the iOS-style chevron
        path.moveTo(s * 0.62, s * 0.18);
        path.lineTo(s * 0.32, s * 0.5);
        path.lineTo(s * 0.62, s * 0.82);
        break;
    case Glyph::chevronRight:
        path.moveTo(s * 0.38, s * 0.2);
        path.lineTo(s * 0.66, s * 0.5);
        path.lineTo(s * 0.38, s * 0.8);
        break;
    case Glyph::close:
        path.moveTo(s * 0.25, s * 0.25);
        path.lineTo(s * 0.75, s * 0.75);
        path.moveTo(s * 0.75, s * 0.25);
        path.lineTo(s * 0.25, s * 0.75);
        break;
    case Glyph::add:
        path.moveTo(s * 0.5, s * 0.2);
        path.lineTo(s * 0.5, s * 0.8);
        path.moveTo(s * 0.2, s * 0.5);
        path.lineTo(s * 0.8, s * 0.5);
        break;
    case Glyph::search:
        path.addEllipse(QRectF(s * 0.18, s * 0.18, s * 0.48, s * 0.48));
        path.moveTo(s * 0.58, s * 0.58);
        path.lineTo(s * 0.82, s * 0.82);
        break;
    case Glyph::clear: {
        // A filled disc with a cross cut out, the platform's clear mark.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        // Clear mode wipes pixels to transparent, so the black pen below decides only where, not
        // in what colour.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, std::max(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.37, s * 0.37), QPointF(s * 0.63, s * 0.63));
        p.drawLine(QPointF(s * 0.63, s * 0.37), QPointF(s * 0.37, s * 0.63));
        return pm;
    }
    case Glyph::check:
        path.moveTo(s * 0.2, s * 0.52);
        path.lineTo(s * 0.42, s * 0.74);
        path.lineTo(s * 0.8, s * 0.3);
        break;
    case Glyph::cross:
        path.moveTo(s * 0.3, s * 0.3);
        path.lineTo(s * 0.7, s * 0.7);
        path.moveTo(s * 0.7, s * 0.3);
        path.lineTo(s * 0.3, s * 0.7);
        break;
    case Glyph::more: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double r = std::max(1.0, s * 0.08);
        for (const double x : {0.25, 0.5, 0.75})
            p.drawEllipse(QPointF(s * x, s * 0.5), r, r);
        return pm;
    }
    case Glyph::visible:
    case Glyph::hidden:
        path.moveTo(s * 0.08, s * 0.5);
        // A quadratic curve gets only half way to its control point, so the lids peak at 0.29 and
        // 0.71 of the size, not at 0.08 and 0.92.
        path.quadTo(s * 0.5, s * 0.08, s * 0.92, s * 0.5);
        path.quadTo(s * 0.5, s * 0.92, s * 0.08, s * 0.5);
        path.addEllipse(QPointF(s * 0.5, s * 0.5), s * 0.13, s * 0.13);
        if (glyph == Glyph::hidden) {
            path.moveTo(s * 0.15, s * 0.85);
            path.lineTo(s * 0.85, s * 0.15);
        }
        break;
    default:
        // The sign-in glyphs are drawn on a 24-unit grid with a pen of 1.8 units.
        p.scale(s / 24.0, s / 24.0);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        drawOnGrid(p, glyph);
        return pm;
    }
    p.drawPath(path);
    return pm;
}

} // namespace

QPixmap UiGlyphs::pixmap(Glyph glyph, const QColor& color, int size, qreal dpr)
{
    // Each row of a long list asks for the same few glyphs.
    const QString key = QStringLiteral("glyph:%1:%2:%3:%4").arg(int(glyph)).arg(color.rgba()).arg(size).arg(dpr);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        // Kept across starts too, one file a glyph, colour and size. The drawings are this file's
        // code: the time it was compiled names their version, so a changed drawing is never taken
        // for its old picture, and its new picture takes the old one's place.
        static const QString version =
            QStringLiteral("glyph/" __DATE__ " " __TIME__ "/%1/").arg(QString::fromLatin1(qVersion()));
        QImage image =
            PaintCache::imageInSlot(key, version + key, [&] { return draw(glyph, color, size, dpr).toImage(); });
        // Set whichever way the image came. At ratio 1 a 48-pixel picture made for size 24 would
        // show at twice its size.
        image.setDevicePixelRatio(dpr);
        pm = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

QIcon UiGlyphs::icon(Glyph glyph, const QColor& color, int size)
{
    return QIcon(pixmap(glyph, color, size));
}
