// The painted glyphs: each draws ink of its own, so no section or button falls back to a blank
// or to another glyph's picture.

#include "core/ui/theme/ui_glyphs.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Counts pixels that are not fully transparent. The faint edges of smoothed lines count too, and
// colour plays no part.
int inkedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

TEST(UiGlyphs, EachSectionGlyphDrawsItsOwnPicture)
{
    const struct
    {
        Glyph glyph;
        const char* name;
    } glyphs[] = {{Glyph::document, "document"}, {Glyph::wallet, "wallet"},     {Glyph::ticket, "ticket"},
                  {Glyph::star, "star"},         {Glyph::history, "history"},   {Glyph::list, "list"},
                  {Glyph::more, "more"},         {Glyph::shop, "shop"},         {Glyph::refresh, "refresh"},
                  {Glyph::calendar, "calendar"}, {Glyph::barChart, "barChart"}, {Glyph::paymentNote, "paymentNote"},
                  {Glyph::pieChart, "pieChart"}};
    QList<QImage> drawn;
    for (const auto& g : glyphs) {
        SCOPED_TRACE(g.name);
        const QImage image = UiGlyphs::pixmap(g.glyph, Qt::black, 24, 1.0).toImage();
        // At a device ratio of 1.0 a 24 unit glyph is exactly 24 pixels wide, which the area limit
        // below relies on.
        ASSERT_EQ(image.size(), QSize(24, 24));
        const int ink = inkedPixels(image);
        EXPECT_GT(ink, 20) << "the glyph draws next to nothing";
        // Half the square is 288 pixels, so a glyph passes with 21 to 287 inked ones.
        EXPECT_LT(ink, 24 * 24 / 2) << "the glyph floods its square";
        // Index i names the right glyph because each finished round adds exactly one image, and a
        // failed ASSERT leaves the test. The image is added after this loop, so it is never
        // compared with itself.
        for (qsizetype i = 0; i < drawn.size(); ++i)
            EXPECT_NE(image, drawn.at(i)) << "the same picture as " << glyphs[i].name;
        drawn << image;
    }
}
