#pragma once

#include <array>
#include <cstdint>

// Colour arithmetic shared by the perceptual model: sRGB transfer curves, CIE XYZ and L*.
// Linear RGB and Y are on a 0..100 scale throughout.
namespace color {

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;

Argb argbFromRgb(int r, int g, int b);
int redOf(Argb argb);
int greenOf(Argb argb);
int blueOf(Argb argb);

double linearized(int component); // 0..255 -> 0..100
int delinearized(double linear); // 0..100 -> 0..255, rounded and clamped
double trueDelinearized(double linear); // 0..100 -> 0..255, unrounded

Vec3 xyzFromArgb(Argb argb);
Argb argbFromLinrgb(const Vec3& linrgb);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);
double signum(double x);
double lerp(double a, double b, double t);
Vec3 multiply(const Vec3& row, const std::array<Vec3, 3>& matrix);

inline constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

} // namespace color
