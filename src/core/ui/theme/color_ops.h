#pragma once

#include <QColor>

// WCAG luminance and contrast, alpha compositing and the hue-saturation-lightness model.
namespace ColorOps {

// A colour as the themes write it, 0xAARRGGBB.
inline QColor fromArgb(QRgb v)
{
    return QColor::fromRgba(v);
}

// A theme role that a scheme may leave unset falls back to the nearest one it sets.
inline QColor orElse(const QColor& c, const QColor& fallback)
{
    return c.isValid() ? c : fallback;
}

double relativeLuminance(const QColor& c);
// A translucent colour composited over an opaque background.
QColor over(const QColor& fg, const QColor& bg);
// WCAG 2 contrast of fg (composited over bg) against bg.
double contrast(const QColor& fg, const QColor& bg);
// A focus ring drawn on a fill: the ring when it stands out (3 : 1, as for any control's edge), else the
// fallback (the label's colour, which stands out from its fill by design).
QColor ringOn(const QColor& ring, const QColor& fill, const QColor& fallback);

struct Hsl
{
    double hue = 0, saturation = 0, lightness = 0, alpha = 1;
    static Hsl of(const QColor& c);
    QColor toColor() const;
};

QColor withHue(const QColor& c, double hue);
QColor withSaturation(const QColor& c, double s);
QColor withLightness(const QColor& c, double l);
QColor rotateHue(const QColor& c, double degrees);

} // namespace ColorOps
