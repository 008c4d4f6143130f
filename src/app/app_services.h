#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class AppPage;
class NavigatorObserver;

// The services that start-up, the root view and the logout drive, reached through one table so
// that each is called in its place and tests can watch the order. Services that have not come
// into the code base yet do nothing here; each becomes a call once it exists.
struct AppServices
{
    // Start-up.
    std::function<QCoro::Task<void>()> openPrefs;
    std::function<QCoro::Task<void>()> initializeWindow;
    std::function<QCoro::Task<void>()> loadPrintConfig;
    std::function<QCoro::Task<void>()> gatherDeviceFacts;
    std::function<QCoro::Task<void>()> syncServerTime;

    // Root view.
    std::function<void()> loadAppearance;
    std::function<void(bool foreground)> attachPresence;
    std::function<void(const QString& page)> reportPresencePage;
    std::function<void(int applicationState)> presenceLifecycle;
    std::function<QCoro::Task<void>()> disposePresence;
    std::function<NavigatorObserver*()> updateRouteObserver;
    std::function<void()> startUpdates;
    std::function<void()> resumeUpdates;
    std::function<void()> disposeUpdates;
    std::function<AppPage*()> makeLoginPage;

    // Logout.
    std::function<void()> stopPresence;
    std::function<void()> clearSession;
    std::function<void()> resetPurview;
    std::function<void()> clearApiSession;

    // The services of this build.
    static AppServices standard();
    // The table in force (standard() until replaced).
    static AppServices& current();
    static void setCurrent(AppServices services);
};
