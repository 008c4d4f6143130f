/*
 * Runs the shell against the loopback server with a session written directly, so no login request
 * is needed. SetUp sends permission notices and retry requests into members that a test can read
 * back. A test signs in, opens a window through openShell or openRoot, and then looks widgets up
 * by object name with find. Both openers replace the window held in nav, and TearDown destroys it
 * before the base fixture is torn down.
 */
#pragma once

#include "core/app/app_navigator.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/session/session_permissions.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "features/shell/main_tabs_page.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// A retry timer that only remembers that a retry was asked for.
class HeldRetryTimer : public Purview::RetryTimer
{
public:
    // The counter is borrowed, so it has to outlive the timer; ShellTest passes its own retries
    // member.
    explicit HeldRetryTimer(int* starts) : starts_(starts) {}
    // The callback is dropped on purpose: a retry is counted but never sent, which keeps the
    // request counts in the tests exact.
    void start(std::chrono::milliseconds, std::function<void()>) override { ++*starts_; }
    void cancel() override {}

private:
    int* starts_;
};

// A signed-in user against the loopback server, and the shell on a root navigator of a given size.
class ShellTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Purview::instance().setNoticeHandler(
            [this](Purview::NoticeKind, const QString& text) { notices.append(text); });
        // Purview takes ownership of the timer, while the count stays readable here through the
        // pointer.
        Purview::instance().setRetryTimer(std::make_unique<HeldRetryTimer>(&retries));
    }
    void TearDown() override
    {
        // The window goes first, so no page is left to restyle when the look is put back. The
        // style lives in a singleton and would otherwise carry over into the next test.
        nav.reset();
        setStyle(UiStyle::modern);
        LoopbackTest::TearDown();
    }

    // Writes the session without any request. The user ID can be varied to get distinct users;
    // trade type and the administrator flag decide what the session may open.
    static LoginModel signIn(const QString& tradeType, bool admin = false,
                             const QString& userId = QStringLiteral("u-7"))
    {
        JsonMap m;
        m.insert(QStringLiteral("UserID"), userId);
        m.insert(QStringLiteral("UserCode"), QStringLiteral("cashier01"));
        m.insert(QStringLiteral("UserName"), QStringLiteral("李收银"));
        m.insert(QStringLiteral("CompanyID"), QStringLiteral("c-77"));
        m.insert(QStringLiteral("CompanyName"), QStringLiteral("泰萨罗示范店"));
        m.insert(QStringLiteral("ShopID"), QStringLiteral("12"));
        m.insert(QStringLiteral("ShopName"), QStringLiteral("一号店"));
        m.insert(QStringLiteral("TradeType"), tradeType);
        m.insert(QStringLiteral("IsAdmin"), admin);
        const LoginModel model(m);
        Session::instance().beginLogin(model, QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
        return model;
    }

    static void setStyle(UiStyle style, Brightness brightness = Brightness::light)
    {
        // The style change is a task, so it is awaited before the theme is built and set; a page
        // opened afterwards sees both.
        awaitTask(UiStyleController::instance().setStyle(style));
        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, brightness));
    }

    // The returned shell belongs to the navigator, so the pointer must not be used after nav is
    // reset.
    MainTabsPage* openShell(QSize size)
    {
        openWindow(size);
        auto* shell = new MainTabsPage;
        AppNavigator::setRoot(shell);
        FrameScheduler::settle();
        return shell;
    }

    // Lets the permission load of this sign-in finish (joining it, never starting another).
    static void finishPermissionLoad()
    {
        // A failed load is swallowed because callers only need it to be over. A test about the
        // failure itself awaits ensureSessionPermissions directly.
        try {
            awaitTask(ensureSessionPermissions());
        } catch (...) {}
        FrameScheduler::settle();
    }

    // A plain root page, for opening entries without the shell.
    QWidget* openRoot(QSize size = QSize(1280, 800))
    {
        openWindow(size);
        auto* root = new PlainPage(QStringLiteral("RootPage"));
        AppNavigator::setRoot(root);
        FrameScheduler::settle();
        return root;
    }

    static QStringList routeNames() { return AppNavigator::stackObserver()->names(); }

    void resize(QSize size) { nav->resize(size); }

    // Gives null both when no window is open and when the name or type does not match, so callers
    // assert before they use the result.
    template <class W = QWidget> W* find(const QString& name) const
    {
        return nav && nav->window ? nav->window->findChild<W*>(name) : nullptr;
    }

    QStringList notices;
    int retries = 0;
    std::unique_ptr<NavHarness> nav;
    // Points into nav: openWindow refreshes it, and it is stale once nav has been reset.
    Navigator* navigator = nullptr; // the harness's

private:
    void openWindow(QSize size)
    {
        // The old window is destroyed before the new one is built. Assigning alone would construct
        // the second harness while the first still stands.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        navigator = nav->navigator;
    }
};
