/*
 * Turns a hue, chroma and tone into an sRGB colour and measures an existing colour in the same
 * three terms. Solving takes greys and the extremes of tone straight from lightness, then tries an
 * iterative solution inside the gamut, and if that fails searches the gamut surface for the same
 * hue and luminance. Both searches work in linear RGB from 0 to 100 and share one set of matrices
 * and quantisation planes, built on first use and constant afterwards.
 */
#include "core/ui/theme/color/hct.h"

#include "core/ui/theme/color/cam16.h"

#include <cmath>
#include <numbers>

namespace color {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// Linear RGB to the cone responses scaled by the adaptation factors of the standard viewing
// conditions, and back. Derived once from the model instead of being written out.
struct Matrices
{
    std::array<Vec3, 3> scaledFromLinrgb{};
    std::array<Vec3, 3> linrgbFromScaled{};
    // Entry i is the linear value midway between the 8-bit codes i and i + 1: entry 0 is about
    // 0.015 and entry 254 about 99.55.
    std::array<double, 255> criticalPlanes{};
};

std::array<Vec3, 3> product(const std::array<Vec3, 3>& a, const std::array<Vec3, 3>& b)
{
    std::array<Vec3, 3> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// Adjugate divided by determinant, so the matrix must not be singular.
std::array<Vec3, 3> inverse(const std::array<Vec3, 3>& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

const Matrices& matrices()
{
    static const Matrices m = [] {
        Matrices out;
        const std::array<Vec3, 3> srgbToXyz{{
            {0.41233895, 0.35762064, 0.18051042},
            {0.2126, 0.7152, 0.0722},
            {0.01932141, 0.11916382, 0.95034478},
        }};
        const std::array<Vec3, 3> cone{{
            {0.401288, 0.650173, -0.051461},
            {-0.250268, 1.204414, 0.045854},
            {-0.002079, 0.048952, 0.953127},
        }};
        const auto& vc = ViewingConditions::standard();
        auto scaled = product(cone, srgbToXyz);
        // The factor belongs to the cone, hence to the row. Folding it in here lets the inverse
        // undo scaling and cone transform in a single multiplication.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                scaled[i][j] *= vc.fl * vc.rgbD[i] / 100.0;
        out.scaledFromLinrgb = scaled;
        out.linrgbFromScaled = inverse(scaled);
        for (int i = 0; i < 255; ++i) {
            const double n = (i + 0.5) / 255.0;
            out.criticalPlanes[i] = n <= 0.040449936 ? n / 12.92 * 100.0 : std::pow((n + 0.055) / 1.055, 2.4) * 100.0;
        }
        return out;
    }();
    return m;
}

// fmod keeps the sign of its first argument, so four full turns are added first; angles must lie
// above -8 pi. For example, -pi/2 becomes 7.5 pi and then 1.5 pi.
double sanitizeRadians(double angle)
{
    return std::fmod(angle + kPi * 8.0, kPi * 2.0);
}

// The sign is taken out because pow of a negative base with a fractional exponent is NaN. The
// result stays below 400 in magnitude.
double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

// Solves the forward formula for af, then undoes the 0.42 power. Magnitudes beyond 400 have no
// preimage and would make the quotient negative, so they clamp to 0.
double inverseChromaticAdaptation(double adapted)
{
    const double abs = std::abs(adapted);
    const double base = std::max(0.0, 27.13 * abs / (400.0 - abs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Hue angle (radians) of a linear RGB colour.
double hueOf(const Vec3& linrgb)
{
    const Vec3 s = multiply(linrgb, matrices().scaledFromLinrgb);
    const double rA = chromaticAdaptation(s[0]);
    const double gA = chromaticAdaptation(s[1]);
    const double bA = chromaticAdaptation(s[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when b is met before c going upwards from a, across the wrap too: 350, 10, 30 degrees gives
// 20 < 40. If a equals c the result is false for every b.
bool inCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 lerpPoint(const Vec3& from, double t, const Vec3& to)
{
    return {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t};
}

// The two points must differ along the axis, or this divides by zero; gamutBoundaryPoint skips
// such axes.
Vec3 pointOnPlane(const Vec3& from, double coordinate, const Vec3& to, int axis)
{
    const double t = (coordinate - from[axis]) / (to[axis] - from[axis]);
    return lerpPoint(from, t, to);
}

bool bounded(double x)
{
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the twelve points where the plane of luminance y crosses an edge of the RGB cube,
// or (-1, -1, -1) when that edge is not crossed.
Vec3 edgeCrossing(double y, int n)
{
    // n / 4 picks the channel to solve for, and n % 4 sets the other two to 0 or 100. With y = 50,
    // n = 4 fixes red and blue at 0 and gives green 50 / 0.7152, about 69.9, a valid crossing; n =
    // 0 gives red about 235 and is rejected.
    const double kR = kYFromLinrgb[0], kG = kYFromLinrgb[1], kB = kYFromLinrgb[2];
    const double a = n % 4 <= 1 ? 0.0 : 100.0;
    const double b = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double r = (y - a * kG - b * kB) / kR;
        return bounded(r) ? Vec3{r, a, b} : Vec3{-1, -1, -1};
    }
    if (n < 8) {
        const double g = (y - b * kR - a * kB) / kG;
        return bounded(g) ? Vec3{b, g, a} : Vec3{-1, -1, -1};
    }
    const double bl = (y - a * kR - b * kG) / kB;
    return bounded(bl) ? Vec3{a, b, bl} : Vec3{-1, -1, -1};
}

// The two crossings that bracket the target hue on the gamut boundary at luminance y.
std::pair<Vec3, Vec3> bracketHue(double y, double targetHue)
{
    Vec3 left{-1, -1, -1}, right = left;
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = edgeCrossing(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // After the first crossing both ends coincide and the cyclic test can't succeed, so uncut
        // lets the second one through. Later crossings count only inside the current arc, and each
        // replaces the end that keeps the target between left and right.
        if (uncut || inCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (inCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Plane i sits at code i + 0.5, so code 100 lies between planes 99 and 100. Code 0 gives -1 and
// planeAbove(255) gives 255, both outside the table; they serve only as interval ends.
int planeBelow(double x)
{
    return int(std::floor(x - 0.5));
}
int planeAbove(double x)
{
    return int(std::ceil(x - 0.5));
}

// Walks the boundary segment along the sRGB quantisation planes until it is narrower than one
// step, returning the point of the target hue on the gamut surface.
Vec3 gamutBoundaryPoint(double y, double targetHue)
{
    auto [left, right] = bracketHue(y, targetHue);
    double leftHue = hueOf(left);
    const auto& planes = matrices().criticalPlanes;
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            lPlane = planeBelow(trueDelinearized(left[axis]));
            rPlane = planeAbove(trueDelinearized(right[axis]));
        } else {
            lPlane = planeAbove(trueDelinearized(left[axis]));
            rPlane = planeBelow(trueDelinearized(right[axis]));
        }
        // Eight halvings reduce the widest gap, -1 to 255, to one. While the gap exceeds one, the
        // midpoint falls strictly between the ends, so the table index stays within 0 to 254.
        for (int i = 0; i < 8; ++i) {
            if (std::abs(rPlane - lPlane) <= 1)
                break;
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = pointOnPlane(left, planes[mPlane], right, axis);
            const double midHue = hueOf(mid);
            if (inCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    // Both ends have luminance y, and luminance is linear in these channels, so their average has
    // it too.
    return {(left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0};
}

// Newton iteration on CAM16 lightness for a colour inside the gamut; 0 when it leaves it.
Argb solveInGamut(double hueRadians, double chroma, double y)
{
    const auto& vc = ViewingConditions::standard();
    // Starting guess for lightness, refined below: y = 25 starts at 55.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int iteration = 0; iteration < 5; ++iteration) {
        const double jNormalized = j / 100.0;
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 linrgb = multiply(scaled, matrices().linrgbFromScaled);
        // A negative channel means the estimate is outside the gamut; 0 tells Hct::solve to use
        // the boundary search.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return 0;
        const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return 0;
        // The fifth pass is accepted whatever its remaining error. The upper limit is checked only
        // on the final estimate, with a small allowance for rounding.
        if (iteration == 4 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return 0;
            return argbFromLinrgb(linrgb);
        }
        // Newton step treating luminance as proportional to j squared, so the slope is 2 * fnj /
        // j. With j = 55, y = 25 and fnj = 20, j rises to 61.875. The check above keeps the
        // divisor positive.
        j = j - (fnj - y) * j / (2.0 * fnj);
    }
    return 0;
}

} // namespace

Argb Hct::solve(double hue, double chroma, double tone)
{
    // Without chroma the hue has no effect, and at the ends of the tone range there is no room for
    // chroma, so tone alone decides.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    const double hueRadians = sanitizeDegrees(hue) / 180.0 * kPi;
    const double y = yFromLstar(tone);
    if (const Argb exact = solveInGamut(hueRadians, chroma, y); exact != 0)
        return exact;
    return argbFromLinrgb(gamutBoundaryPoint(y, hueRadians));
}

Hct Hct::fromArgb(Argb argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    Hct h;
    h.hue_ = cam.hue;
    h.chroma_ = cam.chroma;
    // Tone is L* taken from the colour itself, not the CAM16 lightness, matching the scale solve
    // expects.
    h.tone_ = lstarFromArgb(argb);
    h.argb_ = argb;
    return h;
}

Hct Hct::from(double hue, double chroma, double tone)
{
    // Measuring the solved colour again makes the stored values describe what was reached, so
    // chroma may read lower than requested.
    return fromArgb(solve(hue, chroma, tone));
}

} // namespace color
