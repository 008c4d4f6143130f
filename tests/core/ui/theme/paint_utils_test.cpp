#include "core/ui/theme/paint_utils.h"

#include <QPainter>
#include <QRadialGradient>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct RadialCase
{
    const char* name;
    QPointF centre;
    double radius;
    QList<QColor> colours; // stops evenly spread
    int tolerance; // per channel: the gradient's colour table rounds its ends by up to one
};

QRadialGradient gradientOf(const RadialCase& c)
{
    QRadialGradient g(c.centre, c.radius);
    for (qsizetype i = 0; i < c.colours.size(); ++i)
        g.setColorAt(c.colours.size() == 1 ? 0.0 : double(i) / double(c.colours.size() - 1), c.colours[i]);
    return g;
}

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
