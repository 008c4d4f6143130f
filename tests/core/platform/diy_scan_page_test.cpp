/*
 * Tests the scan page from its layout arithmetic to the pixels it paints, with a camera that does
 * nothing by itself. The page gets a FakeCamera from the factory, and the test reaches the same
 * object through FakeCamera::last to emit detections and state changes. open() pushes the page and
 * keeps its pending result; a detected code or a pop ends the page, and finish() then returns the
 * value. The closing tests cover the net's easing and the scanner used when no factory is set.
 */
#include "core/l10n/l10n.h"
#include "core/platform/diy_scan_page.h"
#include "core/ui/theme/ui_style_probe.h"
#include "language_scope.h"
#include "platform_fakes.h"

#include <QTest>
#include <QVariantAnimation>

// For the modern phone t is 84 and b is 672, so the side is min(352, 588) = 352, left is (400 -
// 352) / 2 = 24 and top is 84 + (588 - 352) / 2 = 202. In a body 150 high b is 22, above t: the
// side becomes 0 and the top stays at 84.
TEST(ScanGeometryTest, WindowsByLayout)
{
    struct Case
    {
        const char* label;
        QSizeF body;
        double screen;
        bool modern;
        QRectF window;
    } cases[] = {
        // t = 68 + 16, b = H - 104 - 24; side = min(W - 48, b - t) within 0..420.
        {"modern phone", {400, 800}, 800, true, {24, 202, 352, 352}},
        {"modern wide", {1280, 800}, 800, true, {430, 168, 420, 420}},
        {"modern too short", {400, 150}, 150, true, {200, 84, 0, 0}},
        {"classic tall", {400, 800}, 800, false, {30, 170, 340, 340}},
        {"classic small", {320, 480}, 480, false, {20, 60, 280, 280}},
    };
    // The classic windows are centred across the body but sit above its middle: 340 against 400 in
    // the tall case, 200 against 240 in the small one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScanGeometry g;
        g.body = c.body;
        g.screenHeight = c.screen;
        g.modern = c.modern;
        EXPECT_EQ(g.scanWindow(), c.window);
    }
}

namespace {

struct FakeCamera : CameraScanner
{
    // The newest camera alive, null when there is none. The page owns the object, so do not use
    // this after the page may have gone.
    static inline FakeCamera* last = nullptr;
    FakeCamera() { last = this; }
    // A newer camera may be built before this one is destroyed, and its pointer must then survive.
    ~FakeCamera() override
    {
        if (last == this)
            last = nullptr;
    }
    bool qrOnly = false;
    int starts = 0, stops = 0;
    QList<double> zooms;
    QList<DetectedBarcode> inPicture;
    CameraRunState runState = CameraRunState::stopped;
    // The state start() ends in, so a test can hold the camera at starting.
    CameraRunState startsInto = CameraRunState::running;
    void restrictToQrCodes(bool on) override { qrOnly = on; }
    QCoro::Task<void> start() override
    {
        ++starts;
        // Set before the signal, because a listener that asks state() must see the new value.
        // stop() changes the state without a signal.
        runState = startsInto;
        emit stateChanged();
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        runState = CameraRunState::stopped;
        co_return;
    }
    QCoro::Task<void> toggleTorch() override { co_return; }
    QCoro::Task<void> setZoom(double z) override
    {
        zooms << z;
        co_return;
    }
    QCoro::Task<QList<DetectedBarcode>> analyzeImage(QString) override { co_return inPicture; }
    CameraRunState state() const override { return runState; }
    bool torchOn() const override { return false; }
    bool permissionDenied() const override { return false; }
    // No preview widget, so the page has to cope with null and its own painting is all a grab
    // shows.
    QWidget* createPreview(QWidget*) override { return nullptr; }
};

class ScanPageTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        CameraScanner::setFactory([] { return std::make_unique<FakeCamera>(); });
    }
    void TearDown() override
    {
        // The factory is global; clearing it lets the desktop scanner test at the end get the
        // program's own scanner.
        CameraScanner::setFactory(nullptr);
        PlatformTest::TearDown();
    }
    DIYScanPage* open(ScanMode mode)
    {
        // Holding the task keeps the result pending while the test works on the page. A second
        // open() replaces it, so finish the first one before.
        result = std::make_unique<QCoro::Task<PageResultValue>>(
            AppNavigator::pushCupertinoFrom(new DIYScanPage(mode), nav.window.get()));
        settle();
        return top<DIYScanPage>();
    }
    static DetectedBarcode code(std::optional<QString> text) { return {std::move(text), true}; }
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

} // namespace

