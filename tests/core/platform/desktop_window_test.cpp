/*
 * Runs the saving, restoring and fitting of the main window's geometry against a window manager
 * that lives in memory. The fixture binds FakeEngine, DesktopWindow sends its method calls over
 * the "window_manager" channel, and the fake logs them and answers from its own fields; event()
 * sends notices the other way. Prefs carries the saved bounds and the maximised flag from one
 * simulated start to the next. DesktopWindow, Prefs and the binding are global state, so a
 * simulated restart needs DesktopWindow::resetForTests() before initialize(). The last two tests
 * call the pure geometry functions and need no engine.
 */
#include "await_task.h"
#include "core/engine/channel_hub.h"
#include "core/engine/engine_binding.h"
#include "core/engine/method_codec.h"
#include "core/platform/desktop_window.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window manager on the plugin side of the channels: records the calls, keeps a geometry.
class FakeEngine : public engine::EngineContext
{
public:
    FakeEngine()
    {
        // The handler captures this and writes to the members below, so the fake has to stay at
        // one address; the fixture holds it as a plain member.
        hub.platformSide()->setMessageHandler(
            QStringLiteral("window_manager"), [this](const QByteArray& m, engine::BinaryReply reply) {
                const auto call = *engine::decodeMethodCall(m);
                const QJsonObject a = call.args.toObject();
                calls << call.method;
                QJsonValue answer;
                // Position and size change separately, as in a real window: setSize keeps the top
                // left corner, center moves the middle to (960, 540) with the size of that moment.
                // The maximize call sets a flag and leaves the bounds alone.
                if (call.method == QLatin1String("setSize"))
                    bounds.setSize(
                        QSizeF(a[QStringLiteral("width")].toDouble(), a[QStringLiteral("height")].toDouble()));
                else if (call.method == QLatin1String("setPosition"))
                    bounds.moveTopLeft(QPointF(a[QStringLiteral("x")].toDouble(), a[QStringLiteral("y")].toDouble()));
                else if (call.method == QLatin1String("center"))
                    bounds.moveCenter(QPointF(960, 540));
                else if (call.method == QLatin1String("getBounds"))
                    answer = QJsonObject{{QStringLiteral("x"), bounds.x()},
                                         {QStringLiteral("y"), bounds.y()},
                                         {QStringLiteral("width"), bounds.width()},
                                         {QStringLiteral("height"), bounds.height()}};
                else if (call.method == QLatin1String("getScreens"))
                    answer = screens;
                else if (call.method == QLatin1String("getFrameMargins"))
                    answer = frameMargins;
                else if (call.method == QLatin1String("maximize"))
                    maximized = true;
                else if (call.method == QLatin1String("isMaximized"))
                    answer = maximized;
                else if (call.method == QLatin1String("isMinimized") || call.method == QLatin1String("isFullScreen"))
                    answer = false;
                // Calls with no branch above, such as show, are answered too, with a null success,
                // so a caller waiting for the reply can go on.
                reply(engine::encodeSuccess(answer));
            });
    }
    int abiVersion() const override { return engine::kAbiVersion; }
    engine::BinaryMessenger* messenger() override { return hub.appSide(); }
    QWidget* view() override { return nullptr; }
    std::vector<std::string> entrypointArguments() const override { return {}; }
    void scheduleFrame() override {}

    // Travels from the plugin side to the program and is not added to calls, so a test's counts
    // hold just what DesktopWindow asked for. It changes no field either: event("maximize") leaves
    // maximized as it was.
    void event(const char* name)
    {
        hub.platformSide()->send(
            QStringLiteral("window_manager"),
            engine::encodeMethodCall(QStringLiteral("onEvent"),
                                     QJsonObject{{QStringLiteral("eventName"), QString::fromLatin1(name)}}));
    }

    engine::ChannelHub hub;
    QStringList calls;
    QRectF bounds;
    // Set by the maximize call alone and not cleared by DesktopWindow::resetForTests(), since it
    // belongs to the fake.
    bool maximized = false;
    QJsonValue screens = QJsonArray{QJsonObject{{QStringLiteral("x"), 0},
                                                {QStringLiteral("y"), 0},
                                                {QStringLiteral("width"), 1920},
                                                {QStringLiteral("height"), 1080}}};
    QJsonValue frameMargins; // none: the window manager has no frame to report
};

class DesktopWindowTest : public ::testing::Test
{
protected:
    // Stored values and static window state from an earlier test go first, then the fake is bound,
    // so initialize() in a test body starts from nothing. The 60 ms save delay is short enough for
    // pump(200) to outlast it.
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
        DesktopWindow::resetForTests();
        DesktopWindow::setSaveDelayForTests(std::chrono::milliseconds(60));
        EngineBinding::bind(&fake);
    }
    // The binding was given the address of fake, which is destroyed with the fixture after
    // TearDown, so it is dropped here first.
    void TearDown() override
    {
        EngineBinding::resetForTests();
        DesktopWindow::resetForTests();
    }
    // Runs the event loop for the whole time and does not return early. Checks that something did
    // not happen depend on that: the save delay must have had its chance to run out.
    static void pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    FakeEngine fake;
};

