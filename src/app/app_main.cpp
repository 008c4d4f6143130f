#include "app/app_main.h"

#include "app/app.h"
#include "app/app_services.h"
#include "core/engine/engine_binding.h"

#include <QDebug>
#include <QLayout>
#include <QPointer>

namespace {

QPointer<App> gRoot;

// The time sync runs beside the root view; its failure is not the user's concern.
QCoro::Task<void> syncQuietly(std::function<QCoro::Task<void>()> sync)
{
    try {
        co_await sync();
    } catch (...) {}
}

} // namespace

QCoro::Task<void> appMain()
{
    // Copies: a step may replace the table (tests do) without cutting the rest short.
    const AppServices services = AppServices::current();
    co_await services.openPrefs();
    co_await services.initializeWindow();
    co_await services.loadPrintConfig();
    co_await services.gatherDeviceFacts();
    syncQuietly(services.syncServerTime);
    runRootView();
}

void runRootView()
{
    if (gRoot)
        return;
    QWidget* view = EngineBinding::isBound() ? EngineBinding::context().view() : nullptr;
    // Made in the view it shows in: under the application's style sheet, a whole tree that gets
    // another parent is restyled, widget by widget.
    auto* root = new App(view);
    gRoot = root;
    if (view) {
        if (view->layout())
            view->layout()->addWidget(root);
        root->show();
        EngineBinding::scheduleFrame();
    } else {
        root->resize(1280, 800);
        root->show();
    }
}

void startApplication()
{
    []() -> QCoro::Task<void> {
        try {
            co_await appMain();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Start-up failed: " + QString::fromUtf8(error.what());
        } catch (...) {
            qWarning() << "Start-up failed";
        }
    }();
}
