/*
 * Turns JSON method calls into operations on a BleDeviceLayer, and the layer's signals into calls
 * back to the application. A request goes from the channel's handler to handle, which checks the
 * arguments and calls the layer; the answer returns through a callback that holds its own copy of
 * the call's Result. Signals take the opposite way and belong to no request. The layer is shared,
 * so the plugin records its signal connections and breaks them when it is destroyed.
 */
#include "runner/plugins/bluetooth_le_plugin.h"

#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QJsonArray>
#include <QJsonObject>

// Bluetooth Low Energy on the "bluetooth_le" channel.
// Calls: "adapterState" → state name; "requestPermissions"; "startScan" {"timeoutMs"}; "stopScan";
// "connect" {"remoteId", "timeoutMs"}; "disconnect" {"remoteId"}; "discoverServices" {"remoteId"} →
// [{"uuid", "characteristics": [{"uuid", "write", "writeWithoutResponse"}]}]; "requestMtu"
// {"remoteId", "mtu"} → the MTU or null; "write" {"remoteId", "serviceUuid", "characteristicUuid",
// "value" (base64), "withoutResponse"}.
// Events: "onScanResult" {"remoteId", "name", "rssi"}, "onScanFinished" {"error"},
// "onConnectionStateChanged" {"remoteId", "connected"}, "onAdapterStateChanged" {"state"}.
namespace {

const QString kBadArgs = QStringLiteral("badArgs");

class BluetoothLePlugin
{
public:
    BluetoothLePlugin(EngineHostPluginRegistrar* registrar, std::shared_ptr<BleDeviceLayer> layer)
        : channel_(registrar, QStringLiteral("bluetooth_le")), layer_(std::move(layer))
    {
        BleDeviceLayer* layer_ptr = layer_.get();
        // The lambdas capture this, but their context object is the layer, so Qt drops them by
        // itself only when the layer goes. Each connection is therefore recorded for the
        // destructor to break, and one for a further signal has to be recorded too.
        connections_ << QObject::connect(
            layer_ptr, &BleDeviceLayer::deviceFound, layer_ptr,
            [this](const QString& id, const QString& name, std::optional<int> rssi) {
                // A device without a signal reading is sent with rssi as JSON null, so the key is
                // present either way.
                channel_.invoke(QStringLiteral("onScanResult"),
                                QJsonObject{{QStringLiteral("remoteId"), id},
                                            {QStringLiteral("name"), name},
                                            {QStringLiteral("rssi"), rssi ? QJsonValue(*rssi) : QJsonValue()}});
            });
        connections_ << QObject::connect(
            layer_ptr, &BleDeviceLayer::scanFinished, layer_ptr, [this](const QString& error) {
                channel_.invoke(QStringLiteral("onScanFinished"), QJsonObject{{QStringLiteral("error"), error}});
            });
        connections_ << QObject::connect(layer_ptr, &BleDeviceLayer::connectionChanged, layer_ptr,
                                         [this](const QString& id, bool connected) {
                                             channel_.invoke(QStringLiteral("onConnectionStateChanged"),
                                                             QJsonObject{{QStringLiteral("remoteId"), id},
                                                                         {QStringLiteral("connected"), connected}});
                                         });
        connections_ << QObject::connect(
            layer_ptr, &BleDeviceLayer::adapterStateChanged, layer_ptr, [this](BleDeviceLayer::AdapterState state) {
                channel_.invoke(
                    QStringLiteral("onAdapterStateChanged"),
                    QJsonObject{{QStringLiteral("state"), QString::fromLatin1(bleAdapterStateName(state))}});
            });
        channel_.setHandler([this](const engine::MethodCall& call, const PluginChannel::Result& result) {
            handle(call.method, call.args.toObject(), result);
        });
    }

    // The layer may be shared and outlive us.
    ~BluetoothLePlugin()
    {
        for (const auto& c : connections_)
            QObject::disconnect(c);
    }

private:
    // Answers success or the layer's error.
    static BleDeviceLayer::Done answer(const PluginChannel::Result& result, const QString& code)
    {
        // Captures the Result by value and not the plugin, so a late answer needs nothing from
        // this object. The code is fixed by the caller and the layer's text becomes the message: a
        // failed connect answers connectFailed with the layer's reason.
        return [result, code](const QString& error) {
            if (error.isEmpty())
                result.success();
            else
                result.error(code, error);
        };
    }

