#include "app/app.h"
#include "app/app_services.h"
#include "await_task.h"
#include "core/app/app_navigator.h"
#include "core/storage/prefs.h"
#include "core/ui/frame_scheduler.h"
#include "core/ui/hud.h"
#include "core/ui/input_mode.h"
#include "core/ui/keyboard_accessory_host.h"
#include "core/ui/navigator.h"
#include "core/ui/theme/theme_controllers.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The root view with presence and updates replaced by recorders.
class AppRootViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::resetForTests();
        awaitTask(Prefs::init());
        AppServices s = AppServices::standard();
        s.attachPresence = [this](bool) { log << QStringLiteral("attach"); };
        s.reportPresencePage = [this](const QString& page) { log << QStringLiteral("page:") + page; };
        s.presenceLifecycle = [this](int state) { log << QStringLiteral("lifecycle:%1").arg(state); };
        s.resumeUpdates = [this] { log << QStringLiteral("resumeUpdates"); };
        s.startUpdates = [] {};
        AppServices::setCurrent(s);
    }
    void TearDown() override
    {
        root.reset();
        FrameScheduler::settle();
        AppServices::setCurrent(AppServices::standard());
        UiStyleController::instance().resetForTests();
        ThemeModeController::instance().resetForTests();
    }
    std::unique_ptr<App> root;
    QStringList log;
};

TEST_F(AppRootViewTest, PagesSitInsideTheHudLayerTheKeyboardHostAndTheInputModeScope)
{
    root = std::make_unique<App>();
    FrameScheduler::settle();
    Navigator* navigator = root->navigator();
    KeyboardAccessoryHost* host = root->keyboardHost();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isAncestorOf(navigator));
    EXPECT_EQ(host->parentWidget(), root->inputModeScope());
    EXPECT_EQ(KeyboardNavigation::maybeOf(navigator), host->navigation());

    // The HUD's blocking switches the host off while it lasts.
    EXPECT_FALSE(host->isBlocked());
    Hud::blocksInteractionNotifier()->setValue(true);
    EXPECT_TRUE(host->isBlocked());
    Hud::blocksInteractionNotifier()->setValue(false);
    EXPECT_FALSE(host->isBlocked());
}

TEST_F(AppRootViewTest, PresenceHearsTheCurrentPageEveryChangeAndTheLifecycle)
{
    root = std::make_unique<App>();
    FrameScheduler::settle();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.at(0), QStringLiteral("attach"));
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("page:")));
    log.clear();

    AppNavigator::presencePage()->setValue(QStringLiteral("HomePage"));
    EXPECT_EQ(log, QStringList{QStringLiteral("page:HomePage")});
    log.clear();

    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(log, (QStringList{QStringLiteral("resumeUpdates"), QStringLiteral("lifecycle:%1").arg(Qt::ApplicationActive),
                                QStringLiteral("lifecycle:%1").arg(Qt::ApplicationHidden)}));
}

TEST_F(AppRootViewTest, TheSavedAppearanceIsLoadedBeforeThePagesAreBuilt)
{
    awaitTask(Prefs::setString(QStringLiteral("app_ui_style"), QStringLiteral("classic")));
    awaitTask(Prefs::setString(QStringLiteral("app_theme_mode"), QStringLiteral("dark")));
    root = std::make_unique<App>();
    EXPECT_EQ(UiStyleController::instance().value(), UiStyle::classic);
    EXPECT_EQ(ThemeModeController::instance().value(), ThemeMode::dark);
}

} // namespace
