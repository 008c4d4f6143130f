#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QJsonObject>

// Bluetooth Low Energy over Qt Bluetooth: "adapterState", "startScan" and "stopScan"; every device
// found is told to the application as "onScanResult" {"remoteId", "name", "rssi"}, the end of a
// scan as "onScanFinished" {"error"}.
namespace {

class BluetoothLePlugin
{
public:
    explicit BluetoothLePlugin(EngineHostPluginRegistrar* registrar) : channel_(registrar, QStringLiteral("bluetooth_le"))
    {
        channel_.setHandler([this](const engine::MethodCall& call, const PluginChannel::Result& result) {
            if (call.method == QLatin1String("adapterState")) {
                result.success(adapterState());
            } else if (call.method == QLatin1String("startScan")) {
                startScan(call.args.toObject().value(QStringLiteral("timeoutMs")).toInt(10000), result);
            } else if (call.method == QLatin1String("stopScan")) {
                if (agent_)
                    agent_->stop();
                result.success();
            } else {
                result.notImplemented();
            }
        });
    }

private:
    static QString adapterState()
    {
        const auto adapters = QBluetoothLocalDevice::allDevices();
        if (adapters.isEmpty())
            return QStringLiteral("unavailable");
        QBluetoothLocalDevice local(adapters.first().address());
        return local.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? QStringLiteral("off") : QStringLiteral("on");
    }

    void startScan(int timeoutMs, const PluginChannel::Result& result)
    {
        if (QBluetoothLocalDevice::allDevices().isEmpty()) {
            result.error(QStringLiteral("unavailable"), QStringLiteral("no Bluetooth adapter"));
            return;
        }
        if (!agent_) {
            agent_ = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
            QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, [this](const QBluetoothDeviceInfo& info) {
                if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
                    return;
                const QString id = info.address().isNull() ? info.deviceUuid().toString(QUuid::WithoutBraces)
                                                           : info.address().toString();
                channel_.invoke(QStringLiteral("onScanResult"),
                                QJsonObject{{QStringLiteral("remoteId"), id},
                                            {QStringLiteral("name"), info.name()},
                                            {QStringLiteral("rssi"), info.rssi()}});
            });
            QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::finished, [this] {
                channel_.invoke(QStringLiteral("onScanFinished"), QJsonObject{{QStringLiteral("error"), QString()}});
            });
            QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, [this] {
                channel_.invoke(QStringLiteral("onScanFinished"),
                                QJsonObject{{QStringLiteral("error"), agent_->errorString()}});
            });
        }
        agent_->setLowEnergyDiscoveryTimeout(qMax(0, timeoutMs));
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        result.success();
    }

    PluginChannel channel_;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
};

} // namespace

void BluetoothLePluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    if (registrar)
        registrar->keep(std::make_shared<BluetoothLePlugin>(registrar));
}
