/*
 * Builds themes through AppTheme::build and checks the colours, sizes and predicates that come
 * out, for the modern and classic looks, in light and dark and at high contrast. The style and the
 * classic palette are not arguments of build: they come from controllers, which the fixture resets
 * and which a test must set before it builds. The tests without the fixture work on a default
 * theme, on ClassicColors directly and on the style sheet text that AppStyle makes from a theme.
 */
#include "core/storage/prefs.h"
#include "core/ui/theme/app_style.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_controllers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Packs a colour into 0xAARRGGBB at 8 bits a channel, so it compares with a literal, and two
// colours that differ only in how QColor stores them count as equal.
QRgb argb(const QColor& c)
{
    return c.rgba();
}

class ThemeBuild : public ::testing::Test
{
protected:
    // The controllers are singletons that outlive a test, so a style set by one test would carry
    // over into the next. Prefs is cleared and initialised before they are reset.
    void SetUp() override
    {
        Prefs::resetForTests();
        QCoro::waitFor(Prefs::init());
        UiStyleController::instance().resetForTests();
        ClassicThemePaletteController::instance().resetForTests();
        ThemePaletteController::instance().resetForTests();
    }
    // Waits for the task to finish, so a build on the next line already sees the new style.
    void useStyle(UiStyle s) { QCoro::waitFor(UiStyleController::instance().setStyle(s)); }
    void useClassicPalette(std::optional<ThemePalette> p)
    {
        QCoro::waitFor(ClassicThemePaletteController::instance().setPalette(p));
    }
};

} // namespace

TEST_F(ThemeBuild, ModernThemesUseThePaletteSchemeAndBrandExtensions)
{
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(int(b));
        const AppTheme t = AppTheme::build(ThemePalette::teal, b);
        // The last argument is true for the modern look; the classic palette test below expects
        // the scheme made with false.
        EXPECT_EQ(t.scheme, ThemePalette::scheme(ThemePalette::teal, b, true));
        EXPECT_FALSE(isClassicUi(t));
        EXPECT_FALSE(isFlat(t));
        EXPECT_DOUBLE_EQ(t.ambient->artworkOpacity, b == Brightness::light ? 0.88 : 0.18);
        EXPECT_EQ(*t.semanticColors, AppSemanticColors::forBrightness(b));
        EXPECT_EQ(t.fontFamily, QStringLiteral("NotoSansSC"));
        // Headline, title and label weights; title large one size smaller.
        EXPECT_EQ(t.textTheme.titleLarge.size, 20);
        EXPECT_EQ(t.textTheme.titleLarge.weight, 600);
        EXPECT_EQ(t.textTheme.labelLarge.weight, 600);
        EXPECT_EQ(t.textTheme.bodyMedium.weight, 400);
        // The brand page layer: rounded cards, radius-14 filled inputs.
        EXPECT_EQ(t.components.cardRadius, 20);
        EXPECT_EQ(t.components.inputRadius, 14);
        EXPECT_EQ(argb(t.components.dividerColor), argb(withAlpha(t.scheme.primary, 0.1)));
    }
}

TEST_F(ThemeBuild, HighContrastThemesAreSeededFlatAndReadable)
{
    for (const ThemePalette p : ThemePalette::values())
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            SCOPED_TRACE(p.id().toStdString() + (b == Brightness::dark ? " dark" : " light"));
            const AppTheme t = AppTheme::build(p, b, 1.0);
            EXPECT_TRUE(isFlat(t));
            // A flat theme still carries its highlight and ribbon colours, but fully transparent.
            EXPECT_EQ(t.effects->actionHighlight.alpha(), 0);
            EXPECT_EQ(t.ambient->ribbon.colors[0].alpha(), 0);
            EXPECT_EQ(argb(t.components.cardOutline.color), argb(withAlpha(t.scheme.primary, 0.5)));
            // At 8 bits the lowest alpha that passes is 151, since 151 / 255 is 0.592 and 150 /
            // 255 is 0.588.
            EXPECT_GE(t.components.inputBorder.alphaF(), 0.59);
            const ColorScheme& s = t.scheme;
            // Text on its surfaces at contrast level 1 reaches at least 7:1 (AAA).
            const std::pair<QColor, QColor> text[] = {
                {s.onSurface, s.surface},
                {s.onSurface, s.surfaceContainerHighest},
                {s.onPrimary, s.primary},
                {s.onPrimaryContainer, s.primaryContainer},
                {s.onSecondary, s.secondary},
                {s.onTertiaryContainer, s.tertiaryContainer},
                {s.onError, s.error},
                {s.onErrorContainer, s.errorContainer},
                {s.onSurfaceVariant, s.surface},
                {s.onInverseSurface, s.inverseSurface},
            };
            for (const auto& [fg, bg] : text)
                EXPECT_GE(ColorOps::contrast(fg, bg), 7.0)
                    << fg.name().toStdString() << " on " << bg.name().toStdString();
            // Outlines and the primary colour stay distinguishable from the page (3:1 for graphics).
            EXPECT_GE(ColorOps::contrast(s.outline, s.surface), 3.0);
            // Primary is held to 4.5:1, the AA ratio for normal text, which is stricter than the
            // 3:1 for the outline.
            EXPECT_GE(ColorOps::contrast(s.primary, s.surface), 4.5);
        }
}

