/*
 * Holds the scan mode flag of a bill editor and tells listeners through changed() when begin() or
 * stop() has set it. After dispose() the object may live on, but it stays silent and begin()
 * answers false.
 */
#include "features/stock/stock_bill_scan.h"

#include "core/l10n/l10n.h"
#include "core/platform/device_services.h"
#include "core/ui/form/form_controls.h"
#include "features/stock/stock_scan_panel.h"

#include <QPointer>

using namespace Qt::StringLiterals;

StockScanController::StockScanController(QObject* parent) : QObject(parent) {}

QCoro::Task<bool> StockScanController::begin()
{
    QPointer<StockScanController> self(this);
    const bool allowed =
        PermissionGuide::ensure(L10n::text(u"提示"_s, u"提示"_s, u"Notice"_s),
                                L10n::text(u"没有相机权限，是否前往设置"_s, u"沒有相機權限，是否前往設定"_s,
                                           u"Camera access is unavailable. Open Settings?"_s));
    // The guarded pointer is tested before disposed_, since the controller may have been destroyed
    // during the permission call and its members could then not be read.
    if (!allowed || !self || disposed_)
        co_return false;
    scanning_ = true;
    notify();
    co_return true;
}

void StockScanController::stop()
{
    scanning_ = false;
    notify();
}

QCoro::Task<void> StockScanController::toggleTorch()
{
    // No camera scanner behind the desktop: the no-flashlight message.
    QCoro::Task<void> shown = StockScanPanel::toggleTorch(nullptr);
    co_await std::move(shown);
}

void StockScanController::dispose()
{
    disposed_ = true;
    disconnect(this, &StockScanController::changed, nullptr, nullptr);
}

void StockScanController::notify()
{
    if (!disposed_)
        emit changed();
}