TEST_F(ScanPageTest, FirstCodeWithTextWinsAndLaterDetectionsAreIgnored)
{
    auto* page = open(ScanMode::general);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FakeCamera::last->starts, 1);
    EXPECT_TRUE(page->isReady());
    EXPECT_FALSE(FakeCamera::last->qrOnly);
    // Codes with no text or empty text are passed over, so A1 wins. The second signal comes when
    // the page already has its result and must neither change it nor play the sound again.
    emit FakeCamera::last->detected(
        {code(std::nullopt), code(QString()), code(QStringLiteral("A1")), code(QStringLiteral("B2"))});
    emit FakeCamera::last->detected({code(QStringLiteral("C3"))});
    EXPECT_EQ(finish(*result).toString(), QStringLiteral("A1"));
    EXPECT_EQ(sound->plays, 1);
}

TEST_F(ScanPageTest, ZoomFollowsThePinchInGeneralModeOnly)
{
    auto* page = open(ScanMode::general);
    page->pinchStarted();
    page->pinchUpdated(1.01, 2); // +0.005: below the step, nothing sent
    EXPECT_TRUE(FakeCamera::last->zooms.isEmpty());
    page->pinchUpdated(1.5, 1); // one finger: ignored
    EXPECT_TRUE(FakeCamera::last->zooms.isEmpty());
    // Zoom is the value at the pinch's start plus half of scale - 1, kept within 0 to 1. From 0, a
    // scale of 1.5 gives 0.25, 9 gives 4 and is cut to 1, and 0.1 gives -0.45 and is cut to 0. The
    // last shows that scales count from the start, not from the previous update.
    page->pinchUpdated(1.5, 2);
    page->pinchUpdated(9, 2);
    page->pinchUpdated(0.1, 2);
    EXPECT_EQ(FakeCamera::last->zooms, (QList<double>{0.25, 1.0, 0.0}));
    AppNavigator::pop(page);
    finish(*result);

    auto* payment = open(ScanMode::paymentQr);
    EXPECT_TRUE(FakeCamera::last->qrOnly);
    payment->pinchStarted();
    // A scale of 2 would give 0.5 in general mode; payment mode sends nothing.
    payment->pinchUpdated(2, 2);
    EXPECT_TRUE(FakeCamera::last->zooms.isEmpty());
    AppNavigator::pop(payment);
    finish(*result);
}

TEST_F(ScanPageTest, PhotoWithoutCodeShowsTheAlertAndRestartsTheCamera)
{
    DialogRecorder dialogs;
    dialogs.install();
    auto* page = open(ScanMode::general);
    picker->answer = QStringLiteral("/tmp/none.jpg");
    const int starts = FakeCamera::last->starts;
    awaitTask(page->openPhoto());
    ASSERT_EQ(dialogs.alerts.size(), 1);
    EXPECT_EQ(dialogs.alerts[0][1], L10n::current().platformScanFailed());
    EXPECT_FALSE(page->isPicking());
    // Compared with the count taken before the photo, as opening the page had already started the
    // camera once.
    EXPECT_EQ(FakeCamera::last->starts, starts + 1);
    settle();
    EXPECT_EQ(nav.navigator->top()->name(), QStringLiteral("DIYScanPage"));

    // The answer is the same picture path as before; now the fake finds a code in it, and that
    // ends the page.
    FakeCamera::last->inPicture = {code(QStringLiteral("P9"))};
    awaitTask(page->openPhoto());
    EXPECT_EQ(finish(*result).toString(), QStringLiteral("P9"));
}