// 1000 × 700 at (100, 50) lies inside the fake's 1920 × 1080 screen, so neither fitting nor
// placing may alter it.
TEST_F(DesktopWindowTest, RestoresASavedGeometryBeforeShowing)
{
    awaitTask(Prefs::setJson(PrefKeys::desktopWindowBounds,
                             JsonMap{{"x", 100.0}, {"y", 50.0}, {"width", 1000.0}, {"height", 700.0}}));
    awaitTask(DesktopWindow::initialize());
    EXPECT_EQ(fake.bounds, QRectF(100, 50, 1000, 700));
    EXPECT_FALSE(fake.calls.contains(QStringLiteral("center")));
    // indexOf gives -1 for a call that was not made; the bounds checked above already prove that
    // setPosition came.
    EXPECT_LT(fake.calls.indexOf(QStringLiteral("setPosition")), fake.calls.indexOf(QStringLiteral("show")));
    EXPECT_TRUE(DesktopWindow::isInitialized());

    // A second call does nothing.
    const auto before = fake.calls.size();
    awaitTask(DesktopWindow::initialize());
    EXPECT_EQ(fake.calls.size(), before);
}

TEST_F(DesktopWindowTest, InvalidSavedGeometryGivesTheCentredDefault)
{
    // The smallest accepted size is 960 × 640, so 959 and 639 each miss it by one. The text "10"
    // is not converted to a number, and one bad or missing field rejects the whole record.
    const std::pair<const char*, Json> cases[] = {
        {"too narrow", JsonMap{{"x", 10.0}, {"y", 10.0}, {"width", 959.0}, {"height", 700.0}}},
        {"too low", JsonMap{{"x", 10.0}, {"y", 10.0}, {"width", 1000.0}, {"height", 639.0}}},
        {"text field", JsonMap{{"x", "10"}, {"y", 10.0}, {"width", 1000.0}, {"height", 700.0}}},
        {"missing field", JsonMap{{"x", 10.0}, {"width", 1000.0}, {"height", 700.0}}},
    };
    for (const auto& [name, saved] : cases) {
        SCOPED_TRACE(name);
        // Without the reset initialize() would return at once from the second case on, as the test
        // above shows.
        DesktopWindow::resetForTests();
        fake.calls.clear();
        awaitTask(Prefs::setJson(PrefKeys::desktopWindowBounds, saved));
        awaitTask(DesktopWindow::initialize());
        EXPECT_EQ(fake.bounds.size(), QSizeF(1280, 800));
        // Also proves that the size is set before centring: on the fake's first 0 × 0 bounds the
        // other order would put the top left corner at (960, 540) and the middle at (1600, 940).
        EXPECT_EQ(fake.bounds.center(), QPointF(960, 540));
        EXPECT_FALSE(fake.calls.contains(QStringLiteral("setPosition")));
    }
}

TEST_F(DesktopWindowTest, ABurstOfMovesIsSavedOnceAndMaximisingCancels)
{
    awaitTask(DesktopWindow::initialize());
    // Stands for the user dragging the window; the log is cleared afterwards so that the calls
    // made by initialize() do not count.
    fake.bounds = QRectF(30, 40, 1100, 720);
    fake.calls.clear();
    fake.event("move");
    fake.event("move");
    fake.event("resize");
    pump(200);
    // Three events inside the 60 ms delay lead to one query and one save.
    EXPECT_EQ(fake.calls.count(QStringLiteral("getBounds")), 1);
    const auto saved = Prefs::getJson(PrefKeys::desktopWindowBounds);
    ASSERT_TRUE(saved);
    EXPECT_EQ(DesktopWindow::boundsFrom(saved), QRectF(30, 40, 1100, 720));
    // Whole numbers are stored as doubles, 30 as 30.0, in this field order.
    EXPECT_EQ(Json(*saved).encode(), QStringLiteral(R"({"x":30.0,"y":40.0,"width":1100.0,"height":720.0})"));

    fake.calls.clear();
    fake.event("move");
    // The fake would still answer false to isMaximized, so it is the event itself that drops the
    // pending save. Otherwise the bounds of a maximised window could replace the last normal ones.
    fake.event("maximize");
    pump(200);
    EXPECT_EQ(fake.calls.count(QStringLiteral("getBounds")), 0);
}

// A 1366 × 768 screen whose window manager draws a 30-pixel title bar.
QJsonValue smallScreen()
{
    return QJsonArray{QJsonObject{{QStringLiteral("x"), 0},
                                  {QStringLiteral("y"), 0},
                                  {QStringLiteral("width"), 1366},
                                  {QStringLiteral("height"), 768}}};
}

// Takes 2 pixels from the width and 31 from the height that the inside of the window can use.
QJsonValue titleBar()
{
    return QJsonObject{{QStringLiteral("left"), 1},
                       {QStringLiteral("top"), 30},
                       {QStringLiteral("right"), 1},
                       {QStringLiteral("bottom"), 1}};
}

