/*
 * Pins the values that the theme layer derives from a ColorScheme: borders, overlays, text
 * highlights, gradients and shadows. Most tests start from the blue light scheme or from a scheme
 * with a few roles set by hand, derive a value and compare it with numbers worked out beforehand.
 * The extension tests also mix two derived values with lerp, and check what happens at the ends,
 * at the switching point and when the other side is missing. The last test runs over all palettes
 * in both brightnesses, because readable contrast has to hold for each of them.
 */
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_extensions.h"
#include "core/ui/theme/theme_palette.h"

#include <gtest/gtest.h>

namespace {
using S = InteractionState;
ColorScheme blueLight()
{
    return ThemePalette::scheme(ThemePalette::blue, Brightness::light, true);
}
} // namespace

TEST(ThemeTokens, InputBorderResolvesByState)
{
    const ColorScheme s = blueLight();
    const AppInputBorder b(s);
    struct Case
    {
        InteractionStates states;
        QColor colour;
        double width;
    };
    // States combine as bits, and the mixed rows fix the precedence. Disabled beats everything and
    // keeps width 1, error beats hover and focus for the colour, and focus still widens an error
    // border to 2.
    const Case cases[] = {
        {0, AppTokens::inputBorder(s), 1},
        {int(S::hovered), s.outline, 1},
        {int(S::focused), s.primary, 2},
        {int(S::hovered) | int(S::focused), s.primary, 2},
        {int(S::error), s.error, 1},
        {int(S::error) | int(S::hovered), s.error, 1},
        {int(S::error) | int(S::focused), s.error, 2},
        {int(S::disabled) | int(S::error) | int(S::focused), s.outlineVariant, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.states);
        const ResolvedBorder r = b.resolve(c.states);
        EXPECT_EQ(r.side.color.rgba(), c.colour.rgba());
        EXPECT_EQ(r.side.width, c.width);
        EXPECT_EQ(r.radius, 10);
    }
    EXPECT_EQ(AppInputBorder(s), AppInputBorder(blueLight()));
    EXPECT_FALSE(AppInputBorder(s) == AppInputBorder(ThemePalette::scheme(ThemePalette::red, Brightness::light, true)));
}

TEST(ThemeTokens, OverlaysAndBorderBlend)
{
    ColorScheme s;
    s.onSurface = QColor(0, 0, 0);
    s.outlineVariant = QColor(200, 200, 200);
    s.outline = QColor(100, 100, 100);
    // The border lies 70 % of the way from outlineVariant to outline: 200 × 0.3 + 100 × 0.7 = 130.
    // With outline missing, black on-surface takes its place and 200 × 0.3 leaves 60.
    EXPECT_EQ(AppTokens::inputBorder(s), QColor(130, 130, 130));
    EXPECT_EQ(AppTokens::hoverOverlay(s).alpha(), 15);
    EXPECT_EQ(AppTokens::focusOverlay(s).alpha(), 26);
    s.outline = QColor(); // missing roles fall back to on-surface
    EXPECT_EQ(AppTokens::inputBorder(s), QColor(60, 60, 60));
}

