// The printing hub and its connections over a scripted BLE plugin, a fake spooler and loopback
// network printers, with the clock of scan publications in the test's hand.

#include "print_test_support.h"

#include "core/print/printer_bluetooth.h"
#include "core/print/transport/tcp_print_transport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <variant>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The last return assumes PrinterConnectFailed is the only alternative left: std::get would throw
// std::bad_variant_access for another, so a new event type needs its own branch above. A failed
// connect also names the kind of transport, which gives "failed ble" or "failed tcp".
QString eventName(const PrinterConnectionEvent& e)
{
    if (std::holds_alternative<PrinterConnected>(e))
        return u"connected"_s;
    if (std::holds_alternative<PrinterDisconnected>(e))
        return u"disconnected"_s;
    return u"failed "_s + printTransportKindName(std::get<PrinterConnectFailed>(e).kind);
}

// Every event of a connection, by name, in the order delivered.
struct EventLog
{
    QStringList seen;
    explicit EventLog(PrinterConnection& c)
    {
        QObject::connect(&c, &PrinterConnection::events, &c,
                         [this](const PrinterConnectionEvent& e) { seen << eventName(e); });
    }
    // Events arrive in a later turn; wait until `n` have.
    bool waitFor(int n)
    {
        // True as soon as n or more events are in, so the tests compare the whole list afterwards
        // to catch an extra or wrong event. The wait turns the event loop and gives up with false
        // after 5 seconds.
        return QTest::qWaitFor([&] { return seen.size() >= n; }, 5000);
    }
};

PrinterEndpoint bleAt(const QString& id, const QString& name = {})
{
    return {PrintTransportKind::ble, id, name};
}
PrinterEndpoint usbAt(const QString& name)
{
    // The printer name serves as both identifier and display name. The tests compare whole
    // endpoints, so a saved spooler printer must come back with both fields equal, as a network
    // printer must with its address.
    return {PrintTransportKind::usb, name, name};
}
PrinterEndpoint tcpAt(const QString& address)
{
    return {PrintTransportKind::tcp, address, address};
}

// A port nothing listens on: connecting is refused at once.
QString closedAddress()
{
    QTcpServer s;
    // Port 0 lets the system pick a free port. The number has to be read before close(), because a
    // server that no longer listens reports port 0.
    s.listen(QHostAddress::LocalHost, 0);
    const QString address = u"127.0.0.1:"_s + QString::number(s.serverPort());
    s.close();
    return address;
}

class PrinterHubTest : public PrefsFixture
{
protected:
    // Shared because the hub's services hold the same objects: a test changes a fake or the clock
    // after the hub is built, and the hub sees it at its next use.
    std::shared_ptr<ScriptedBlePlugin> ble;
    std::shared_ptr<FakeSpooler> spooler;
    std::shared_ptr<qint64> micros;
    // Network transports: their send limit, and a gate their connects may be held at.
    struct Tcp
    {
        // Copied into a transport when it is made, so a change reaches only transports made later.
        // The gate, in contrast, is looked up at each connect, and a null gate holds nothing.
        std::chrono::milliseconds sendLimit{30000};
        int connects = 0;
        std::shared_ptr<Latch> gate;
    };
    std::shared_ptr<Tcp> tcp;
    // Made instead of the standard transport for an endpoint identifier, when set.
    std::shared_ptr<QHash<QString, ScriptedTransport*>> scripted;

    // A fresh hub over fresh fakes; table tests call it again for every case.
    void SetUp() override
    {
        // The base fixture runs first and resetForTests() last, since the services must already
        // point to the new fakes. Each fake is a new object rather than a cleared one, so counters
        // and logs start from zero and a hub made earlier cannot write into them.
        PrefsFixture::SetUp();
        ble = std::make_shared<ScriptedBlePlugin>();
        spooler = std::make_shared<FakeSpooler>();
        micros = std::make_shared<qint64>(0);
        tcp = std::make_shared<Tcp>();
        scripted = std::make_shared<QHash<QString, ScriptedTransport*>>();
        useLanguage(S::Kind::En);
        PrinterBluetooth::Services services;
        services.blePlugin = ble;
        services.spooler = spooler;
        // Time stands still until a test assigns to *micros. The shared pointer is copied, so the
        // closure stays valid after the member is replaced by another SetUp().
        services.clockMicros = [m = micros] { return *m; };
        services.makeTransport = [tcp = tcp,
                                  scripted = scripted](const PrinterEndpoint& e) -> std::unique_ptr<PrintTransport> {
            // take() also removes the entry, so a scripted transport serves one connect and a
            // later transport for that identifier is made the usual way. For an unknown identifier
            // it gives null. Ownership moves to the hub here, and the test's raw pointer is good
            // only while the transport lives.
            if (ScriptedTransport* t = scripted->take(e.deviceId))
                return std::unique_ptr<PrintTransport>(t);
            // Null declines to replace the transport. BLE and spooler endpoints then go through
            // the fake plugin and fake spooler handed over above.
            if (e.kind != PrintTransportKind::tcp)
                return nullptr;
            auto connector = [tcp](QString host, int port,
                                   std::chrono::milliseconds limit) -> QCoro::Task<TcpSocketPtr> {
                // Counted before the gate, so a connect that is still held already shows in the
                // number. The joining test relies on this when it expects 2 while the probe is
                // waiting.
                ++tcp->connects;
                // The local copy keeps the latch alive while the coroutine is suspended on it,
                // even if the test puts another gate in place or clears it.
                if (const std::shared_ptr<Latch> gate = tcp->gate)
                    co_await gate->wait();
                co_return co_await TcpPrintTransport::platformConnect(host, port, limit);
            };
            auto t = TcpPrintTransport::fromAddress(e.deviceId, connector);
            t->writeTimeout = tcp->sendLimit;
            return t;
        };
        PrinterBluetooth::resetForTests(std::move(services));
    }

