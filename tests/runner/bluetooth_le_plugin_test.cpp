/*
 * Exercises the Bluetooth LE plugin at two levels. The fixture tests put a table-driven device
 * layer under the plugin and the application's adapter above it, so a call travels from adapter or
 * transport over the channel to the layer, and signals travel back. The layer object is shared
 * with the plugin, so a test steers the next answer by changing its fields between calls. The
 * remaining tests leave the channel out and call the layer from makeQtBleDeviceLayer directly, to
 * see when its module gets loaded and what is answered without a radio or without the module.
 */
#include "await_task.h"
#include "core/engine/method_channel.h"
#include "core/l10n/l10n.h"
#include "core/print/ble/ble_print_transport.h"
#include "core/print/ble/channel_ble_plugin.h"
#include "core/print/print_exception.h"
#include "language_scope.h"
#include "runner/engine/engine_host_qt.h"
#include "runner/plugins/bluetooth_le_plugin.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A radio that answers from a table: its services, the MTU, and failures on demand.
class FakeDeviceLayer : public BleDeviceLayer
{
public:
    // One accepted write with its arguments as they reached the layer; a write made to fail leaves
    // no entry.
    struct Write
    {
        QString device, service, characteristic;
        QByteArray data;
        bool withoutResponse;
    };

    AdapterState state = AdapterState::poweredOn;
    QList<Service> services;
    // Empty means the MTU is unknown, which is a different case from a small one.
    std::optional<int> mtuValue;
    // A non-empty text makes connectDevice fail with it and leaves the device out of connected.
    QString connectError;
    // Index of the write to fail, counted in recorded writes; -1 matches no size, so nothing
    // fails.
    int failWriteAt = -1;
    QStringList connected;
    QList<Write> writes;
    int lastConnectTimeout = 0;

    AdapterState adapterState() const override { return state; }
    // Answers before returning, as the other operations here do, so a delay seen by a test comes
    // from the channel and not from the radio.
    void startScan(int, Done done) override { done(state == AdapterState::poweredOn ? QString() : u"off"_s); }
    void stopScan() override {}
    void connectDevice(const QString& id, int timeoutMs, Done done) override
    {
        // Recorded before the outcome is decided, so a failed attempt leaves its timeout here too.
        lastConnectTimeout = timeoutMs;
        if (connectError.isEmpty())
            connected << id;
        done(connectError);
    }
    void disconnectDevice(const QString& id, Done done) override
    {
        // Connecting twice lists the id twice, so removing the id must take out each copy.
        connected.removeAll(id);
        done(QString());
    }
    void discoverServices(const QString& id, ServicesDone done) override
    {
        // Discovery depends on an earlier successful connectDevice for the same id, which is how a
        // failed connect shows up later in prepare.
        if (!connected.contains(id))
            done({}, u"not connected"_s);
        else
            done(services, QString());
    }
    std::optional<int> mtu(const QString&) const override { return mtuValue; }
    void write(const QString& id, const QString& service, const QString& characteristic, const QByteArray& data,
               bool withoutResponse, Done done) override
    {
        // The failing write is not appended, so the size stays at failWriteAt and further writes
        // fail as well until the field is changed.
        if (writes.size() == failWriteAt) {
            done(u"GATT error 3"_s);
            return;
        }
        writes.append({id, service, characteristic, data, withoutResponse});
        done(QString());
    }
};

