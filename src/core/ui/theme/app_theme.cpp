/*
 * Assembles the complete look of the app from a palette, a style, a brightness and a contrast
 * level. A build makes the colour scheme first, derives effects, gradients, ambient background,
 * text and overlay colours from it, then lays the shared component looks on top and ends in either
 * the classic theme or the brand page looks. Themes are taken and returned so that the caller's
 * copy stays as it was, while the user's stored choice is read from controller singletons. Further
 * helpers blend two themes, read optional parts with a fallback, and derive variants for the input
 * mode, the statistics and the motto.
 */
#include "core/ui/theme/app_theme.h"

#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/color/dynamic_scheme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_controllers.h"

#include <QLocale>
#include <array>

namespace {

// Headings and labels a step bolder; the large title one size smaller than the default.
TextTheme tunedTextTheme(TextTheme t)
{
    t.headlineMedium.weight = 600;
    t.headlineSmall.weight = 600;
    t.titleMedium.weight = 600;
    t.titleSmall.weight = 600;
    t.labelLarge.weight = 600;
    t.titleLarge.size = 20;
    t.titleLarge.weight = 600;
    return t;
}

// Finds a faint outline that still reaches a contrast of 3.05 against both surfaces. It tints with
// the primary colour if that passes when used as it is, otherwise with onSurface, and raises the
// alpha above the requested one only when it has to.
QColor brandInputBorderColor(const ColorScheme& s, double alpha)
{
    const QColor low = ColorOps::orElse(s.surfaceContainerLow, s.surface);
    const auto readable = [&](const QColor& c) {
        return ColorOps::contrast(c, low) >= 3.05 && ColorOps::contrast(c, s.surface) >= 3.05;
    };
    const QColor base = readable(s.primary) ? s.primary : s.onSurface;
    if (readable(withAlpha(base, alpha)))
        return withAlpha(base, alpha);
    // Bisects between the alpha that failed and full opacity. hi moves only to values that passed,
    // so returning hi keeps the contrast; if none passes it stays 1.0 and the base colour comes
    // back opaque. From 0.16, twelve halvings narrow the gap to about 0.0002.
    double lo = alpha, hi = 1.0;
    for (int i = 0; i < 12; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (readable(withAlpha(base, mid)))
            hi = mid;
        else
            lo = mid;
    }
    return withAlpha(base, hi);
}

ColorScheme lerpScheme(const ColorScheme& a, const ColorScheme& b, double t)
{
    ColorScheme r = t < 0.5 ? a : b;
    // The starting copy supplies whatever is not in roles(), so such a field switches at the
    // half-way point instead of blending.
    for (const auto& role : ColorScheme::roles())
        r.*role.member = lerpColor(a.*role.member, b.*role.member, t);
    return r;
}

} // namespace

// A snapshot of the three controllers at the time of the call: a theme built from it does not
// follow later changes and has to be built again.
ThemeChoice ThemeChoice::current()
{
    return {ThemePaletteController::instance().value(), UiStyleController::instance().value(),
            ClassicThemePaletteController::instance().value()};
}

// Replaces only the general palette of the current choice. With the classic style in light
// brightness, a chosen classic palette still takes precedence over the one passed here.
AppTheme AppTheme::build(ThemePalette palette, Brightness brightness, double contrastLevel)
{
    ThemeChoice choice = ThemeChoice::current();
    choice.palette = palette;
    return build(choice, brightness, contrastLevel);
}

AppTheme AppTheme::build(const ThemeChoice& choice, Brightness brightness, double contrastLevel)
{
    const bool classic = choice.style == UiStyle::classic;
    // The classic palette counts only in light brightness; classic dark is built from
    // choice.palette even when a classic palette is set.
    const bool paletteCase = classic && brightness == Brightness::light && choice.classicPalette.has_value();
    const ThemePalette palette = paletteCase ? *choice.classicPalette : choice.palette;

    AppTheme t;
    // A raised contrast level generates the scheme afresh from the palette's seed colour, as the
    // high contrast themes do with 1.0; at 0 the palette supplies its own scheme.
    t.scheme = contrastLevel > 0
        ? color::schemeFromSeed(palette.seed().rgba(), brightness, color::SchemeVariant::tonalSpot, contrastLevel)
        : ThemePalette::scheme(palette, brightness, !classic);
    const bool subdued = contrastLevel > 0 || classic;
    t.effects = BrandEffects::fromScheme(t.scheme, subdued);
    t.gradients = BrandGradients::fromScheme(t.scheme, subdued);
    t.ambient = AmbientBackground::fromScheme(t.scheme, subdued);
    t.semanticColors = AppSemanticColors::forBrightness(brightness);
    t.hoverColor = AppTokens::hoverOverlay(t.scheme);
    t.focusColor = AppTokens::focusOverlay(t.scheme);
    t.highlightColor = withAlpha(t.scheme.onSurface, 0.1);
    t.disabledColor = withAlpha(t.scheme.onSurface, 0.38);
    t.scaffoldBackground = t.scheme.surface;
    t.canvasColor = t.scheme.surface;
    t.textTheme = tunedTextTheme(TextTheme::standard(t.scheme.onSurface));
    t.primaryTextTheme = tunedTextTheme(TextTheme::standard(t.scheme.onPrimary));
    t.uiStyle = UiStyleTheme{UiStyle::modern, false};
    // Has to follow the scheme and precede the final step, because it overwrites shared looks that
    // the final step refines: the card radius set to 12 here becomes 20 in brandPageTheme.
    t = AppComponentThemes::apply(std::move(t));
    if (classic)
        return ClassicTheme::apply(t, contrastLevel > 0, paletteCase);
    return brandPageTheme(std::move(t));
}