    // Looked up at each use instead of being kept as a reference, because SetUp() replaces the hub
    // in the middle of table tests.
    PrinterBluetooth& hub() { return PrinterBluetooth::instance(); }
    PrinterConnection& receipt() { return hub().receipt(); }
    PrinterConnection& label() { return hub().label(); }

    // Has to be called before the connect that should use it. The returned pointer lets the test
    // steer the transport after the hub has taken it over.
    ScriptedTransport* scriptedFor(const QString& id, PrintTransportKind kind)
    {
        auto* t = new ScriptedTransport(kind);
        scripted->insert(id, t);
        return t;
    }
    // Writes the preference directly, without a connect, so a test can begin with a saved printer
    // while nothing is current.
    void saveFor(PrinterRole role, const PrinterEndpoint& e) { awaitTask(role.saveEndpoint(e)); }
};

// --- connecting over BLE ---------------------------------------------------------------------

TEST_F(PrinterHubTest, ASecondConnectToTheDeviceBeingConnectedGivesFalseWhileTheFirstGoesOn)
{
    EventLog events(receipt());
    // A held connect stays unfinished until releaseConnect(), which lets the test look at the
    // state in between.
    ble->holdConnects = true;
    auto first = receipt().connect(u"A"_s, u"P58"_s);
    // Checked with no turn of the event loop after the call: connect() has to reach the adapter
    // before it first suspends.
    ASSERT_EQ(ble->heldConnects(), 1);
    EXPECT_EQ(receipt().connectingId(), u"A"_s);
    EXPECT_TRUE(receipt().pendingConnect());

    auto second = receipt().connect(u"A"_s, u"P58"_s);
    // The first connect is still held, so an answer within a second shows that the second call
    // returned by itself. Had it joined the first, it would wait until the limit.
    EXPECT_FALSE(awaitTask(std::move(second), 1s));
    EXPECT_EQ(ble->connects, QStringList{u"A"_s});
    EXPECT_EQ(receipt().connectingId(), u"A"_s);

    ble->releaseConnect();
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_EQ(receipt().currentId(), u"A"_s);
    EXPECT_EQ(receipt().currentName(), u"P58"_s);
    EXPECT_FALSE(receipt().connectingId());
    EXPECT_FALSE(receipt().pendingConnect());
    EXPECT_TRUE(receipt().isReady());
    EXPECT_EQ(receipt().savedEndpoint(), bleAt(u"A"_s, u"P58"_s));
    // One entry means one adapter connect, and a connect asked for by the user gets the normal
    // limit, not the silent one.
    EXPECT_EQ(ble->connectLimits, QList<std::chrono::milliseconds>{PrinterBluetooth::connectTimeout});
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen, QStringList{u"connected"_s});
}

TEST_F(PrinterHubTest, ConnectingPrinterBWhileAIsCurrentKeepsAsSavedEndpointUntilBHasConnected)
{
    ASSERT_TRUE(awaitTask(receipt().connect(u"A"_s, u"P58-A"_s)));
    EventLog events(receipt());

    // The failing round has to come first: it ends with A reconnected, which is the state the
    // succeeding round starts from.
    for (const bool bConnects : {false, true}) {
        SCOPED_TRACE(bConnects ? "B connects" : "B fails");
        ble->holdConnects = true;
        // Cleared so that the check after the connect sees only what this round let go, not
        // entries left by setup or the round before.
        ble->disconnects.clear();
        auto toB = receipt().connect(u"B"_s, u"P58-B"_s);
        // A is dropped and its device let go before B's connect starts...
        EXPECT_FALSE(receipt().currentId());
        EXPECT_EQ(receipt().connectingId(), u"B"_s);
        EXPECT_EQ(ble->disconnects, QStringList{u"A"_s});
        // ...but stays the role's saved printer while B is only being tried.
        EXPECT_EQ(receipt().savedEndpoint(), bleAt(u"A"_s, u"P58-A"_s));

        ble->releaseConnect(/*fail=*/!bConnects);
        EXPECT_EQ(awaitTask(std::move(toB)), bConnects);
        // Turned off before the silent reconnect below, which would otherwise be held as well and
        // never finish.
        ble->holdConnects = false;
        if (!bConnects) {
            EXPECT_FALSE(receipt().currentId());
            EXPECT_FALSE(receipt().connectingId());
            EXPECT_EQ(receipt().savedEndpoint(), bleAt(u"A"_s, u"P58-A"_s));
            ASSERT_TRUE(events.waitFor(1));
            EXPECT_EQ(events.seen.last(), u"failed ble"_s);
            // The next silent reconnect goes to the printer that worked.
            EXPECT_TRUE(awaitTask(receipt().tryAutoConnect()));
            EXPECT_EQ(ble->connects.last(), u"A"_s);
            EXPECT_EQ(ble->connectLimits.last(), PrinterBluetooth::silentConnectTimeout);
            EXPECT_EQ(receipt().currentId(), u"A"_s);
        } else {
            EXPECT_EQ(receipt().currentId(), u"B"_s);
            EXPECT_EQ(receipt().savedEndpoint(), bleAt(u"B"_s, u"P58-B"_s));
        }
    }
}

