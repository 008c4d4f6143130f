/*
 * Feeds small generated pictures to the PhotoWork functions and judges the returned bytes by
 * decoding them again. JPEG is lossy, so colours are compared with near() at chosen points, while
 * bytes that must pass through untouched are compared whole. Sizes and crop areas are given in
 * terms of the upright picture, after any EXIF turn. The last test leaves pictures aside and
 * checks which thread PhotoWork::run uses for the work and which one the awaiting coroutine goes
 * on with.
 */
#include "core/platform/photo_work.h"
#include "photo_samples.h"

#include "await_task.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace samples;

TEST(PhotoWorkUpright, AlreadyUprightJpegComesBackByteForByte)
{
    struct Case
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"no EXIF", encode(halves(40, 20), "jpeg")},
        {"orientation 1", jpegWithOrientation(halves(40, 20), 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(PhotoWork::isUprightJpeg(c.bytes));
        // Equal bytes are a stricter demand than equal pixels: decoding and encoding again would
        // normally change the file and cost quality.
        EXPECT_EQ(PhotoWork::ensureUprightJpeg(c.bytes), c.bytes);
    }
}

TEST(PhotoWorkUpright, OrientationSixIsTurnedUpright)
{
    const QByteArray turned = jpegWithOrientation(halves(40, 20), 6);
    ASSERT_FALSE(PhotoWork::isUprightJpeg(turned));
    const QByteArray out = PhotoWork::ensureUprightJpeg(turned);
    ASSERT_NE(out, turned);
    ASSERT_TRUE(isJpeg(out));
    // The result carries no orientation any more: a plain decode already shows it upright.
    const QImage image = QImage::fromData(out);
    // Stops here if the size is wrong, because (10, 35) below lies outside an unturned 40 x 20
    // picture.
    ASSERT_EQ(image.size(), QSize(20, 40));
    // Turned clockwise, the red left half is now on top.
    EXPECT_TRUE(near(image.pixelColor(10, 5), Qt::red));
    EXPECT_TRUE(near(image.pixelColor(10, 35), Qt::blue));
    // Takes the original bytes, not the result: the stored picture is 40 x 20, and the size after
    // turning is reported.
    EXPECT_EQ(PhotoWork::uprightSize(turned), QSize(20, 40));
}

