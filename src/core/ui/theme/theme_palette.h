#pragma once

#include "core/ui/theme/color_scheme.h"

#include <QColor>
#include <QString>
#include <optional>
#include <span>

enum class UiStyle { classic = 0, modern = 1 };
QString uiStyleName(UiStyle style); // "classic" / "modern"
QString toString(UiStyle style); // "UiStyle.classic"

enum class ThemeMode { system = 0, light = 1, dark = 2 };
QString themeModeName(ThemeMode mode); // "system" / "light" / "dark"

// The tones a palette supplies for one brightness; the modern ones override in the modern style only.
struct PaletteTones
{
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, tertiary, onTertiary;
    std::optional<QColor> modernPrimary, modernOnPrimaryContainer, modernSurface;
};

class ThemePalette
{
public:
    enum Value { blue, teal, purple, rose, green, red, slate };

    constexpr ThemePalette(Value v = blue) : value_(v) {}
    Value value() const { return value_; }
    int index() const { return int(value_); }
    QString id() const;
    QColor seed() const;
    const PaletteTones& light() const;
    const PaletteTones& dark() const;
    const PaletteTones& tones(Brightness b) const { return b == Brightness::light ? light() : dark(); }
    QString toString() const { return QStringLiteral("ThemePalette.") + id(); }

    bool operator==(const ThemePalette& o) const { return value_ == o.value_; }

    static std::span<const ThemePalette> values();
    // The first palette whose id is the text; blue when none is.
    static ThemePalette fromId(const std::optional<QString>& id);
    // The palette's own scheme: the vibrant seeded scheme of its key tone with the palette's
    // tones and blends laid over it.
    static ColorScheme scheme(ThemePalette palette, Brightness brightness, bool modern);

private:
    Value value_;
};

// How a blend keeps its channels: theme colours round to whole 8-bit steps as the toolkit's blend
// does (so schemes compare by name and value); a painter may keep the exact fraction and let
// drawing round once at the end.
enum class BlendPrecision { byte, exact };
// Channel-wise blend from a towards b by t (alpha included).
QColor lerpColor(const QColor& a, const QColor& b, double t, BlendPrecision precision = BlendPrecision::byte);
// The colour with its opacity set to a (0..1).
QColor withAlpha(const QColor& c, double a);