TEST(ThemeTokens, ForegroundOnAndHighlightFirst)
{
    EXPECT_EQ(foregroundOn(QColor(0x17, 0x57, 0xB8)), QColor(Qt::white));
    EXPECT_EQ(foregroundOn(QColor(0xDC, 0xE8, 0xFF)), QColor(Qt::black));
    struct Case
    {
        const char* text;
        const char* query;
        QStringList parts;
        int coloured; // index of the coloured part, -1 for none
    };
    // Empty pieces are dropped, so a match at either end gives two parts and not three. Only the
    // first match is split off, as "abcabc" shows, and matching is case-sensitive. An empty or
    // unmatched query returns the whole text as one uncoloured part.
    const Case cases[] = {
        {"会员卡号", "会员", {"会员", "卡号"}, 0},
        {"会员卡号", "卡号", {"会员", "卡号"}, 1},
        {"abcabc", "b", {"a", "b", "cabc"}, 1},
        {"abc", "", {"abc"}, -1},
        {"abc", "B", {"abc"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto spans = highlightFirst(QString::fromUtf8(c.text), QString::fromUtf8(c.query), Qt::red);
        // Must stop the test on a mismatch, because the loop indexes c.parts by the position in
        // spans.
        ASSERT_EQ(spans.size(), c.parts.size());
        for (qsizetype i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, QString::fromUtf8(c.parts[i].toUtf8()));
            EXPECT_EQ(spans[i].color.has_value(), i == c.coloured);
        }
    }
}

TEST(ThemeExtensions, InterpolationRules)
{
    const auto& light = AppSemanticColors::lightSet();
    const auto& dark = AppSemanticColors::darkSet();
    const AppSemanticColors mid = light.lerp(dark, 0.5);
    EXPECT_EQ(mid.money, lerpColor(QColor::fromRgba(0xFFC62828), QColor::fromRgba(0xFFFF8A80), 0.5));
    // Red is (198 + 255) / 2 = 226.5, rounded up to 227 or 0xE3; green is (40 + 138) / 2 = 89 and
    // blue (40 + 128) / 2 = 84.
    EXPECT_EQ(mid.money, QColor(0xE3, 0x59, 0x54)); // channel midpoints, rounded
    EXPECT_EQ(light.lerp(dark, 0), light);
    EXPECT_EQ(light.lerp(std::nullopt, 0.7), light);

    const UiStyleTheme modern{UiStyle::modern, false}, classic{UiStyle::classic, true};
    // A style cannot be blended, so lerp keeps the first one below 0.5 and returns the second from
    // exactly 0.5 on.
    EXPECT_EQ(modern.lerp(classic, 0.49), modern);
    EXPECT_EQ(modern.lerp(classic, 0.5), classic);
    EXPECT_EQ(modern.lerp(std::nullopt, 0.9), modern);

    const ColorScheme s = blueLight();
    const AmbientBackground flat = AmbientBackground::fromScheme(s, true);
    const AmbientBackground lit = AmbientBackground::fromScheme(s, false);
    EXPECT_DOUBLE_EQ(flat.lerp(lit, 0.25).artworkOpacity, 0.22);
    EXPECT_EQ(flat.page.colors[0], s.surface); // subdued: plain surface
    EXPECT_EQ(flat.ribbon.colors[1].alpha(), 0);
    // The mask runs the fade's colours from the other end over unchanged stops.
    EXPECT_EQ(lit.artworkMask().colors.first(), lit.artworkFade.colors.last());
    EXPECT_EQ(lit.artworkMask().stops, lit.artworkFade.stops);

    const BrandEffects e = BrandEffects::fromScheme(s);
    EXPECT_EQ(e.cardShadow.color.alpha(), 23); // 0.09
    EXPECT_EQ(e.raisedShadow.color.alpha(), 41); // 1.8 × 0.09
    EXPECT_EQ(e.actionHighlight.alpha(), 184); // on-primary at 0.72
    EXPECT_EQ(BrandEffects::fromScheme(s, true).actionShadow.color.alpha(), 0);
    const BrandEffects half = BrandEffects::fromScheme(s, true).lerp(e, 0.5);
    // Half of the 184 above, since the subdued highlight adds no alpha of its own.
    EXPECT_EQ(half.actionHighlight.alpha(), 92);
}

TEST(ThemeExtensions, ActionGradientKeepsOnPrimaryReadable)
{
    for (const ThemePalette p : ThemePalette::values())
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            SCOPED_TRACE(p.id().toStdString());
            const ColorScheme s = ThemePalette::scheme(p, b, true);
            const BrandGradients g = BrandGradients::fromScheme(s);
            // 4.5 is the WCAG minimum for normal text. It is checked at each gradient colour, so a
            // label stays readable at both ends of the button.
            for (const auto* grad : {&g.primaryAction, &g.accentAction})
                for (const QColor& c : grad->colors)
                    EXPECT_GE(ColorOps::contrast(s.onPrimary, c), 4.5);
            ASSERT_EQ(g.cta.colors.size(), 3);
            EXPECT_EQ(g.cta.stops, (QList<double>{0, 0.52, 1}));
            const BrandGradients flat = BrandGradients::fromScheme(s, true);
            // The subdued form collapses to a single colour, and the call-to-action gradient gives
            // up its three stops for the plain action gradient.
            EXPECT_EQ(flat.cta, flat.primaryAction);
            EXPECT_EQ(flat.primaryAction.colors[0], flat.primaryAction.colors[1]);
        }
    // A primary too light for white text is darkened into a flat readable gradient.
    ColorScheme weak = blueLight();
    weak.primary = QColor(0x9F, 0xC5, 0xFF);
    weak.onPrimary = Qt::white;
    const BrandGradients g = BrandGradients::fromScheme(weak);
    EXPECT_EQ(g.primaryAction.colors[0], g.primaryAction.colors[1]);
    EXPECT_GE(ColorOps::contrast(Qt::white, g.primaryAction.colors[1]), 4.6);
}