TEST_F(ThemeBuild, ClassicLightWithoutPaletteUsesTheLegacyLook)
{
    useStyle(UiStyle::classic);
    // Purple is passed in, yet the expected primary is the fixed 0xFFA43D08: with no classic
    // palette chosen, the argument has no part in the colours checked here.
    const AppTheme t = AppTheme::build(ThemePalette::purple, Brightness::light);
    EXPECT_TRUE(isClassicUi(t));
    EXPECT_FALSE(isClassicPalette(t));
    // Narrower than isClassicUi: false for this legacy look, true once a classic palette is set in
    // light, and true in dark.
    EXPECT_FALSE(usesClassicThemeColors(t));
    EXPECT_EQ(argb(t.scaffoldBackground), 0xFFF0F2F5u);
    EXPECT_EQ(argb(t.components.cardColor), 0xFFFFFFFFu);
    EXPECT_EQ(argb(t.components.topBarBackground), 0xFFFF8548u);
    EXPECT_EQ(argb(t.components.topBarForeground), 0xFF351100u);
    EXPECT_EQ(argb(t.scheme.primary), 0xFFA43D08u);
    EXPECT_EQ(argb(t.scheme.onPrimary), 0xFFFFFFFFu);
    EXPECT_EQ(t.components.cardRadius, 0);
    EXPECT_TRUE(t.components.inputUnderlined);
    EXPECT_TRUE(isFlat(t)); // classic extensions are subdued
    EXPECT_EQ(t.textTheme.titleLarge.size, 17);
    EXPECT_EQ(argb(t.textTheme.bodySmall.color), argb(t.scheme.onSurfaceVariant));
}

TEST_F(ThemeBuild, ClassicHighContrastPalettesAndDark)
{
    useStyle(UiStyle::classic);
    const AppTheme hc = AppTheme::build(ThemePalette::blue, Brightness::light, 1.0);
    EXPECT_EQ(argb(hc.components.topBarBackground), 0xFF792800u);
    EXPECT_EQ(argb(hc.components.topBarForeground), 0xFFFFFFFFu);
    // At contrast level 1 both outline colours become the text colour, so borders are as strong as
    // the text.
    EXPECT_EQ(argb(hc.scheme.outline), argb(hc.scheme.onSurface));
    EXPECT_EQ(argb(hc.scheme.outlineVariant), argb(hc.scheme.onSurface));

    // Blue is passed to build, but green, set in the controller, decides the scheme. The setting
    // lasts into the dark build below, where it has to be ignored.
    useClassicPalette(ThemePalette::green);
    const AppTheme green = AppTheme::build(ThemePalette::blue, Brightness::light);
    EXPECT_EQ(green.scheme, ThemePalette::scheme(ThemePalette::green, Brightness::light, false));
    EXPECT_TRUE(isClassicPalette(green));
    EXPECT_TRUE(usesClassicThemeColors(green));
    EXPECT_EQ(argb(green.components.topBarBackground), argb(green.scheme.primary));
    EXPECT_EQ(argb(green.components.topBarForeground), argb(green.scheme.onPrimary));
    EXPECT_EQ(green.components.cardRadius, 0);

    const AppTheme dark = AppTheme::build(ThemePalette::blue, Brightness::dark);
    EXPECT_TRUE(isClassicDark(dark));
    EXPECT_FALSE(isClassicPalette(dark)); // the palette is ignored in dark
    EXPECT_TRUE(usesClassicThemeColors(dark));
    EXPECT_EQ(argb(dark.components.topBarBackground), 0xFF242424u);
    EXPECT_EQ(argb(dark.components.topBarForeground), 0xFFF5F5F5u);
    EXPECT_EQ(argb(dark.scheme.primary), 0xFFF0F0F0u);
    EXPECT_EQ(argb(dark.scheme.error), argb(ClassicTheme::darkScheme(false).error));
}