// The program's plugin on one end of the channels, the application's client on the other.
class BluetoothLePluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plugin gets the same layer object the fixture keeps, so later changes to its fields
        // are seen by the plugin.
        RegisterBluetoothLePlugin(EngineHostEngineGetPluginRegistrar(&engine, "BluetoothLePlugin"), layer);
        plugin = std::make_shared<ChannelBlePlugin>(engine.hub.appSide());
        adapter = std::make_shared<BleAdapter>(plugin);
        // The expected print target is the second characteristic of the middle service, so code
        // that just took the first service or the first characteristic would be caught.
        layer->services = {
            {u"00001800-0000-1000-8000-00805f9b34fb"_s, {{u"00002a00-0000-1000-8000-00805f9b34fb"_s, true, false}}},
            {u"0000ff00-0000-1000-8000-00805f9b34fb"_s,
             {{u"0000ff01-0000-1000-8000-00805f9b34fb"_s, false, true},
              {u"0000ff02-0000-1000-8000-00805f9b34fb"_s, true, true}}},
            {u"00001801-0000-1000-8000-00805f9b34fb"_s, {{u"00002a05-0000-1000-8000-00805f9b34fb"_s, true, false}}},
        };
    }

    // Sends a raw call past the adapter, so a test can pass arguments the adapter would not
    // produce. Returns the error code, or an empty string when the call succeeds; other exception
    // types pass through to the test.
    QString channelError(const QString& method, const QJsonObject& args)
    {
        try {
            awaitTask(MethodChannel(ChannelBlePlugin::kChannel, engine.hub.appSide()).invoke(method, args));
        } catch (const PlatformChannelException& e) {
            return e.code();
        }
        return QString();
    }

    // Declared first and therefore destroyed last: the plugin client and the adapter below are
    // built on this engine's hub.
    EngineHostEngine engine;
    std::shared_ptr<FakeDeviceLayer> layer = std::make_shared<FakeDeviceLayer>();
    std::shared_ptr<ChannelBlePlugin> plugin;
    std::shared_ptr<BleAdapter> adapter;
};

TEST_F(BluetoothLePluginTest, APrintJobReachesTheDeviceInSlicesByteForByte)
{
    awaitTask(adapter->connect(u"AA:BB:CC:00:11:22"_s, 7s));
    // The 7 s given to the adapter arrive at the layer as milliseconds.
    EXPECT_EQ(layer->lastConnectTimeout, 7000);
    BlePrintTransport transport(adapter, u"AA:BB:CC:00:11:22"_s);
    awaitTask(transport.prepare());
    ASSERT_TRUE(transport.isReady());
    EXPECT_EQ(transport.writeTarget()->characteristicUuid, u"0000ff02-0000-1000-8000-00805f9b34fb"_s);

    QByteArray job;
    // 300 bytes run through 0 to 255 and then 0 to 43, so zero bytes and bytes above 127 are
    // included.
    for (int i = 0; i < 300; ++i)
        job.append(char(i % 256)); // every byte value survives the channel
    awaitTask(transport.write(job));
    ASSERT_EQ(layer->writes.size(), 3);
    QByteArray received;
    // The transport was made without the MTU option, so slices hold 146 bytes: 300 = 146 + 146 +
    // 8.
    const int sizes[] = {146, 146, 8};
    for (int i = 0; i < 3; ++i) {
        const auto& w = layer->writes[i];
        EXPECT_EQ(w.data.size(), sizes[i]);
        EXPECT_EQ(w.device, u"AA:BB:CC:00:11:22"_s);
        EXPECT_EQ(w.service, u"0000ff00-0000-1000-8000-00805f9b34fb"_s);
        EXPECT_FALSE(w.withoutResponse);
        received += w.data;
    }
    // Joining the slices in the order they arrived checks order and content together.
    EXPECT_EQ(received, job);
}

TEST_F(BluetoothLePluginTest, FailuresOfTheDeviceReachTheCaller)
{
    // The message compared further down is localised, so the language is fixed for the length of
    // this test.
    LanguageScope english(S::Kind::En);
    layer->connectError = u"timed out"_s;
    try {
        awaitTask(adapter->connect(u"AA"_s, 1s));
        // Reached only if no exception was thrown; without it a connect that wrongly succeeds
        // would go unnoticed.
        ADD_FAILURE() << "connect did not fail";
    } catch (const PlatformChannelException& e) {
        EXPECT_EQ(e.code(), u"connectFailed"_s);
    }
    // Not connected: discovery fails and prepare passes the failure on.
    BlePrintTransport transport(adapter, u"AA"_s);
    EXPECT_THROW(awaitTask(transport.prepare()), PlatformChannelException);
    EXPECT_FALSE(transport.isReady());

    // The same transport is prepared again after its failure, which shows that a failed prepare
    // does not spoil it for a later connection.
    layer->connectError.clear();
    awaitTask(adapter->connect(u"AA"_s, 1s));
    awaitTask(transport.prepare());
    // Index 1 is the second slice: 400 bytes would go out as 146, 146 and 108, and the job must
    // fail after the first.
    layer->failWriteAt = 1;
    try {
        awaitTask(transport.write(QByteArray(400, 'x')));
        ADD_FAILURE() << "write did not fail";
    } catch (const PrintException& e) {
        EXPECT_EQ(e.message(), u"Failed to send data"_s);
    }
    // Only the first slice was recorded before the failure.
    EXPECT_EQ(layer->writes.size(), 1);

    awaitTask(adapter->disconnect(u"AA"_s));
    EXPECT_TRUE(layer->connected.isEmpty());
}

