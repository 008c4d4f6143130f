/*
 * Finds Bluetooth Low Energy devices, connects to them, lists their services and writes to their
 * characteristics. What is known of a device sits in a per-id record, which scan results,
 * connection attempts and Qt's signal handlers all look up again by id. Operations that take time
 * park their callback in that record, and a later signal takes it out and answers it. A write
 * needs a finished discovery, since it looks for its service among those the discovery stored, and
 * a discovery needs a live connection.
 */
#include "runner/plugins/bluetooth_le_plugin.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QHash>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

// The system's Bluetooth adapter through Qt Bluetooth: one central controller per connected
// device, its services discovered in full before they are reported.
namespace {

// The lower-case, brace-free form is the key of Device::services, so storing and looking up must
// both go through here.
QString uuidText(const QBluetoothUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// Short (16- and 32-bit) forms stand for the Bluetooth base UUID.
QBluetoothUuid uuidFrom(const QString& text)
{
    // Only exactly four or eight hex digits count as short; a full UUID with its dashes never
    // matches.
    static const QRegularExpression shortForm(QStringLiteral("^([0-9a-fA-F]{4}|[0-9a-fA-F]{8})\\z"));
    const QString t = text.trimmed();
    // For example "FF00" becomes 0000ff00-0000-1000-8000-00805f9b34fb, the same value as that UUID
    // written out in full.
    if (shortForm.match(t).hasMatch())
        return QBluetoothUuid(quint32(t.toUInt(nullptr, 16)));
    // Text that is no UUID gives a null one, which then simply matches no discovered service.
    return QBluetoothUuid(QUuid::fromString(t));
}

// Callbacks come in two kinds: those answered before the method returns, and those kept in a
// Device until a signal, a timeout or a lost connection answers them. A kept callback is also the
// busy mark for its operation, so a second request of that kind is refused instead of queued.
class QtBleDeviceLayer : public BleDeviceLayer
{
public:
    AdapterState adapterState() const override
    {
        // The adapter object is created lazily, which changes members, hence the cast in a const
        // method.
        QBluetoothLocalDevice* local = const_cast<QtBleDeviceLayer*>(this)->localDevice();
        if (!local || !local->isValid())
            return AdapterState::unsupported;
        // Any host mode other than powered off, connectable or discoverable alike, counts as on.
        return local->hostMode() == QBluetoothLocalDevice::HostPoweredOff ? AdapterState::poweredOff
                                                                          : AdapterState::poweredOn;
    }

    void startScan(int timeoutMs, Done done) override
    {
        if (adapterState() != AdapterState::poweredOn) {
            done(QStringLiteral("the Bluetooth adapter is off or missing"));
            return;
        }
        // The agent is made once and reused; connecting again on every scan would deliver each
        // result several times.
        if (!agent_) {
            agent_ = new QBluetoothDeviceDiscoveryAgent(this);
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleDeviceLayer::found);
            // An update takes the same path as a first sighting, so deviceFound can be emitted
            // repeatedly for one id.
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                    [this](const QBluetoothDeviceInfo& info) { found(info); });
            // A scan that ran out and one that was stopped end alike, with an empty text; only an
            // error carries a message.
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this, [this] { emit scanFinished(QString()); });
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::canceled, this, [this] { emit scanFinished(QString()); });
            connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                    [this] { emit scanFinished(agent_->errorString()); });
        }
        // The timeout has to be set before start() to apply to this scan.
        agent_->setLowEnergyDiscoveryTimeout(timeoutMs);
        agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        // The callback tells only whether the scan could begin; its end is announced separately
        // through scanFinished.
        if (agent_->error() != QBluetoothDeviceDiscoveryAgent::NoError)
            done(agent_->errorString());
        else
            done(QString());
    }

    void stopScan() override
    {
        // Stopping makes the agent emit canceled, and that is what sends scanFinished.
        if (agent_ && agent_->isActive())
            agent_->stop();
    }

    void connectDevice(const QString& deviceId, int timeoutMs, Done done) override
    {
        // Creates the record if the id was never seen in a scan, so a remembered device can be
        // connected directly.
        Device& d = device(deviceId);
        if (d.controller && d.controller->state() != QLowEnergyController::UnconnectedState) {
            // Already connected counts as success, and the existing controller and its services
            // stay in use.
            if (d.controller->state() == QLowEnergyController::ConnectedState
                || d.controller->state() == QLowEnergyController::DiscoveredState) {
                done(QString());
                return;
            }
        }
        if (d.pendingConnect) {
            done(QStringLiteral("a connection to this device is already under way"));
            return;
        }
        // The service objects are children of the controller and die with it, so the hash must be
        // emptied too or it would keep dangling pointers.
        delete d.controller;
        d.services.clear();
        // infoFor() looks up the same id, which already has its entry, so nothing is inserted and
        // the reference d stays valid.
        d.controller = QLowEnergyController::createCentral(infoFor(deviceId), this);
        QLowEnergyController* c = d.controller;
        // Stored before connectToDevice(), so that a signal arriving at once already finds the
        // callback to answer.
        d.pendingConnect = std::move(done);
        connect(c, &QLowEnergyController::connected, this, [this, deviceId] {
            finishConnect(deviceId, QString());
            emit connectionChanged(deviceId, true);
        });
        // This also runs for a connection that was established long ago; finishConnect() then has
        // nothing pending and does nothing, while an open discovery or write is failed.
        connect(c, &QLowEnergyController::disconnected, this, [this, deviceId] {
            finishConnect(deviceId, QStringLiteral("the device disconnected"));
            failPending(deviceId, QStringLiteral("the device disconnected"));
            emit connectionChanged(deviceId, false);
        });
        connect(c, &QLowEnergyController::errorOccurred, this, [this, deviceId, c] {
            finishConnect(deviceId, c->errorString());
            failPending(deviceId, c->errorString());
        });
        connect(c, &QLowEnergyController::discoveryFinished, this, [this, deviceId] { detailServices(deviceId); });
        // With the controller as context the timer dies with it, so a timer from an earlier
        // attempt cannot end a newer one.
        QTimer::singleShot(timeoutMs, c, [this, deviceId, c] {
            if (devices_.value(deviceId).pendingConnect) {
                // Answered before disconnecting: the disconnected handler then finds no pending
                // connect, and the caller gets the timeout text instead of "the device
                // disconnected".
                finishConnect(deviceId, QStringLiteral("the connection timed out"));
                c->disconnectFromDevice();
            }
        });
        c->connectToDevice();
    }

    // The answer does not wait for the link to go down; connectionChanged reports that later. An
    // unknown device is answered as success too.
    void disconnectDevice(const QString& deviceId, Done done) override
    {
        auto it = devices_.find(deviceId);
        if (it != devices_.end() && it->controller)
            it->controller->disconnectFromDevice();
        done(QString());
    }

    void discoverServices(const QString& deviceId, ServicesDone done) override
    {
        auto it = devices_.find(deviceId);
        if (it == devices_.end() || !it->controller
            || (it->controller->state() != QLowEnergyController::ConnectedState
                && it->controller->state() != QLowEnergyController::DiscoveredState)) {
            done({}, QStringLiteral("the device is not connected"));
            return;
        }
        if (it->pendingDiscovery) {
            done({}, QStringLiteral("a discovery is already under way"));
            return;
        }
        it->pendingDiscovery = std::move(done);
        // Results of an earlier run are dropped first. Deleting the objects also cuts their signal
        // connections, so they cannot count towards the new run.
        qDeleteAll(it->services);
        it->services.clear();
        // A controller discovers once per connection; later runs read its services again.
        if (it->controller->state() == QLowEnergyController::DiscoveredState)
            detailServices(deviceId);
        else
            it->controller->discoverServices();
    }

    std::optional<int> mtu(const QString& deviceId) const override
    {
        const auto it = devices_.constFind(deviceId);
        if (it == devices_.constEnd() || !it->controller)
            return std::nullopt;
        // Qt gives a negative value while the size is not known; that becomes an empty optional.
        const int m = it->controller->mtu();
        return m > 0 ? std::optional<int>(m) : std::nullopt;
    }

    void write(const QString& deviceId, const QString& serviceUuid, const QString& characteristicUuid,
               const QByteArray& data, bool withoutResponse, Done done) override
    {
        auto it = devices_.find(deviceId);
        // The text is parsed and formatted again before the lookup, so "FF00" and its full form
        // find the same service.
        QLowEnergyService* service =
            it == devices_.end() ? nullptr : it->services.value(uuidText(uuidFrom(serviceUuid)));
        if (!service) {
            done(QStringLiteral("the service was not discovered"));
            return;
        }
        const QLowEnergyCharacteristic characteristic = service->characteristic(uuidFrom(characteristicUuid));
        if (!characteristic.isValid()) {
            done(QStringLiteral("no such characteristic"));
            return;
        }
        // One acknowledged write per device at a time; while it is open, writes without response
        // are refused as well.
        if (it->pendingWrite) {
            done(QStringLiteral("a write is already under way"));
            return;
        }
        // Qt emits no characteristicWritten for this mode, so there is nothing to wait for and the
        // callback is answered here.
        if (withoutResponse) {
            service->writeCharacteristic(characteristic, data, QLowEnergyService::WriteWithoutResponse);
            done(service->error() == QLowEnergyService::NoError ? QString() : QStringLiteral("the write failed"));
            return;
        }
        // Parked first, because the write can report an error before the call returns.
        it->pendingWrite = std::move(done);
        service->writeCharacteristic(characteristic, data, QLowEnergyService::WriteWithResponse);
    }