TEST_F(ScanPageTest, DetectionsWhilePickingAreIgnored)
{
    auto* page = open(ScanMode::general);
    picker->answer.reset();
    // Hold the picker open: the detection arrives while the gallery is showing.
    struct SlowPicker : ImageFilePicker
    {
        DIYScanPage* page;
        QCoro::Task<std::optional<QString>> pickImage(int, int) override
        {
            // Emitted from inside pickImage(), while the page is still waiting for the picker.
            // Returning no path then stands for a cancelled choice.
            emit FakeCamera::last->detected({DetectedBarcode{QStringLiteral("X"), true}});
            co_return std::nullopt;
        }
    };
    PlatformChannels::setImagePicker(std::make_shared<SlowPicker>());
    awaitTask(page->openPhoto());
    EXPECT_FALSE(page->isFinished());
    EXPECT_FALSE(page->isPicking());
    AppNavigator::pop(page);
    // Popping without a value yields an invalid result, so the ignored code X has not slipped
    // through.
    EXPECT_FALSE(finish(*result).isValid());
}

namespace {

// The classic look for every widget while it lives.
struct ClassicStyle
{
    // The probe is global, so the destructor removes it even when an assertion leaves the test
    // early.
    ClassicStyle()
    {
        UiStyleProbe::setProbe([](const QWidget*) { return true; });
    }
    ~ClassicStyle() { UiStyleProbe::setProbe(nullptr); }
};

QRgb pixelAt(QWidget* w, QPointF at)
{
    // The mask drops the alpha byte, leaving 0xRRGGBB to compare. The widget is painted anew on
    // each call.
    return w->grab().toImage().pixel(at.toPoint()) & 0xFFFFFF;
}

} // namespace

TEST_F(ScanPageTest, ClassicOverlayHasPictureButtonsTheBlueFrameAndNoErrorPanel)
{
    LanguageScope english(S::Kind::En);
    ClassicStyle classic;
    nav.window->resize(400, 800); // the classic layout is a phone's portrait screen
    auto* page = open(ScanMode::general);
    ASSERT_NE(page, nullptr);
    const ScanGeometry g = page->geometry();
    ASSERT_FALSE(g.modern);
    const QRectF bar = g.bottomBar();
    auto* torch = find(QStringLiteral("scan_flash"));
    auto* photo = find(QStringLiteral("scan_photo"));
    // Each button is 65 wide and centred on a quarter of the bar: with a bar of 400 the torch
    // starts at 100 - 32.5 = 67.5, rounded to 68, and the photo button at 267.5, rounded to 268.
    EXPECT_EQ(torch->geometry(), QRect(qRound(bar.width() / 4 - 32.5), qRound(bar.top() + 6.5), 65, 87));
    EXPECT_EQ(photo->geometry(), QRect(qRound(bar.width() * 3 / 4 - 32.5), qRound(bar.top() + 6.5), 65, 87));
    // Picture buttons: the texts only as tooltip and spoken label.
    EXPECT_TRUE(torch->text().isEmpty());
    EXPECT_EQ(torch->toolTip(), QStringLiteral("Turn flashlight on"));
    EXPECT_EQ(photo->accessibleName(), QStringLiteral("Choose from photos"));

    const QRectF window = g.scanWindow();
    EXPECT_EQ(pixelAt(page, window.topLeft() + QPointF(8, 1)), 0x00A7E7u) << "corner stroke";
    // Half way through its slide the net covers the upper half of the window only.
    auto* net = page->findChild<QVariantAnimation*>();
    ASSERT_NE(net, nullptr);
    // Paused first, so the net stays at 700 ms, half of its 1400 ms slide, through the grabs
    // below.
    net->pause();
    net->setCurrentTime(700);
    ASSERT_DOUBLE_EQ(DIYScanPage::netProgress(net->currentLoopTime()), 0.5);
    const QImage shot = page->grab().toImage();
    saveShot(page, QStringLiteral("scan_classic_en"));
    // Counts the pixels that are not black in a band of rows. Leaving out 20 pixels at either side
    // keeps the frame's side strokes out of the count.
    const auto lit = [&](double fromY, double toY) {
        int count = 0;
        for (int y = qRound(fromY); y <= qRound(toY); ++y)
            for (int x = qRound(window.left() + 20); x <= qRound(window.right() - 20); ++x)
                count += (shot.pixel(x, y) & 0xFFFFFF) != 0;
        return count;
    };
    // The bands keep a little clear of the middle itself, so rounding of the net's edge does not
    // decide the result.
    const double middle = window.center().y();
    EXPECT_GT(lit(middle - 12, middle - 2), 0) << "the net's lower edge";
    EXPECT_EQ(lit(middle + 10, middle + 40), 0) << "below the net";

    FakeCamera::last->runState = CameraRunState::failed;
    emit FakeCamera::last->stateChanged();
    // The classic look reports a failed camera by a black page without torch button or frame, not
    // by the error panel.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("scan_error_panel"))->isVisible());
    EXPECT_FALSE(torch->isVisible());
    EXPECT_EQ(pixelAt(page, window.topLeft() + QPointF(8, 1)), 0x000000u) << "a failed camera shows black";
    AppNavigator::pop(page);
    finish(*result);
}

