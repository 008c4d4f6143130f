/*
 * Does the arithmetic behind theme colours without keeping any state. The contrast path composites
 * the foreground first, then compares two luminances, and ringOn turns that ratio into a choice.
 * The hue, saturation and lightness edits go through Hsl::of, change one component and come back
 * by toColor, which rounds to 8 bits a channel.
 */
#include "core/ui/theme/color_ops.h"

#include <algorithm>
#include <cmath>

namespace ColorOps {
namespace {
// Undoes the sRGB curve so that the luminance weights apply to amounts of light: 0.5 becomes about
// 0.214.
double lin(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
int to8(double x)
{
    return std::clamp(int(std::lround(x * 255.0)), 0, 255);
}
} // namespace

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
double relativeLuminance(const QColor& c)
{
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

QColor over(const QColor& fg, const QColor& bg)
{
    const double a = fg.alphaF();
    if (a >= 1.0)
        return fg;
    const double ba = bg.alphaF();
    const double outA = a + ba * (1 - a);
    // Both colours are fully transparent, and the division by outA below would be by zero.
    if (outA <= 0)
        return QColor(0, 0, 0, 0);
    const auto ch = [&](double f, double b) { return (f * a + b * ba * (1 - a)) / outA; };
    QColor r;
    r.setRgbF(float(ch(fg.redF(), bg.redF())), float(ch(fg.greenF(), bg.greenF())), float(ch(fg.blueF(), bg.blueF())),
              float(outA));
    return QColor(to8(r.redF()), to8(r.greenF()), to8(r.blueF()), to8(r.alphaF()));
}

double contrast(const QColor& fg, const QColor& bg)
{
    const double l1 = relativeLuminance(over(fg, bg));
    const double l2 = relativeLuminance(bg);
    // The 0.05 keeps the divisor above zero; white against black gives 1.05 / 0.05 = 21.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

QColor ringOn(const QColor& ring, const QColor& fill, const QColor& fallback)
{
    if (!fill.isValid() || fill.alpha() == 0)
        return ring;
    return contrast(ring, fill) >= 3 ? ring : fallback;
}

Hsl Hsl::of(const QColor& c)
{
    const double r = c.redF(), g = c.greenF(), b = c.blueF();
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double delta = mx - mn;
    double hue = 0;
    // Greys have no hue and would divide by zero, so they take 0. Pure blue gives 60 * (0 + 4) =
    // 240.
    if (mx == 0 || delta == 0)
        hue = 0;
    else if (mx == r)
        hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (mx == g)
        hue = 60.0 * ((b - r) / delta + 2.0);
    else
        hue = 60.0 * ((r - g) / delta + 4.0);
    if (std::isnan(hue))
        hue = 0;
    // Reds with more blue than green come out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (hue < 0)
        hue += 360.0;
    const double l = (mx + mn) / 2.0;
    const double s = l == 1.0 ? 0.0 : std::clamp(delta / (1.0 - std::abs(2.0 * l - 1.0)), 0.0, 1.0);
    // Black makes the saturation 0 / 0, hence the NaN test.
    return {hue, std::isnan(s) ? 0.0 : s, l, c.alphaF()};
}

QColor Hsl::toColor() const
{
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double h = hue / 60.0;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
    // Lifts all three channels equally so that their middle lands on the lightness.
    const double m = lightness - chroma / 2.0;
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = chroma;
        g = secondary;
    } else if (h < 2) {
        r = secondary;
        g = chroma;
    } else if (h < 3) {
        g = chroma;
        b = secondary;
    } else if (h < 4) {
        g = secondary;
        b = chroma;
    } else if (h < 5) {
        r = secondary;
        b = chroma;
    } else {
        r = chroma;
        b = secondary;
    }
    return QColor(to8(r + m), to8(g + m), to8(b + m), to8(alpha));
}

QColor withHue(const QColor& c, double hue)
{
    Hsl h = Hsl::of(c);
    // fmod keeps the sign, so the second round brings negatives into range: -30 becomes 330.
    h.hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    return h.toColor();
}
QColor withSaturation(const QColor& c, double s)
{
    Hsl h = Hsl::of(c);
    h.saturation = std::clamp(s, 0.0, 1.0);
    return h.toColor();
}
QColor withLightness(const QColor& c, double l)
{
    Hsl h = Hsl::of(c);
    h.lightness = std::clamp(l, 0.0, 1.0);
    return h.toColor();
}
QColor rotateHue(const QColor& c, double degrees)
{
    return withHue(c, Hsl::of(c).hue + degrees);
}

} // namespace ColorOps
