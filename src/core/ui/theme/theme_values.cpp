/*
 * Provides the default text scale and the blends between two gradients or two shadows. Each lerp
 * works field by field: numbers and points move linearly, colours go through lerpColor. Colour
 * ramps with different stops are first brought to a common set of stops by lerpRamp, which samples
 * both ramps there.
 */
#include "core/ui/theme/theme_values.h"

#include "core/ui/theme/theme_palette.h"

#include <algorithm>

// t is not clamped, so values outside 0..1 extrapolate, whereas colours blended with the same t
// stay in range.
double lerpDouble(double a, double b, double t)
{
    return a + (b - a) * t;
}

TextTheme TextTheme::standard(const QColor& color)
{
    const auto s = [&](double size, int weight) {
        TextStyle t;
        t.size = size;
        t.weight = weight;
        t.color = color;
        return t;
    };
    // The order follows the member declarations of TextTheme, from displayLarge to labelSmall;
    // reordering those members would silently swap styles.
    return {s(57, 400), s(45, 400), s(36, 400), s(32, 400), s(28, 400), s(24, 400), s(22, 400), s(16, 500),
            s(14, 500), s(16, 400), s(14, 400), s(12, 400), s(14, 500), s(12, 500), s(11, 500)};
}

namespace {

// Three colours give 0, 0.5 and 1. A single colour gets 0, which avoids dividing by zero.
QList<double> evenStops(qsizetype n)
{
    QList<double> s;
    for (qsizetype i = 0; i < n; ++i)
        s << (n == 1 ? 0.0 : double(i) / double(n - 1));
    return s;
}

// Needs ascending stops, one for each colour, or none at all. Positions outside the ramp take the
// nearest end colour, and where two stops coincide the earlier colour wins at that position.
QColor sampleAt(const QList<QColor>& colors, const QList<double>& stops, double at)
{
    if (colors.isEmpty())
        return Qt::transparent;
    const QList<double> st = stops.isEmpty() ? evenStops(colors.size()) : stops;
    if (at <= st.first())
        return colors.first();
    for (qsizetype i = 1; i < colors.size(); ++i)
        if (at <= st[i]) {
            const double span = st[i] - st[i - 1];
            return lerpColor(colors[i - 1], colors[i], span <= 0 ? 0.0 : (at - st[i - 1]) / span);
        }
    return colors.last();
}

// Pairwise blend of two colour ramps over the union of their stops.
void lerpRamp(const QList<QColor>& ac, const QList<double>& as, const QList<QColor>& bc, const QList<double>& bs,
              double t, QList<QColor>& outColors, QList<double>& outStops)
{
    // Ramps with matching stops blend colour by colour. Empty stops stay empty here, so the result
    // is still evenly spread.
    if (ac.size() == bc.size() && as == bs) {
        outStops = as;
        outColors.clear();
        for (qsizetype i = 0; i < ac.size(); ++i)
            outColors << lerpColor(ac[i], bc[i], t);
        return;
    }
    // Two evenly spread ramps of 2 and 3 colours give the stops 0, 0.5 and 1, and the shorter one
    // is sampled halfway at 0.5. If one ramp has no colours, the other fades to or from
    // transparent.
    QList<double> stops = (as.isEmpty() ? evenStops(ac.size()) : as) + (bs.isEmpty() ? evenStops(bc.size()) : bs);
    // unique() drops only neighbouring duplicates, so the sort has to come first.
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    outStops = stops;
    outColors.clear();
    for (double s : stops)
        outColors << lerpColor(sampleAt(ac, as, s), sampleAt(bc, bs, s), t);
}

QPointF lerpPoint(QPointF a, QPointF b, double t)
{
    return a + (b - a) * t;
}

} // namespace

LinearGradientSpec LinearGradientSpec::lerp(const LinearGradientSpec& a, const LinearGradientSpec& b, double t)
{
    LinearGradientSpec r;
    r.begin = lerpPoint(a.begin, b.begin, t);
    r.end = lerpPoint(a.end, b.end, t);
    lerpRamp(a.colors, a.stops, b.colors, b.stops, t, r.colors, r.stops);
    return r;
}

RadialGradientSpec RadialGradientSpec::lerp(const RadialGradientSpec& a, const RadialGradientSpec& b, double t)
{
    RadialGradientSpec r;
    r.center = lerpPoint(a.center, b.center, t);
    r.radius = lerpDouble(a.radius, b.radius, t);
    lerpRamp(a.colors, a.stops, b.colors, b.stops, t, r.colors, r.stops);
    return r;
}

ShadowSpec ShadowSpec::lerp(const ShadowSpec& a, const ShadowSpec& b, double t)
{
    return {lerpColor(a.color, b.color, t), lerpPoint(a.offset, b.offset, t), lerpDouble(a.blur, b.blur, t)};
}
