/*
 * Derives the theme's extra colours, gradients and shadows from a colour scheme, and blends two
 * such sets for a theme animation. The semantic colours are fixed tables, one for light and one
 * for dark; the other sets are computed by their fromScheme. There the subdued form keeps the same
 * structure but flattens gradients to one colour and takes shadows to zero alpha. Each lerp works
 * field by field and returns its own set unchanged when there is no other.
 */
#include "core/ui/theme/theme_extensions.h"

#include "core/ui/theme/color_ops.h"

#include <algorithm>

namespace {
using ColorOps::fromArgb;
const QColor kWhite(255, 255, 255), kBlack(0, 0, 0);
} // namespace

const AppSemanticColors& AppSemanticColors::lightSet()
{
    // Filled by position, in the order the fields are declared. Here money equals negative, and
    // success, positive and positiveAlt share one green; the dark set pairs them the same way.
    static const AppSemanticColors s{
        fromArgb(0xFFC62828), fromArgb(0xFF2E7D32), fromArgb(0xFFA86200), fromArgb(0xFF1565C0), fromArgb(0xFF2E7D32),
        fromArgb(0xFFC62828), fromArgb(0xFF2E7D32), fromArgb(0xFFDEEADE), fromArgb(0xFF102C12), fromArgb(0xFFF1E6D6),
        fromArgb(0xFF3B2200), fromArgb(0xFFDAE6F5), fromArgb(0xFF072343)};
    return s;
}

const AppSemanticColors& AppSemanticColors::darkSet()
{
    static const AppSemanticColors s{
        fromArgb(0xFFFF8A80), fromArgb(0xFF81C784), fromArgb(0xFFFFB74D), fromArgb(0xFF90CAF9), fromArgb(0xFF81C784),
        fromArgb(0xFFFF8A80), fromArgb(0xFF81C784), fromArgb(0xFF29402A), fromArgb(0xFFD9EEDA), fromArgb(0xFF523B19),
        fromArgb(0xFFFFE9CA), fromArgb(0xFF2E4150), fromArgb(0xFFDEEFFD)};
    return s;
}

AppSemanticColors AppSemanticColors::lerp(const std::optional<AppSemanticColors>& other, double t) const
{
    if (!other)
        return *this;
    const auto l = [t](const QColor& a, const QColor& b) { return lerpColor(a, b, t); };
    const auto& o = *other;
    // By position again: a new field needs its line at the same place here as in the declaration.
    return {l(money, o.money),
            l(success, o.success),
            l(warning, o.warning),
            l(info, o.info),
            l(positive, o.positive),
            l(negative, o.negative),
            l(positiveAlt, o.positiveAlt),
            l(successContainer, o.successContainer),
            l(onSuccessContainer, o.onSuccessContainer),
            l(warningContainer, o.warningContainer),
            l(onWarningContainer, o.onWarningContainer),
            l(infoContainer, o.infoContainer),
            l(onInfoContainer, o.onInfoContainer)};
}

// ---- ambient background ----

AmbientBackground AmbientBackground::fromScheme(const ColorScheme& s, bool subdued)
{
    const QColor S = s.surface, P = s.primary;
    const QColor C = s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
    // Scales each tint below. At 0 the page and hero blends stay at the surface colour and the
    // ribbon is fully transparent, so subdued needs no branch of its own for them.
    const double k = subdued ? 0.0 : 1.0;
    AmbientBackground a;
    // Three stops for three colours: 80% of the way from surface to container at the start, 22% at
    // the middle, plain surface at the end.
    a.page = {QPointF(1, -1), 1.4, {lerpColor(S, C, 0.8 * k), lerpColor(S, C, 0.22 * k), S}, {0, 0.5, 1}};
    a.ribbon = {QPointF(-1, -1),
                QPointF(1, 1),
                {withAlpha(P, 0.055 * k), withAlpha(S, 0.45 * k), withAlpha(P, 0.035 * k)},
                {0, 0.54, 1}};
    a.hero = {QPointF(-1, -1), QPointF(1, 1), {lerpColor(S, C, 0.65 * k), S}, {}};
    // Transparent up to 65% of the height, then rising to the full surface colour at the end. Both
    // ends use the surface colour, so only the alpha changes.
    a.artworkFade = {QPointF(0, -1), QPointF(0, 1), {withAlpha(S, 0), S}, {0.65, 1}};
    a.artworkOpacity = subdued ? 0.0 : (s.isDark() ? 0.18 : 0.88);
    return a;
}

