/*
 * Forwards printing's Bluetooth LE calls to the plugin and settles, call by call, whether a
 * failure reaches the caller. Starting a scan, connecting and discovering services let the
 * plugin's exceptions through. Stopping a scan, disconnecting, and asking for status or
 * permissions log the exception and finish normally. Plugin signals are emitted again as the
 * adapter's own, scan results after a pass through hitFrom.
 */
#include "core/print/ble/ble_adapter.h"

#include <QDebug>

namespace {

void logLine(const char* what, const std::exception& e)
{
    qDebug().noquote() << QString::fromLatin1(what) + QString::fromUtf8(e.what());
}

QString printableAscii(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out.append(c);
    }
    return out;
}

} // namespace

BleAdapter::BleAdapter(std::shared_ptr<BlePlugin> plugin) : plugin_(std::move(plugin))
{
    // Naming this as the context ends the connection when the adapter goes; the plugin is shared
    // and may live longer.
    QObject::connect(plugin_.get(), &BlePlugin::scanResult, this, [this](const BlePluginScanResult& r) {
        if (const auto hit = hitFrom(r))
            emit scanHit(*hit);
    });
    QObject::connect(plugin_.get(), &BlePlugin::adapterStateChanged, this, &BleAdapter::adapterStatusChanged);
}

// Returns none when no name is left after trimming, so the constructor emits no scanHit for that
// device. A missing rssi becomes 0.
std::optional<BleScanHit> BleAdapter::hitFrom(const BlePluginScanResult& r)
{
    QString name = r.advertisedName.trimmed();
    if (name.isEmpty())
        name = printableAscii(r.advertisedName).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return BleScanHit{r.deviceId, name, r.rssi.value_or(0)};
}

QCoro::Task<void> BleAdapter::startScan()
{
    co_await plugin_->startScan();
}

QCoro::Task<void> BleAdapter::stopScan()
{
    try {
        co_await plugin_->stopScan();
    } catch (const std::exception& e) {
        logLine("BLE stopScan error: ", e);
    }
}

QCoro::Task<void> BleAdapter::connect(QString deviceId, std::chrono::milliseconds limit)
{
    co_await plugin_->connectDevice(deviceId, limit);
}

QCoro::Task<void> BleAdapter::disconnect(QString deviceId)
{
    try {
        co_await plugin_->disconnectDevice(deviceId);
    } catch (const std::exception& e) {
        logLine("BLE disconnect error: ", e);
    }
}

QCoro::Task<BleAdapterStatus> BleAdapter::adapterStatus()
{
    try {
        co_return co_await plugin_->adapterState();
    } catch (const std::exception& e) {
        logLine("BLE adapterStatus error: ", e);
    }
    // Reached only after a logged failure.
    co_return BleAdapterStatus::unknown;
}

QCoro::Task<bool> BleAdapter::requestPermissions()
{
    try {
        co_await plugin_->requestPermissions();
        // Completing without an exception counts as granted.
        co_return true;
    } catch (const std::exception& e) {
        logLine("BLE requestPermissions error: ", e);
    }
    co_return false;
}

QCoro::Task<QList<BleServiceInfo>> BleAdapter::discoverServices(QString deviceId)
{
    co_return co_await plugin_->discoverServices(deviceId);
}

QCoro::Task<void> BleAdapter::requestHighPriority(QString)
{
    // Completes at once without reaching the plugin, whatever the id.
    co_return;
}
