#include "runner/plugins/bluetooth_le_plugin.h"

#include <QCoreApplication>
#include <QLibrary>

#include <memory>

// Stands for the Qt Bluetooth layer until it is first used, then loads its module and passes
// every call and signal through.
namespace {

class LazyBleDeviceLayer : public BleDeviceLayer
{
public:
    explicit LazyBleDeviceLayer(QString modulePath) : modulePath_(std::move(modulePath)) {}

    AdapterState adapterState() const override
    {
        BleDeviceLayer* layer = real();
        return layer ? layer->adapterState() : AdapterState::unsupported;
    }

    void startScan(int timeoutMs, Done done) override
    {
        if (BleDeviceLayer* layer = real())
            layer->startScan(timeoutMs, std::move(done));
        else
            done(failure_);
    }

    void stopScan() override
    {
        // Nothing was started without the module: no reason to load it.
        if (real_)
            real_->stopScan();
    }

    void connectDevice(const QString& deviceId, int timeoutMs, Done done) override
    {
        if (BleDeviceLayer* layer = real())
            layer->connectDevice(deviceId, timeoutMs, std::move(done));
        else
            done(failure_);
    }

    void disconnectDevice(const QString& deviceId, Done done) override
    {
        if (real_)
            real_->disconnectDevice(deviceId, std::move(done));
        else
            done(QString()); // never connected
    }

    void discoverServices(const QString& deviceId, ServicesDone done) override
    {
        if (BleDeviceLayer* layer = real())
            layer->discoverServices(deviceId, std::move(done));
        else
            done({}, failure_);
    }

    std::optional<int> mtu(const QString& deviceId) const override
    {
        return real_ ? real_->mtu(deviceId) : std::nullopt;
    }

    void write(const QString& deviceId, const QString& serviceUuid, const QString& characteristicUuid,
               const QByteArray& data, bool withoutResponse, Done done) override
    {
        if (BleDeviceLayer* layer = real())
            layer->write(deviceId, serviceUuid, characteristicUuid, data, withoutResponse, std::move(done));
        else
            done(failure_);
    }

private:
    BleDeviceLayer* real() const
    {
        if (!real_ && !tried_)
            const_cast<LazyBleDeviceLayer*>(this)->load();
        return real_.get();
    }

    void load()
    {
        tried_ = true;
        QLibrary module(modulePath_);
        // Every symbol is resolved as it loads, so a module the program cannot serve fails here with
        // its reason rather than at its first signal. Its objects live as long as the program: it is
        // never unloaded under them.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        using Make = BleDeviceLayer* (*)();
        auto make = reinterpret_cast<Make>(module.resolve(kQtBleModuleEntry));
        if (!make) {
            failure_ = QStringLiteral("Bluetooth is not available: ") + module.errorString();
            return;
        }
        real_.reset(make());
        connect(real_.get(), &BleDeviceLayer::deviceFound, this, &BleDeviceLayer::deviceFound);
        connect(real_.get(), &BleDeviceLayer::scanFinished, this, &BleDeviceLayer::scanFinished);
        connect(real_.get(), &BleDeviceLayer::connectionChanged, this, &BleDeviceLayer::connectionChanged);
        connect(real_.get(), &BleDeviceLayer::adapterStateChanged, this, &BleDeviceLayer::adapterStateChanged);
    }

    QString modulePath_;
    bool tried_ = false;
    QString failure_;
    std::unique_ptr<BleDeviceLayer> real_;
};

} // namespace

std::shared_ptr<BleDeviceLayer> makeQtBleDeviceLayer(const QString& modulePath)
{
    return std::make_shared<LazyBleDeviceLayer>(modulePath);
}

std::shared_ptr<BleDeviceLayer> makeQtBleDeviceLayer()
{
    return makeQtBleDeviceLayer(QCoreApplication::applicationDirPath() + QStringLiteral("/data/")
                                + QLatin1StringView(kQtBleModuleName));
}
