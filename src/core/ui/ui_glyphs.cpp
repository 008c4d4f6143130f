/*
 * Paints the glyph afresh on every call, with no cache, so code that repaints often should keep
 * the pixmap. The switch gathers a path in fractions of the size, and one stroke at the end draws
 * it. The clear glyph paints directly instead and returns before that stroke.
 */
#include "core/ui/ui_glyphs.h"

#include <QPainter>
#include <QPainterPath>

QPixmap UiGlyphs::pixmap(Glyph glyph, const QColor& color, int size, qreal dpr)
{
    // Size 20 at ratio 2 makes 40 by 40 device pixels, yet the painter's coordinates still run
    // from 0 to 20, so the fractions below need no ratio.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's pixels are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The 1.5 floor keeps small glyphs readable: size 12 would otherwise get a pen of 1.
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
        // From here strokes erase the disc to transparency, whatever the pen's colour, so the
        // background shows through the cross.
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
    }
    p.drawPath(path);
    return pm;
}

QIcon UiGlyphs::icon(Glyph glyph, const QColor& color, int size)
{
    return QIcon(pixmap(glyph, color, size));
}
