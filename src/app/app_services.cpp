#include "app/app_services.h"

#include "features/auth/login_page.h"
#include "core/net/api.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/platform/desktop_window.h"
#include "core/print/print_config.h"
#include "core/platform/device_info.h"
#include "core/storage/prefs.h"

namespace {

QCoro::Task<void> nothingToAwait()
{
    co_return;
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
    // Still to come: the theme controllers, presence (PresenceAdapter), the update adapter, and
    // the session and permission resets.
    s.loadAppearance = [] {};
    s.attachPresence = [](bool) {};
    s.reportPresencePage = [](const QString&) {};
    s.presenceLifecycle = [](int) {};
    s.disposePresence = nothingToAwait;
    s.updateRouteObserver = []() -> NavigatorObserver* { return nullptr; };
    s.startUpdates = [] {};
    s.resumeUpdates = [] {};
    s.disposeUpdates = [] {};
    s.makeLoginPage = []() -> AppPage* { return new LoginPage; };
    s.stopPresence = [] {};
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
