#pragma once

#include "core/engine/method_channel.h"
#include "core/print/ble/ble_plugin.h"

// The BLE plugin of the program that runs us, reached over its "bluetooth_le" channel.
class ChannelBlePlugin : public BlePlugin
{
    Q_OBJECT
public:
    // Null messenger: the bound engine's.
    explicit ChannelBlePlugin(engine::BinaryMessenger* messenger = nullptr);
    ~ChannelBlePlugin() override;

    static inline const QString kChannel = QStringLiteral("bluetooth_le");

    QCoro::Task<void> startScan() override;
    QCoro::Task<void> stopScan() override;
    QCoro::Task<void> connectDevice(QString deviceId, std::chrono::milliseconds limit) override;
    QCoro::Task<void> disconnectDevice(QString deviceId) override;
    QCoro::Task<BleAdapterStatus> adapterState() override;
    QCoro::Task<void> requestPermissions() override;
    QCoro::Task<QList<BleServiceInfo>> discoverServices(QString deviceId) override;
    QCoro::Task<std::optional<int>> requestMtu(QString deviceId, int mtu) override;
    QCoro::Task<void> writeCharacteristic(QString deviceId, QString serviceUuid, QString characteristicUuid,
                                          QByteArray data, bool withoutResponse) override;

    // The plugin's state names, in BleAdapterStatus order; anything else is unknown.
    static BleAdapterStatus statusFromName(const QString& name);
    // How long a scan runs before the plugin ends it.
    std::chrono::milliseconds scanDuration{10000};

private:
    void onCall(const QString& method, const QJsonValue& args);

    MethodChannel channel_;
    bool listening_;
};
