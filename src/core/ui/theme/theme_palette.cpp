/*
 * Supplies the fixed colour palettes and turns one of them into a full colour scheme. A palette
 * value is an index into one constant table, whose rows hold an id, a seed and set tones for light
 * and dark. scheme() starts from a scheme seeded with the palette's key tone, then overwrites many
 * roles with tones from the table and with blends made by lerpColor. The modern flag matters only
 * where a palette carries modern tones, and for onSurfaceVariant in light.
 */
#include "core/ui/theme/theme_palette.h"

#include "core/ui/theme/color/dynamic_scheme.h"
#include "core/ui/theme/color_ops.h"

#include <array>
#include <cmath>

QString uiStyleName(UiStyle style)
{
    return style == UiStyle::classic ? QStringLiteral("classic") : QStringLiteral("modern");
}
QString toString(UiStyle style)
{
    return QStringLiteral("UiStyle.") + uiStyleName(style);
}

// The system case leaves the switch and shares the final return, so a value outside the enum also
// reads as "system".
QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

namespace {

struct PaletteData
{
    const char* id;
    QRgb seed;
    PaletteTones light, dark;
};

using ColorOps::fromArgb;

// The modern tones start out unset, which makes scheme() fall back to the ordinary tones unless
// data() fills them in.
PaletteTones tones(QRgb p, QRgb op, QRgb pc, QRgb opc, QRgb t, QRgb ot)
{
    return {fromArgb(p),  fromArgb(op), fromArgb(pc), fromArgb(opc), fromArgb(t),
            fromArgb(ot), std::nullopt, std::nullopt, std::nullopt};
}

// Built once on first use, then shared by reference. Rows are looked up by enum value, so their
// order must match ThemePalette::Value: purple is 2 and has to stay the third row. A new palette
// needs a row here, an entry in kValues and larger array sizes in both places.
const std::array<PaletteData, 7>& data()
{
    static const std::array<PaletteData, 7> d = [] {
        std::array<PaletteData, 7> a{{
            {"blue", 0xFF1E6FD9, tones(0xFF1757B8, 0xFFFFFFFF, 0xFFDCE8FF, 0xFF00214F, 0xFF7A4FC4, 0xFFFFFFFF),
             tones(0xFFA8C8FF, 0xFF00306F, 0xFF0F49A3, 0xFFD8E6FF, 0xFFD6BFFF, 0xFF3A1D78)},
            {"teal", 0xFF0E9A98, tones(0xFF00696B, 0xFFFFFFFF, 0xFFCDEFEF, 0xFF002021, 0xFF8A5A00, 0xFFFFFFFF),
             tones(0xFF7ADBD8, 0xFF003736, 0xFF00504F, 0xFFCDEFEF, 0xFFF2C36B, 0xFF452B00)},
            {"purple", 0xFF7B4FD6, tones(0xFF6C39CD, 0xFFFFFFFF, 0xFFEADDFF, 0xFF2C0A66, 0xFFB3345B, 0xFFFFFFFF),
             tones(0xFFD0BCFF, 0xFF3B1A80, 0xFF57309F, 0xFFEADDFF, 0xFFFFB1C8, 0xFF5E1130)},
            {"rose", 0xFFD63B78, tones(0xFFAC2358, 0xFFFFFFFF, 0xFFFFD9E4, 0xFF40001B, 0xFF00696B, 0xFFFFFFFF),
             tones(0xFFFFB1C8, 0xFF650033, 0xFF8E1046, 0xFFFFD9E4, 0xFF7ADBD8, 0xFF003736)},
            {"green", 0xFF2E9E6B, tones(0xFF14684D, 0xFFFFFFFF, 0xFFCFF3E2, 0xFF00301F, 0xFF8A5A00, 0xFFFFFFFF),
             tones(0xFF8FD8B8, 0xFF00382A, 0xFF00573F, 0xFFCFF3E2, 0xFFF2C36B, 0xFF452B00)},
            {"red", 0xFFD9414F, tones(0xFFAB2736, 0xFFFFFFFF, 0xFFFFDADD, 0xFF4D0009, 0xFF8A5A00, 0xFFFFFFFF),
             tones(0xFFFFB3B9, 0xFF5C0011, 0xFF8F1327, 0xFFFFDADD, 0xFFF2C36B, 0xFF452B00)},
            {"slate", 0xFF546E7A, tones(0xFF465F6C, 0xFFFFFFFF, 0xFFDCE9F0, 0xFF0B2530, 0xFF8A5A00, 0xFFFFFFFF),
             tones(0xFFB4CAD6, 0xFF1B333E, 0xFF33505E, 0xFFDCE9F0, 0xFFF2C36B, 0xFF452B00)},
        }};
        // Only purple in light mode has modern tones; elsewhere the modern style works from the
        // same tones as the classic one.
        a[ThemePalette::purple].light.modernPrimary = fromArgb(0xFF5E1DCF);
        a[ThemePalette::purple].light.modernOnPrimaryContainer = fromArgb(0xFF3D0AA8);
        a[ThemePalette::purple].light.modernSurface = fromArgb(0xFFF9F9FE);
        return a;
    }();
    return d;
}

constexpr std::array<ThemePalette, 7> kValues{ThemePalette::blue, ThemePalette::teal,  ThemePalette::purple,
                                              ThemePalette::rose, ThemePalette::green, ThemePalette::red,
                                              ThemePalette::slate};

} // namespace

