#include "core/storage/prefs.h"
#include "core/ui/nav/route_view_transition.h"
#include "core/ui/text/shown_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep every test away from the real user's preferences and caches.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toUtf8());
    QDir().mkpath(home.filePath("runtime"));
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toUtf8());
    // Each test program keeps its preferences in its own temporary folder.
    Prefs::setStorePathForTests(home.filePath("prefs.json"));
    QApplication app(argc, argv);
    // As the program does: no label lays out more of a server's text than it can show.
    ShownText::guardLabels();
    // Route transitions play at once; a test that looks at one turns them back on.
    RouteTransitions::setDurationScale(0);
    QApplication::setOrganizationName("TessaroTests");
    QApplication::setApplicationName("tessaro-tests");
    ::testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Waiters that pages a test tore down end in a later turn, and objects a test left to
    // deleteLater (network clients among them) go before the application.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
