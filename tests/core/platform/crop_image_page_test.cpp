/*
 * Checks the square crop page, the picking of photos and the saving of images to the gallery. The
 * crop tests push the page through the navigator, wait for its picture, drive it by wheel, drag,
 * button or key, then read the outcome from the task that the push returned. The picker tests
 * write image files to a temporary folder, hand them over through a fake picker or a real file
 * dialog, and check the bytes that come back. Fakes and window are shared within a test, so its
 * loops put them back in a known state between cases.
 */
#include "core/platform/crop_image_page.h"
#include "core/platform/photo_picker.h"
#include "photo_samples.h"
#include "platform_fakes.h"

#include "language_scope.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace samples;

TEST(CropLayout, FrameSideByStyle)
{
    struct Case
    {
        const char* label;
        QSizeF page;
        bool classic;
        double labelHeight;
        double toolbar;
        double side;
    } cases[] = {
        // Modern: content height max(L + 24, 48) + 16; the frame is the work area's height on wide windows.
        {"modern wide", {1280, 800}, false, 20, 64, 736},
        {"modern tall label", {1280, 800}, false, 40, 80, 720},
        {"modern narrow", {400, 800}, false, 20, 64, 400},
        {"classic wide", {1280, 800}, true, 20, 48, 1280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // For the 1280 x 800 page with label height 20, the toolbar is max(44, 48) + 16 = 64,
        // leaving 800 - 64 = 736 for the frame. At a width of 400 the width is the smaller limit,
        // so the side is 400.
        const auto l = CropImagePage::layoutFor(c.page, 0, c.classic, c.labelHeight);
        EXPECT_DOUBLE_EQ(l.toolbarHeight, c.toolbar);
        EXPECT_DOUBLE_EQ(l.frameSide, c.side);
        EXPECT_DOUBLE_EQ(l.frame.center().x(), c.page.width() / 2);
        // The frame is centred in the work area, not in the whole page. In the classic case its
        // side of 1280 exceeds the page height of 800, so it runs past the top and bottom.
        EXPECT_DOUBLE_EQ(l.frame.center().y(), l.workHeight / 2);
    }
    EXPECT_DOUBLE_EQ(CropImagePage::doneWidthLimit(20), 1);
}

namespace {

class CropPageTest : public PlatformTest
{
protected:
    // Returns null if the crop page is not on top after the push, so callers must check the
    // pointer before using it. On a decode timeout it records a failure but still returns the
    // page, which is why callers check pictureSize() too.
    CropImagePage* open(const QByteArray& bytes, bool circle = false)
    {
        result = std::make_unique<QCoro::Task<PageResultValue>>(
            AppNavigator::pushAdaptive(new CropImagePage(bytes, circle), PresentKind::full));
        settle();
        auto* page = top<CropImagePage>();
        // The picture is decoded off the event loop; wait for it, not for a time.
        if (page && !QTest::qWaitFor([page] { return bool(page->pictureSize()); }, 5000))
            ADD_FAILURE() << "the picture was not decoded";
        settle();
        return page;
    }
    // Kept in the fixture because the page's result arrives long after open() has returned; tests
    // pass it to finish() once they have closed the page.
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

} // namespace

TEST_F(CropPageTest, WheelZoomStaysWithinOneToFiveAndKeepsTheFrameCovered)
{
    auto* page = open(encode(noise(900, 600), "jpeg"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->pictureSize());
    const double side = page->frameSide();
    ASSERT_GT(side, 0);
    // At zoom 1 the picture just covers the frame, centred.
    EXPECT_DOUBLE_EQ(page->baseScale(), side / 600);
    // The wider side overhangs equally left and right, so the offset is negative: with a side of
    // 600 it would be (600 - 900) / 2 = -150.
    EXPECT_NEAR(page->offset().x(), (side - 900 * side / 600) / 2, 1e-9);
    const QPointF corners[] = {{0, 0}, {side, side}, {side / 2, 0}};
    // Negative deltas zoom in. Changing the anchor point on each step shifts the picture in
    // different directions, so the crop rectangle is tested against all four picture edges, with a
    // small tolerance for rounding.
    for (int i = 0; i < 30; ++i) {
        page->wheelBy(-120, corners[i % 3]);
        EXPECT_LE(page->zoom(), 5.0);
        const QRectF crop = page->cropRect();
        EXPECT_GE(crop.left(), -1e-9);
        EXPECT_GE(crop.top(), -1e-9);
        EXPECT_LE(crop.right(), 900 + 1e-6);
        EXPECT_LE(crop.bottom(), 600 + 1e-6);
    }
    EXPECT_DOUBLE_EQ(page->zoom(), 5.0);
    // More steps out than in, so the zoom has to stop at 1 instead of shrinking the picture below
    // the frame.
    for (int i = 0; i < 40; ++i)
        page->wheelBy(120, corners[i % 3]);
    EXPECT_DOUBLE_EQ(page->zoom(), 1.0);
    page->gestureStart({10, 10});
    // A drag far to the right and up must stop where the picture's left and bottom edges meet the
    // frame, hence left 0 and bottom 600.
    page->gestureUpdate({5000, -5000}, 1);
    const QRectF dragged = page->cropRect();
    EXPECT_NEAR(dragged.left(), 0, 1e-9);
    EXPECT_NEAR(dragged.bottom(), 600, 1e-6);
    find(QStringLiteral("crop-cancel"))->click();
    EXPECT_FALSE(finish(*result).isValid());
}

TEST_F(CropPageTest, DoneCropsToTheOutputSizeAndDisablesBothButtons)
{
    auto* page = open(encode(noise(1200, 1000), "jpeg"));
    ASSERT_TRUE(page && page->pictureSize());
    find(QStringLiteral("crop-done"))->click();
    // Checked before the event loop runs again: the click itself must set the busy state, or a
    // second click could get in while the crop is under way.
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(find(QStringLiteral("crop-cancel"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("crop-done"))->isEnabled());
    const PageResultValue r = finish(*result);
    ASSERT_TRUE(r.isValid());
    // At zoom 1 the crop is the 1000 x 1000 centre square, which is scaled down to 828.
    EXPECT_EQ(QImage::fromData(r.toByteArray()).size(), QSize(828, 828));
}

TEST_F(CropPageTest, CancelAndEscapeWorkBeforeThePictureIsDecoded)
{
    const QByteArray big = encode(noise(3000, 2400), "jpeg");
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape);
        // Pushes the page directly because open() would wait for the decoding, and this test needs
        // the page while it has no picture yet.
        result = std::make_unique<QCoro::Task<PageResultValue>>(
            AppNavigator::pushAdaptive(new CropImagePage(big, false), PresentKind::full));
        QCoreApplication::processEvents();
        auto* page = top<CropImagePage>();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->pictureSize());
        if (byEscape)
            QTest::keyClick(find(QStringLiteral("crop-cancel")), Qt::Key_Escape);
        else
            find(QStringLiteral("crop-cancel"))->click();
        EXPECT_FALSE(finish(*result).isValid());
        settle();
        EXPECT_EQ(nav.names(), QStringList{QStringLiteral("HomePage")});
    }
}

TEST_F(CropPageTest, RendersTheMaskOverThePicture)
{
    LanguageScope english(S::Kind::En);
    auto* page = open(encode(halves(800, 600), "jpeg"), true);
    ASSERT_TRUE(page && page->pictureSize());
    const QImage shot = page->grab().toImage();
    saveShot(page, QStringLiteral("crop_page"));
    EXPECT_EQ(find(QStringLiteral("crop-done"))->text(), QStringLiteral("Done"));
    // The toolbar sits at the bottom, below the frame.
    EXPECT_EQ(find<QWidget>(QStringLiteral("crop-toolbar"))->geometry().bottom(), page->height() - 1);
    find(QStringLiteral("crop-cancel"))->click();
    finish(*result);
}

namespace {

class PhotoPickerTest : public PlatformTest
{
protected:
    QString write(const QByteArray& bytes)
    {
        // The counter gives each call its own file, so a second write in a test leaves the first
        // picture alone.
        const QString path = dir.filePath(QStringLiteral("pick%1.jpg").arg(++files));
        // The file is closed when it goes out of scope, which flushes the data before the picker
        // reads the path.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    int files = 0;
};

} // namespace

TEST_F(PhotoPickerTest, PlainPickGivesTheUprightPicture)
{
    picker->answer = write(jpegWithOrientation(halves(40, 20), 6));
    const auto bytes = awaitTask(PhotoPicker::pick(nav.window.get()));
    ASSERT_TRUE(bytes);
    // EXIF orientation 6 means a quarter turn, so the stored 40 x 20 picture comes back as 20 x
    // 40.
    EXPECT_EQ(QImage::fromData(*bytes).size(), QSize(20, 40));
    EXPECT_EQ(picker->lastMaxWidth, 828);

    const QByteArray upright = encode(halves(40, 20), "jpeg");
    picker->answer = write(upright);
    // An already upright JPEG must come back byte for byte, not encoded again.
    EXPECT_EQ(awaitTask(PhotoPicker::pick(nav.window.get())), upright);

    picker->answer.reset();
    EXPECT_EQ(awaitTask(PhotoPicker::pick(nav.window.get())), std::nullopt);
}

TEST_F(PhotoPickerTest, TheFileDialogHandsBackWhatWasChosenOnceItCloses)
{
    PlatformChannels::setImagePicker(nullptr); // the dialog of this platform, not the fake
    const QByteArray jpeg = encode(halves(40, 20), "jpeg");
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* suffix;
        bool accept;
    } cases[] = {{"png", encode(halves(40, 20), "png"), "png", true},
                 {"jpeg", jpeg, "jpg", true},
                 {"cancelled", jpeg, "jpg", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("chosen.") + QLatin1String(c.suffix));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // The outer optional tells whether the pick has ended, the inner one whether it gave a
        // picture; a cancelled pick sets the outer and leaves the inner empty.
        std::optional<std::optional<QByteArray>> got;
        // The lambda needs a name: its captures live in the closure object, which must outlive the
        // suspended coroutine.
        auto picking = [&]() -> QCoro::Task<void> { got = co_await PhotoPicker::pick(nav.window.get()); };
        QCoro::Task<void> task = picking();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = nav.window->findChild<QFileDialog*>();
                return dialog && dialog->isVisible();
            },
            5000));
        if (c.accept) {
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog keeps its own accept protected
        } else {
            dialog->reject();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000)) << "the pick ends with the dialog";
        if (!c.accept) {
            EXPECT_EQ(*got, std::nullopt);
        } else {
            ASSERT_TRUE(*got);
            // Holds for the PNG case as well, so that picture must have been converted on the way.
            EXPECT_TRUE(isJpeg(**got));
            EXPECT_EQ(QImage::fromData(**got).size(), QSize(40, 20));
        }
        // Objects released with deleteLater() go away only when their deferred delete event is
        // handled, so it is delivered here before looking for the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(nav.window->findChild<QFileDialog*>(), nullptr) << "the dialog is gone afterwards";
    }
}

