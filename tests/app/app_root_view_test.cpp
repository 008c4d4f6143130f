/*
 * Builds the real App root and checks what it connects: the nesting of its layers, presence
 * reports, the saved appearance, permission messages and language changes. The fixture replaces
 * some services with recorders that append to one log, and the tests compare that log with the
 * expected calls. Each test creates the root itself, so preferences or a session can be put in
 * place before the constructor runs. The singletons outlive a test, so what a test changes in them
 * has to be put back.
 */
#include "app/app.h"
#include "app/app_services.h"
#include "await_task.h"
#include "core/app/app_navigator.h"
#include "core/l10n/locale_controller.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/theme/theme_controllers.h"
#include "shared/models/login_model.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The root view with presence and updates replaced by recorders.
class AppRootViewTest : public ::testing::Test
{
protected:
    // The root sets the language the system asks for; simplified Chinese comes back after each test.
    LanguageScope language{S::Kind::Zh};

    // Starts from the standard services and replaces only some of them. loadAppearance stays the
    // standard one, which the saved appearance test depends on. The preferences are opened here
    // because these tests construct App directly instead of going through appMain.
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
        AppServices s = AppServices::standard();
        s.attachPresence = [this](bool) { log << QStringLiteral("attach"); };
        s.reportPresencePage = [this](const QString& page) { log << QStringLiteral("page:") + page; };
        s.presenceLifecycle = [this](int state) { log << QStringLiteral("lifecycle:%1").arg(state); };
        s.resumeUpdates = [this] { log << QStringLiteral("resumeUpdates"); };
        // Does nothing rather than recording, so a start of the updates never adds an entry to the
        // log.
        s.startUpdates = [] {};
        AppServices::setCurrent(s);
    }
    void TearDown() override
    {
        // The root goes first, while the recorders it may still call are installed. They capture
        // this fixture, so the standard services must be back before it is destroyed.
        root.reset();
        FrameScheduler::settle();
        AppServices::setCurrent(AppServices::standard());
        UiStyleController::instance().resetForTests();
        ThemeModeController::instance().resetForTests();
    }
    // Declared before log and so destroyed after it; the reset in TearDown is what ends the root
    // while log still exists.
    std::unique_ptr<App> root;
    QStringList log;
};

TEST_F(AppRootViewTest, PagesSitInsideTheHudLayerTheKeyboardHostAndTheInputModeScope)
{
    root = std::make_unique<App>();
    FrameScheduler::settle();
    Navigator* navigator = root->navigator();
    KeyboardAccessoryHost* host = root->keyboardHost();
    // Fatal, unlike the checks below, because they dereference host.
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isAncestorOf(navigator));
    EXPECT_EQ(host->parentWidget(), root->inputModeScope());
    EXPECT_EQ(KeyboardNavigation::maybeOf(navigator), host->navigation());

    // The HUD's blocking switches the host off while it lasts.
    EXPECT_FALSE(host->isBlocked());
    // The notifier is reached through a static call and shared by all tests, so it has to be back
    // at false before this one ends.
    Hud::blocksInteractionNotifier()->setValue(true);
    EXPECT_TRUE(host->isBlocked());
    Hud::blocksInteractionNotifier()->setValue(false);
    EXPECT_FALSE(host->isBlocked());
}

TEST_F(AppRootViewTest, PresenceHearsTheCurrentPageEveryChangeAndTheLifecycle)
{
    root = std::make_unique<App>();
    FrameScheduler::settle();
    // A lower bound, since only the first two entries matter here; it also guards the at() calls
    // below. The name of the first page is left open.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.at(0), QStringLiteral("attach"));
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("page:")));
    log.clear();

    AppNavigator::presencePage()->setValue(QStringLiteral("HomePage"));
    EXPECT_EQ(log, QStringList{QStringLiteral("page:HomePage")});
    log.clear();

    // The signal is emitted by hand, so no real change of the application state is needed. Active
    // is 4 and Hidden is 1 in Qt, so the log must read resumeUpdates, lifecycle:4, lifecycle:1:
    // updates resume only for Active, and before presence is told.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("resumeUpdates"), QStringLiteral("lifecycle:%1").arg(Qt::ApplicationActive),
                           QStringLiteral("lifecycle:%1").arg(Qt::ApplicationHidden)}));
}

