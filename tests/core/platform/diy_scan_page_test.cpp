#include "core/l10n/l10n.h"
#include "core/platform/diy_scan_page.h"
#include "platform_fakes.h"

#include <QTest>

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
    static inline FakeCamera* last = nullptr;
    FakeCamera() { last = this; }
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
    void restrictToQrCodes(bool on) override { qrOnly = on; }
    QCoro::Task<void> start() override
    {
        ++starts;
        runState = CameraRunState::running;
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
        CameraScanner::setFactory(nullptr);
        PlatformTest::TearDown();
    }
    DIYScanPage* open(ScanMode mode)
    {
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
    emit FakeCamera::last->detected({code(std::nullopt), code(QString()), code(QStringLiteral("A1")),
                                     code(QStringLiteral("B2"))});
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
    page->pinchUpdated(1.5, 2);
    page->pinchUpdated(9, 2);
    page->pinchUpdated(0.1, 2);
    EXPECT_EQ(FakeCamera::last->zooms, (QList<double>{0.25, 1.0, 0.0}));
    AppNavigator::pop(page);
    finish(*result);

    auto* payment = open(ScanMode::paymentQr);
    EXPECT_TRUE(FakeCamera::last->qrOnly);
    payment->pinchStarted();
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
    EXPECT_EQ(FakeCamera::last->starts, starts + 1);
    settle();
    EXPECT_EQ(nav.navigator->top()->name(), QStringLiteral("DIYScanPage"));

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
            emit FakeCamera::last->detected({DetectedBarcode{QStringLiteral("X"), true}});
            co_return std::nullopt;
        }
    };
    PlatformChannels::setImagePicker(std::make_shared<SlowPicker>());
    awaitTask(page->openPhoto());
    EXPECT_FALSE(page->isFinished());
    EXPECT_FALSE(page->isPicking());
    AppNavigator::pop(page);
    EXPECT_FALSE(finish(*result).isValid());
}

TEST(CameraScannerDesktop, HasNoCameraAndSaysSo)
{
    auto scanner = CameraScanner::create();
    awaitTask(scanner->start());
    EXPECT_EQ(scanner->state(), CameraRunState::failed);
    EXPECT_EQ(scanner->createPreview(nullptr), nullptr);
    EXPECT_THROW(awaitTask(scanner->analyzeImage(QStringLiteral("x"))), PlatformError);
}