LinearGradientSpec AmbientBackground::artworkMask() const
{
    // Reverses the colours but not the stops, which turns the fade into its complement: opaque up
    // to 0.65 and transparent at 1. At 0.825, halfway between, both have an alpha of about one
    // half.
    LinearGradientSpec m = artworkFade;
    std::reverse(m.colors.begin(), m.colors.end());
    return m;
}

AmbientBackground AmbientBackground::lerp(const std::optional<AmbientBackground>& other, double t) const
{
    if (!other)
        return *this;
    AmbientBackground r;
    r.page = RadialGradientSpec::lerp(page, other->page, t);
    r.ribbon = LinearGradientSpec::lerp(ribbon, other->ribbon, t);
    r.hero = LinearGradientSpec::lerp(hero, other->hero, t);
    r.artworkFade = LinearGradientSpec::lerp(artworkFade, other->artworkFade, t);
    r.artworkOpacity = lerpDouble(artworkOpacity, other->artworkOpacity, t);
    return r;
}

// ---- brand gradients ----

BrandGradients BrandGradients::fromScheme(const ColorScheme& s, bool subdued)
{
    using namespace ColorOps;
    const bool light = !s.isDark();
    const QColor O = s.onPrimary;
    const auto diagonal = [](QList<QColor> colors, QList<double> stops = {}) {
        return LinearGradientSpec{QPointF(-1, -1), QPointF(1, 1), std::move(colors), std::move(stops)};
    };
    // The palest tint of x that keeps on-primary text readable, to x itself; a colour too weak
    // for on-primary text is first darkened (lightened in dark) until it is readable.
    const auto action = [&](QColor x) {
        QColor start = x;
        // Steps of 2% towards on-primary, at most 22%. If 6% still passes and 8% does not, the
        // gradient starts at the 6% tint.
        for (int i = 1; i <= 11; ++i) {
            const QColor tint = lerpColor(x, O, 0.02 * i);
            if (contrast(tint, O) >= 4.6 && contrast(O, tint) >= 4.6)
                start = tint;
            else
                break;
        }
        // Each round mixes in 4% of black or white, so about two thirds of the colour is left
        // after ten. Setting start as well makes the gradient flat, since a paler start would be
        // less readable than x. The cap of 100 rounds ends the loop whatever the colours are.
        for (int i = 0; i < 100 && contrast(O, x) < 4.6; ++i) {
            x = lerpColor(x, light ? kBlack : kWhite, 0.04);
            start = x;
        }
        // The last colour is the adjusted x in both forms; the code below relies on that when it
        // takes colors.last().
        return subdued ? diagonal({x, x}) : diagonal({start, x});
    };
    const QColor low = s.surfaceContainerLow.isValid() ? s.surfaceContainerLow : s.surface;
    // Runs from 72% of the way towards x back to the low surface, so the tint fades out along the
    // diagonal.
    const auto surface = [&](const QColor& x) {
        return subdued ? diagonal({low, low}) : diagonal({lerpColor(low, x, 0.72), low});
    };
    // Moves a colour's lightness by 0.01 at a time, down in light and up in dark, until on-primary
    // is readable on it even with a 10% veil of on-primary laid over it. A lightness of 0.50 that
    // fails is tried next at 0.49 in a light scheme.
    const auto ctaTone = [&](QColor x) {
        for (int i = 0; i < 100; ++i) {
            const QColor y = subdued ? x : over(withAlpha(O, 0.1), x);
            if (contrast(O, y) >= 4.6)
                break;
            const Hsl h = Hsl::of(x);
            x = withLightness(x, h.lightness + (light ? -0.01 : 0.01));
        }
        return x;
    };

    BrandGradients g;
    g.primaryAction = action(s.primary);
    QColor E = g.primaryAction.colors.last();
    // Softens the middle colour of the call-to-action gradient: in light, a saturation of 0.8 and
    // lightness of 0.4 become 0.72 and 0.5. The clamps hold both within 0 to 1.
    if (!subdued) {
        Hsl h = Hsl::of(E);
        h.saturation = std::clamp(h.saturation * 0.9, 0.0, 1.0);
        h.lightness = std::clamp(h.lightness + (light ? 0.1 : -0.04), 0.0, 1.0);
        E = h.toColor();
    }
    const double hue = Hsl::of(E).hue;
    QColor A;
    LinearGradientSpec g2;
    // The side each neighbour hue lies on depends on the base hue. From 240 to 310 the first
    // colour turns forward and the last one back: 250 gives 266 and 236. Elsewhere it is the
    // reverse: 100 gives 88 and 114.
    if (240 <= hue && hue <= 310) {
        A = withHue(E, hue + 16);
        g2 = action(withHue(E, hue - 14));
    } else {
        A = withHue(E, hue - 12);
        g2 = action(withHue(E, hue + 14));
    }
    A = withLightness(A, Hsl::of(A).lightness + 0.04);
    // ctaTone comes last because the hue and lightness shifts above can undo the readability that
    // action() secured. Subdued takes the flat primary action instead.
    g.cta = subdued ? g.primaryAction : diagonal({ctaTone(A), ctaTone(E), ctaTone(g2.colors.last())}, {0, 0.52, 1});
    g.accentAction = action(rotateHue(s.primary, -50));
    g.primarySurface = surface(s.primaryContainer.isValid() ? s.primaryContainer : s.primary);
    g.secondarySurface = surface(s.secondaryContainer.isValid() ? s.secondaryContainer : s.secondary);
    g.tertiarySurface = surface(s.tertiaryContainer);
    return g;
}

