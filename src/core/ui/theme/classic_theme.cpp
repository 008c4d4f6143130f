/*
 * Builds the classic look by overlaying a base theme with flat, mostly square components and one
 * of three colour schemes. The apply step picks the scheme first, derives a handful of short-named
 * colours from it, then fills text styles and component looks from those, so a colour changed in a
 * scheme reaches the components by itself. The scheme builders start from a generated scheme and
 * overwrite most roles with fixed values. The colour helpers at the end choose black or white text
 * by luminance and darken a background until white text is readable on it.
 */
#include "core/ui/theme/classic_theme.h"

#include "core/ui/theme/color/dynamic_scheme.h"
#include "core/ui/theme/color_ops.h"

namespace {
using ColorOps::fromArgb;
// This pair colours the top bar in the light legacy scheme at normal contrast; high contrast uses
// primary and onPrimary instead.
const QColor kLegacyOrange = fromArgb(0xFFFF8548);
const QColor kLegacyBarText = fromArgb(0xFF351100);
} // namespace

// Roles not assigned below, such as the tertiary and error groups, keep what the seed generates,
// and hc reaches those through the contrast level of 1.0. Among the fixed colours hc changes
// primary, secondary, onSurfaceVariant and the two outlines.
ColorScheme ClassicTheme::legacyScheme(Brightness b, bool hc)
{
    ColorScheme s = color::schemeFromSeed(0xFFFF8548u, b, color::SchemeVariant::tonalSpot, hc ? 1.0 : 0.0);
    const bool light = b == Brightness::light;
    const auto v = [light](QRgb l, QRgb d) { return fromArgb(light ? l : d); };
    s.primary = light ? fromArgb(hc ? 0xFF792800 : 0xFFA43D08) : fromArgb(hc ? 0xFFFFCEA9 : 0xFFFFAE7D);
    s.onPrimary = v(0xFFFFFFFF, 0xFF351100);
    s.primaryContainer = v(0xFFFFE2D0, 0xFF663515);
    s.onPrimaryContainer = v(0xFF4B2106, 0xFFFFE2D0);
    s.secondary = light ? fromArgb(hc ? 0xFF004262 : 0xFF00689F) : fromArgb(hc ? 0xFFBDE6FF : 0xFF8ACFFF);
    s.onSecondary = v(0xFFFFFFFF, 0xFF002F4B);
    s.secondaryContainer = v(0xFFDCEFFA, 0xFF244353);
    s.onSecondaryContainer = v(0xFF153848, 0xFFDCEFFA);
    s.surface = v(0xFFFFFFFF, 0xFF242424);
    s.onSurface = v(0xFF242424, 0xFFF5F5F5);
    // Reads s.onSurface, as do both outlines below, so onSurface has to be assigned first.
    s.onSurfaceVariant = hc ? s.onSurface : v(0xFF646464, 0xFFCACACA);
    s.surfaceDim = v(0xFFF0F2F5, 0xFF171717);
    s.surfaceBright = v(0xFFFFFFFF, 0xFF242424);
    s.surfaceContainerLowest = v(0xFFFFFFFF, 0xFF111111);
    s.surfaceContainerLow = v(0xFFFFFFFF, 0xFF242424);
    s.surfaceContainer = v(0xFFF0F2F5, 0xFF171717);
    s.surfaceContainerHigh = v(0xFFF7F7F7, 0xFF303030);
    s.surfaceContainerHighest = v(0xFFE7E9ED, 0xFF383838);
    s.outline = hc ? s.onSurface : v(0xFF797979, 0xFFA0A0A0);
    s.outlineVariant = hc ? s.onSurface : v(0xFFDBDBDB, 0xFF505050);
    s.surfaceTint = Qt::transparent;
    s.inverseSurface = v(0xFF242424, 0xFFF0F0F0);
    s.onInverseSurface = v(0xFFF5F5F5, 0xFF242424);
    s.inversePrimary = v(0xFFFFAE7D, 0xFFA43D08);
    return s;
}