TEST_F(PrinterHubTest, ABlePrinterWhosePreparingFailedStaysCurrentAndIsPreparedAgainOnConnect)
{
    // Kept to be put back later, when the same device is to offer something writable.
    const auto services = ble->services;
    ble->services.clear(); // nothing writable: preparing ends without a write target
    // True although preparing failed: the result says that the device is linked and current, while
    // isReady() says whether it can print. Callers must not take one for the other.
    ASSERT_TRUE(awaitTask(receipt().connect(u"A"_s, u"P58"_s)));
    EXPECT_EQ(receipt().currentId(), u"A"_s);
    EXPECT_FALSE(receipt().isReady());
    EventLog events(receipt());

    ble->services = services;
    EXPECT_TRUE(awaitTask(receipt().connect(u"A"_s, u"P58"_s)));
    EXPECT_TRUE(receipt().isReady());
    EXPECT_EQ(ble->connects, QStringList{u"A"_s}); // the link was kept; only the services again
    EXPECT_FALSE(receipt().pendingConnect());
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen, QStringList{u"connected"_s});
}

TEST_F(PrinterHubTest, ANewerAttemptSupersedesABleConnectThatThenLetsItsDeviceGo)
{
    EventLog events(receipt());
    ble->holdConnects = true;
    auto toBle = receipt().connect(u"A"_s, u"P58"_s);
    // The BLE connect must already be waiting in the adapter, or the newer attempt would have
    // nothing to supersede.
    ASSERT_EQ(ble->heldConnects(), 1);
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    EXPECT_FALSE(receipt().connectingId());
    EXPECT_EQ(ble->disconnects, QStringList{u"A"_s}); // the newer attempt let A go

    // Emptied so that the next check can only be met by the late connect, not by the entry the
    // newer attempt left.
    ble->disconnects.clear();
    ble->releaseConnect();
    // The link did come up, yet the call gives false, because the role has moved on. The event
    // list below holds no failure for it either: a superseded attempt ends silently.
    EXPECT_FALSE(awaitTask(std::move(toBle)));
    EXPECT_EQ(ble->disconnects, QStringList{u"A"_s}); // and so did A's own late connect
    EXPECT_EQ(receipt().transportKind(), PrintTransportKind::usb);
    EXPECT_EQ(receipt().savedEndpoint(), usbAt(u"POS-80"_s));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen, QStringList{u"connected"_s});
}

TEST_F(PrinterHubTest, BothRolesOnOneBleDeviceShareItsLink)
{
    ASSERT_TRUE(awaitTask(receipt().connect(u"A"_s, u"P58"_s)));
    ASSERT_TRUE(awaitTask(label().connect(u"A"_s, u"P58"_s)));
    // The second role skips the adapter's connect and makes its own transport.
    EXPECT_EQ(ble->connects, QStringList{u"A"_s});
    // The two roles share the link but not the transport object, so replacing one role's transport
    // leaves the other role ready.
    EXPECT_NE(label().transport(), receipt().transport());
    EXPECT_TRUE(label().isReady());
    EXPECT_TRUE(receipt().isReady());

    // The label printer moves to the spooler: the device stays linked for the receipt role.
    ASSERT_TRUE(awaitTask(label().connectEndpoint(usbAt(u"POS-80"_s))));
    EXPECT_EQ(label().transportKind(), PrintTransportKind::usb);
    EXPECT_TRUE(ble->disconnects.isEmpty());
    EXPECT_TRUE(receipt().isReady());

    // Once no role holds it, dropping it lets the device go.
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    EXPECT_EQ(ble->disconnects, QStringList{u"A"_s});
}

TEST_F(PrinterHubTest, ADisconnectedBlePrinterKeepsItsNameAndSavedEndpointAndReconnectsSilently)
{
    ASSERT_TRUE(awaitTask(receipt().connect(u"A"_s, u"P58"_s)));
    EventLog events(receipt());
    QSignalSpy changes(&receipt(), &PrinterConnection::changed);

    ble->linkLost(u"B"_s); // another device: nothing changes
    EXPECT_TRUE(receipt().isReady());
    ble->linkLost(u"A"_s);
    // Read straight after linkLost(), so the drop takes effect inside that call. Only the event
    // comes in a later turn.
    EXPECT_FALSE(receipt().isReady());
    EXPECT_FALSE(receipt().currentId());
    EXPECT_EQ(receipt().currentName(), u"P58"_s);
    EXPECT_EQ(receipt().savedEndpoint(), bleAt(u"A"_s, u"P58"_s));
    // One signal covers the whole drop, and the loss of the unrelated device B added none.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen, QStringList{u"disconnected"_s});

    EXPECT_TRUE(awaitTask(receipt().tryAutoConnect()));
    EXPECT_TRUE(receipt().isReady());
    // The second entry shows a real new connect after the loss, not a link taken to be still
    // there.
    EXPECT_EQ(ble->connects, (QStringList{u"A"_s, u"A"_s}));
    EXPECT_EQ(ble->connectLimits.last(), PrinterBluetooth::silentConnectTimeout);
}

