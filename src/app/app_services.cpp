/*
 * Builds the table of function objects through which start-up, the root view and the logout reach
 * the services, and keeps the one table in force. standard() fills each slot with a lambda that
 * looks up its target only when called, so building the table starts no service. Callers go
 * through current(); setCurrent() overwrites that same table, so references already handed out see
 * the new entries. The four update slots share one adapter that is made on first use and given up
 * by disposeUpdates.
 */
#include "app/app_services.h"

#include "core/net/api.h"
#include "core/platform/desktop_window.h"
#include "core/platform/device_info.h"
#include "core/platform/windows_update_adapter.h"
#include "core/presence/presence_adapter.h"
#include "core/print/print_config.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "core/ui/theme/theme_controllers.h"
#include "core/ui/theme/theme_manager.h"
#include "features/auth/login_page.h"

namespace {

// The root view's update adapter: made with the root, disposed with it.
std::unique_ptr<WindowsUpdateAdapter>& updates()
{
    static std::unique_ptr<WindowsUpdateAdapter> adapter;
    // disposeUpdates leaves the pointer empty, so the next call here makes a new adapter for the
    // next root view.
    if (!adapter)
        adapter = std::make_unique<WindowsUpdateAdapter>();
    return adapter;
}

AppServices& table()
{
    static AppServices services = AppServices::standard();
    return services;
}

} // namespace

AppServices AppServices::standard()
{
    AppServices s;
    s.openPrefs = [] { return Prefs::init(); };
    s.initializeWindow = [] { return DesktopWindow::initialize(); };
    s.gatherDeviceFacts = [] { return DeviceInfo::init(); };
    s.syncServerTime = [] { return Api::syncServerTime(); };
    s.clearApiSession = [] { Api::clearSession(); };
    s.loadPrintConfig = [] { return PrintConfig::instance().init(); };
    s.loadAppearance = [] {
        UiStyleController::instance().loadFromPrefs();
        ThemeModeController::instance().loadFromPrefs();
        ThemePaletteController::instance().loadFromPrefs();
        ClassicThemePaletteController::instance().loadFromPrefs();
        // Last, so the four controllers have read their saved values before the theme manager is
        // told to follow them.
        ThemeManager::instance().followControllers();
    };
    // The adapter marks itself in the foreground on attach; a later lifecycle change corrects it.
    s.attachPresence = [](bool) { PresenceAdapter::instance().attach(); };
    s.reportPresencePage = [](const QString& page) { PresenceAdapter::instance().reportPage(page); };
    s.presenceLifecycle = [](int state) {
        PresenceAdapter::instance().handleLifecycle(PresenceAdapter::lifecycleOf(state));
    };
    s.disposePresence = [] { return PresenceAdapter::instance().dispose(); };
    s.updateRouteObserver = []() -> NavigatorObserver* { return updates()->routeObserver(); };
    s.startUpdates = [] { updates()->start(); };
    s.resumeUpdates = [] { updates()->onResume(); };
    s.disposeUpdates = [] {
        updates()->dispose();
        // Kept until the end of the turn: its route observer is removed from the navigator after this.
        updates().release()->deleteLater();
    };
    // Made without a parent: AppNavigator::setRoot puts it in a route, or deletes it when there is
    // no root navigator.
    s.makeLoginPage = []() -> AppPage* { return new LoginPage; };
    s.stopPresence = [] { PresenceAdapter::instance().stop(); };
    s.clearSession = [] { Session::instance().clear(); };
    s.resetPurview = [] { Purview::instance().reset(); };
    return s;
}

AppServices& AppServices::current()
{
    return table();
}

void AppServices::setCurrent(AppServices services)
{
    table() = std::move(services);
}
