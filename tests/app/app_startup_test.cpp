/*
 * Runs appMain with services that only write their names to a log, then compares the order of the
 * calls. It also covers logging out, which is triggered by posting an event and carried out by the
 * root in a later turn. appMain does not hand its root to the caller, so the fixture looks it up
 * among the top-level widgets. Tests settle the frame scheduler before they look at pages or at
 * the effects of a posted event.
 */
#include "app/app.h"
#include "app/app_main.h"
#include "app/app_services.h"
#include "await_task.h"
#include "core/app/app_events.h"
#include "core/app/app_navigator.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route_observer.h"
#include "core/utils/completion.h"
#include "features/auth/login_page.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Start-up and the root view with every service replaced by a recorder.
class AppStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prefs::resetForTests();
        AppServices s = AppServices::standard();
        // Makes a recorder that logs its name and completes at once. The name is kept as a bare
        // pointer, which works because each caller passes a string literal.
        const auto step = [this](const char* name) {
            return [this, name]() -> QCoro::Task<void> {
                log << QString::fromLatin1(name);
                co_return;
            };
        };
        // Logs before it can fail, so a failed run still shows that the store was tried. failPrefs
        // is read at the call, which lets a test set it after SetUp.
        s.openPrefs = [this]() -> QCoro::Task<void> {
            log << QStringLiteral("prefs");
            if (failPrefs)
                throw std::runtime_error("store unreadable");
            // The fixture itself only resets the preferences; they are opened here, so tests can
            // store values only after appMain has run.
            co_await Prefs::init();
            // Consent was given on an earlier run, so the login page opens without its dialog.
            const QString agreed = QStringLiteral("isSP");
            co_await Prefs::setBool(agreed, true);
        };
        s.initializeWindow = step("window");
        s.loadPrintConfig = step("print");
        s.gatherDeviceFacts = step("device");
        // The time sync answers only when the test is over: the root view must not wait for it.
        s.syncServerTime = [this]() -> QCoro::Task<void> {
            log << QStringLiteral("timeSync");
            // Captures live in the lambda and not in the coroutine's frame. The local copy keeps
            // the completion alive while the coroutine is suspended, and nothing after the wait
            // touches the fixture.
            const std::shared_ptr<Completion> answer = timeSyncAnswer;
            co_await Completion::wait(answer, false);
        };
        s.loadAppearance = [this] { log << QStringLiteral("appearance"); };
        s.attachPresence = [this](bool) { log << QStringLiteral("presence"); };
        s.stopPresence = [this] { log << QStringLiteral("stopPresence"); };
        s.clearSession = [this] { log << QStringLiteral("clearSession"); };
        s.resetPurview = [this] { log << QStringLiteral("resetPurview"); };
        s.clearApiSession = [this] { log << QStringLiteral("clearApiSession"); };
        s.startUpdates = [this] { log << QStringLiteral("startUpdates"); };
        AppServices::setCurrent(s);
    }
    void TearDown() override
    {
        // The sync still waiting would otherwise stay suspended, and its frames leak.
        timeSyncAnswer->finish();
        // The fixture holds no pointer to the root, so it is searched for by type. After a test
        // that deleted its root or never got one, nothing matches.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<App*>(w))
                delete w;
        FrameScheduler::settle();
        AppServices::setCurrent(AppServices::standard());
    }
    // Returns null when no App exists, which is how a test shows that start-up made no root or
    // that it is gone.
    static App* root()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* app = qobject_cast<App*>(w))
                return app;
        return nullptr;
    }

    QStringList log;
    bool failPrefs = false;
    // Finished only in TearDown, so during a test the time sync never completes.
    std::shared_ptr<Completion> timeSyncAnswer = std::make_shared<Completion>();
};

TEST_F(AppStartupTest, RunsTheStepsInOrderWithoutWaitingForTheTimeSync)
{
    // That this returns at all is half the proof: the sync is still unanswered, and waiting for it
    // would hang here.
    awaitTask(appMain());
    FrameScheduler::settle();
    // timeSync stands before appearance because the sync is started first, yet the later steps run
    // while it is pending.
    EXPECT_EQ(
        log, (QStringList{"prefs", "window", "print", "device", "timeSync", "appearance", "presence", "startUpdates"}));
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(AppNavigator::stackObserver()->names(), QStringList{QStringLiteral("LoginPage")});
}

TEST_F(AppStartupTest, AFailingPreferenceStoreEndsStartUpWithoutARootView)
{
    failPrefs = true;
    // The error from openPrefs has to travel through appMain to its caller, and no step after
    // prefs may run.
    EXPECT_THROW(awaitTask(appMain()), std::runtime_error);
    EXPECT_EQ(log, QStringList{QStringLiteral("prefs")});
    EXPECT_EQ(root(), nullptr);
}

TEST_F(AppStartupTest, LogOutTwiceRunsTheLogoutTwiceAndKeepsTheRememberedAccount)
{
    awaitTask(appMain());
    FrameScheduler::settle();
    awaitTask(Prefs::setString(QStringLiteral("AuthCode"), QStringLiteral("C001")));
    awaitTask(Prefs::setString(QStringLiteral("UserCode"), QStringLiteral("boss")));
    awaitTask(Prefs::setString(QStringLiteral("ShopID"), QStringLiteral("7")));
    // Pages on top of the login page, as after a sign-in.
    AppNavigator::push(new LoginPage);
    FrameScheduler::settle();
    // The login page from start-up plus the one just pushed. Without this check the single page
    // expected after logout would prove nothing.
    ASSERT_EQ(AppNavigator::state()->routes().size(), 2);
    log.clear();

    // One post without a serial and one with; the logout must treat both alike.
    AppEvents::post(AppEvents::kLogOut);
    AppEvents::post(AppEvents::kLogOut, QStringLiteral("ignored serial"));
    EXPECT_TRUE(log.isEmpty()) << "logout ran inside post";
    FrameScheduler::settle();

    const QStringList once = {"stopPresence", "clearSession", "resetPurview", "clearApiSession"};
    // Eight entries: the second logout is neither merged with the first nor interleaved with it.
    EXPECT_EQ(log, once + once);
    EXPECT_EQ(AppNavigator::stackObserver()->names(), QStringList{QStringLiteral("LoginPage")});
    // Clearing the session must leave these three stored values alone.
    EXPECT_EQ(Prefs::string(QStringLiteral("AuthCode")), QStringLiteral("C001"));
    EXPECT_EQ(Prefs::string(QStringLiteral("UserCode")), QStringLiteral("boss"));
    EXPECT_EQ(Prefs::string(QStringLiteral("ShopID")), QStringLiteral("7"));
}

TEST_F(AppStartupTest, ARemovedRootNoLongerLogsOut)
{
    awaitTask(appMain());
    FrameScheduler::settle();
    delete root();
    // Cleared after the deletion, so whatever the root logs while it is destroyed does not count.
    log.clear();
    AppEvents::post(AppEvents::kLogOut);
    FrameScheduler::settle();
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