TEST_F(BluetoothLePluginTest, MalformedCallsAreRefused)
{
    // Apart from the unknown method, each row spoils one thing. "AAE=" is valid base64 for the
    // bytes 0 and 1, so the second row can fail only for its missing characteristic.
    const struct
    {
        const char* name;
        QString method;
        QJsonObject args;
        QString code;
    } cases[] = {
        {"connect without a device", u"connect"_s, {}, u"badArgs"_s},
        {"write without a characteristic",
         u"write"_s,
         {{u"remoteId"_s, u"AA"_s}, {u"serviceUuid"_s, u"ff00"_s}, {u"value"_s, u"AAE="_s}},
         u"badArgs"_s},
        {"write of broken base64",
         u"write"_s,
         {{u"remoteId"_s, u"AA"_s},
          {u"serviceUuid"_s, u"ff00"_s},
          {u"characteristicUuid"_s, u"ff02"_s},
          {u"value"_s, u"*not base64*"_s}},
         u"badArgs"_s},
        {"unknown method", u"pair"_s, {{u"remoteId"_s, u"AA"_s}}, PlatformChannelException::kNotImplemented},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(channelError(c.method, c.args), c.code);
    }
    // The refusals came before the device layer: neither malformed write got as far as being
    // recorded.
    EXPECT_TRUE(layer->writes.isEmpty());
}

TEST_F(BluetoothLePluginTest, AdapterStatesMtuAndEventsArriveInTheApplicationsTerms)
{
    // The order matters: position i is compared with BleAdapterStatus(i), so this list has to
    // follow the numbering of that enum.
    const BleDeviceLayer::AdapterState states[] = {
        BleDeviceLayer::AdapterState::unknown,     BleDeviceLayer::AdapterState::resetting,
        BleDeviceLayer::AdapterState::unsupported, BleDeviceLayer::AdapterState::unauthorized,
        BleDeviceLayer::AdapterState::poweredOff,  BleDeviceLayer::AdapterState::poweredOn,
    };
    for (int i = 0; i < 6; ++i) {
        layer->state = states[i];
        EXPECT_EQ(awaitTask(adapter->adapterStatus()), BleAdapterStatus(i)) << bleAdapterStateName(states[i]);
    }
    // The loop above ended on poweredOn, which is why this scan can start; the next one meets the
    // layer's "off" error.
    awaitTask(adapter->startScan());
    layer->state = BleDeviceLayer::AdapterState::poweredOff;
    EXPECT_THROW(awaitTask(adapter->startScan()), PlatformChannelException);
    EXPECT_TRUE(awaitTask(adapter->requestPermissions()));

    // An MTU of 100 leaves 97 bytes after the 3-byte ATT write header. An unknown MTU falls back
    // to 20, and 247 would leave 244 but is capped at 146.
    const struct
    {
        std::optional<int> mtu;
        int chunk;
    } mtus[] = {{100, 97}, {std::nullopt, 20}, {247, 146}};
    // prepare discovers services, which the layer refuses for a device that is not connected.
    awaitTask(adapter->connect(u"AA"_s, 1s));
    for (const auto& m : mtus) {
        layer->mtuValue = m.mtu;
        // The third argument makes the chunk size follow the MTU; a new transport is prepared per
        // row so that the changed value is read.
        BlePrintTransport transport(adapter, u"AA"_s, true);
        awaitTask(transport.prepare());
        EXPECT_EQ(transport.chunkSize(), m.chunk) << m.mtu.value_or(-1);
    }

    // Not prepared on purpose: connection changes have to reach a transport that has only been
    // constructed.
    BlePrintTransport transport(adapter, u"AA"_s);
    QSignalSpy hits(adapter.get(), &BleAdapter::scanHit);
    QSignalSpy statuses(adapter.get(), &BleAdapter::adapterStatusChanged);
    QSignalSpy connections(&transport, &PrintTransport::connectionChanged);
    // The padded name is expected back trimmed, as "P58".
    emit layer->deviceFound(u"AA"_s, u" P58 "_s, -61);
    emit layer->deviceFound(u"BB"_s, u"   "_s, std::nullopt); // nameless: dropped
    // Comes after the nameless device, so finding CC as the second hit shows that BB was skipped.
    // Its missing signal strength is expected to arrive as 0.
    emit layer->deviceFound(u"CC"_s, u"X1"_s, std::nullopt);
    emit layer->connectionChanged(u"ZZ"_s, false); // another device
    emit layer->connectionChanged(u"AA"_s, false);
    emit layer->adapterStateChanged(BleDeviceLayer::AdapterState::poweredOff);
    // Events cross the channel in a later turn of the event loop, so the counts are waited for
    // rather than read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hits.size() == 2 && statuses.size() == 1 && connections.size() == 1; }));
    EXPECT_EQ(hits[0][0].value<BleScanHit>().toString(), u"BleScanHit(AA, P58, -61)"_s);
    EXPECT_EQ(hits[1][0].value<BleScanHit>().toString(), u"BleScanHit(CC, X1, 0)"_s);
    EXPECT_EQ(statuses[0][0].value<BleAdapterStatus>(), BleAdapterStatus::poweredOff);
    EXPECT_FALSE(connections[0][0].toBool());
}

