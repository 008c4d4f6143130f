/*
 * Checks the fast painting helpers against slow, plain versions of the same result. The radial
 * fill is compared with two ordinary painter passes, within a small tolerance, while the two blurs
 * must equal reference loops pixel for pixel. The parameterised cases choose sizes and radii where
 * shortcuts tend to break, such as a window wider than the image. Test pictures come from fixed
 * seeds, so a failure repeats on each run.
 */
#include "core/ui/theme/paint_utils.h"

#include <QPainter>
#include <QRadialGradient>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct RadialCase
{
    // Becomes the end of the test's name as it stands, so it may hold only letters, digits and
    // underscores.
    const char* name;
    QPointF centre;
    double radius;
    QList<QColor> colours; // stops evenly spread
    int tolerance; // per channel: the gradient's colour table rounds its ends by up to one
};

QRadialGradient gradientOf(const RadialCase& c)
{
    QRadialGradient g(c.centre, c.radius);
    // Three colours land at 0, 0.5 and 1. A single colour is placed at 0 directly, since the
    // division would be 0 / 0.
    for (qsizetype i = 0; i < c.colours.size(); ++i)
        g.setColorAt(c.colours.size() == 1 ? 0.0 : double(i) / double(c.colours.size() - 1), c.colours[i]);
    return g;
}

// Returns the largest difference found in any channel of any pixel. The loops follow the size of
// the first image, so the second must be at least as large.
int worstChannel(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

class FillRadialOver : public ::testing::TestWithParam<RadialCase>
{};

// One pass must draw what the base fill with the gradient laid over it draws.
TEST_P(FillRadialOver, DrawsWhatTheBaseWithTheGradientOverItDraws)
{
    const RadialCase& c = GetParam();
    const QColor base(250, 248, 255);
    const QRect area(0, 0, 160, 100);
    QImage twoPasses(area.size(), QImage::Format_ARGB32_Premultiplied);
    QImage onePass(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Garbage underneath: whatever the one pass leaves unpainted shows.
    twoPasses.fill(Qt::magenta);
    onePass.fill(Qt::magenta);
    {
        // The inner scope ends the painter before the image is read for the comparison.
        QPainter p(&twoPasses);
        p.fillRect(area, base);
        p.fillRect(area, gradientOf(c));
    }
    {
        QPainter p(&onePass);
        PaintUtils::fillRadialOver(&p, area, gradientOf(c), base);
    }
    EXPECT_LE(worstChannel(onePass, twoPasses), c.tolerance);
}

// The cases place the circle differently against the 160 by 100 area. From the corner (160, 0) the
// farthest point is about 189 away, so radius 224 covers everything; around (400, 300) radius 50
// reaches no pixel, so only the last colour shows. The translucent stops end fully transparent,
// which leaves the bare base beyond the radius.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillRadialOver,
    ::testing::Values(
        RadialCase{"CentredInside", QPointF(80, 50), 40, {QColor(120, 60, 200), QColor(250, 248, 255)}, 1},
        RadialCase{"AtTheTopRightCornerPastTheArea",
                   QPointF(160, 0),
                   224,
                   {QColor(90, 40, 180), QColor(200, 190, 240), QColor(250, 248, 255)},
                   1},
        RadialCase{"OutsideTheArea", QPointF(400, 300), 50, {QColor(10, 10, 10), QColor(30, 160, 90)}, 1},
        RadialCase{"TranslucentStops",
                   QPointF(20, 90),
                   70,
                   {QColor(0, 0, 255, 128), QColor(255, 0, 0, 40), QColor(0, 0, 0, 0)},
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The blur by its definition: each pass sums, for every value, the window's values inside the line.
QImage boxBlurByDefinition(QImage mask, int radius)
{
    // The divisor is the full window even at the borders, so places outside the image count as
    // empty and coverage fades there. For a single pixel of 255 with radius 3 the window is 7, and
    // the passes give 36, 5 and then 0.
    const int w = mask.width(), h = mask.height(), window = 2 * radius + 1;
    for (int round = 0; round < 3; ++round) {
        for (bool rows : {true, false}) {
            // Each pass reads from a copy, otherwise it would sum values it had already blurred.
            // The first write to the mask detaches it from the copy.
            const QImage before = mask;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sum = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        const int u = rows ? x + d : x, v = rows ? y : y + d;
                        if (u >= 0 && u < w && v >= 0 && v < h)
                            sum += before.constScanLine(v)[u];
                    }
                    mask.scanLine(y)[x] = uchar(sum / window);
                }
        }
    }
    return mask;
}

struct BoxBlurCase
{
    // May contain spaces; the name generator of the suite replaces them.
    const char* name;
    QSize size;
    int radius;
};

class BoxBlurCoverage : public testing::TestWithParam<BoxBlurCase>
{};

TEST_P(BoxBlurCoverage, GivesWhatTheDefinitionGives)
{
    const BoxBlurCase& c = GetParam();
    QImage mask(c.size, QImage::Format_Alpha8);
    // Edges of full and empty coverage and noise between them, reproducible.
    unsigned seed = 12345;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The
            // top byte is the one used as noise.
            seed = seed * 1103515245u + 12345u;
            // For the 37 by 41 case the solid block covers x above 12 and y below 27, so it
            // touches the top and right borders and has inner edges on its other two sides.
            const bool solid = x > mask.width() / 3 && y < 2 * mask.height() / 3;
            mask.scanLine(y)[x] = solid ? 255 : (x + y) % 7 == 0 ? uchar(seed >> 24) : 0;
        }
    // The reference has to be computed first, because the call after it blurs the mask in place.
    const QImage expected = boxBlurByDefinition(mask, c.radius);
    PaintUtils::boxBlurCoverage(mask, c.radius);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            ASSERT_EQ(mask.constScanLine(y)[x], expected.constScanLine(y)[x]) << c.name << " at " << x << "," << y;
}

// Image lines are padded to four bytes, so a width of 37 takes 40 bytes and code that treats the
// pixels as one unbroken run would fail. With radius 7 the window is 15, three times the width of
// 5.
INSTANTIATE_TEST_SUITE_P(PaintUtils, BoxBlurCoverage,
                         testing::Values(BoxBlurCase{"wider than tall", {61, 23}, 4},
                                         BoxBlurCase{"odd stride", {37, 41}, 6},
                                         BoxBlurCase{"narrower than the window", {5, 30}, 7},
                                         BoxBlurCase{"smaller than the window both ways", {3, 2}, 5},
                                         BoxBlurCase{"one pixel", {1, 1}, 3}, BoxBlurCase{"radius one", {16, 16}, 1}),
                         [](const testing::TestParamInfo<BoxBlurCase>& info) {
                             // Test names may not contain spaces, so "odd stride" becomes
                             // "odd_stride".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(PaintUtils, BoxBlurLeavesOtherFormatsAndNoRadiusAlone)
{
    QImage mask(8, 8, QImage::Format_Alpha8);
    mask.fill(0);
    // A lone full pixel makes any blurring visible, as its neighbours would change too; a uniform
    // image could hide it.
    mask.scanLine(4)[4] = 255;
    QImage untouched = mask;
    PaintUtils::boxBlurCoverage(untouched, 0);
    EXPECT_EQ(untouched, mask);
    QImage argb(8, 8, QImage::Format_ARGB32_Premultiplied);
    argb.fill(Qt::transparent);
    argb.setPixel(4, 4, qRgba(255, 255, 255, 255));
    const QImage argbBefore = argb;
    // The radius is a real one here, so only the image format can be the reason nothing changes.
    PaintUtils::boxBlurCoverage(argb, 2);
    EXPECT_EQ(argb, argbBefore);
}

} // namespace

namespace {

// The blur of an image by its definition: each pass takes, for every pixel and channel, the mean of
// the window's values that lie inside the line, rounded down.
QImage blurByDefinition(const QImage& source, int radius)
{
    // The conversion guarantees four bytes per pixel, which the QRgb casts below rely on.
    // Averaging premultiplied values also keeps transparent pixels from adding colour.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    for (int round = 0; round < 3; ++round)
        for (bool rows : {true, false}) {
            const QImage before = img;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Unlike the coverage blur, this one divides by the number of pixels actually
                    // inside, so borders do not fade. At x = 0 with radius 3 a long row gives 4
                    // values, not 7, and a one-pixel image stays as it is. The count is never
                    // zero, because the pixel itself is always inside.
                    int a = 0, r = 0, g = 0, b = 0, count = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        const int u = rows ? x + d : x, v = rows ? y : y + d;
                        if (u < 0 || u >= w || v < 0 || v >= h)
                            continue;
                        const QRgb p = reinterpret_cast<const QRgb*>(before.constScanLine(v))[u];
                        a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p), ++count;
                    }
                    reinterpret_cast<QRgb*>(img.scanLine(y))[x] = qRgba(r / count, g / count, b / count, a / count);
                }
        }
    return img;
}

