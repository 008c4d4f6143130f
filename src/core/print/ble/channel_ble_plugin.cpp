/*
 * Sends each plugin call as a named method with JSON arguments over a MethodChannel, and turns
 * method calls arriving on that channel into Qt signals. Exceptions from invoke are not caught
 * here, so they reach whoever awaits the call. Incoming JSON is read leniently: a missing or
 * wrongly typed field becomes an empty string, false or no value, not an error.
 */
#include "core/print/ble/channel_ble_plugin.h"

#include "core/engine/engine_binding.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The starting arguments of calls aimed at one device; callers insert their own keys beside the
// id.
QJsonObject device(const QString& id)
{
    return QJsonObject{{QStringLiteral("remoteId"), id}};
}

} // namespace

ChannelBlePlugin::ChannelBlePlugin(engine::BinaryMessenger* messenger)
    : channel_(kChannel, messenger), listening_(messenger || EngineBinding::isBound())
{
    // Without an engine there is no plugin to hear from, and every call fails.
    if (listening_)
        channel_.setMethodCallHandler([this](const QString& method, const QJsonValue& args) { onCall(method, args); });
}

ChannelBlePlugin::~ChannelBlePlugin()
{
    // The handler captures this, so it must not stay behind on the channel. listening_ was settled
    // in the constructor, so the handler is removed exactly when it was set, even if the engine
    // binding has changed since.
    if (listening_)
        channel_.setMethodCallHandler(nullptr);
}

BleAdapterStatus ChannelBlePlugin::statusFromName(const QString& name)
{
    // The index is cast straight to the enum, so the order must match it: "poweredOff" is at 4,
    // and so is BleAdapterStatus::poweredOff. A new state needs an entry here and a higher loop
    // limit.
    static const char* const names[] = {"unknown",      "resetting",  "unsupported",
                                        "unauthorized", "poweredOff", "poweredOn"};
    for (int i = 0; i < 6; ++i) {
        if (name == QLatin1String(names[i]))
            return BleAdapterStatus(i);
    }
    return BleAdapterStatus::unknown;
}

void ChannelBlePlugin::onCall(const QString& method, const QJsonValue& args)
{
    // Arguments that are no object read as an empty one, and a method not named below is ignored.
    const QJsonObject a = args.toObject();
    if (method == QLatin1String("onScanResult")) {
        // A reading that is absent or no number stays empty here; BleAdapter::hitFrom settles what
        // to show for it.
        const QJsonValue rssi = a.value(QStringLiteral("rssi"));
        emit scanResult(BlePluginScanResult{a.value(QStringLiteral("remoteId")).toString(),
                                            a.value(QStringLiteral("name")).toString(),
                                            rssi.isDouble() ? std::optional<int>(rssi.toInt()) : std::nullopt});
    } else if (method == QLatin1String("onConnectionStateChanged")) {
        emit connectionStateChanged(a.value(QStringLiteral("remoteId")).toString(),
                                    a.value(QStringLiteral("connected")).toBool());
    } else if (method == QLatin1String("onAdapterStateChanged")) {
        emit adapterStateChanged(statusFromName(a.value(QStringLiteral("state")).toString()));
    }
}

QCoro::Task<void> ChannelBlePlugin::startScan()
{
    // Read at each start, so a changed scanDuration applies from the next scan.
    const QJsonObject args{{QStringLiteral("timeoutMs"), qint64(scanDuration.count())}};
    co_await channel_.invoke(QStringLiteral("startScan"), args);
}

QCoro::Task<void> ChannelBlePlugin::stopScan()
{
    co_await channel_.invoke(QStringLiteral("stopScan"));
}

QCoro::Task<void> ChannelBlePlugin::connectDevice(QString deviceId, std::chrono::milliseconds limit)
{
    QJsonObject args = device(deviceId);
    // The limit is only passed on; no timer runs on this side.
    args.insert(QStringLiteral("timeoutMs"), qint64(limit.count()));
    co_await channel_.invoke(QStringLiteral("connect"), args);
}

QCoro::Task<void> ChannelBlePlugin::disconnectDevice(QString deviceId)
{
    const QJsonObject args = device(deviceId);
    co_await channel_.invoke(QStringLiteral("disconnect"), args);
}

QCoro::Task<BleAdapterStatus> ChannelBlePlugin::adapterState()
{
    const QJsonValue state = co_await channel_.invoke(QStringLiteral("adapterState"));
    // A reply that is no string reads as empty text and so becomes unknown.
    co_return statusFromName(state.toString());
}

QCoro::Task<void> ChannelBlePlugin::requestPermissions()
{
    co_await channel_.invoke(QStringLiteral("requestPermissions"));
}

QCoro::Task<QList<BleServiceInfo>> ChannelBlePlugin::discoverServices(QString deviceId)
{
    const QJsonObject args = device(deviceId);
    const QJsonValue answer = co_await channel_.invoke(QStringLiteral("discoverServices"), args);
    QList<BleServiceInfo> services;
    // An answer that is no array gives an empty list, which BlePrintTransport::prepare treats like
    // a device without a writable characteristic.
    for (const QJsonValue& s : answer.toArray()) {
        BleServiceInfo info{s.toObject().value(QStringLiteral("uuid")).toString(), {}};
        for (const QJsonValue& c : s.toObject().value(QStringLiteral("characteristics")).toArray()) {
            const QJsonObject o = c.toObject();
            // The braces fill BleCharInfo by position. Its two flags are both bool, so swapping
            // them in the struct would still compile and mix up their meanings.
            info.characteristics.append({o.value(QStringLiteral("uuid")).toString(),
                                         o.value(QStringLiteral("write")).toBool(),
                                         o.value(QStringLiteral("writeWithoutResponse")).toBool()});
        }
        services.append(info);
    }
    co_return services;
}

QCoro::Task<std::optional<int>> ChannelBlePlugin::requestMtu(QString deviceId, int mtu)
{
    QJsonObject args = device(deviceId);
    args.insert(QStringLiteral("mtu"), mtu);
    const QJsonValue answer = co_await channel_.invoke(QStringLiteral("requestMtu"), args);
    // With no number in the answer, prepare goes on with its own minimum.
    co_return answer.isDouble() ? std::optional<int>(answer.toInt()) : std::nullopt;
}

QCoro::Task<void> ChannelBlePlugin::writeCharacteristic(QString deviceId, QString serviceUuid,
                                                        QString characteristicUuid, QByteArray data,
                                                        bool withoutResponse)
{
    QJsonObject args = device(deviceId);
    args.insert(QStringLiteral("serviceUuid"), serviceUuid);
    args.insert(QStringLiteral("characteristicUuid"), characteristicUuid);
    // JSON has no byte type, so the data travels as Base64, which is plain ASCII and survives
    // fromLatin1. A full slice of 146 bytes becomes 196 characters.
    args.insert(QStringLiteral("value"), QString::fromLatin1(data.toBase64()));
    args.insert(QStringLiteral("withoutResponse"), withoutResponse);
    co_await channel_.invoke(QStringLiteral("write"), args);
}