// Whether the process has the file mapped, as it has a loaded module.
bool mapped(const QString& path)
{
    // The kernel lists mapped files by their resolved paths, hence the canonical path, which also
    // sees through symbolic links.
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFileInfo(path).canonicalFilePath().toUtf8());
}

TEST(QtBleDeviceLayer, WithoutARadioNothingStartsAndNothingHangs)
{
    const QString module = QStringLiteral(MERCAVO_BLE_MODULE);
    auto layer = makeQtBleDeviceLayer(module);
    // Besides deciding whether to skip, this is the first call that needs the radio, so it is what
    // loads the module checked below.
    if (layer->adapterState() == BleDeviceLayer::AdapterState::poweredOn)
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    EXPECT_TRUE(mapped(module));
    QString scanError, discoveryError, writeError;
    // The callbacks write to locals and the results are read with no event loop in between, so
    // these refusals must come before each call returns.
    layer->startScan(100, [&](const QString& e) { scanError = e; });
    layer->discoverServices(u"AA:BB:CC:DD:EE:FF"_s, [&](const auto&, const QString& e) { discoveryError = e; });
    layer->write(u"AA:BB:CC:DD:EE:FF"_s, u"ff00"_s, u"ff02"_s, "x", false, [&](const QString& e) { writeError = e; });
    // The radio's own answers, not the stand-in's for a module it could not load.
    EXPECT_EQ(scanError, u"the Bluetooth adapter is off or missing"_s);
    EXPECT_EQ(discoveryError, u"the device is not connected"_s);
    EXPECT_EQ(writeError, u"the service was not discovered"_s);
    EXPECT_FALSE(layer->mtu(u"AA:BB:CC:DD:EE:FF"_s));
}

