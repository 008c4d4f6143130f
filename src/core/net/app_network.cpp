#include "core/net/app_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <utility>

namespace {

QNetworkAccessManager* g_manager = nullptr;

void release()
{
    delete std::exchange(g_manager, nullptr);
}

} // namespace

QNetworkAccessManager& AppNetwork::manager()
{
    if (!g_manager) {
        g_manager = new QNetworkAccessManager;
        g_manager->setAutoDeleteReplies(false);
        // Runs at the start of the application object's destruction, before the GUI half goes.
        if (QCoreApplication::instance())
            qAddPostRoutine(release);
    }
    return *g_manager;
}