TEST_F(PrinterHubTest, SilentReconnectNeedsASavedPrinterAndAPoweredAdapter)
{
    // The last case refuses permissions and switches the adapter off on purpose: a spooler printer
    // must reconnect all the same, so those two conditions apply to BLE endpoints alone.
    const struct
    {
        const char* what;
        std::optional<PrinterEndpoint> saved;
        bool permissions;
        BleAdapterStatus status;
        bool connects;
    } cases[] = {
        {"nothing saved", std::nullopt, true, BleAdapterStatus::poweredOn, false},
        {"permissions refused", bleAt(u"A"_s), false, BleAdapterStatus::poweredOn, false},
        {"adapter off", bleAt(u"A"_s), true, BleAdapterStatus::poweredOff, false},
        {"ble saved", bleAt(u"A"_s), true, BleAdapterStatus::poweredOn, true},
        {"usb saved", usbAt(u"POS-80"_s), false, BleAdapterStatus::poweredOff, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new hub per case, so no current printer carries over and the connect count starts at
        // zero. It must come before the fakes are adjusted, since it replaces them.
        SetUp();
        if (c.saved)
            saveFor(PrinterRole::receipt, *c.saved);
        ble->permissionsGranted = c.permissions;
        ble->status = c.status;
        EXPECT_EQ(awaitTask(receipt().tryAutoConnect()), c.connects);
        EXPECT_EQ(receipt().isReady(), c.connects);
        // The && binds tighter than ?:, so this reads as (connects and BLE) ? 1 : 0. The optional
        // is dereferenced only where connects is true, and those cases have something saved.
        EXPECT_EQ(ble->connects.size(), c.connects && c.saved->kind == PrintTransportKind::ble ? 1 : 0);
    }
}

TEST_F(PrinterHubTest, SilentReconnectsInFlightAreJoined)
{
    saveFor(PrinterRole::receipt, bleAt(u"A"_s, u"P58"_s));
    ble->holdConnects = true;
    auto first = receipt().tryAutoConnect();
    // A silent reconnect may suspend before it reaches the adapter, so the test waits for the held
    // connect instead of expecting it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ble->heldConnects() == 1; }, 5000));
    ASSERT_EQ(ble->heldConnects(), 1);
    // Started while the first is held. One release then finishes both with true, and the adapter
    // has seen a single connect.
    auto second = receipt().tryAutoConnect();
    ble->releaseConnect();
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_TRUE(awaitTask(std::move(second)));
    EXPECT_EQ(ble->connects.size(), 1);
}

// --- direct connects -------------------------------------------------------------------------

TEST_F(PrinterHubTest, ACurrentReadyUsbPrinterIsConnectedAgainWithoutPreparing)
{
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    ASSERT_TRUE(receipt().isReady());
    // The same transport pointer and an unchanged number of spooler calls later show that the
    // second connect neither rebuilt nor prepared the printer.
    const PrintTransport* before = receipt().transport();
    const qsizetype spoolerCalls = spooler->calls.size();
    EventLog events(receipt());

    auto again = receipt().connectEndpoint(usbAt(u"POS-80"_s));
    // The short limit fits a call that has nothing to wait for: the printer is already current and
    // ready.
    EXPECT_TRUE(awaitTask(std::move(again), 1s));
    EXPECT_EQ(receipt().transport(), before);
    EXPECT_EQ(spooler->calls.size(), spoolerCalls);
    EXPECT_TRUE(events.seen.isEmpty()); // delivered in a later turn, not inside the call
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen, QStringList{u"connected"_s});
}

TEST_F(PrinterHubTest, ANetworkPrinterConnectInFlightIsJoinedByTheSameEndpoint)
{
    LoopbackPrinter printer;
    // No gate is set yet, so this connect runs through and makes the printer current before the
    // held probe starts.
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(tcpAt(printer.address()))));
    EXPECT_EQ(tcp->connects, 1);

    // Without a connect in flight the same endpoint probes the printer again.
    tcp->gate = std::make_shared<Latch>();
    auto probe = receipt().connectEndpoint(tcpAt(printer.address()));
    ASSERT_TRUE(receipt().pendingConnect());
    // A copy of the shared task in flight, kept to compare identities: the joining call must leave
    // this very task pending and not put a new one in its place.
    const SharedTask<bool> inFlight = *receipt().pendingConnect();
    EXPECT_EQ(tcp->connects, 2);

    auto joined = receipt().connectEndpoint(tcpAt(printer.address()));
    EXPECT_EQ(tcp->connects, 2);
    ASSERT_TRUE(receipt().pendingConnect());
    EXPECT_TRUE(*receipt().pendingConnect() == inFlight);

    // One release finishes the probe and the call that joined it, with the connect count still at
    // 2.
    tcp->gate->release();
    EXPECT_TRUE(awaitTask(std::move(probe)));
    EXPECT_TRUE(awaitTask(std::move(joined)));
    EXPECT_EQ(tcp->connects, 2);
    EXPECT_FALSE(receipt().pendingConnect());
    EXPECT_TRUE(receipt().isReady());
}

TEST_F(PrinterHubTest, AnUnreachableNetworkPrinterLeavesTheCurrentUsbPrinterCurrentAndSaved)
{
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    EventLog events(receipt());

    // Unlike a BLE connect, which drops the old printer before trying the new one, a direct
    // connect that fails must leave the working printer untouched.
    EXPECT_FALSE(awaitTask(receipt().connectEndpoint(tcpAt(closedAddress()))));
    EXPECT_EQ(receipt().currentId(), u"POS-80"_s);
    EXPECT_EQ(receipt().transportKind(), PrintTransportKind::usb);
    EXPECT_TRUE(receipt().isReady());
    EXPECT_EQ(receipt().savedEndpoint(), usbAt(u"POS-80"_s));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.seen, QStringList{u"failed tcp"_s});
}

TEST_F(PrinterHubTest, ADirectConnectReplacesTheCurrentPrinterOnlyOnceItAnswers)
{
    LoopbackPrinter printer;
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    tcp->gate = std::make_shared<Latch>();
    // Held at the gate, so the next line can check that the old printer is still in use while the
    // new one has not answered.
    auto toTcp = receipt().connectEndpoint(tcpAt(printer.address()));
    EXPECT_EQ(receipt().transportKind(), PrintTransportKind::usb);
    tcp->gate->release();
    EXPECT_TRUE(awaitTask(std::move(toTcp)));
    EXPECT_EQ(receipt().transportKind(), PrintTransportKind::tcp);
    EXPECT_EQ(receipt().savedEndpoint(), tcpAt(printer.address()));
}