AppTheme AppTheme::light()
{
    return build(ThemeChoice::current(), Brightness::light);
}
AppTheme AppTheme::dark()
{
    return build(ThemeChoice::current(), Brightness::dark);
}
AppTheme AppTheme::lightHighContrast()
{
    return build(ThemeChoice::current(), Brightness::light, 1.0);
}
AppTheme AppTheme::darkHighContrast()
{
    return build(ThemeChoice::current(), Brightness::dark, 1.0);
}

AppTheme AppTheme::lerp(const AppTheme& a, const AppTheme& b, double t)
{
    // Colours blend; shapes, sizes and the style switch over at the half-way point.
    AppTheme r = t < 0.5 ? a : b;
    r.scheme = lerpScheme(a.scheme, b.scheme, t);
    // Where a has no value for an optional part there is nothing to blend from, so the part keeps
    // what the nearer theme had, possibly none.
    if (a.uiStyle)
        r.uiStyle = a.uiStyle->lerp(b.uiStyle, t);
    if (a.semanticColors)
        r.semanticColors = a.semanticColors->lerp(b.semanticColors, t);
    if (a.ambient)
        r.ambient = a.ambient->lerp(b.ambient, t);
    if (a.gradients)
        r.gradients = a.gradients->lerp(b.gradients, t);
    if (a.effects)
        r.effects = a.effects->lerp(b.effects, t);
    // Colours not blended here, such as hoverColor and those inside components, come whole from
    // the nearer theme: at t = 0.4 they are still a's, at 0.5 they are b's.
    r.scaffoldBackground = lerpColor(a.scaffoldBackground, b.scaffoldBackground, t);
    r.canvasColor = lerpColor(a.canvasColor, b.canvasColor, t);
    return r;
}

AppTheme AppComponentThemes::apply(AppTheme t)
{
    const ColorScheme& s = t.scheme;
    // Outline roles fall back to onSurface, so borders and dividers have a colour to use even if
    // the scheme leaves those roles out.
    const QColor OS = s.onSurface, OV = ColorOps::orElse(s.outlineVariant, OS), O = ColorOps::orElse(s.outline, OS),
                 P = s.primary;
    ComponentLooks& c = t.components;
    c.cardColor = s.surfaceContainerLow;
    c.cardRadius = 12;
    c.cardOutline = {OV, 1, false};
    c.cardElevation = 0;
    c.buttonRadius = 10;
    c.buttonMinWidth = 64;
    // Counts the border: styleSheetFor takes 2 off for the 1px lines above and below, so 48
    // becomes a min-height of 46px.
    c.buttonMinHeight = 48;
    c.buttonFocusRing = {P, 2, false};
    c.outlinedSide = {OV, 1, false};
    c.outlinedHoverSide = {O, 1, false};
    c.outlinedDisabledSide = {withAlpha(OS, 0.12), 1, false};
    c.buttonOverlayHover = withAlpha(P, 0.08);
    c.buttonOverlayPressed = withAlpha(P, 0.1);
    const AppInputBorder border(s);
    c.inputUnderlined = false;
    c.inputFill = s.surface;
    c.inputRadius = 10;
    c.inputMinHeight = 48;
    c.inputPaddingH = c.inputPaddingV = 12;
    c.inputBorder = border.enabledColor;
    c.inputHoverBorder = border.hoverColor;
    c.inputFocusBorder = border.focusColor;
    c.inputErrorBorder = border.errorColor;
    c.inputDisabledBorder = border.disabledColor;
    c.inputFocusWidth = 2;
    c.hintColor = s.onSurfaceVariant;
    c.switchThumbOn = s.onPrimary;
    c.switchThumbOff = O;
    c.switchTrackOn = P;
    c.switchTrackOff = s.surfaceContainerHighest;
    c.switchOutlineOff = O;
    c.checkFill = P;
    c.checkMark = s.onPrimary;
    c.checkOutline = O;
    c.checkRadius = 4;
    c.radioOn = P;
    c.radioOff = O;
    c.dividerColor = OV;
    c.dividerThickness = 1;
    c.topBarBackground = s.surface;
    c.topBarForeground = OS;
    c.topBarHeight = 56;
    c.topBarCentered = false;
    c.dialogBackground = s.surface;
    c.dialogRadius = 16;
    c.tooltipBackground = s.inverseSurface;
    c.tooltipText = s.onInverseSurface;
    c.tooltipRadius = 6;
    c.scrollThumb = withAlpha(OS, 0.3);
    c.scrollRadius = 4;
    c.chipSelected = s.primaryContainer;
    c.chipSelectedText = s.onPrimaryContainer;
    c.chipText = OS;
    c.chipRadius = 8;
    // styleSheetFor uses this only for underlined inputs; outlined ones select with the primary
    // colour at 30% alpha.
    c.selectionColor = P;
    c.dataRowHeight = 56;
    c.headingRowHeight = 56;
    return t;
}

