#pragma once

#include "core/ui/theme/color/color_math.h"

// Hue, chroma (CAM16) and tone (L*): the colour space the schemes are built in.
namespace color {

class Hct
{
public:
    static Hct fromArgb(Argb argb);
    // The sRGB colour nearest to the request: exact hue and tone, chroma as high as the
    // gamut allows up to the one asked for.
    static Hct from(double hue, double chroma, double tone);
    static Argb solve(double hue, double chroma, double tone);

    double hue() const { return hue_; }
    double chroma() const { return chroma_; }
    double tone() const { return tone_; }
    Argb argb() const { return argb_; }

private:
    double hue_ = 0, chroma_ = 0, tone_ = 0;
    Argb argb_ = 0xFF000000u;
};

} // namespace color