// Builds a grey dark scheme. The generator gives its primary palette a fixed chroma even for a
// grey seed, so accents left unassigned here would come out tinted. The error colours and
// surfaceVariant are the generated ones.
ColorScheme ClassicTheme::darkScheme(bool hc)
{
    const ColorScheme grey =
        color::schemeFromSeed(0xFF9E9E9Eu, Brightness::dark, color::SchemeVariant::tonalSpot, hc ? 1.0 : 0.0);
    const auto pick = [hc](QRgb normal, QRgb high) { return fromArgb(hc ? high : normal); };
    // F is the main text, G the muted text and secondary accents, D the ground, W the near-white
    // accent, and A and B the container fills. High contrast moves light values up and dark ones
    // down, for example D from 0x24 to 0x18 per channel.
    const QColor F = pick(0xFFF5F5F5, 0xFFFFFFFF), G = pick(0xFFCACACA, 0xFFEEEEEE), D = pick(0xFF242424, 0xFF181818),
                 W = pick(0xFFF0F0F0, 0xFFFFFFFF), A = pick(0xFF3A3A3A, 0xFF2A2A2A), B = pick(0xFF303030, 0xFF202020);
    ColorScheme s = grey;
    s.brightness = Brightness::dark;
    s.error = grey.error;
    s.onError = grey.onError;
    s.errorContainer = ColorOps::orElse(grey.errorContainer, grey.error);
    s.onErrorContainer = ColorOps::orElse(grey.onErrorContainer, grey.onError);
    s.primary = s.primaryFixed = s.secondaryFixed = s.tertiaryFixed = W;
    // The accents are light here, so whatever is drawn on them takes the dark ground colour.
    s.onPrimary = s.onSecondary = s.onTertiary = s.onPrimaryFixed = s.onSecondaryFixed = s.onTertiaryFixed = D;
    s.surface = s.surfaceContainerLow = s.onInverseSurface = D;
    s.secondary = s.tertiary = s.primaryFixedDim = s.secondaryFixedDim = s.tertiaryFixedDim = s.onSurfaceVariant = G;
    s.onSurface = s.onPrimaryContainer = s.onSecondaryContainer = s.onTertiaryContainer = F;
    s.primaryContainer = s.tertiaryContainer = A;
    s.secondaryContainer = s.onPrimaryFixedVariant = s.onSecondaryFixedVariant = s.onTertiaryFixedVariant = B;
    s.surfaceDim = pick(0xFF171717, 0xFF101010);
    s.surfaceBright = fromArgb(0xFF333333);
    s.surfaceContainerLowest = fromArgb(0xFF111111);
    s.surfaceContainer = fromArgb(0xFF292929);
    s.surfaceContainerHigh = fromArgb(0xFF303030);
    s.surfaceContainerHighest = fromArgb(0xFF383838);
    s.outline = pick(0xFFA0A0A0, 0xFFFFFFFF);
    s.outlineVariant = pick(0xFF505050, 0xFFBDBDBD);
    s.inverseSurface = pick(0xFFEDEDED, 0xFFFFFFFF);
    s.inversePrimary = pick(0xFF414141, 0xFF202020);
    s.shadow = s.scrim = QColor(0, 0, 0);
    s.surfaceTint = Qt::transparent;
    // Surfaces the scheme generator also names.
    s.background = s.surface;
    // Copies taken last, so background and onBackground follow the final surface pair.
    s.onBackground = s.onSurface;
    return s;
}

// The four largest styles change colour only. The others also get a fixed size and weight and no
// letter spacing, while the remaining fields of each style come from base. The second colour goes
// to bodySmall alone.
TextTheme ClassicTheme::textTheme(const TextTheme& base, const QColor& col, const QColor& v)
{
    TextTheme t = base;
    for (TextStyle* st : {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge})
        st->color = col;
    const auto set = [&](TextStyle& st, double size, int weight, const QColor& colour) {
        st.size = size;
        st.weight = weight;
        st.color = colour;
        st.letterSpacing = 0;
    };
    set(t.headlineMedium, 24, 600, col);
    set(t.headlineSmall, 20, 600, col);
    set(t.titleLarge, 17, 600, col);
    set(t.titleMedium, 16, 600, col);
    set(t.titleSmall, 14, 600, col);
    set(t.bodyLarge, 16, 400, col);
    set(t.bodyMedium, 14, 400, col);
    set(t.bodySmall, 12, 400, v);
    set(t.labelLarge, 16, 400, col);
    set(t.labelMedium, 14, 400, col);
    set(t.labelSmall, 12, 400, col);
    return t;
}