// Run this on a finished theme, since building sets the same fields: brandPageTheme's vertical
// input padding of 4 becomes 8 for a pointer and 12 otherwise. Both modes write the same set of
// fields, so switching back and forth leaves nothing behind from the earlier mode.
AppTheme AppComponentThemes::forInputMode(AppTheme t, InputMode mode)
{
    const bool pointer = mode == InputMode::pointer;
    ComponentLooks& c = t.components;
    const double h = pointer ? 40 : 48;
    c.inputMinHeight = h;
    c.inputPaddingH = 12;
    c.inputPaddingV = pointer ? 8 : 12;
    c.buttonMinWidth = 64;
    c.buttonMinHeight = h;
    c.dataRowHeight = pointer ? 44 : 56;
    c.headingRowHeight = pointer ? 40 : 56;
    c.compactDensity = pointer;
    return t;
}

// A theme without a style entry counts as modern, and the classic tests below inherit that.
UiStyle uiStyleOf(const AppTheme& t)
{
    return t.uiStyle ? t.uiStyle->style : UiStyle::modern;
}
bool isClassicUi(const AppTheme& t)
{
    return uiStyleOf(t) == UiStyle::classic;
}
bool isClassicDark(const AppTheme& t)
{
    return isClassicUi(t) && t.scheme.isDark();
}
bool isClassicPalette(const AppTheme& t)
{
    return isClassicUi(t) && t.uiStyle && t.uiStyle->classicPalette;
}
// Classic light without a classic palette is the one classic case that answers false.
bool usesClassicThemeColors(const AppTheme& t)
{
    return isClassicUi(t) && (isClassicDark(t) || isClassicPalette(t));
}

// The result can refer to a member of t, so it must not be kept longer than the theme passed in.
const AppSemanticColors& semanticColorsOf(const AppTheme& t)
{
    return t.semanticColors ? *t.semanticColors : AppSemanticColors::forBrightness(t.brightness());
}
// This fallback and the two after it see only the scheme, not the contrast level or style that
// build() weighs when it passes its subdued flag.
AmbientBackground ambientOf(const AppTheme& t)
{
    return t.ambient ? *t.ambient : AmbientBackground::fromScheme(t.scheme);
}
BrandGradients gradientsOf(const AppTheme& t)
{
    return t.gradients ? *t.gradients : BrandGradients::fromScheme(t.scheme);
}
BrandEffects effectsOf(const AppTheme& t)
{
    return t.effects ? *t.effects : BrandEffects::fromScheme(t.scheme);
}
// Flatness is read from the ambient artwork being at exactly zero opacity; a theme with no ambient
// part is not flat.
bool isFlat(const AppTheme& t)
{
    return t.ambient && t.ambient->artworkOpacity == 0;
}

// Refines the component looks that AppComponentThemes::apply has filled in and leaves a classic
// theme untouched. It reads flatness from the ambient part, which therefore has to be set
// beforehand.
AppTheme brandPageTheme(AppTheme t)
{
    if (isClassicUi(t))
        return t;
    const ColorScheme& s = t.scheme;
    const bool flat = isFlat(t);
    const bool light = !s.isDark();
    const QColor P = s.primary;
    const QColor K = light ? ColorOps::orElse(s.surfaceContainerLowest, s.surface)
                           : ColorOps::orElse(s.surfaceContainerLow, s.surface);
    ComponentLooks& c = t.components;
    c.dividerColor = withAlpha(P, flat ? 0.5 : 0.1);
    c.cardColor = K;
    // Cards stand out by elevation only in a light theme that is not flat; flat themes get an
    // outline instead, and dark ones rely on the card colour.
    c.cardElevation = light && !flat ? 1 : 0;
    c.cardRadius = 20;
    c.cardOutline = flat ? BorderSide{withAlpha(P, 0.5), 1, false} : BorderSide::noSide();
    c.inputFill = ColorOps::orElse(s.surfaceContainerLow, s.surface);
    c.inputRadius = 14;
    c.inputPaddingH = 12;
    c.inputPaddingV = 4;
    c.inputBorder = brandInputBorderColor(s, flat ? 0.6 : 0.16);
    c.inputFocusBorder = P;
    c.inputFocusWidth = 2;
    c.inputErrorBorder = s.error;
    return t;
}

