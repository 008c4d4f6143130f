#pragma once

#include "core/print/ble/ble_plugin.h"

#include <memory>

// The one door from printing to the BLE plugin: scan hits cleaned and filtered, and the
// failures that must not stop a print written to the debug console instead.
class BleAdapter : public QObject
{
    Q_OBJECT
public:
    explicit BleAdapter(std::shared_ptr<BlePlugin> plugin);

    BlePlugin& plugin() const { return *plugin_; }

    QCoro::Task<void> startScan();
    QCoro::Task<void> stopScan();
    QCoro::Task<void> connect(QString deviceId, std::chrono::milliseconds limit);
    QCoro::Task<void> disconnect(QString deviceId);
    QCoro::Task<BleAdapterStatus> adapterStatus();
    QCoro::Task<bool> requestPermissions();
    QCoro::Task<QList<BleServiceInfo>> discoverServices(QString deviceId);
    QCoro::Task<void> requestHighPriority(QString deviceId);

    // A hit, or none when the device advertises no usable name.
    static std::optional<BleScanHit> hitFrom(const BlePluginScanResult& result);

signals:
    void scanHit(const BleScanHit& hit);
    void adapterStatusChanged(BleAdapterStatus status);

private:
    std::shared_ptr<BlePlugin> plugin_;
};