TEST_F(PrinterHubTest, AFailingPreferenceStoreFailsTheConnectThatSavedAndTheNextSaveStillWorks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(u"blocker"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A store whose folder is a file: every save fails.
    struct StoreBack
    {
        QString path;
        // Runs on a failed ASSERT too, which returns early. The object is declared after the
        // temporary folder and so destroyed before it: the store has let go of that folder by the
        // time it is removed. The old path is read by the initializer, before the path is changed
        // below.
        ~StoreBack()
        {
            Prefs::closeForTests();
            Prefs::setStorePathForTests(path);
        }
    } storeBack{Prefs::storePath()};
    // The order matters: close the open store, point it elsewhere, then load again. The new path
    // lies beneath a plain file, so its folder cannot be created.
    Prefs::closeForTests();
    Prefs::setStorePathForTests(dir.filePath(u"blocker/prefs.json"_s));
    awaitTask(Prefs::init());

    // A printer that cannot be reached gives false, but a failed save is thrown to the caller. The
    // pending connect must be cleared on this path too, or later calls could join a finished one.
    EXPECT_THROW(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))), PrefsWriteError);
    EXPECT_FALSE(receipt().pendingConnect());

    // Once the store can save again, the next write runs and succeeds: the failure stayed with
    // the connect that waited for it.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    // The file becomes a folder of the same name, so the store path set above now works without
    // loading the preferences again.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"blocker"_s));
    // A different printer, so that the current and saved values checked below can only come from
    // this connect.
    EXPECT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"FAX"_s))));
    EXPECT_EQ(receipt().currentId(), u"FAX"_s);
    EXPECT_EQ(receipt().savedEndpoint(), usbAt(u"FAX"_s));
}

// --- sending ---------------------------------------------------------------------------------

TEST_F(PrinterHubTest, SendingWithNothingCurrentFailsInTheCurrentLanguageWhateverIsSaved)
{
    const std::pair<S::Kind, QString> languages[] = {{S::Kind::Zh, u"未连接蓝牙设备"_s},
                                                     {S::Kind::ZhHant, u"未連接藍牙裝置"_s},
                                                     {S::Kind::En, u"No Bluetooth device connected"_s}};
    // The empty case has to stay first, because nothing clears the saved endpoint between rounds;
    // the later cases simply overwrite it.
    const std::optional<PrinterEndpoint> saved[] = {std::nullopt, bleAt(u"A"_s), usbAt(u"POS-80"_s),
                                                    tcpAt(u"127.0.0.1:9100"_s)};
    for (const auto& s : saved) {
        if (s)
            saveFor(PrinterRole::receipt, *s);
        for (const auto& [kind, message] : languages) {
            // Set before each send, since the message is in the language current at that time.
            // Sending does not reconnect a saved printer by itself: even a saved spooler printer
            // gives this failure.
            useLanguage(kind);
            EXPECT_EQ(printFailure(receipt().send("job")), message) << (s ? s->toString() : u"none"_s).toStdString();
            EXPECT_EQ(PrinterConnection::notConnectedMessage(), message);
        }
    }
}

TEST_F(PrinterHubTest, SendsRunOneAfterAnotherAlsoWhenOneFails)
{
    ScriptedTransport* t = scriptedFor(u"POS-80"_s, PrintTransportKind::usb);
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    // From here each write waits for a releaseWrite(), which can also make it fail with a given
    // exception.
    t->holdWrites = true;

    auto one = receipt().send("1");
    auto two = receipt().send("2");
    auto three = receipt().send("3");
    // All three jobs are queued, but only the first has reached the transport.
    EXPECT_EQ(t->log, (QStringList{u"prepare"_s, u"start 1"_s}));
    // A failure that is no printing failure leaves the printer current and the queue going.
    t->releaseWrite(std::make_exception_ptr(std::runtime_error("glitch")));
    // The released write no longer counts, so a held write here is the next job's: the queue went
    // on after the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->heldWrites() == 1; }, 5000));
    EXPECT_EQ(t->log.last(), u"start 2"_s);
    t->releaseWrite();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->heldWrites() == 1; }, 5000));
    // A printing failure of a spooler printer drops it: the job after it finds nothing current.
    t->releaseWrite(std::make_exception_ptr(PrintException(u"paper out"_s)));
    // The dropped printer's transport is deleted in a later turn: read what it saw now.
    const QStringList seen = t->log;
    // Each failure belongs to the job that caused it: the first gets its own error, the second
    // succeeds and the third gets the printing failure.
    EXPECT_THROW(awaitTask(std::move(one)), std::runtime_error);
    EXPECT_NO_THROW(awaitTask(std::move(two)));
    EXPECT_EQ(printFailure(std::move(three)), u"paper out"_s);
    // Only job 2 has an "end" entry, because 1 and 3 were released with an exception.
    EXPECT_EQ(seen, (QStringList{u"prepare"_s, u"start 1"_s, u"start 2"_s, u"end 2"_s, u"start 3"_s}));
    EXPECT_FALSE(receipt().currentId());
    EXPECT_EQ(receipt().savedEndpoint(), usbAt(u"POS-80"_s));
    EXPECT_EQ(printFailure(receipt().send("4")), PrinterConnection::notConnectedMessage());
}

// A network printer that takes the first 64 KiB of a 4 MiB job and then no more, as an unplugged
// one does, behind a transport whose send limit is 2 seconds.
class UnpluggedPrinterTest : public PrinterHubTest
{
protected:
    // Has to be larger than what the socket buffers on both sides can take beyond the first 64
    // KiB. A smaller job could be handed over completely and would never run into the send limit.
    const QByteArray job = QByteArray(4 * 1024 * 1024, 'x');
    std::unique_ptr<LoopbackPrinter> printer;

    void SetUp() override
    {
        PrinterHubTest::SetUp();
        // Must follow the base SetUp(), which makes a new Tcp with the 30 second limit, and come
        // before the connect, which copies the limit into the transport.
        tcp->sendLimit = 2000ms;
        printer = std::make_unique<LoopbackPrinter>();
        printer->stopReadingAt = 64 * 1024;
    }

