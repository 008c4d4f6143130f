/*
 * Converts between packed ARGB, linear RGB, XYZ and L*, with small numeric helpers for the colour
 * model. Reading a colour undoes the sRGB curve per channel and multiplies by a matrix; writing
 * one applies the curve, rounds and clamps. L* depends on Y alone, so the tone functions need only
 * the middle matrix row.
 */
#include "core/ui/theme/color/color_math.h"

#include <algorithm>
#include <cmath>

namespace color {
namespace {

// The rows give X, Y and Z. The Y row sums to 1, so white has Y = 100.
constexpr std::array<Vec3, 3> kSrgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// Below this limit the cube root gives way to a straight line, which keeps the slope finite near
// black; both pieces meet here.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvf(double ft)
{
    const double cube = ft * ft * ft;
    return cube > kEpsilon ? cube : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

// Alpha is forced to opaque. Channels are masked and not clamped, so 256 would wrap to 0;
// delinearized clamps beforehand.
Argb argbFromRgb(int r, int g, int b)
{
    return 0xFF000000u | (Argb(r & 255) << 16) | (Argb(g & 255) << 8) | Argb(b & 255);
}
int redOf(Argb argb)
{
    return int((argb >> 16) & 255);
}
int greenOf(Argb argb)
{
    return int((argb >> 8) & 255);
}
int blueOf(Argb argb)
{
    return int(argb & 255);
}

double linearized(int component)
{
    const double n = component / 255.0;
    if (n <= 0.040449936)
        return n / 12.92 * 100.0;
    return std::pow((n + 0.055) / 1.055, 2.4) * 100.0;
}

double trueDelinearized(double linear)
{
    const double n = linear / 100.0;
    // Negative input takes the linear branch, so pow never sees a negative base.
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    return d * 255.0;
}

int delinearized(double linear)
{
    // Half-way values round up, as the reference vectors were produced.
    return std::clamp(int(std::floor(trueDelinearized(linear) + 0.5)), 0, 255);
}

Vec3 xyzFromArgb(Argb argb)
{
    const Vec3 lin{linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
    return multiply(lin, kSrgbToXyz);
}

Argb argbFromLinrgb(const Vec3& linrgb)
{
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}
double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}
double lstarFromArgb(Argb argb)
{
    return 116.0 * labF(xyzFromArgb(argb)[1] / 100.0) - 16.0;
}

Argb argbFromLstar(double lstar)
{
    const int c = delinearized(yFromLstar(lstar));
    return argbFromRgb(c, c, c);
}

// fmod keeps the sign of its input, so -30 stays -30 until 360 is added, giving 330.
double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

double signum(double x)
{
    return x < 0 ? -1.0 : (x == 0 ? 0.0 : 1.0);
}
double lerp(double a, double b, double t)
{
    return (1.0 - t) * a + t * b;
}

// Despite its name, row is used as a column: each result is its dot product with one matrix row.
Vec3 multiply(const Vec3& row, const std::array<Vec3, 3>& m)
{
    return {row[0] * m[0][0] + row[1] * m[0][1] + row[2] * m[0][2],
            row[0] * m[1][0] + row[1] * m[1][1] + row[2] * m[1][2],
            row[0] * m[2][0] + row[1] * m[2][1] + row[2] * m[2][2]};
}

} // namespace color