TEST_F(AppRootViewTest, TheSavedAppearanceIsLoadedBeforeThePagesAreBuilt)
{
    // Both values must be stored before the root exists. No frame is settled between the
    // construction and the checks, so the appearance has to be loaded by the time the constructor
    // returns.
    awaitTask(Prefs::setString(QStringLiteral("app_ui_style"), QStringLiteral("classic")));
    awaitTask(Prefs::setString(QStringLiteral("app_theme_mode"), QStringLiteral("dark")));
    root = std::make_unique<App>();
    EXPECT_EQ(UiStyleController::instance().value(), UiStyle::classic);
    EXPECT_EQ(ThemeModeController::instance().value(), ThemeMode::dark);
}

TEST_F(AppRootViewTest, PermissionGatesSpeakThroughTheMessageLayerWhileTheRootLives)
{
    // A signed-in user who is not an administrator, with the permissions reset, is what makes the
    // guard refuse below.
    Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("IsAdmin"), false}}), QStringLiteral("s"));
    Purview::instance().reset();
    root = std::make_unique<App>();
    // The history may hold messages from earlier tests, so the checks count from here instead of
    // from zero.
    const qsizetype before = Hud::history().size();
    EXPECT_FALSE(Purview::guard(QStringLiteral("210040101")));
    ASSERT_EQ(Hud::history().size(), before + 1) << "a refused gate tells the user why";
    EXPECT_FALSE(Hud::history().last().isEmpty());

    // The gate still refuses without a root; only the message is gone, so the count stays at
    // before + 1.
    root.reset();
    EXPECT_FALSE(Purview::guard(QStringLiteral("210040101")));
    EXPECT_EQ(Hud::history().size(), before + 1) << "without a root nothing is shown";
    // TearDown does not clear the session, so the login would otherwise reach the next test.
    Session::instance().clear();
}

// Rebuilds its children on a language change, as pages do, and counts the changes it hears.
class RebuildingWidget : public QWidget
{
public:
    explicit RebuildingWidget(QWidget* parent) : QWidget(parent) { rebuild(); }
    QPointer<QWidget> part;
    int changes = 0;

protected:
    // Rebuilding inside the handler deletes and creates children while the event is still being
    // delivered, which is the case the sender has to survive. The base class gets the event
    // afterwards.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            rebuild();
        }
        QWidget::changeEvent(event);
    }

private:
    void rebuild()
    {
        // On the first call the pointer is null and the delete does nothing. Later the QPointer
        // clears itself as the old part dies.
        delete part.data();
        part = new QWidget(this);
        new QWidget(part); // deleted with its parent while the change is under way
    }
};

TEST_F(AppRootViewTest, EachWidgetHearsALanguageChangeOnceAndMayRebuildItsParts)
{
    root = std::make_unique<App>();
    auto* outer = new RebuildingWidget(root->navigator());
    // A child of outer itself and not of its part, so it survives when outer rebuilds.
    auto* inner = new RebuildingWidget(outer);
    // Watched, not compared by address: a new part may well take the memory of the one it replaces.
    const QPointer<QWidget> firstPart = inner->part;

    // Announces a change without switching the language. QWidget hands a LanguageChange on to its
    // children, so a sender that also addressed each widget would bring inner to 2.
    emit LocaleController::instance().valueChanged();
    EXPECT_EQ(outer->changes, 1);
    EXPECT_EQ(inner->changes, 1) << "nested widgets are not told again for every ancestor";
    EXPECT_FALSE(firstPart) << "the part was made again";
    EXPECT_TRUE(inner->part);
}

} // namespace
