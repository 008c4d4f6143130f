#pragma once

#include "core/print/ble/ble_types.h"

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// The platform's Bluetooth LE facility. Printing reaches it only through BleAdapter; tests
// give a fake.
class BlePlugin : public QObject
{
    Q_OBJECT
public:
    virtual QCoro::Task<void> startScan() = 0;
    virtual QCoro::Task<void> stopScan() = 0;
    virtual QCoro::Task<void> connectDevice(QString deviceId, std::chrono::milliseconds limit) = 0;
    virtual QCoro::Task<void> disconnectDevice(QString deviceId) = 0;
    virtual QCoro::Task<BleAdapterStatus> adapterState() = 0;
    virtual QCoro::Task<void> requestPermissions() = 0;
    virtual QCoro::Task<QList<BleServiceInfo>> discoverServices(QString deviceId) = 0;
    // The negotiated MTU, or none when the platform reports none.
    virtual QCoro::Task<std::optional<int>> requestMtu(QString deviceId, int mtu) = 0;
    virtual QCoro::Task<void> writeCharacteristic(QString deviceId, QString serviceUuid, QString characteristicUuid,
                                                  QByteArray data, bool withoutResponse) = 0;

signals:
    void scanResult(const BlePluginScanResult& result);
    void connectionStateChanged(const QString& deviceId, bool connected);
    void adapterStateChanged(BleAdapterStatus status);
};
