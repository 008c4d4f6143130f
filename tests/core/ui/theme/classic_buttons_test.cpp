/*
 * Checks the classic look's buttons, the top border line of bars, the brand painters and the
 * tinted artwork. Much of it calls static functions that turn sizes, options or a theme into
 * geometry and colours, so results can be compared without a window. Where painting matters, the
 * test draws into an image and reads single pixels. Tests that need a special theme set it on one
 * host widget, set it again after each change, and clear it before the host goes out of scope.
 */
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_artwork.h"
#include "core/ui/theme/brand_painters.h"
#include "core/ui/theme/classic_buttons.h"
#include "core/ui/theme/classic_theme.h"
#include "core/ui/theme/image_label_button.h"
#include "core/ui/theme/section_header.h"
#include "core/ui/theme/theme_manager.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// ---- ClassicButtonSurface ----------------------------------------------------------------

TEST(ClassicButtonSurface, LookByStateAndColour)
{
    const AppTheme t = AppTheme::build(ThemePalette::blue, Brightness::light);
    const ColorScheme& s = t.scheme;
    const QColor orange = QColor::fromRgba(0xFFFF8548);
    const QColor pale = QColor(250, 250, 200);

    // No onPressed is given, and that alone makes the look a disabled one. The colour, gradient
    // and label colour are set to show that each of them is overridden.
    ClassicButtonSurface::Options disabled;
    disabled.color = orange;
    disabled.gradient = true;
    disabled.textColor = Qt::green;
    const auto off = ClassicButtonSurface::lookFor(disabled, t);
    EXPECT_EQ(off.base, s.surfaceContainerHighest) << "the given colour is ignored when disabled";
    EXPECT_EQ(off.text, s.onSurfaceVariant) << "and so is the given text colour";
    EXPECT_FALSE(off.gradient) << "disabled is always flat";

    struct Case
    {
        const char* label;
        QColor color;
        std::optional<QColor> text;
        QColor expectedText;
    } cases[] = {
        {"dark surface, light label", QColor(20, 20, 80), std::nullopt, Qt::white},
        {"pale surface, dark label", pale, std::nullopt, Qt::black},
        {"given label colour", orange, QColor(Qt::blue), QColor(Qt::blue)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClassicButtonSurface::Options o;
        o.onPressed = [] {};
        o.color = c.color;
        // Left empty, the label colour is chosen from the surface colour: white on the dark blue,
        // black on the pale yellow. A given colour is used as it is.
        o.textColor = c.text;
        o.gradient = true;
        const auto look = ClassicButtonSurface::lookFor(o, t);
        EXPECT_EQ(look.base, c.color);
        EXPECT_EQ(look.text, c.expectedText);
        EXPECT_TRUE(look.gradient);
        // The sheen lies 10 % of the way to the colour that contrasts with the label.
        const QColor toward = ClassicColors::foregroundOn(c.expectedText);
        // With a white label on (20, 20, 80) the sheen goes towards black, so blue falls from 80
        // to 72 and red from 20 to 18.
        EXPECT_NEAR(look.sheen.redF(), c.color.redF() + (toward.redF() - c.color.redF()) * 0.1, 1e-3);
        EXPECT_NEAR(look.sheen.blueF(), c.color.blueF() + (toward.blueF() - c.color.blueF()) * 0.1, 1e-3);
    }
}

TEST(ClassicButtonSurface, DisabledWithoutActionAndAtLeast48)
{
    ClassicButtonSurface::Options o;
    o.label = QStringLiteral("OK");
    o.color = Qt::red;
    // Built before onPressed is filled in, so this button has no action. The second one differs
    // from it by the action alone.
    ClassicButtonSurface off(o);
    EXPECT_FALSE(off.isEnabled());
    EXPECT_GE(off.sizeHint().height(), 48);
    EXPECT_GE(off.sizeHint().width(), 48);
    int pressed = 0;
    o.onPressed = [&pressed] { ++pressed; };
    ClassicButtonSurface on(o);
    on.click();
    EXPECT_EQ(pressed, 1);
}

// ---- ImageLabelButton --------------------------------------------------------------------

TEST(ImageLabelButton, BandsAndImageSides)
{
    // In the classic form the band is the label height plus 4 but at least 25, the image is 45 or
    // the tile's width if smaller, and the height is the band plus 45: 40 gives 44 and 89. A
    // narrow tile shrinks the image to 30, yet the height stays 70. In the modern form the tile's
    // height is fixed: the band takes up to 25 of it, and the image gets what is left, at most 45
    // and no wider than the tile. A tile 20 high leaves 0 for the image.
    struct Case
    {
        const char* label;
        bool classic;
        QSizeF tile;
        double labelHeight;
        double band, image, height;
    } cases[] = {
        {"classic two lines of 20", true, {70, 70}, 40, 44, 45, 89},
        {"classic one short line", true, {70, 70}, 16, 25, 45, 70},
        {"classic narrow tile limits the image", true, {30, 70}, 16, 25, 30, 70},
        {"modern nominal", false, {70, 70}, 0, 25, 45, 70},
        {"modern flat tile", false, {70, 20}, 0, 20, 0, 20},
        {"modern narrow tile", false, {30, 70}, 0, 25, 30, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The classic form derives its height, so the tile height in the table is not passed to
        // it.
        const auto g = c.classic ? ImageLabelButton::classicGeometry(c.tile.width(), c.labelHeight)
                                 : ImageLabelButton::modernGeometry(c.tile);
        EXPECT_DOUBLE_EQ(g.labelBand, c.band);
        EXPECT_DOUBLE_EQ(g.imageSide, c.image);
        EXPECT_DOUBLE_EQ(g.tileHeight, c.height);
    }
}

// ---- bar border and section header ----------------------------------------------------------

TEST(BarTopBorder, LineColourFallsBackThroughTheScheme)
{
    AppTheme t = AppTheme::build(ThemePalette::blue, Brightness::light);
    QWidget host;
    t.scheme.outlineVariant = QColor(1, 2, 3);
    ThemeManager::instance().setWidgetTheme(&host, t);
    EXPECT_EQ(BarTopBorder::lineColor(&host), QColor(1, 2, 3));
    // An invalid QColor stands for a missing role. The line then takes onBackground, and onSurface
    // once that is missing as well.
    t.scheme.outlineVariant = QColor();
    t.scheme.onBackground = QColor(4, 5, 6);
    ThemeManager::instance().setWidgetTheme(&host, t);
    EXPECT_EQ(BarTopBorder::lineColor(&host), QColor(4, 5, 6));
    t.scheme.onBackground = QColor();
    ThemeManager::instance().setWidgetTheme(&host, t);
    EXPECT_EQ(BarTopBorder::lineColor(&host), t.scheme.onSurface);

    // The line is drawn over the child, even a child that paints its whole rectangle.
    t.scheme.outlineVariant = QColor(200, 0, 0);
    ThemeManager::instance().setWidgetTheme(&host, t);
    auto* child = new QWidget;
    child->setAutoFillBackground(true);
    QPalette p = child->palette();
    p.setColor(QPalette::Window, Qt::white);
    child->setPalette(p);
    child->setMinimumHeight(40);
    auto* border = new BarTopBorder(child, &host);
    border->resize(200, 40);
    host.show();
    const QImage img = border->grab().toImage();
    EXPECT_EQ(img.pixelColor(100, 0).rgb(), QColor(200, 0, 0).rgb());
    // Ten rows down the child's white shows again, so the line covers the top edge and not the
    // whole bar.
    EXPECT_EQ(img.pixelColor(100, 10).rgb(), QColor(Qt::white).rgb());
    ThemeManager::instance().clearWidgetTheme(&host);
}

// ---- painters -----------------------------------------------------------------------------

TEST(BrandPainters, ShapesFollowTheCanvas)
{
    const QSizeF size(200, 100);
    const QPainterPath surface = StatisticSurfacePainter::path(size);
    // The surface starts at 62 % of the width and reaches the right edge, so it covers the lower
    // right corner and leaves the upper left free.
    EXPECT_DOUBLE_EQ(surface.boundingRect().left(), 0.62 * 200);
    EXPECT_DOUBLE_EQ(surface.boundingRect().right(), 200);
    EXPECT_TRUE(surface.contains(QPointF(195, 95)));
    EXPECT_FALSE(surface.contains(QPointF(20, 20)));

    const QPainterPath ribbon = AmbientRibbonPainter::path(size);
    EXPECT_TRUE(ribbon.contains(QPointF(100, 55))) << "inside the upper band";
    EXPECT_TRUE(ribbon.contains(QPointF(195, 95))) << "inside the lower wedge";
    EXPECT_FALSE(ribbon.contains(QPointF(5, 95)));
    EXPECT_DOUBLE_EQ(AmbientRibbonPainter::blurSigma(size), 2.5);

    const QPainterPath line = BrandMottoUnderlinePainter::path(size);
    // The underline rises slightly to the right: on this canvas it runs from 10 % of the width and
    // 98 % of the height to 98 % and 93 %.
    EXPECT_EQ(line.pointAtPercent(0), QPointF(20, 98));
    EXPECT_EQ(line.pointAtPercent(1), QPointF(196, 93));
}

TEST(BrandPainters, GradientsAndRepaints)
{
    const QColor c(10, 20, 200);
    const auto surface = StatisticSurfacePainter(c).gradient();
    ASSERT_EQ(surface.colors.size(), 2);
    // Alignment coordinates run from -1 to 1 on both axes, with 1 at the right and -1 at the top.
    EXPECT_EQ(surface.begin, QPointF(1, -1)) << "from the top right";
    EXPECT_NEAR(surface.colors[0].alphaF(), 0.12, 1e-3);
    EXPECT_NEAR(surface.colors[1].alphaF(), 0.025, 1e-3);
    const auto line = BrandMottoUnderlinePainter(c).gradient();
    // The line strengthens from 40 % opacity to full at 38 % of its length, then fades to 8 % at
    // its end.
    EXPECT_EQ(line.stops, (QList<double>{0, 0.38, 1}));
    EXPECT_NEAR(line.colors[0].alphaF(), 0.4, 1e-3);
    EXPECT_NEAR(line.colors[1].alphaF(), 1.0, 1e-3);
    EXPECT_NEAR(line.colors[2].alphaF(), 0.08, 1e-3);

    // Repainting depends on the painter's values and not on its identity, so an equal new painter
    // causes no redraw.
    EXPECT_FALSE(StatisticSurfacePainter(c).shouldRepaint(StatisticSurfacePainter(c)));
    EXPECT_TRUE(StatisticSurfacePainter(c).shouldRepaint(StatisticSurfacePainter(Qt::red)));
    LinearGradientSpec g;
    g.colors = {c};
    LinearGradientSpec h = g;
    h.colors = {Qt::red};
    EXPECT_FALSE(AmbientRibbonPainter(g).shouldRepaint(AmbientRibbonPainter(g)));
    EXPECT_TRUE(AmbientRibbonPainter(g).shouldRepaint(AmbientRibbonPainter(h)));
}

TEST(BrandPainters, StatisticSurfacePaintsOnlyItsCorner)
{
    QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in a block of its own, so it has finished with the image before the
        // pixels are read.
        QPainter p(&img);
        StatisticSurfacePainter(Qt::blue).paint(&p, QSizeF(img.size()));
    }
    EXPECT_EQ(img.pixelColor(20, 20).alpha(), 0);
    EXPECT_GT(img.pixelColor(190, 90).alpha(), 0);
    // 0.12 × 255 is 30.6; the added 1 allows for rounding.
    EXPECT_LE(img.pixelColor(190, 90).alpha(), 0.12 * 255 + 1) << "a faint tint, never solid";
}

// ---- BrandArtwork -------------------------------------------------------------------------

TEST(BrandArtwork, TintMapsBlackToTheColourAndWhiteToWhite)
{
    const QColor primary(40, 90, 200);
    // The format is not premultiplied, so the half-transparent pixel keeps its full red of 255 and
    // its luminance can be computed directly.
    QImage pixels(3, 1, QImage::Format_ARGB32);
    pixels.setPixelColor(0, 0, Qt::black);
    pixels.setPixelColor(1, 0, Qt::white);
    pixels.setPixelColor(2, 0, QColor(255, 0, 0, 100));
    const QImage out = BrandArtwork::applyMatrix(pixels, BrandArtwork::tintFilter(primary));
    EXPECT_EQ(out.pixelColor(0, 0), primary);
    EXPECT_EQ(out.pixelColor(1, 0), QColor(Qt::white));
    const QColor red = out.pixelColor(2, 0);
    EXPECT_EQ(red.alpha(), 100) << "alpha passes through";
    // Pure red has luminance weight 0.2126: a fifth of the way from the tint to white.
    EXPECT_NEAR(red.red(), 40 + (255 - 40) * 0.2126, 1);
    // Blue goes from 200 to 200 + 55 × 0.2126, about 211.7, and red above from 40 to about 85.7.
    EXPECT_NEAR(red.blue(), 200 + (255 - 200) * 0.2126, 1);

    const auto m = BrandArtwork::tintFilter(primary);
    // The last matrix row copies alpha and adds nothing from the colour channels.
    EXPECT_EQ(m[3], (std::array<double, 5>{0, 0, 0, 1, 0}));
}

TEST(BrandArtwork, PlacementByFitAndAlignment)
{
    const QRectF box(0, 0, 300, 100);
    const QSizeF picture(200, 100);
    // Contain uses the smaller scale, min(300 / 200, 100 / 100) = 1, so 100 of the width is spare
    // and right alignment puts it on the left. Cover uses the larger one, 1.5, which makes the
    // picture 300 by 150; centred vertically, it starts at (100 - 150) / 2 = -25 and overflows the
    // box.
    EXPECT_EQ(BrandArtwork::placement(picture, box, BrandArtwork::Fit::contain, Qt::AlignRight | Qt::AlignVCenter),
              QRectF(100, 0, 200, 100));
    EXPECT_EQ(BrandArtwork::placement(picture, box, BrandArtwork::Fit::contain, Qt::AlignLeft), QRectF(0, 0, 200, 100));
    EXPECT_EQ(BrandArtwork::placement(picture, box, BrandArtwork::Fit::cover, Qt::AlignRight | Qt::AlignVCenter),
              QRectF(0, -25, 300, 150));
}

TEST(BrandArtwork, DrawsTheShippedPictureUnlessSubdued)
{
    const QImage picture = BrandArtwork::load(QStringLiteral("assets/store_reception_ambient.png"), QSize(240, 160));
    ASSERT_FALSE(picture.isNull()) << "our own drawing stands in for the bitmap";

    AppTheme theme = AppTheme::build(ThemePalette::blue, Brightness::light);
    theme.ambient = AmbientBackground::fromScheme(theme.scheme, false);
    // Fixes the opacity, so the count below does not depend on the value that the scheme gives.
    theme.ambient->artworkOpacity = 0.5;
    QWidget host;
    ThemeManager::instance().setWidgetTheme(&host, theme);
    auto* art = new BrandArtwork(QStringLiteral("assets/store_reception_ambient.png"), BrandArtwork::Fit::contain,
                                 Qt::AlignRight | Qt::AlignVCenter, &host);
    art->resize(240, 160);
    host.resize(240, 160);
    host.show();
    // Counts inked pixels on a grid of every fourth column and row, 60 × 40 = 2400 samples here.
    // The widget background is not rendered, so an empty result means that no artwork was drawn.
    const auto painted = [art] {
        QImage img(art->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        art->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        int n = 0;
        for (int y = 0; y < img.height(); y += 4)
            for (int x = 0; x < img.width(); x += 4)
                n += img.pixelColor(x, y).alpha() > 0;
        return n;
    };
    EXPECT_GT(painted(), 50);
    // An opacity of zero has to leave no pixel at all, not just a faint picture.
    theme.ambient->artworkOpacity = 0;
    ThemeManager::instance().setWidgetTheme(&host, theme);
    EXPECT_EQ(painted(), 0);
    ThemeManager::instance().clearWidgetTheme(&host);
}

} // namespace