BrandGradients BrandGradients::lerp(const std::optional<BrandGradients>& other, double t) const
{
    if (!other)
        return *this;
    const auto l = [t](const LinearGradientSpec& a, const LinearGradientSpec& b) {
        return LinearGradientSpec::lerp(a, b, t);
    };
    return {l(primaryAction, other->primaryAction),       l(cta, other->cta),
            l(accentAction, other->accentAction),         l(primarySurface, other->primarySurface),
            l(secondarySurface, other->secondarySurface), l(tertiarySurface, other->tertiarySurface)};
}

// ---- brand effects ----

BrandEffects BrandEffects::fromScheme(const ColorScheme& s, bool subdued)
{
    // The base strength of all three shadows. The raised one uses 1.8 times as much: 0.162 in
    // light and 0.09 in dark.
    const double a = subdued ? 0.0 : (s.isDark() ? 0.05 : 0.09);
    const QColor P = s.primary;
    BrandEffects e;
    e.cardShadow = {withAlpha(P, a), QPointF(0, 6), 20};
    e.actionShadow = {withAlpha(P, a), QPointF(0, 4), 16};
    // Subdued keeps the colour its brightness would use and sets just the alpha to 0.
    e.actionHighlight = subdued ? withAlpha(s.isDark() ? P : s.onPrimary, 0)
                                : (s.isDark() ? withAlpha(P, 0.28) : withAlpha(s.onPrimary, 0.72));
    e.raisedShadow = {withAlpha(P, 1.8 * a), QPointF(0, 7), 18};
    return e;
}

BrandEffects BrandEffects::lerp(const std::optional<BrandEffects>& other, double t) const
{
    if (!other)
        return *this;
    return {ShadowSpec::lerp(cardShadow, other->cardShadow, t), ShadowSpec::lerp(actionShadow, other->actionShadow, t),
            lerpColor(actionHighlight, other->actionHighlight, t),
            ShadowSpec::lerp(raisedShadow, other->raisedShadow, t)};
}
