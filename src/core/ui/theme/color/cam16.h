#pragma once

#include "core/ui/theme/color/color_math.h"

// CAM16 appearance model under fixed viewing conditions (sRGB display, average surround,
// background at L* 50): the hue and chroma half of HCT.
namespace color {

struct ViewingConditions
{
    double n = 0, aw = 0, nbb = 0, ncb = 0, c = 0, nc = 0, fl = 0, flRoot = 0, z = 0;
    Vec3 rgbD{};

    static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance, double backgroundLstar,
                                  double surround, bool discounting);
    static const ViewingConditions& standard();
};

struct Cam16
{
    double hue = 0; // degrees, 0 <= hue < 360
    double chroma = 0;
    double j = 0; // lightness

    static Cam16 fromArgb(Argb argb);
    static Cam16 fromXyz(const Vec3& xyz, const ViewingConditions& vc);
};

} // namespace color
