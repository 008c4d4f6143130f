#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the Bluetooth LE plugin needs of the radio. The Qt Bluetooth implementation talks to the
// system's adapter; tests give a fake. Every operation answers through its callback exactly once,
// in a later turn of the event loop or at once.
class BleDeviceLayer : public QObject
{
    Q_OBJECT
public:
    // The six availability states, in the order the application reads them.
    enum class AdapterState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

    struct Characteristic
    {
        QString uuid;
        bool write = false;
        bool writeWithoutResponse = false;
    };
    struct Service
    {
        QString uuid;
        QList<Characteristic> characteristics;
    };

    // An empty error text means success.
    using Done = std::function<void(const QString& error)>;
    using ServicesDone = std::function<void(const QList<Service>& services, const QString& error)>;

    virtual AdapterState adapterState() const = 0;
    virtual void startScan(int timeoutMs, Done done) = 0;
    virtual void stopScan() = 0;
    virtual void connectDevice(const QString& deviceId, int timeoutMs, Done done) = 0;
    virtual void disconnectDevice(const QString& deviceId, Done done) = 0;
    virtual void discoverServices(const QString& deviceId, ServicesDone done) = 0;
    // The MTU in force, or none when the platform tells none.
    virtual std::optional<int> mtu(const QString& deviceId) const = 0;
    virtual void write(const QString& deviceId, const QString& serviceUuid, const QString& characteristicUuid,
                       const QByteArray& data, bool withoutResponse, Done done) = 0;

signals:
    void deviceFound(const QString& deviceId, const QString& name, std::optional<int> rssi);
    void scanFinished(const QString& error);
    void connectionChanged(const QString& deviceId, bool connected);
    void adapterStateChanged(BleDeviceLayer::AdapterState state);
};

const char* bleAdapterStateName(BleDeviceLayer::AdapterState state);
