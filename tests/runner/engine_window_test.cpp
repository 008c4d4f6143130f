#include "app/app.h"
#include "core/app/app_navigator.h"
#include "core/engine/engine_binding.h"
#include "core/l10n/l10n.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/route_observer.h"
#include "runner/qt_engine_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// The Linux main window hosting the real application library in this process.
namespace {

bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        FrameScheduler::settle();
    }
    return condition();
}

// Counts the paints of a window's widgets, apart for while it is hidden and shown. Any widget
// counts: an opaque page covers the view beneath it, which Qt then does not paint.
struct PaintCounter : QObject
{
    explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_)
            ++(window_->isVisible() ? whileShown : whileHidden);
        return false;
    }
    QWidget* window_;
    int whileHidden = 0, whileShown = 0;
};

TEST(EngineWindow, StartsTheApplicationAndShowsOnlyAfterTheFirstFrame)
{
    EngineProject project = EngineProject::fromDataFolder("data");
    project.aotLibraryPath = MERCAVO_APP_LIBRARY;
    project.entrypointArguments = {"--shop", "\xE9\x97\xA8\xE5\xBA\x97 1", ""};

    QtEngineWindow window(project);
    bool shownBeforeFirstFrame = false;
    int reveals = 0;
    QObject::connect(&window, &QtEngineWindow::revealed, [&] { ++reveals; });
    ASSERT_TRUE(window.open(QStringLiteral("Tessaro"), kMainWindowPlacement));
    shownBeforeFirstFrame = window.isVisible();
    EXPECT_FALSE(shownBeforeFirstFrame);
    // Nothing is painted where no one sees it: the first paint is the shown window's.
    PaintCounter paints(&window);

    ASSERT_TRUE(waitFor([&] { return window.isVisible() && AppNavigator::state(); }));
    EXPECT_EQ(reveals, 1);
    EXPECT_EQ(paints.whileHidden, 0);
    EXPECT_TRUE(waitFor([&] { return paints.whileShown > 0; }));
    EXPECT_EQ(EngineBinding::arguments(), (QStringList{QStringLiteral("--shop"), QStringLiteral("门店 1"), QString()}));

    // The application's start-up placed and titled the window through its plugin.
    ASSERT_TRUE(waitFor([&] { return window.minimumSize() == QSize(960, 640); }));
    // 1280 × 800 where the screen holds it with a title bar and borders, else what fits, never
    // below the minimum (the offscreen screen is smaller than the default window).
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.width(), std::clamp(area.width() - 16, 960, 1280)) << area.width();
    EXPECT_EQ(window.height(), std::clamp(area.height() - 40, 640, 800)) << area.height();
    ASSERT_TRUE(waitFor([&] { return window.windowTitle() == App::windowTitleFor(L10n::current()); }));
    // A first run asks for the privacy consent over the login page.
    const QStringList firstRun{QStringLiteral("LoginPage"), QStringLiteral("PrivacyDialog")};
    EXPECT_TRUE(waitFor([&] { return AppNavigator::stackObserver()->names() == firstRun; }))
        << AppNavigator::stackObserver()->names().join(u',').toStdString();

    // The surface the pages are drawn on holds the keys while no control does, but Tab never stops
    // on it: it shows nothing.
    auto* surface = window.findChild<QWidget*>(QStringLiteral("engineView"));
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(FocusWalk::isStop(surface, &window));

    // The login page is drawn: its text is in the window's picture.
    const QImage shot = window.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("TESSARO_SHOT"))
        shot.save(qEnvironmentVariable("TESSARO_SHOT"));
    const QRgb background = shot.pixel(2, 2);
    int differing = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            differing += shot.pixel(x, y) != background;
    EXPECT_GT(differing, 20);

    // What getBounds reports, setPosition puts back: the window does not creep by its frame.
    // The offscreen platform gives windows a small frame, so the two places differ here too.
    const auto call = [](const QByteArray& message) {
        std::optional<QJsonObject> answer;
        EngineBinding::messenger()->send(QStringLiteral("window_manager"), message, [&](const QByteArray& reply) {
            answer = QJsonDocument::fromJson(reply).object();
        });
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }, 5000)) << message.toStdString();
        return answer.value_or(QJsonObject());
    };
    call(R"({"method":"setPosition","args":{"x":120,"y":90}})");
    ASSERT_NE(window.frameGeometry().topLeft(), window.geometry().topLeft()) << "the platform draws no frame";
    for (int start = 0; start < 3; ++start) {
        const QJsonObject bounds = call(R"({"method":"getBounds","args":null})");
        const QJsonObject saved = bounds.value(QStringLiteral("ok")).toObject();
        EXPECT_EQ(saved.value(QStringLiteral("x")).toInt(), 120) << "start " << start;
        EXPECT_EQ(saved.value(QStringLiteral("y")).toInt(), 90) << "start " << start;
        EXPECT_EQ(saved.value(QStringLiteral("width")).toInt(), window.width());
        const QByteArray restore =
            QJsonDocument(QJsonObject{{QStringLiteral("method"), QStringLiteral("setPosition")},
                                      {QStringLiteral("args"),
                                       QJsonObject{{QStringLiteral("x"), saved.value(QStringLiteral("x"))},
                                                   {QStringLiteral("y"), saved.value(QStringLiteral("y"))}}}})
                .toJson(QJsonDocument::Compact);
        call(restore);
    }

    // The window manager's "destroy" closes the window.
    window.setQuitWhenDestroyed(false);
    EngineBinding::messenger()->send(QStringLiteral("window_manager"),
                                     QByteArray(R"({"method":"destroy","args":null})"));
    EXPECT_TRUE(waitFor([&] { return !window.isVisible(); }));
    EngineBinding::resetForTests();
}

// A window the application maximised before its first frame is revealed maximised, and coming
// back to the window leaves the keyboard where it was (a dialog's button keeps it).
TEST(EngineWindow, RevealKeepsMaximisedAndActivationKeepsTheFocus)
{
    EngineProject project = EngineProject::fromDataFolder("no-such-folder");
    QtEngineWindow window(project);
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    window.layout()->addWidget(field);
    window.layout()->addWidget(button);
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(window.reveal());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMaximized());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    button->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST(EngineWindow, FailsToOpenWithoutTheApplicationLibrary)
{
    EngineProject project = EngineProject::fromDataFolder("no-such-folder");
    QtEngineWindow window(project);
    EXPECT_FALSE(window.open(QStringLiteral("Tessaro"), kMainWindowPlacement));
    EXPECT_FALSE(window.hasController());
    EXPECT_FALSE(window.isVisible());
}

} // namespace
