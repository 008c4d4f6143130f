// A stand-in for the Bluetooth radio's module: a layer that answers every call at once and
// signals what a radio would, so that what passes through the program's stand-in can be seen.
#include "runner/plugins/ble_device_layer.h"

namespace {

class FakeRadio : public BleDeviceLayer
{
public:
    AdapterState adapterState() const override { return AdapterState::poweredOn; }

    void startScan(int timeoutMs, Done done) override
    {
        done(QString());
        emit deviceFound(QStringLiteral("AA"), QStringLiteral("P58"), timeoutMs);
        emit adapterStateChanged(AdapterState::poweredOff);
        emit scanFinished(QStringLiteral("scan over"));
    }

    void stopScan() override { emit scanFinished(QStringLiteral("stopped")); }

    void connectDevice(const QString& deviceId, int, Done done) override
    {
        done(QString());
        emit connectionChanged(deviceId, true);
    }

    void disconnectDevice(const QString& deviceId, Done done) override
    {
        done(QStringLiteral("disconnected ") + deviceId);
        emit connectionChanged(deviceId, false);
    }

    void discoverServices(const QString& deviceId, ServicesDone done) override
    {
        done({Service{deviceId + QStringLiteral("-service"), {}}}, QString());
    }

    std::optional<int> mtu(const QString& deviceId) const override { return int(deviceId.size()) * 100; }

    void write(const QString&, const QString&, const QString&, const QByteArray& data, bool, Done done) override
    {
        done(QStringLiteral("wrote ") + QString::fromLatin1(data));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT BleDeviceLayer* tessaroQtBleDeviceLayer()
{
    return new FakeRadio();
}