    struct Cut
    {
        // Stays empty if the send succeeds, which then fails the comparison with the expected
        // message.
        QString failure;
        qint64 elapsedMs = 0;
        qint64 longestGap = 0;
    };
    // Sends the job and waits for it to fail; none when it does not end in time.
    std::optional<Cut> sendUntilCut()
    {
        Heartbeat heartbeat;
        QElapsedTimer elapsed;
        elapsed.start();
        bool done = false;
        Cut cut;
        // A coroutine lambda reaches its captures through the closure object, so the closure needs
        // a name and must outlive the coroutine. Calling a temporary lambda would leave the
        // captures dangling after the first suspension.
        const auto body = [&]() -> QCoro::Task<void> {
            try {
                co_await receipt().send(job);
            } catch (const PrintException& e) {
                cut.failure = e.message();
            }
            // Reached after success and after a PrintException. Another exception skips it, so the
            // wait below runs out and the caller gets none.
            done = true;
        };
        auto sending = body();
        // Waits for the first bytes, so the heartbeat measures the stalled send and not the
        // connecting. The elapsed time does include the connecting, as its timer started earlier.
        if (!QTest::qWaitFor([&] { return printer->received() > 0; }, 5000))
            return std::nullopt;
        heartbeat.startMeasuring();
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return std::nullopt;
        cut.elapsedMs = elapsed.elapsed();
        cut.longestGap = heartbeat.longestGap();
        return cut;
    }
};

TEST_F(UnpluggedPrinterTest, TheJobFailsInTimeAndTheRetryGoesOnceOverANewConnection)
{
    for (const S::Kind language : {S::Kind::En, S::Kind::Zh}) {
        SetUp();
        // After SetUp(), which switches back to English. The expected message is built in the same
        // language a few lines below.
        useLanguage(language);
        ASSERT_TRUE(awaitTask(receipt().connectEndpoint(tcpAt(printer->address()))));

        const auto cut = sendUntilCut();
        ASSERT_TRUE(cut);
        // 2000 ms of send limit plus 1000 ms of slack for connecting and for a slow machine.
        EXPECT_LE(cut->elapsedMs, 2000 + 1000);
        // The event loop was never kept from turning for more than 50 ms, so a stalled send must
        // not block the thread.
        EXPECT_LE(cut->longestGap, 50);
        EXPECT_EQ(cut->failure, TcpPrintTransport::sendFailedMessage());

        // The printer is dropped but stays saved, so the silent reconnect probes it first.
        EXPECT_FALSE(receipt().currentId());
        EXPECT_EQ(receipt().savedEndpoint(), tcpAt(printer->address()));

        // Nothing sends the cut job again or finishes it once the printer takes bytes again.
        const int jobsAtFailure = printer->jobsWithData();
        printer->resumeReading();
        // Waits until the printer has seen the connection end. Before that, more bytes of the cut
        // job could still come in and the checks below would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer->closed.last(); }, 5000));
        EXPECT_EQ(printer->jobsWithData(), jobsAtFailure);
        EXPECT_LT(printer->jobs.last().size(), job.size());

        const qsizetype connectionsBefore = printer->jobs.size();
        // The probe opens a connection without sending data. That is why the number of connections
        // rises by 2 further down, while the number of jobs with data rises by 1.
        ASSERT_TRUE(awaitTask(receipt().tryAutoConnect()));
        awaitTask(receipt().send(job));
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer->jobs.last().size() == job.size(); }, 5000));
        // One probe, then the job over one new connection, exactly once.
        EXPECT_EQ(printer->jobs.size(), connectionsBefore + 2);
        EXPECT_EQ(printer->jobs.last(), job);
        EXPECT_EQ(printer->jobsWithData(), jobsAtFailure + 1);
    }
}

// Closed normally, the system would still deliver the megabytes it had queued for the socket
// once the printer reads again.
TEST_F(UnpluggedPrinterTest, NoMoreOfTheCutJobArrivesThanThePrinterAlreadyHeld)
{
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(tcpAt(printer->address()))));
    ASSERT_TRUE(sendUntilCut());
    // Taken before reading resumes, so the final difference is only what arrived after the cut.
    // The bound is far below the rest of the 4 MiB job, which a normal close could still deliver.
    const qint64 cutAt = printer->jobs.last().size();
    // What had reached the printer's side by then: the socket's buffer and the kernel's.
    const qint64 held = printer->stopReadingAt + printer->receiveBuffer();
    printer->resumeReading();
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer->closed.last(); }, 5000));
    EXPECT_LE(printer->jobs.last().size() - cutAt, held);
}

TEST_F(PrinterHubTest, ListingPrintersAndRunningASpoolerJobKeepTheEventLoopTurning)
{
    ASSERT_TRUE(awaitTask(receipt().connectEndpoint(usbAt(u"POS-80"_s))));
    Heartbeat heartbeat;
    heartbeat.startMeasuring();
    // Listing happens while the heartbeat is measuring, so a listing that blocked the thread would
    // show up in the longest gap.
    EXPECT_TRUE(awaitTask(hub().spooler()->listPrinters()).contains(u"POS-80"_s));

    spooler->holdWrites = true;
    bool done = false;
    const auto body = [&]() -> QCoro::Task<void> {
        co_await receipt().send(QByteArray(40000, 'x'));
        done = true;
    };
    auto job = body();
    // Counted from here, so the ten further ticks fall in the time when the spooler is holding the
    // job. That the job is not done afterwards confirms it was held all along.
    const int ticks = heartbeat.ticks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeat.ticks() >= ticks + 10; }, 5000));
    EXPECT_FALSE(done);
    spooler->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    heartbeat.stopMeasuring();
    EXPECT_LE(heartbeat.longestGap(), 50);
    // The 40000 bytes go out in pieces of at most 16384: two full ones, then the remaining 7232.
    EXPECT_EQ(spooler->pieces, (QList<qint64>{16384, 16384, 40000 - 2 * 16384}));
}