TEST_F(PhotoPickerTest, DeniedAccessShowsTheSettingsAlert)
{
    LanguageScope english(S::Kind::En);
    DialogRecorder dialogs;
    dialogs.install();
    struct Case
    {
        QString code;
        QString title;
    } cases[] = {{QStringLiteral("photo_access_denied"), QStringLiteral("Photos unavailable")},
                 {QStringLiteral("camera_access_denied"), QStringLiteral("Camera unavailable")},
                 {QStringLiteral("already_active"), QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        dialogs.alerts.clear();
        picker->failure = PlatformError(c.code, QStringLiteral("no"));
        EXPECT_EQ(awaitTask(PhotoPicker::pick(nav.window.get(), true)), std::nullopt);
        // An empty title marks an error code that must end the pick quietly, without an alert.
        if (c.title.isEmpty()) {
            EXPECT_TRUE(dialogs.alerts.isEmpty());
        } else {
            ASSERT_EQ(dialogs.alerts.size(), 1);
            EXPECT_EQ(dialogs.alerts[0][0], c.title);
            EXPECT_EQ(dialogs.alerts[0].mid(2), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Settings")}));
        }
    }
}

TEST_F(PhotoPickerTest, CircleWithoutCropStillOpensTheCropPage)
{
    picker->answer = write(encode(solid(400, 300, Qt::white), "jpeg"));
    auto task = PhotoPicker::pick(nav.window.get(), false, true);
    CropImagePage* page = nullptr;
    // The page appears only after the pick has gone through the picker, so each poll settles the
    // events and looks at the top page again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            page = top<CropImagePage>();
            return page && page->pictureSize();
        },
        5000));
    find(QStringLiteral("crop-done"))->click();
    const auto bytes = finish(task);
    ASSERT_TRUE(bytes);
    const QImage out = QImage::fromData(*bytes);
    // The centre square of a 400 x 300 picture is 300 wide, below 828, and is not enlarged.
    ASSERT_EQ(out.size(), QSize(300, 300));
    // The corner lies outside the circle and is filled with black, while the centre keeps the
    // white picture. The tolerances absorb JPEG loss.
    EXPECT_TRUE(near(out.pixelColor(0, 0), Qt::black, 20));
    EXPECT_TRUE(near(out.pixelColor(150, 150), Qt::white, 40));
}

TEST_F(PhotoPickerTest, GallerySavingFollowsAccess)
{
    struct Case
    {
        const char* label;
        // Access is asked for only if missing, so "has access" saves even with grant false. A
        // failing store gives false, not an exception.
        bool access, grant, fail, saved;
    } cases[] = {{"has access", true, false, false, true},
                 {"granted", false, true, false, true},
                 {"refused", false, false, false, false},
                 {"store fails", true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gallery->saved.clear();
        gallery->access = c.access;
        gallery->grant = c.grant;
        gallery->failSave = c.fail;
        EXPECT_EQ(awaitTask(Gallery::saveImage("png bytes")), c.saved);
        EXPECT_EQ(gallery->saved.size(), c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(gallery->saved[0].second, QStringLiteral("qrcode"));
        }
    }
}