TEST_F(ScanPageTest, ClassicStartingShowsTheIndicatorUntilTheCameraRuns)
{
    ClassicStyle classic;
    // Replaced before open(), since the page has its camera by the time open() returns.
    CameraScanner::setFactory([] {
        auto camera = std::make_unique<FakeCamera>();
        camera->startsInto = CameraRunState::starting;
        return camera;
    });
    nav.window->resize(400, 800);
    auto* page = open(ScanMode::paymentQr);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isReady());
    saveShot(page, QStringLiteral("scan_classic_starting"));
    const QRectF window = page->geometry().scanWindow();
    // The white indicator ring: its left edge 65 pixels left of the window centre.
    const QImage shot = page->grab().toImage();
    // Five neighbouring columns are tried to allow for rounding. Compared as one number, a pixel
    // above 0xC0C0C0 has a red part of at least 0xC0, which the dark background does not reach.
    bool white = false;
    for (int dx = -2; dx <= 2; ++dx)
        white |= (shot.pixel(qRound(window.center().x() - 65 + dx), qRound(window.center().y())) & 0xFFFFFF) > 0xC0C0C0;
    EXPECT_TRUE(white);
    FakeCamera::last->runState = CameraRunState::running;
    emit FakeCamera::last->stateChanged();
    EXPECT_TRUE(page->isReady());
    AppNavigator::pop(page);
    finish(*result);
}

TEST(ScanNetAnimation, SlidesInDuringTheFirst1400MsThenHolds)
{
    const struct
    {
        int ms;
        double progress;
    } cases[] = {{0, 0}, {700, 0.5}, {1400, 1}, {1650, 1}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_NEAR(DIYScanPage::netProgress(c.ms), c.progress, 1e-9);
    }
    // At a steady pace 200 ms would give about 0.143 and 1200 ms about 0.857; the eased curve lies
    // below the first and above the second.
    EXPECT_LT(DIYScanPage::netProgress(200), 200.0 / 1400); // eases in
    EXPECT_GT(DIYScanPage::netProgress(1200), 1200.0 / 1400); // and out
}

TEST(CameraScannerDesktop, HasNoCameraAndSaysSo)
{
    auto scanner = CameraScanner::create();
    // Starting without a camera does not throw; the failure shows in the state. Analysing a
    // picture has no such state to report through and throws PlatformError.
    awaitTask(scanner->start());
    EXPECT_EQ(scanner->state(), CameraRunState::failed);
    EXPECT_EQ(scanner->createPreview(nullptr), nullptr);
    EXPECT_THROW(awaitTask(scanner->analyzeImage(QStringLiteral("x"))), PlatformError);
}