    // Methods that need no device are settled first, then the name is checked, then remoteId. In
    // this order an unknown method without a remoteId answers not implemented, while connect
    // without one answers badArgs.
    void handle(const QString& method, const QJsonObject& args, const PluginChannel::Result& result)
    {
        if (method == QLatin1String("adapterState")) {
            result.success(QString::fromLatin1(bleAdapterStateName(layer_->adapterState())));
            return;
        }
        if (method == QLatin1String("requestPermissions")) {
            // A desktop program needs no run-time grant for the radio.
            result.success();
            return;
        }
        if (method == QLatin1String("startScan")) {
            // A timeout that is missing or not a whole number becomes 10000 ms, and a negative one
            // is raised to 0: -5 gives 0, the text "3000" gives 10000. The end of the scan is told
            // separately, by onScanFinished.
            layer_->startScan(qMax(0, args.value(QStringLiteral("timeoutMs")).toInt(10000)),
                              answer(result, QStringLiteral("scanFailed")));
            return;
        }
        if (method == QLatin1String("stopScan")) {
            layer_->stopScan();
            result.success();
            return;
        }
        const QString id = args.value(QStringLiteral("remoteId")).toString();
        // Has to match the branches below: the last one takes whatever name is left as a write, so
        // a name added only here would be handled as a write.
        const bool knownMethod = method == QLatin1String("connect") || method == QLatin1String("disconnect")
            || method == QLatin1String("discoverServices") || method == QLatin1String("requestMtu")
            || method == QLatin1String("write");
        if (!knownMethod) {
            result.notImplemented();
            return;
        }
        if (id.isEmpty()) {
            result.error(kBadArgs, QStringLiteral("remoteId is missing"));
            return;
        }
        if (method == QLatin1String("connect")) {
            layer_->connectDevice(id, qMax(0, args.value(QStringLiteral("timeoutMs")).toInt(10000)),
                                  answer(result, QStringLiteral("connectFailed")));
        } else if (method == QLatin1String("disconnect")) {
            layer_->disconnectDevice(id, answer(result, QStringLiteral("disconnectFailed")));
        } else if (method == QLatin1String("discoverServices")) {
            // Success carries a list here, so answer() does not fit; when there is an error, the
            // services are ignored.
            layer_->discoverServices(id,
                                     [result](const QList<BleDeviceLayer::Service>& services, const QString& error) {
                                         if (!error.isEmpty()) {
                                             result.error(QStringLiteral("discoveryFailed"), error);
                                             return;
                                         }
                                         result.success(servicesJson(services));
                                     });
        } else if (method == QLatin1String("requestMtu")) {
            // The system settles the MTU when it connects; the one in force is the answer.
            const auto mtu = layer_->mtu(id);
            // The "mtu" in the arguments is not read. Null tells the application that the layer
            // knows no value.
            result.success(mtu ? QJsonValue(*mtu) : QJsonValue());
        } else {
            write(id, args, result);
        }
    }

    void write(const QString& id, const QJsonObject& args, const PluginChannel::Result& result)
    {
        const QString service = args.value(QStringLiteral("serviceUuid")).toString();
        const QString characteristic = args.value(QStringLiteral("characteristicUuid")).toString();
        // Decoding is strict: a character outside the base64 alphabet leads to badArgs instead of
        // being skipped, which would send altered bytes to the device. AQI= gives the two bytes 1
        // and 2, while A*I= is refused.
        const auto decoded = QByteArray::fromBase64Encoding(args.value(QStringLiteral("value")).toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (service.isEmpty() || characteristic.isEmpty() || !decoded) {
            result.error(kBadArgs, QStringLiteral("write needs a service, a characteristic and base64 bytes"));
            return;
        }
        layer_->write(id, service, characteristic, *decoded, args.value(QStringLiteral("withoutResponse")).toBool(),
                      answer(result, QStringLiteral("writeFailed")));
    }

    // Keeps the layer's order. A service without characteristics gets an empty array, not a
    // missing key.
    static QJsonArray servicesJson(const QList<BleDeviceLayer::Service>& services)
    {
        QJsonArray out;
        for (const auto& s : services) {
            QJsonArray chars;
            for (const auto& c : s.characteristics) {
                chars.append(QJsonObject{{QStringLiteral("uuid"), c.uuid},
                                         {QStringLiteral("write"), c.write},
                                         {QStringLiteral("writeWithoutResponse"), c.writeWithoutResponse}});
            }
            out.append(QJsonObject{{QStringLiteral("uuid"), s.uuid}, {QStringLiteral("characteristics"), chars}});
        }
        return out;
    }

    PluginChannel channel_;
    std::shared_ptr<BleDeviceLayer> layer_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace

const char* bleAdapterStateName(BleDeviceLayer::AdapterState state)
{
    // There is no default branch, so a compiler that checks enum switches can point out a state
    // added later. The unknown state leaves the switch and shares the last return with values
    // outside the enum.
    switch (state) {
    case BleDeviceLayer::AdapterState::resetting:
        return "resetting";
    case BleDeviceLayer::AdapterState::unsupported:
        return "unsupported";
    case BleDeviceLayer::AdapterState::unauthorized:
        return "unauthorized";
    case BleDeviceLayer::AdapterState::poweredOff:
        return "poweredOff";
    case BleDeviceLayer::AdapterState::poweredOn:
        return "poweredOn";
    case BleDeviceLayer::AdapterState::unknown:
        break;
    }
    return "unknown";
}

// Registers nothing when either pointer is null. The registrar is handed the plugin to keep
// because the channel's handler and the signal lambdas hold a plain this.
void RegisterBluetoothLePlugin(EngineHostPluginRegistrar* registrar, std::shared_ptr<BleDeviceLayer> layer)
{
    if (registrar && layer)
        registrar->keep(std::make_shared<BluetoothLePlugin>(registrar, std::move(layer)));
}

void BluetoothLePluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    // This layer loads its radio module on first use, so registering does not load it.
    RegisterBluetoothLePlugin(registrar, makeQtBleDeviceLayer());
}