// --- scanning --------------------------------------------------------------------------------

class ScanTest : public PrinterHubTest
{
protected:
    // Only its address matters: the hub tells the owner of a scan by it.
    QObject page;
    QStringList failures;
    QList<bool> scanStates;

    void SetUp() override
    {
        PrinterHubTest::SetUp();
        // The fixture object lives on when a table test calls SetUp() again, so what the last case
        // collected has to be cleared by hand.
        failures.clear();
        scanStates.clear();
    }

    void startScan(QObject* owner)
    {
        awaitTask(
            hub().startScan([this](const QString& m) { failures << m; }, [this](bool on) { scanStates << on; }, owner));
    }
};

TEST_F(ScanTest, SignalChangesRepublishAtMostOnceASecondWhileNewDevicesAndNamesGoAtOnce)
{
    startScan(&page);
    ASSERT_TRUE(hub().isScanning());
    EXPECT_EQ(scanStates, QList<bool>{true});
    // Attached after scanning has started, so only publications caused by the hits below are
    // counted.
    QSignalSpy published(&hub(), &PrinterBluetooth::scanHitsChanged);

    // The second runs from the last publication of whatever cause. The new name at 300,000 starts
    // it again: at 1,299,999 only 999,999 microseconds have passed and the change is held back, at
    // 1,300,000 it is exactly 1,000,000 and the change goes out. That restarts it once more, so
    // 1,400,000 is too early.
    const struct
    {
        qint64 atMicros;
        const char* id;
        const char* name;
        int rssi;
        bool publishes;
    } steps[] = {
        {0, "A", "P58", -50, true}, // a new device
        {100'000, "A", "P58", -60, false}, // only the signal, within the second
        {200'000, "B", "T80", -70, true}, // another new device
        {300'000, "A", "P58-2", -60, true}, // a new name goes at once
        {1'299'999, "A", "P58-2", -40, false}, // a second after the first publication, not the last
        {1'300'000, "B", "T80", -30, true}, // a second after the last publication
        {1'400'000, "A", "P58-2", -35, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.atMicros);
        *micros = s.atMicros;
        const auto before = hub().scanHits();
        const qsizetype count = published.count();
        ble->hit(QString::fromLatin1(s.id), QString::fromUtf8(s.name), s.rssi);
        EXPECT_EQ(published.count(), count + (s.publishes ? 1 : 0));
        // A change that is held back does not show in scanHits() either, so the list and the
        // signal stay in step: readers see new values only with a publication.
        EXPECT_EQ(hub().scanHits() != before, s.publishes);
        if (s.publishes) {
            const auto& hits = *hub().scanHits();
            const auto it = std::find_if(hits.begin(), hits.end(),
                                         [&](const BleScanHit& h) { return h.deviceId == QLatin1String(s.id); });
            ASSERT_NE(it, hits.end());
            EXPECT_EQ(it->rssi, s.rssi);
            EXPECT_EQ(it->name, QString::fromUtf8(s.name));
        }
    }
    // Seven hits from two devices give two entries: a repeated hit updates its device's entry
    // instead of adding one.
    EXPECT_EQ(hub().scanHits()->size(), 2);
}

TEST_F(ScanTest, StopScanFromAnotherPageChangesNothing)
{
    startScan(&page);
    QObject stranger;
    awaitTask(hub().stopScan(&stranger));
    EXPECT_TRUE(hub().isScanning());
    EXPECT_EQ(hub().scanOwner(), &page);
    EXPECT_EQ(ble->stopScans, 0);
    ble->hit(u"A"_s, u"P58"_s);
    EXPECT_EQ(hub().scanHits()->size(), 1);

    awaitTask(hub().stopScan(&page));
    EXPECT_FALSE(hub().isScanning());
    EXPECT_FALSE(hub().scanOwner());
    EXPECT_EQ(ble->stopScans, 1);
    EXPECT_EQ(scanStates, (QList<bool>{true, false}));
    // No longer subscribed: hits go nowhere.
    ble->hit(u"B"_s, u"T80"_s);
    EXPECT_EQ(hub().scanHits()->size(), 1);
}

TEST_F(ScanTest, AnotherPageTakesOverScanningAndTheFirstCanNoLongerStopIt)
{
    startScan(&page);
    QObject next;
    QList<bool> nextStates;
    // The new page passes no failure callback, which is allowed.
    awaitTask(hub().startScan(
        {}, [&](bool on) { nextStates << on; }, &next));
    EXPECT_EQ(hub().scanOwner(), &next);
    EXPECT_EQ(nextStates, QList<bool>{true}); // already scanning: told at once
    // Taking over changes only the owner and its callbacks. The adapter goes on scanning and is
    // not started a second time.
    EXPECT_EQ(ble->startScans, 1);

    awaitTask(hub().stopScan(&page));
    EXPECT_TRUE(hub().isScanning());
    awaitTask(hub().stopScan(&next));
    EXPECT_FALSE(hub().isScanning());
    EXPECT_EQ(nextStates, (QList<bool>{true, false}));
    EXPECT_EQ(scanStates, QList<bool>{true}); // the first page heard nothing after losing it
}

TEST_F(ScanTest, AStopWaitsForTheStartBeforeItInTheQueue)
{
    ble->scanGate = std::make_shared<Latch>();
    auto starting =
        hub().startScan([this](const QString& m) { failures << m; }, [this](bool on) { scanStates << on; }, &page);
    // The start has to be inside the adapter, held by the gate, before the stop is asked for.
    // Otherwise the test would not show the queue's order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ble->startScans == 1; }, 5000));
    auto stopping = hub().stopScan(&page);
    EXPECT_EQ(ble->stopScans, 0);

    ble->scanGate->release();
    awaitTask(std::move(starting));
    awaitTask(std::move(stopping));
    EXPECT_EQ(ble->stopScans, 1);
    EXPECT_FALSE(hub().isScanning());
    // No true before it: with a stop already asked for, the start that completes late is not
    // reported as scanning.
    EXPECT_EQ(scanStates, QList<bool>{false});
}

TEST_F(ScanTest, AdapterStatusChangesEmptyTheListAndScanAgainWhenPoweredOn)
{
    startScan(&page);
    ble->hit(u"A"_s, u"P58"_s);
    ASSERT_EQ(hub().scanHits()->size(), 1);

    ble->setStatus(BleAdapterStatus::poweredOff);
    EXPECT_TRUE(hub().scanHits()->isEmpty());
    EXPECT_FALSE(hub().isScanning());
    // Powering off is reported in two ways, by a message for the user and by the scan state going
    // to false.
    EXPECT_EQ(failures, QStringList{bleAdapterStatusMessage(BleAdapterStatus::poweredOff)});
    EXPECT_EQ(scanStates, (QList<bool>{true, false}));
    ble->setStatus(BleAdapterStatus::poweredOff); // the same status again is ignored
    EXPECT_EQ(failures.size(), 1);

    ble->setStatus(BleAdapterStatus::poweredOn);
    // The page does not call startScan() again: its callbacks outlive the power cycle and hear the
    // third state. Starting takes a turn of the event loop, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanStates.size() == 3; }, 5000));
    EXPECT_TRUE(hub().isScanning());
    EXPECT_EQ(ble->startScans, 2);
    EXPECT_EQ(scanStates.last(), true);
}

TEST_F(ScanTest, ScanningThatCannotStartReportsWhy)
{
    // The last column is the status whose text must be reported, which can differ from the
    // adapter's own. Refused permissions and a refused scan both count as unauthorized, although
    // the adapter says it is powered on.
    const struct
    {
        const char* what;
        bool permissions;
        BleAdapterStatus status;
        bool startFails;
        BleAdapterStatus message;
    } cases[] = {
        {"permissions refused", false, BleAdapterStatus::poweredOn, false, BleAdapterStatus::unauthorized},
        {"adapter off", true, BleAdapterStatus::poweredOff, false, BleAdapterStatus::poweredOff},
        {"unsupported", true, BleAdapterStatus::unsupported, false, BleAdapterStatus::unsupported},
        {"scan refused", true, BleAdapterStatus::poweredOn, true, BleAdapterStatus::unauthorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ble->permissionsGranted = c.permissions;
        ble->status = c.status;
        ble->startScanFails = c.startFails;
        startScan(&page);
        EXPECT_FALSE(hub().isScanning());
        EXPECT_EQ(failures, QStringList{bleAdapterStatusMessage(c.message)});
    }
}

TEST_F(ScanTest, ABleConnectStopsScanningButKeepsTheOwnerAndTheList)
{
    startScan(&page);
    ble->hit(u"A"_s, u"P58"_s);
    // The name is left empty on purpose, so the one found below can only come from the scan list.
    ASSERT_TRUE(awaitTask(receipt().connect(u"A"_s, QString())));
    EXPECT_EQ(receipt().currentName(), u"P58"_s); // the known name from the scan
    EXPECT_FALSE(hub().isScanning());
    EXPECT_EQ(ble->stopScans, 1);
    EXPECT_EQ(scanStates, (QList<bool>{true, false}));
    // Keeping the owner and the list lets the page still show its devices, and it is still the one
    // that may stop or resume scanning.
    EXPECT_EQ(hub().scanOwner(), &page);
    EXPECT_EQ(hub().scanHits()->size(), 1);
}

TEST_F(ScanTest, AScanHitOfTheSavedPrinterConnectsItOnlyWithAutomaticReconnection)
{
    saveFor(PrinterRole::label, bleAt(u"A"_s, u"P58"_s));
    startScan(&page);
    ble->hit(u"A"_s, u"P58"_s);
    EXPECT_TRUE(ble->connects.isEmpty());

    label().enableAutoConnect();
    // The same hit as before, so the only difference is the switch. The single connect below shows
    // that the earlier hit left nothing waiting.
    ble->hit(u"A"_s, u"P58"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return label().isReady(); }, 5000));
    EXPECT_EQ(ble->connects, QStringList{u"A"_s});
    // Although no user asked for it, this connect gets the normal limit and not the shorter-path
    // silent one used by tryAutoConnect().
    EXPECT_EQ(ble->connectLimits, QList<std::chrono::milliseconds>{PrinterBluetooth::connectTimeout});
    // The endpoint was saved for the label role alone, so the other role must not pick up the
    // device.
    EXPECT_FALSE(receipt().currentId());
}

TEST_F(ScanTest, AScanHitNamesTheCurrentPrinterThatHadNoName)
{
    // Connected before any scan, so there is no list from which a name could be taken.
    ASSERT_TRUE(awaitTask(receipt().connect(u"A"_s, QString())));
    ASSERT_TRUE(receipt().currentName().isEmpty());
    startScan(&page);
    QSignalSpy changes(&receipt(), &PrinterConnection::changed);
    ble->hit(u"A"_s, u"P58"_s);
    EXPECT_EQ(receipt().currentName(), u"P58"_s);
    EXPECT_EQ(changes.count(), 1);
    // The current name changes inside the hit, but saving it is a write that finishes later, so
    // this needs a wait where the checks above do not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receipt().savedDeviceName() == u"P58"_s; }, 5000));
}

} // namespace