TEST(QtBleDeviceLayer, ItsModuleLoadsOnFirstUseAndPassesEveryCallAndSignalThrough)
{
    const QString module = QStringLiteral(MERCAVO_FAKE_BLE_MODULE);
    auto layer = makeQtBleDeviceLayer(module);
    // The spies watch the outer layer before its module is loaded, so signals from the radio
    // inside have to be passed on through it.
    QSignalSpy found(layer.get(), &BleDeviceLayer::deviceFound);
    QSignalSpy finished(layer.get(), &BleDeviceLayer::scanFinished);
    QSignalSpy connections(layer.get(), &BleDeviceLayer::connectionChanged);
    QSignalSpy states(layer.get(), &BleDeviceLayer::adapterStateChanged);

    // What needs no radio answers without loading it.
    QString answer = u"unanswered"_s;
    layer->stopScan();
    layer->disconnectDevice(u"AA"_s, [&](const QString& e) { answer = e; });
    EXPECT_EQ(answer, QString());
    EXPECT_FALSE(layer->mtu(u"AA"_s));
    EXPECT_FALSE(mapped(module));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(connections.isEmpty());

    // Asking for the state is the first call here that needs the radio, and the module is mapped
    // from then on.
    EXPECT_EQ(layer->adapterState(), BleDeviceLayer::AdapterState::poweredOn);
    EXPECT_TRUE(mapped(module));
    // Success is the empty string that answer already holds, so the marker is put back to tell an
    // answer from silence.
    answer = u"unanswered"_s;
    layer->startScan(250, [&](const QString& e) { answer = e; });
    EXPECT_EQ(answer, QString());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toString(), u"AA"_s);
    EXPECT_EQ(found[0][1].toString(), u"P58"_s);
    // Equals the duration passed to startScan, so the number is seen to survive the way in and the
    // way out.
    EXPECT_EQ(found[0][2].value<std::optional<int>>(), 250);
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0][0].value<BleDeviceLayer::AdapterState>(), BleDeviceLayer::AdapterState::poweredOff);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toString(), u"scan over"_s);

    layer->connectDevice(u"BB"_s, 1000, [&](const QString& e) { answer = e; });
    EXPECT_EQ(answer, QString());
    QList<BleDeviceLayer::Service> services;
    layer->discoverServices(u"BB"_s, [&](const QList<BleDeviceLayer::Service>& s, const QString& e) {
        services = s;
        answer = e;
    });
    ASSERT_EQ(services.size(), 1);
    EXPECT_EQ(services[0].uuid, u"BB-service"_s);
    EXPECT_EQ(layer->mtu(u"BBB"_s), 300);
    layer->write(u"BB"_s, u"ff00"_s, u"ff02"_s, "xyz", true, [&](const QString& e) { answer = e; });
    // The module's answer carries the written bytes in its text, which shows that data goes down
    // and the text comes back unchanged.
    EXPECT_EQ(answer, u"wrote xyz"_s);
    layer->disconnectDevice(u"BB"_s, [&](const QString& e) { answer = e; });
    EXPECT_EQ(answer, u"disconnected BB"_s);
    // One change from connecting and one from disconnecting; the disconnect made before the module
    // was loaded added none.
    ASSERT_EQ(connections.size(), 2);
    EXPECT_EQ(connections[0][0].toString(), u"BB"_s);
    EXPECT_TRUE(connections[0][1].toBool());
    EXPECT_FALSE(connections[1][1].toBool());
    // With the module loaded, stopScan reaches it and yields a second scanFinished, where the same
    // call at the start gave no signal.
    layer->stopScan();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished[1][0].toString(), u"stopped"_s);
}

TEST(QtBleDeviceLayer, WithoutItsModuleTheRadioIsUnsupportedAndEveryOperationSaysWhy)
{
    // The factory still returns a usable layer; the failed load shows up as an unsupported adapter
    // and as error texts.
    auto layer = makeQtBleDeviceLayer(u"/nonexistent/bluetooth_le_radio"_s);
    EXPECT_EQ(layer->adapterState(), BleDeviceLayer::AdapterState::unsupported);
    QStringList errors;
    const auto keep = [&](const QString& e) { errors << e; };
    layer->startScan(100, keep);
    layer->connectDevice(u"AA"_s, 100, keep);
    layer->discoverServices(u"AA"_s, [&](const auto& services, const QString& e) {
        EXPECT_TRUE(services.isEmpty());
        errors << e;
    });
    layer->write(u"AA"_s, u"ff00"_s, u"ff02"_s, "x", false, keep);
    // Scan, connect, discovery and write each answered once, before returning.
    ASSERT_EQ(errors.size(), 4);
    for (const QString& e : errors) {
        EXPECT_TRUE(e.startsWith(u"Bluetooth is not available: "_s)) << e.toStdString();
        // The prefix alone is 28 characters long, so a longer text has a reason after it.
        EXPECT_GT(e.size(), 28) << "says why";
    }
    layer->stopScan();
    EXPECT_FALSE(layer->mtu(u"AA"_s));
}

} // namespace
