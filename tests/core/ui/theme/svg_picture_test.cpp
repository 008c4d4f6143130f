/*
 * Checks SVG drawing by painting into small transparent images and comparing pixels. One test
 * draws the same documents through the drawings linked into this library and through those of a
 * separately loaded module, and wants identical images. The others go through SvgPicture alone: a
 * good document must put known colours at computed places, and bad input must be invalid and leave
 * the image untouched. The inline document and the resource file serve as the shared inputs.
 */
#include "core/platform/data_module.h"
#include "core/ui/theme/svg_picture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The view box is twice the stated size, 80 by 60 against 40 by 30, so a mix-up of the two shows.
// Both have the 4:3 shape of the images and boxes drawn into, so the drawing is scaled without
// distortion.
const QByteArray kDocument = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 80 60">
  <rect x="4" y="4" width="50" height="30" rx="6" fill="#1f6feb"/>
  <circle cx="60" cy="40" r="16" fill="#e5534b" fill-opacity="0.7"/>
  <path d="M0 60 L80 0" stroke="#2da44e" stroke-width="3"/>
</svg>)";
const QString kResource = QStringLiteral(":/packages/talvo_ui/assets/salon_ambient.svg");

// Both ways a picture is drawn here: over the whole device, and into a box.
QImage drawn(SvgPicture& picture, bool intoBox)
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (intoBox)
        picture.render(&painter, QRectF(6, 5, 44, 33));
    else
        picture.render(&painter);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
}

class SvgDrawingsModule : public ::testing::Test
{
protected:
    static const SvgDrawings* module()
    {
        // Loaded once per process, on first use; a failed load is remembered as null as well, and
        // the test asserts on it. The check inside is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        static const SvgDrawings* const drawings = [] {
            QString error;
            // The module hands out a bare symbol, so this cast is the only statement of its
            // signature: no arguments, returning a pointer to the drawings. It has to match the
            // module's entry exactly.
            const auto entry = reinterpret_cast<const SvgDrawings* (*)()>(
                DataModule::load(QStringLiteral(TESSARO_SVG_DRAWINGS_MODULE), kSvgDrawingsEntry, &error));
            EXPECT_NE(entry, nullptr) << error.toStdString();
            return entry ? entry() : nullptr;
        }();
        return drawings;
    }
};

} // namespace

// The program's library has no drawings of its own and loads the module: it must load on its own
// and draw what the drawings linked into this library draw, to the pixel.
TEST_F(SvgDrawingsModule, TheModuleDrawsWhatTheLinkedDrawingsDraw)
{
    const SvgDrawings* linked = SvgPicture::drawings();
    const SvgDrawings* loaded = module();
    ASSERT_NE(linked, nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(linked, loaded) << "the module's own drawings";
    // Reports a missing resource by itself, rather than as an invalid drawing further down.
    ASSERT_TRUE(QFile::exists(kResource));

    struct Made
    {
        std::unique_ptr<SvgDrawing> linked, loaded;
    };
    std::vector<Made> all;
    all.push_back({linked->fromData(kDocument), loaded->fromData(kDocument)});
    all.push_back({linked->fromFile(kResource), loaded->fromFile(kResource)});
    for (const Made& made : all) {
        ASSERT_TRUE(made.linked->isValid());
        ASSERT_TRUE(made.loaded->isValid());
        EXPECT_EQ(made.loaded->defaultSize(), made.linked->defaultSize());
        EXPECT_EQ(made.loaded->viewBoxF(), made.linked->viewBoxF());
        for (const bool intoBox : {false, true}) {
            QImage images[2];
            // Index 0 is the linked drawing and 1 the loaded one. The painter ends with each
            // round, so both images are finished when they are compared.
            for (int i = 0; i < 2; ++i) {
                images[i] = QImage(64, 48, QImage::Format_ARGB32_Premultiplied);
                images[i].fill(Qt::transparent);
                QPainter painter(&images[i]);
                SvgDrawing& drawing = i == 0 ? *made.linked : *made.loaded;
                if (intoBox)
                    drawing.render(&painter, QRectF(6, 5, 44, 33));
                else
                    drawing.render(&painter);
            }
            EXPECT_EQ(images[0], images[1]) << "into a box: " << intoBox;
        }
    }
}

TEST(SvgPicture, APictureIsDrawnAsItsDocumentSays)
{
    SvgPicture picture(kDocument);
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.defaultSize(), QSize(40, 30));
    EXPECT_EQ(picture.viewBoxF(), QRectF(0, 0, 80, 60));
    // Into a box: the view box fills it, so the rectangle's blue stands at its top left.
    const QImage boxed = drawn(picture, true);
    // The document point (20, 10) lies inside the blue rectangle and clear of the line and the
    // circle. In the box it lands on 6 + 11 = 17 and, in whole numbers, 5 + 5 = 10.
    EXPECT_EQ(boxed.pixelColor(6 + 44 * 20 / 80, 5 + 33 * 10 / 60).name(), QStringLiteral("#1f6feb"));
    // Left of the box, which begins at x = 6, and below its end at y = 38, so nothing may be
    // painted here.
    EXPECT_EQ(boxed.pixelColor(2, 45).alpha(), 0);
    // Over the whole device, the view box fills the image.
    const QImage whole = drawn(picture, false);
    // The same document point without a box: pixel (16, 8).
    EXPECT_EQ(whole.pixelColor(64 * 20 / 80, 48 * 10 / 60).name(), QStringLiteral("#1f6feb"));

    SvgPicture fromFile;
    EXPECT_TRUE(fromFile.load(kResource));
    EXPECT_FALSE(fromFile.defaultSize().isEmpty());
    // A failed load has to report false even on a picture that already holds a drawing.
    EXPECT_FALSE(fromFile.load(QStringLiteral(":/no/such/picture.svg")));
}

TEST(SvgPicture, AnythingButADrawingIsInvalidAndDrawsNothing)
{
    // The argument's type picks the source: a QByteArray is the document itself, a QString the
    // path of a file. The four are an empty picture, a document cut short, plain text and a file
    // that does not exist.
    std::vector<SvgPicture> pictures;
    pictures.emplace_back();
    pictures.emplace_back(QByteArray("<svg"));
    pictures.emplace_back(QByteArray("not svg"));
    pictures.emplace_back(QStringLiteral("/nonexistent/picture.svg"));
    for (SvgPicture& picture : pictures) {
        EXPECT_FALSE(picture.isValid());
        const QImage image = drawn(picture, true);
        // Rendering an invalid picture is allowed and must leave the transparent image exactly as
        // it was.
        QImage blank(image.size(), image.format());
        blank.fill(Qt::transparent);
        EXPECT_EQ(image, blank);
    }
}
