#pragma once

#include "core/ui/theme/color/hct.h"
#include "core/ui/theme/color_scheme.h"

#include <unordered_map>

namespace color {

// All tones of one hue and chroma.
class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
    Argb tone(double t) const { return Hct::solve(hue_, chroma_, t); }
    double hue() const { return hue_; }
    double chroma() const { return chroma_; }

private:
    double hue_ = 0, chroma_ = 0;
};

enum class SchemeVariant { tonalSpot, vibrant };

// Seeded scheme: five palettes from the seed's hue, and every role's tone chosen so that it
// keeps the contrast its contrast level asks for against the surface it sits on.
class DynamicScheme
{
public:
    DynamicScheme(Argb seed, bool dark, SchemeVariant variant, double contrastLevel);

    bool dark() const { return dark_; }
    double contrastLevel() const { return contrast_; }
    const Hct& source() const { return source_; }
    const TonalPalette& primaryPalette() const { return primary_; }
    const TonalPalette& secondaryPalette() const { return secondary_; }
    const TonalPalette& tertiaryPalette() const { return tertiary_; }
    const TonalPalette& neutralPalette() const { return neutral_; }
    const TonalPalette& neutralVariantPalette() const { return neutralVariant_; }
    const TonalPalette& errorPalette() const { return error_; }

    ColorScheme toColorScheme() const;

private:
    Hct source_;
    bool dark_;
    double contrast_;
    TonalPalette primary_, secondary_, tertiary_, neutral_, neutralVariant_, error_;
};

// The scheme the toolkit would generate from a seed colour.
ColorScheme schemeFromSeed(Argb seed, Brightness brightness, SchemeVariant variant, double contrastLevel = 0.0);

// WCAG contrast between two tones (L*), and the tones that reach a ratio.
double ratioOfTones(double a, double b);
double lighterTone(double tone, double ratio); // -1 when out of range
double darkerTone(double tone, double ratio); // -1 when out of range

} // namespace color