// Recolours a theme for one statistic by turning the hue of its primary colour. The index is
// clamped, so 7 gives the same shift as 4, which is -110, and index 0 keeps the hue.
AppTheme brandStatisticTheme(const AppTheme& t, int index)
{
    static constexpr std::array<double, 5> shifts{0, 76, -50, 120, -110};
    const ColorScheme& s = t.scheme;
    ColorOps::Hsl hsl = ColorOps::Hsl::of(ColorOps::rotateHue(s.primary, shifts[std::clamp(index, 0, 4)]));
    // Fixed saturation and lightness give the accents equal strength whatever the primary was;
    // only the hue carries over.
    hsl.saturation = 0.86;
    hsl.lightness = 0.49;
    const QColor H = hsl.toColor();
    const bool flat = isFlat(t);
    const ColorScheme G =
        color::schemeFromSeed(H.rgba(), s.brightness, color::SchemeVariant::vibrant, flat ? 1.0 : 0.0);
    const QColor W = ColorOps::orElse(s.surfaceContainerLowest, s.surface);
    const QColor B = lerpColor(W, H, 0.075);
    // Darkens the accent until it reads on a 12% tint of itself laid over the card colour.
    // Lightness starts at 0.49 and drops by 0.01 a step, and the tint is worked out again each
    // time because it darkens too. The step limit ends the loop even if the contrast is never
    // reached.
    QColor Q = H;
    for (int i = 0; i < 100; ++i) {
        if (ColorOps::contrast(Q, ColorOps::over(withAlpha(Q, 0.12), B)) >= 3.05)
            break;
        Q = ColorOps::withLightness(Q, ColorOps::Hsl::of(Q).lightness - 0.01);
    }
    // The darkening above suits light backgrounds only, so flat and dark themes take the generated
    // scheme's primary instead.
    if (flat || s.isDark())
        Q = G.primary;
    AppTheme r = t;
    r.scheme.primary = Q;
    r.scheme.onPrimary = G.onPrimary;
    r.scheme.primaryContainer =
        s.isDark() ? ColorOps::orElse(G.primaryContainer, G.primary) : (flat ? W : lerpColor(W, H, 0.075));
    if (!flat && !s.isDark())
        r.scheme.surfaceContainerLow = lerpColor(W, H, 0.028);
    r.scheme.onPrimaryContainer = flat ? s.onSurface : ColorOps::orElse(G.onPrimaryContainer, G.onPrimary);
    r.components.cardElevation = 0;
    r.components.cardRadius = 16;
    r.components.cardOutline = BorderSide::noSide();
    // Built from r.scheme, so these must come after the role changes above. Component colours
    // other than the card outline stay as t had them.
    r.gradients = BrandGradients::fromScheme(r.scheme, flat);
    r.effects = BrandEffects::fromScheme(r.scheme, flat);
    return r;
}

// Picks the motto's typeface by script. Territory counts whatever the language, so en_HK also gets
// the traditional face, and the plain search for "Hant" still works when Qt cannot resolve the
// name and falls back to the C locale.
TextStyle brandMottoTextStyle(const AppTheme& t, const QString& localeName)
{
    const QLocale locale(localeName);
    const QString name = localeName;
    const bool traditional = locale.script() == QLocale::TraditionalChineseScript
        || name.contains(QLatin1String("Hant")) || locale.territory() == QLocale::Taiwan
        || locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao;
    TextStyle m = t.textTheme.headlineSmall;
    m.family =
        traditional ? QStringLiteral("packages/talvo_ui/WenKaiTC") : QStringLiteral("packages/talvo_ui/LongCang");
    // Follows the large title: its tuned size of 20 gives 22. The fallback of 20 keeps the motto
    // visible when the title has no size set.
    m.size = 1.1 * (t.textTheme.titleLarge.size > 0 ? t.textTheme.titleLarge.size : 20);
    m.color = t.scheme.primary;
    m.weight = 400;
    m.italic = false;
    m.height = 1.12;
    return m;
}