private:
    // Asked for on first use: looking for adapters costs a round trip to the system's Bluetooth
    // service, which the program's start must not wait for.
    QBluetoothLocalDevice* localDevice()
    {
        if (!localLooked_) {
            // Set before the result is known, so a search that finds no adapter is not repeated
            // either.
            localLooked_ = true;
            if (!QBluetoothLocalDevice::allDevices().isEmpty()) {
                local_ = new QBluetoothLocalDevice(this);
                connect(local_, &QBluetoothLocalDevice::hostModeStateChanged, this,
                        [this] { emit adapterStateChanged(adapterState()); });
            }
        }
        return local_;
    }

    // The state kept per device id. Entries are not removed on disconnect, so the scan data stays
    // available for the next connection. Each pending callback is moved out and cleared before it
    // is called, which lets the callback start the next operation of the same kind.
    struct Device
    {
        QBluetoothDeviceInfo info;
        // Becomes null by itself when the controller is deleted.
        QPointer<QLowEnergyController> controller;
        // Keyed by uuidText(); the controller owns the objects as their parent.
        QHash<QString, QLowEnergyService*> services;
        Done pendingConnect;
        ServicesDone pendingDiscovery;
        Done pendingWrite;
        // Services whose details are still awaited in the current discovery; at zero the result is
        // reported.
        int servicesLeft = 0;
    };

    void found(const QBluetoothDeviceInfo& info)
    {
        // Classic-only devices are skipped; those offering both radios pass.
        if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
            return;
        // Some platforms hide the hardware address and give a per-host UUID instead. Whichever is
        // used becomes the id for all later calls.
        const QString id =
            info.address().isNull() ? info.deviceUuid().toString(QUuid::WithoutBraces) : info.address().toString();
        device(id).info = info;
        // Zero is Qt's default for a strength that was not measured, so it is passed on as
        // unknown.
        const qint16 rssi = info.rssi();
        emit deviceFound(id, info.name(), rssi != 0 ? std::optional<int>(rssi) : std::nullopt);
    }

    // Inserts an empty record for a new id, which may move the others: do not hold a reference
    // across a call with a different id.
    Device& device(const QString& id) { return devices_[id]; }

    QBluetoothDeviceInfo infoFor(const QString& id)
    {
        Device& d = device(id);
        if (d.info.isValid())
            return d.info;
        // A printer saved on an earlier day: its address is enough to connect.
        QBluetoothDeviceInfo info(QBluetoothAddress(id), QString(), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        return info;
    }

    // Answers the pending connect at most once. Success, error, disconnect and timeout all end
    // here, and whichever comes first wins.
    void finishConnect(const QString& id, const QString& error)
    {
        auto it = devices_.find(id);
        if (it == devices_.end() || !it->pendingConnect)
            return;
        Done done = std::move(it->pendingConnect);
        // A moved-from callable need not test as empty, so it is cleared explicitly; otherwise the
        // device could stay marked as busy.
        it->pendingConnect = nullptr;
        done(error);
    }

    // Ends a discovery or write whose signals can no longer come. Without it the caller would wait
    // forever and later requests would be refused as under way.
    void failPending(const QString& id, const QString& error)
    {
        auto it = devices_.find(id);
        if (it == devices_.end())
            return;
        if (it->pendingDiscovery) {
            ServicesDone done = std::move(it->pendingDiscovery);
            it->pendingDiscovery = nullptr;
            done({}, error);
        }
        if (it->pendingWrite) {
            Done done = std::move(it->pendingWrite);
            it->pendingWrite = nullptr;
            done(error);
        }
    }

    void detailServices(const QString& id)
    {
        auto it = devices_.find(id);
        if (it == devices_.end() || !it->controller)
            return;
        const QList<QBluetoothUuid> uuids = it->controller->services();
        // The full count is set before any service starts, so an early finish cannot bring it to
        // zero while others are still to be started.
        it->servicesLeft = int(uuids.size());
        if (uuids.isEmpty()) {
            reportServices(id);
            return;
        }
        for (const QBluetoothUuid& uuid : uuids) {
            QLowEnergyService* s = it->controller->createServiceObject(uuid, it->controller);
            // No object means no signal will come, so it is counted off here. With three services
            // and one missing, two completions remain.
            if (!s) {
                --it->servicesLeft;
                continue;
            }
            it->services.insert(uuidText(uuid), s);
            // Connected before discoverDetails(), so that no state change is missed.
            connect(s, &QLowEnergyService::stateChanged, this, [this, id](QLowEnergyService::ServiceState state) {
                if (state == QLowEnergyService::RemoteServiceDiscovered)
                    serviceDone(id);
            });
            connect(s, &QLowEnergyService::errorOccurred, this, [this, id, s](QLowEnergyService::ServiceError e) {
                auto d = devices_.find(id);
                if (d == devices_.end())
                    return;
                // An error before the details are complete still counts the service as done;
                // otherwise one bad service would hold up the whole report.
                if (s->state() != QLowEnergyService::RemoteServiceDiscovered) {
                    serviceDone(id);
                } else if (d->pendingWrite && e != QLowEnergyService::NoError) {
                    Done done = std::move(d->pendingWrite);
                    d->pendingWrite = nullptr;
                    done(QStringLiteral("the write failed"));
                }
            });
            connect(s, &QLowEnergyService::characteristicWritten, this, [this, id] {
                auto d = devices_.find(id);
                if (d == devices_.end() || !d->pendingWrite)
                    return;
                Done done = std::move(d->pendingWrite);
                d->pendingWrite = nullptr;
                done(QString());
            });
            s->discoverDetails();
        }
        // Needed when no service object could be made, since then no signal would trigger the
        // report. If the report already went out, this call finds no pending discovery and
        // returns.
        if (it->servicesLeft <= 0)
            reportServices(id);
    }

    void serviceDone(const QString& id)
    {
        auto it = devices_.find(id);
        if (it == devices_.end())
            return;
        if (--it->servicesLeft <= 0)
            reportServices(id);
    }

    // Builds the answer from the characteristics Qt now holds and hands it over once; surplus
    // calls stop at the pendingDiscovery check.
    void reportServices(const QString& id)
    {
        auto it = devices_.find(id);
        if (it == devices_.end() || !it->pendingDiscovery || !it->controller)
            return;
        QList<Service> out;
        // In the order the device reported them.
        for (const QBluetoothUuid& uuid : it->controller->services()) {
            QLowEnergyService* s = it->services.value(uuidText(uuid));
            if (!s)
                continue;
            Service service{uuidText(uuid), {}};
            for (const QLowEnergyCharacteristic& c : s->characteristics()) {
                // Only the two ways of writing are passed on; a characteristic that can only be
                // read or notify appears with both flags false.
                service.characteristics.append({uuidText(c.uuid()),
                                                bool(c.properties() & QLowEnergyCharacteristic::Write),
                                                bool(c.properties() & QLowEnergyCharacteristic::WriteNoResponse)});
            }
            out.append(service);
        }
        ServicesDone done = std::move(it->pendingDiscovery);
        it->pendingDiscovery = nullptr;
        done(out, QString());
    }

    // Stays null when the search found no adapter, which adapterState() reports as unsupported.
    QBluetoothLocalDevice* local_ = nullptr;
    bool localLooked_ = false;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    QHash<QString, Device> devices_;
};

} // namespace

// The module's one entry: the program loads it when a page first asks for the radio.
extern "C" Q_DECL_EXPORT BleDeviceLayer* tessaroQtBleDeviceLayer()
{
    // Created without a parent and not remembered here, so its lifetime is up to the caller.
    return new QtBleDeviceLayer();
}