QString ThemePalette::id() const
{
    return QLatin1String(data()[value_].id);
}
// scheme() does not use this colour: it seeds from the key tone instead.
QColor ThemePalette::seed() const
{
    return fromArgb(data()[value_].seed);
}
const PaletteTones& ThemePalette::light() const
{
    return data()[value_].light;
}
const PaletteTones& ThemePalette::dark() const
{
    return data()[value_].dark;
}
std::span<const ThemePalette> ThemePalette::values()
{
    return kValues;
}

// The comparison is exact, so an id in another letter case also ends up as blue.
ThemePalette ThemePalette::fromId(const std::optional<QString>& id)
{
    if (id)
        for (const ThemePalette p : kValues)
            if (p.id() == *id)
                return p;
    return blue;
}

// Both precisions clamp each channel, so a t outside 0..1 cannot leave the valid range. In byte
// precision, 23 blended towards 0 by 0.15 gives 19.55, which is stored as 20.
QColor lerpColor(const QColor& a, const QColor& b, double t, BlendPrecision precision)
{
    if (precision == BlendPrecision::byte) {
        const auto ch = [t](int x, int y) { return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255); };
        return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
    }
    const auto ch = [t](float x, float y) { return float(std::clamp(x + (y - x) * t, 0.0, 1.0)); };
    return QColor::fromRgbF(ch(a.redF(), b.redF()), ch(a.greenF(), b.greenF()), ch(a.blueF(), b.blueF()),
                            ch(a.alphaF(), b.alphaF()));
}

QColor withAlpha(const QColor& c, double a)
{
    QColor r = c;
    r.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return r;
}

ColorScheme ThemePalette::scheme(ThemePalette palette, Brightness brightness, bool modern)
{
    const bool light = brightness == Brightness::light;
    const PaletteTones& t = palette.tones(brightness);
    // The key tone drives the seed, the primary role and the surfaces. The secondary roles and
    // onSurface blend from t.primary, so a modern primary leaves them unchanged.
    const QColor key = modern && t.modernPrimary ? *t.modernPrimary : t.primary;
    const QColor base = light ? QColor(0xFF, 0xFF, 0xFF) : QColor::fromRgba(0xFF121212);
    const QColor white(0xFF, 0xFF, 0xFF), black(0, 0, 0);
    const auto pick = [light](double l, double d) { return light ? l : d; };

    // This must come first: it replaces the whole scheme, and the roles not assigned below keep
    // their seeded values.
    ColorScheme s = color::schemeFromSeed(key.rgba(), brightness, color::SchemeVariant::vibrant);
    s.primary = key;
    s.onPrimary = t.onPrimary;
    s.primaryContainer = t.primaryContainer;
    s.onPrimaryContainer = modern && t.modernOnPrimaryContainer ? *t.modernOnPrimaryContainer : t.onPrimaryContainer;
    // Darkens the primary by 15% in light and 45% in dark.
    s.secondary = lerpColor(t.primary, black, pick(0.15, 0.45));
    s.onSecondary = light ? white : lerpColor(white, t.primary, 0.1);
    s.secondaryContainer = light ? lerpColor(white, t.primary, 0.1) : lerpColor(black, t.primary, 0.3);
    s.onSecondaryContainer = light ? lerpColor(black, t.primary, 0.35) : lerpColor(white, t.primary, 0.25);
    s.tertiary = t.tertiary;
    s.onTertiary = t.onTertiary;
    s.tertiaryContainer = light ? lerpColor(white, t.tertiary, 0.16) : lerpColor(black, t.tertiary, 0.3);
    s.onTertiaryContainer = light ? lerpColor(black, t.tertiary, 0.35) : lerpColor(white, t.tertiary, 0.25);
    // Surfaces are the base with a little of the key mixed in. Classic blue in light has key (23,
    // 87, 184), and 2% of it over white gives (250, 252, 254).
    s.surface = modern && t.modernSurface ? *t.modernSurface : lerpColor(base, key, pick(0.02, 0.04));
    s.surfaceDim = lerpColor(base, key, pick(0.08, 0.02));
    s.surfaceBright = lerpColor(base, key, pick(0.0, 0.09));
    s.surfaceContainerLowest = light ? white : base;
    // The shares of the key grow from low to highest, which keeps the container levels in order in
    // both brightnesses.
    s.surfaceContainerLow = lerpColor(base, key, pick(0.03, 0.06));
    s.surfaceContainer = lerpColor(base, key, pick(0.045, 0.08));
    s.surfaceContainerHigh = lerpColor(base, key, pick(0.06, 0.1));
    s.surfaceContainerHighest = lerpColor(base, key, pick(0.08, 0.13));
    // Reads the seeded value and lightens it, so it has to run after the seeding.
    if (modern && light)
        s.onSurfaceVariant = lerpColor(s.onSurfaceVariant, white, 0.18);
    s.onSurface = light ? lerpColor(black, t.primary, 0.1) : lerpColor(white, t.primary, 0.08);
    return s;
}