TEST_F(DesktopWindowTest, TheFirstWindowFitsASmallScreenWithItsFrame)
{
    fake.screens = smallScreen();
    fake.frameMargins = titleBar();
    awaitTask(DesktopWindow::initialize());
    // 768 less the title bar and the bottom border: the title bar and the bottom bar both show.
    EXPECT_EQ(fake.bounds.size(), QSizeF(1280, 737));
    EXPECT_TRUE(fake.calls.contains(QStringLiteral("center")));
}

TEST_F(DesktopWindowTest, ASavedWindowTallerThanTheScreenIsFittedToIt)
{
    fake.screens = smallScreen();
    fake.frameMargins = titleBar();
    awaitTask(Prefs::setJson(PrefKeys::desktopWindowBounds,
                             JsonMap{{"x", 20.0}, {"y", 0.0}, {"width", 1400.0}, {"height", 900.0}}));
    awaitTask(DesktopWindow::initialize());
    // The width becomes 1366 - 2 = 1364 and the height 768 - 31 = 737. The position (20, 0) stays,
    // although the right edge now passes the screen's, because the window is still visible.
    EXPECT_EQ(fake.bounds, QRectF(20, 0, 1364, 737));
}

TEST_F(DesktopWindowTest, MaximisedIsRememberedAndRestored)
{
    awaitTask(DesktopWindow::initialize());
    EXPECT_FALSE(fake.calls.contains(QStringLiteral("maximize")));

    fake.event("maximize");
    // The flag is written some time after the event, so this waits for it and goes on as soon as
    // it is there.
    EXPECT_TRUE(QTest::qWaitFor([] { return Prefs::getBool(QStringLiteral("DesktopWindowMaximized")); }, 5000));

    // The next start opens maximised, over the last normal bounds.
    DesktopWindow::resetForTests();
    fake.calls.clear();
    awaitTask(DesktopWindow::initialize());
    // The event above did not touch this field, so a true value comes from a maximize call made by
    // the second start.
    EXPECT_TRUE(fake.maximized);
    EXPECT_LT(fake.calls.indexOf(QStringLiteral("maximize")), fake.calls.indexOf(QStringLiteral("show")));

    fake.event("unmaximize");
    EXPECT_TRUE(QTest::qWaitFor([] { return !Prefs::getBool(QStringLiteral("DesktopWindowMaximized")); }, 5000));
}

TEST(DesktopWindowFit, KeepsTheInsideWithinTheWorkAreaAndAboveTheMinimum)
{
    const QMarginsF frame(1, 30, 1, 1);
    struct Case
    {
        const char* name;
        QSizeF wanted;
        QRectF area;
        QSizeF expected;
    };
    // The area less the frame caps the wanted size, then the minimum of 960 × 640 wins over the
    // cap. With the panel the height is 728 - 31 = 697; in 800 × 600 the cap is 798 × 569, which
    // is raised to the minimum even though it no longer fits.
    const Case cases[] = {
        {"fits as it is", QSizeF(1280, 800), QRectF(0, 0, 1920, 1080), QSizeF(1280, 800)},
        {"too tall", QSizeF(1280, 800), QRectF(0, 0, 1366, 768), QSizeF(1280, 737)},
        {"too wide and tall", QSizeF(1600, 900), QRectF(0, 0, 1366, 768), QSizeF(1364, 737)},
        {"a panel takes height", QSizeF(1280, 800), QRectF(0, 40, 1366, 728), QSizeF(1280, 697)},
        {"smaller than the minimum", QSizeF(1280, 800), QRectF(0, 0, 800, 600), QSizeF(960, 640)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopWindow::fitToArea(c.wanted, c.area, frame), c.expected);
    }
}

TEST(DesktopWindowPlacement, KeepsVisibleWindowsAndBringsLostOnesBack)
{
    // Two screens side by side, the second covering x from 1920 to 3200.
    const QList<QRectF> screens = {QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1280, 1024)};
    struct Case
    {
        const char* name;
        QRectF bounds;
        QPointF expected;
    };
    // A window that still shows on some screen stays put, even across two of them. A lost one is
    // moved just far enough: far right ends at 1920 + 1280 - 1000 = 2200 with y unchanged. For a
    // window 2000 wide the right limit would be 1920 - 2000 = -80, so the left edge of the screen
    // wins and x is 0.
    const Case cases[] = {
        {"on the first screen", QRectF(100, 100, 1280, 800), QPointF(100, 100)},
        {"partly off the edge", QRectF(1500, 500, 1280, 800), QPointF(1500, 500)},
        {"far right", QRectF(5000, 100, 1000, 700), QPointF(2200, 100)},
        {"above and left", QRectF(-3000, -2000, 1000, 700), QPointF(0, 0)},
        {"larger than the screen", QRectF(-4000, 0, 2000, 700), QPointF(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesktopWindow::placeOnScreens(c.bounds, screens), c.expected);
    }
    // With no screens known there is nothing to judge by, and the position is returned as it came.
    EXPECT_EQ(DesktopWindow::placeOnScreens(QRectF(-9000, 0, 1000, 700), {}), QPointF(-9000, 0));
}

} // namespace