struct BlurCase
{
    const char* name;
    QSize size;
    double sigma;
};

class Blurred : public testing::TestWithParam<BlurCase>
{};

TEST_P(Blurred, GivesWhatTheDefinitionGives)
{
    const BlurCase& c = GetParam();
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    unsigned seed = 777;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // The left half is opaque and the right half has noisy alpha, so the blur is tested on
            // both and across the edge between them.
            const int a = x < image.width() / 2 ? 255 : int(seed >> 24);
            // The image format holds premultiplied values, so the colour is multiplied by its
            // alpha before it is stored.
            image.setPixel(x, y, qPremultiply(qRgba(int(seed >> 8) & 255, int(seed >> 16) & 255, (x * 37) & 255, a)));
        }
    // Sigma is rounded to a whole box radius of at least 1: 3.2 gives 3 and 0.6 gives 1. The blur
    // under test must choose the same radius to match.
    const QImage expected = blurByDefinition(image, std::max(1, int(std::lround(c.sigma))));
    const QImage got = PaintUtils::blurred(image, c.sigma);
    // The loops run over the result's size and also read the reference, so a size mismatch has to
    // stop the test first.
    ASSERT_EQ(got.size(), expected.size());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << c.name << " at " << x << "," << y;
}

// With width 4 and radius 6 the window of 13 covers the whole row from every pixel, so both ends
// are cut off at once.
INSTANTIATE_TEST_SUITE_P(PaintUtils, Blurred,
                         testing::Values(BlurCase{"a button sheen", {60, 14}, 3.2},
                                         BlurCase{"taller than wide", {9, 33}, 2},
                                         BlurCase{"narrower than the window", {4, 20}, 6},
                                         BlurCase{"one pixel", {1, 1}, 2},
                                         BlurCase{"just over the threshold", {12, 12}, 0.6}),
                         [](const testing::TestParamInfo<BlurCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