// A dark base takes darkScheme whatever classicPalette says. A light base keeps its own scheme
// with classicPalette, in which case hc has no effect, and gets legacyScheme without it.
AppTheme ClassicTheme::apply(const AppTheme& base, bool hc, bool classicPalette)
{
    const bool dark = base.scheme.isDark();
    const bool legacy = !dark && !classicPalette;
    const ColorScheme s = dark ? darkScheme(hc) : (classicPalette ? base.scheme : legacyScheme(Brightness::light, hc));
    const QColor S = s.surface, SD = s.surfaceDim, OS = s.onSurface, V = ColorOps::orElse(s.onSurfaceVariant, OS);
    const QColor OV = ColorOps::orElse(s.outlineVariant, OS), O = ColorOps::orElse(s.outline, OS), P = s.primary,
                 OP = s.onPrimary;
    // Top bar background and text: the surface pair in dark, the fixed orange pair in light legacy
    // at normal contrast, and the primary pair otherwise.
    QColor BB, BF;
    if (dark) {
        BB = S;
        BF = OS;
    } else if (legacy && !hc) {
        BB = kLegacyOrange;
        BF = kLegacyBarText;
    } else {
        BB = P;
        BF = OP;
    }
    const QColor AF = dark ? ColorOps::orElse(s.primaryContainer, P) : P;
    const QColor AC = dark ? ColorOps::orElse(s.onPrimaryContainer, OP) : OP;

    // Starts from a copy, so a field not assigned below keeps the base theme's value.
    AppTheme t = base;
    t.scheme = s;
    t.textTheme = textTheme(base.textTheme, OS, V);
    // Both colours are the bar text colour, since a muted bodySmall was chosen for the surface and
    // not for the bar.
    t.primaryTextTheme = textTheme(base.primaryTextTheme, BF, BF);
    t.scaffoldBackground = SD;
    t.canvasColor = S;
    t.hoverColor = withAlpha(OS, 0.06);
    t.focusColor = withAlpha(OS, 0.12);
    t.highlightColor = Qt::transparent;
    t.disabledColor = withAlpha(OS, 0.38);
    t.splash = false;

    ComponentLooks& c = t.components;
    c.topBarBackground = BB;
    c.topBarForeground = BF;
    c.topBarHeight = 48;
    c.topBarCentered = true;
    c.cardColor = S;
    c.cardRadius = 0;
    c.cardOutline = {OV, 1, false};
    c.cardElevation = 0;
    c.buttonRadius = 4;
    c.buttonPaddingH = 16;
    c.buttonPaddingV = 10;
    c.buttonMinWidth = 64;
    c.buttonMinHeight = 48;
    c.buttonFocusRing = {OS, 2, false};
    c.outlinedSide = {O, 1, false};
    // Same as the resting side, so hovering leaves the outline unchanged; the input's hover border
    // works likewise.
    c.outlinedHoverSide = {O, 1, false};
    c.switchThumbOn = OP;
    c.switchThumbOff = O;
    c.switchTrackOn = P;
    c.switchTrackOff = ColorOps::orElse(s.surfaceContainerHighest, S);
    c.switchOutlineOff = O;
    c.checkFill = P;
    c.checkMark = OP;
    c.checkOutline = O;
    c.checkRadius = 2;
    c.radioOn = P;
    c.radioOff = O;
    c.inputUnderlined = true;
    c.inputFill = S;
    c.inputRadius = 4;
    c.inputMinHeight = 48;
    c.inputPaddingH = c.inputPaddingV = 12;
    c.inputBorder = O;
    c.inputHoverBorder = O;
    c.inputFocusBorder = P;
    c.inputFocusWidth = 2;
    c.inputErrorBorder = s.error;
    c.inputDisabledBorder = OV;
    c.hintColor = V;
    c.dividerColor = OV;
    c.dividerThickness = 0.5;
    c.dialogBackground = S;
    c.dialogRadius = 8;
    c.tooltipBackground = ColorOps::orElse(s.inverseSurface, OS);
    c.tooltipText = ColorOps::orElse(s.onInverseSurface, S);
    c.tooltipRadius = 4;
    c.scrollThumb = withAlpha(OS, 0.3);
    c.chipSelected = ColorOps::orElse(s.primaryContainer, P);
    c.chipSelectedText = ColorOps::orElse(s.onPrimaryContainer, OP);
    c.chipText = OS;
    c.chipRadius = 4;
    c.selectionColor = withAlpha(P, 0.25);
    c.dataRowHeight = 48;
    c.headingRowHeight = 48;
    // In light themes the overlays stay as the base theme set them.
    if (dark) {
        c.buttonOverlayHover = withAlpha(OS, 0.06);
        c.buttonOverlayPressed = withAlpha(OS, 0.12);
    }
    t.uiStyle = UiStyleTheme{UiStyle::classic, !dark && classicPalette};
    // Filled buttons: base style in light (primary), the container pair in dark.
    t.classicAccent = AppTheme::Accent{dark ? AF : P, dark ? AC : OP};
    return t;
}

// Black and white contrast equally with a luminance L when (L + 0.05) / 0.05 equals 1.05 / (L +
// 0.05), which gives L of about 0.179. Above that black reads better, below it white does.
QColor ClassicColors::foregroundOn(const QColor& col)
{
    return ColorOps::relativeLuminance(col) > 0.179 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

// Returns the colour unchanged if white text on it reaches 4.5:1, which needs a luminance of at
// most about 0.183. Otherwise it finds by bisection the smallest mix with black that does.
QColor ClassicColors::emphasisBackground(const QColor& col)
{
    const auto whiteContrast = [](const QColor& x) { return 1.05 / (ColorOps::relativeLuminance(x) + 0.05); };
    if (whiteContrast(col) >= 4.5)
        return col;
    // hi is a mix that passes and lo one that fails: pure black gives 21:1 and the plain colour
    // has just failed. Sixteen halvings narrow the gap to 1/65536, and returning hi keeps the
    // result on the passing side.
    double lo = 0, hi = 1;
    for (int i = 0; i < 16; ++i) {
        const double mid = (lo + hi) / 2;
        if (whiteContrast(lerpColor(col, QColor(0, 0, 0), mid)) >= 4.5)
            hi = mid;
        else
            lo = mid;
    }
    return lerpColor(col, QColor(0, 0, 0), hi);
}