TEST(PhotoWorkUpright, TransparentPngBecomesJpegOverBlack)
{
    QImage png(20, 20, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the white left half, x 0 to 9, is
    // finished before the picture is encoded.
    QPainter(&png).fillRect(0, 0, 10, 20, Qt::white);
    const QByteArray out = PhotoWork::ensureUprightJpeg(encode(png, "png"));
    ASSERT_TRUE(isJpeg(out));
    const QImage image = QImage::fromData(out);
    // JPEG has no alpha, so the transparent half needs a colour. The 8 x 8 block across the border
    // covers x 8 to 15; the points at 3 and 16 lie outside it.
    EXPECT_TRUE(near(image.pixelColor(3, 10), Qt::white));
    EXPECT_TRUE(near(image.pixelColor(16, 10), Qt::black));
}

TEST(PhotoWorkUndecodable, EveryFunctionReturnsTheBytesUnchanged)
{
    // The first two bytes are the JPEG start marker, so a look at them alone would take this for a
    // picture. The length 24 takes in the literal's closing zero after 23 characters.
    const QByteArray junk("\xFF\xD8 not really a picture", 24);
    const QByteArray text("plain text");
    for (const QByteArray& bytes : {junk, text}) {
        EXPECT_EQ(PhotoWork::ensureUprightJpeg(bytes), bytes);
        EXPECT_EQ(PhotoWork::blackenOutsideCircle(bytes), bytes);
        EXPECT_EQ(PhotoWork::cropSquareJpeg({bytes, 0, 0, 10, 10, 828}), bytes);
    }
}

TEST(PhotoWorkCrop, ResultSizes)
{
    struct Case
    {
        const char* label;
        QSize picture;
        QRectF crop;
        // Expected size after clamping and rounding. From 400 to 700 in a picture 600 wide leaves
        // 200 columns. From -20.4 to 79.6 still gives 100: the width is kept and only the start
        // moves to 0.
        QSize expected;
    } cases[] = {
        {"1000-pixel crop is reduced", {1200, 1100}, {100, 50, 1000, 1000}, {828, 828}},
        {"500-pixel crop keeps its size", {800, 600}, {10, 20, 500, 500}, {500, 500}},
        {"past the right edge is cut there", {600, 600}, {400, 0, 300, 300}, {200, 300}},
        {"negative start is clamped to 0", {300, 300}, {-20.4, -3, 100, 100}, {100, 100}},
        {"halves round away from zero", {300, 300}, {0, 0, 99.5, 99.5}, {100, 100}},
        {"zero width gives one pixel", {50, 50}, {5, 5, 0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A request holds edges, not a width and height; for a QRectF, right() is exactly left +
        // width. The final 828 bounds the result: a side of 1000 shrinks to it, one of 500 is not
        // enlarged.
        const CropRequest request{encode(noise(c.picture.width(), c.picture.height()), "jpeg"),
                                  c.crop.left(),
                                  c.crop.top(),
                                  c.crop.right(),
                                  c.crop.bottom(),
                                  828};
        const QByteArray out = PhotoWork::cropSquareJpeg(request);
        ASSERT_TRUE(isJpeg(out));
        EXPECT_EQ(QImage::fromData(out).size(), c.expected);
    }
}

TEST(PhotoWorkCrop, CutsTheRequestedRegionOfTheUprightPicture)
{
    // Orientation 6 of a red|blue picture puts red on top: the top half of the upright picture.
    const QByteArray turned = jpegWithOrientation(halves(200, 100), 6);
    const QImage top = QImage::fromData(PhotoWork::cropSquareJpeg({turned, 0, 0, 100, 100, 828}));
    // This crop tells the two orders apart: the upright picture is 100 x 200 and has rows 100 to
    // 200, while the stored one ends at row 100. The first crop would be red either way.
    const QImage bottom = QImage::fromData(PhotoWork::cropSquareJpeg({turned, 0, 100, 100, 200, 828}));
    EXPECT_TRUE(near(top.pixelColor(50, 50), Qt::red));
    EXPECT_TRUE(near(bottom.pixelColor(50, 50), Qt::blue));
}

TEST(PhotoWorkCircle, CornersTurnBlackEdgeMiddlesKeepTheirColour)
{
    const QImage out = QImage::fromData(PhotoWork::blackenOutsideCircle(encode(solid(300, 300, Qt::white), "jpeg")));
    ASSERT_EQ(out.size(), QSize(300, 300));
    // The point (20, 20) is no corner, but lies 129.5 across and 129.5 down from the centre, about
    // 183 away and so outside the radius.
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 299), QPoint(299, 299), QPoint(20, 20)}) {
        SCOPED_TRACE(corner.x() * 1000 + corner.y());
        EXPECT_TRUE(near(out.pixelColor(corner), Qt::black, 20));
    }
    // The middles of the edges lie 149.5 from the centre, inside the radius of 150.
    for (const QPoint middle : {QPoint(0, 150), QPoint(299, 150), QPoint(150, 0), QPoint(150, 299), QPoint(150, 150)}) {
        SCOPED_TRACE(middle.x() * 1000 + middle.y());
        EXPECT_TRUE(near(out.pixelColor(middle), Qt::white, 60));
    }
}

TEST(PhotoWorkCircle, TransparentPixelsInsideTheCircleAreBlack)
{
    QImage png(100, 100, QImage::Format_ARGB32);
    // White with alpha 0: merely dropping the alpha would show white, so black at the centre
    // proves blending over black.
    png.fill(QColor(255, 255, 255, 0));
    const QImage out = QImage::fromData(PhotoWork::blackenOutsideCircle(encode(png, "png")));
    EXPECT_TRUE(near(out.pixelColor(50, 50), Qt::black, 10));
}

TEST(PhotoWorkRun, RunsOnAWorkerAndResumesOnTheCallersThread)
{
    // Static, so that the probe can reach it without a capture; only a lambda that captures
    // nothing converts to a plain function pointer, which the unary plus below asks for.
    static QThread* workerThread = nullptr;
    auto probe = +[](const int& x) {
        workerThread = QThread::currentThread();
        return x * 2;
    };
    // The captured references live in the lambda object, not in the coroutine frame, so the lambda
    // is named and stays alive until the task has finished.
    auto task = [&]() -> QCoro::Task<std::pair<int, QThread*>> {
        const int v = co_await PhotoWork::run(probe, 21);
        co_return std::make_pair(v, QThread::currentThread());
    };
    const auto [value, resumedOn] = awaitTask(task());
    EXPECT_EQ(value, 42);
    EXPECT_NE(workerThread, QThread::currentThread());
    EXPECT_EQ(resumedOn, QThread::currentThread());
}