TEST(ThemePredicates, AThemeWithoutStyleCountsAsModern)
{
    AppTheme t;
    // Dark is set on purpose: without a classic style, brightness alone must not make
    // isClassicDark true.
    t.scheme.brightness = Brightness::dark;
    EXPECT_EQ(uiStyleOf(t), UiStyle::modern);
    EXPECT_FALSE(isClassicUi(t));
    EXPECT_FALSE(isClassicDark(t));
    EXPECT_FALSE(isClassicPalette(t));
    EXPECT_FALSE(usesClassicThemeColors(t));
    // Pages still get money colours by brightness.
    EXPECT_EQ(argb(semanticColorsOf(t).money), 0xFFFF8A80u);
    EXPECT_FALSE(isFlat(t));
}

TEST(ThemeClassicColors, ForegroundAndEmphasis)
{
    // Luminance just above and at the threshold.
    EXPECT_EQ(ClassicColors::foregroundOn(QColor(0xFF, 0xFF, 0xFF)), QColor(Qt::black));
    EXPECT_EQ(ClassicColors::foregroundOn(QColor(0x20, 0x20, 0x20)), QColor(Qt::white));
    // White has to be darkened to carry white text, and the two bounds pin down how far: #767676,
    // at about 4.54:1, would pass, while #777777, at about 4.48:1, would not.
    const QColor grey = ClassicColors::emphasisBackground(Qt::white);
    EXPECT_GE(ColorOps::contrast(Qt::white, grey), 4.5);
    EXPECT_LT(ColorOps::contrast(Qt::white, grey), 4.7); // just dark enough, not black
    // White on this blue is already at about 13:1, so the colour comes back unchanged.
    const QColor dark(0x10, 0x30, 0x60);
    EXPECT_EQ(ClassicColors::emphasisBackground(dark), dark);
}

// A focused filled button must show its ring: in the fill's own colour it would vanish, and a
// keyboard user would not see where Enter goes.
TEST(AppStyleSheet, AFilledButtonsFocusRingStandsOutFromItsFill)
{
    // The colours are read out of the sheet's text, so both patterns depend on its exact wording
    // and spacing. A reworded rule fails the hasMatch check instead of being passed over.
    const QRegularExpression ring(
        QStringLiteral(R"(QPushButton\[tessaroFilled="true"\]:focus \{ border: 2px solid (#[0-9a-fA-F]+);)"));
    // The brace straight after the bracket keeps this pattern off the `:focus` rule.
    const QRegularExpression fill(
        QStringLiteral(R"(QPushButton\[tessaroFilled="true"\] \{ background: (#[0-9a-fA-F]+);)"));
    for (const ThemePalette palette : ThemePalette::values())
        for (const Brightness brightness : {Brightness::light, Brightness::dark})
            for (const bool classic : {false, true}) {
                SCOPED_TRACE(palette.toString().toStdString() + (brightness == Brightness::dark ? " dark" : " light")
                             + (classic ? " classic" : " modern"));
                const AppTheme base = AppTheme::build(palette, brightness);
                const AppTheme t = classic ? ClassicTheme::apply(base, false, false) : base;
                const QString sheet = AppStyle::styleSheetFor(t);
                const QRegularExpressionMatch r = ring.match(sheet);
                const QRegularExpressionMatch f = fill.match(sheet);
                ASSERT_TRUE(r.hasMatch() && f.hasMatch());
                EXPECT_GE(ColorOps::contrast(QColor(r.captured(1)), QColor(f.captured(1))), 3.0)
                    << r.captured(1).toStdString() << " on " << f.captured(1).toStdString();
            }
}
