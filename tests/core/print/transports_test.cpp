/*
 * Checks how a print job reaches a printer over the network, Bluetooth and the Windows spooler,
 * and how the choice of printer is saved. The transports share one pattern: prepare makes a
 * transport ready, write sends a job, and a write without a successful prepare fails with a
 * message for the user. Fakes stand at the far end and record what arrives, so the tests compare
 * exact bytes, slice sizes and call order. Tests that compare fixed English text select that
 * language first and put Chinese back at the end, as the setting is shared.
 */
#include "core/print/ble/ble_print_transport.h"
#include "core/print/print_exception.h"
#include "core/print/printer_role.h"
#include "core/print/transport/tcp_address.h"
#include "core/print/transport/tcp_print_transport.h"
#include "core/print/windows/usb_print_transport.h"
#include "core/utils/latch.h"
#include "print_test_support.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono;

namespace {

// A missing port becomes 9100. An IPv6 address without brackets is taken whole, so in
// "fe80::1:9100" the 9100 is part of the address and the result is "[fe80::1:9100]:9100". Ports
// run from 1 to 65535, and spaces around the text are dropped while spaces inside it are refused.
TEST(TcpAddress, Grammar)
{
    const struct
    {
        const char* text;
        // No value means that parse must refuse the text.
        std::optional<QString> address;
    } cases[] = {
        {"192.168.1.20", u"192.168.1.20:9100"_s},
        {" printer_1.shop-a:9101 ", u"printer_1.shop-a:9101"_s},
        {"[fe80::1]", u"[fe80::1]:9100"_s},
        {"[fe80::1]:515", u"[fe80::1]:515"_s},
        {"fe80::1:9100", u"[fe80::1:9100]:9100"_s},
        {"[fe80::1%eth0]:9100", u"[fe80::1%eth0]:9100"_s},
        {"fe80::1%2", u"[fe80::1%2]:9100"_s},
        {"[fe80::1%]", std::nullopt},
        {"[fe80::1%eth 0]", std::nullopt},
        {"[fe80:::1%eth0]", std::nullopt},
        {"host:65535", u"host:65535"_s},
        {"host-", std::nullopt},
        {".host", std::nullopt},
        {"[fe80::1]x", std::nullopt},
        {"[fe80::1", std::nullopt},
        {"[printer]:80", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:123456", std::nullopt},
        {"host:12a", std::nullopt},
        {"host:", std::nullopt},
        {"", std::nullopt},
        {"a b", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = TcpAddress::parse(QString::fromUtf8(c.text));
        // ASSERT, because the address is read from both sides below and a mismatch would read an
        // empty optional.
        ASSERT_EQ(parsed.has_value(), c.address.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->address(), *c.address);
        }
    }
    EXPECT_EQ(TcpAddress::parse(u"a:1"_s), (TcpAddress{u"a"_s, 1}));
}

// prepare opens a connection of its own and sends nothing on it, so the printer sees an empty job
// before the first real one.
TEST(TcpPrintTransport, LoopbackPrinterGetsTheExactBytesOverOneConnectionPerWrite)
{
    LoopbackPrinter printer;
    TcpPrintTransport t(u"127.0.0.1"_s, printer.port());
    awaitTask(t.prepare());
    ASSERT_TRUE(t.isReady());
    // The bytes run through all 256 values, zero included, so text handling or a lost piece would
    // show. For example byte 37 is 259, stored as 3.
    QByteArray job(70000, '\0');
    for (int i = 0; i < job.size(); ++i)
        job[i] = char(i * 7);
    awaitTask(t.write(job));
    awaitTask(t.write("second"));
    // Lets the event loop turn a little longer, so that the printer's side can take in the end of
    // the last connection.
    spin(milliseconds(100));
    ASSERT_EQ(printer.jobs.size(), 3); // the probe, then one connection per write
    EXPECT_EQ(printer.jobs[0], QByteArray());
    EXPECT_EQ(printer.jobs[1], job);
    EXPECT_EQ(printer.jobs[2], "second");
}

TEST(TcpPrintTransport, StaleOrUnpreparedTransportsDoNotBecomeReady)
{
    useLanguage(S::Kind::En);
    LoopbackPrinter printer;
    TcpPrintTransport stale(u"127.0.0.1"_s, printer.port());
    // The function given to prepare says whether its result is still wanted. Here it says no, so
    // the transport stays unready although the printer can be reached.
    awaitTask(stale.prepare([] { return false; }));
    EXPECT_FALSE(stale.isReady());
    EXPECT_EQ(printFailure(stale.write("x")), "No network printer selected");
    EXPECT_THROW(TcpPrintTransport::fromAddress(u"bad host"_s), PrintException);
    useLanguage(S::Kind::Zh);
}

TEST(TcpPrintTransport, RefusedPortFailsAtOnceAfterThreeAttemptsAndTwoPauses)
{
    useLanguage(S::Kind::En);
    // Listening on port 0 makes the system pick a free port. The server is gone at the end of the
    // block, so a connection to that port is then refused.
    int port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    LoopbackPrinter printer;
    QList<qint64> starts;
    QElapsedTimer clock;
    clock.start();
    bool refuse = false;
    // The connect function is replaced by one that notes when each attempt starts and can be
    // switched to the closed port. It holds references to locals of this test, which are declared
    // before the transport and so outlive it.
    auto transport =
        TcpPrintTransport::fromAddress(u"127.0.0.1:"_s + QString::number(printer.port()),
                                       [&](QString host, int p, milliseconds limit) -> QCoro::Task<TcpSocketPtr> {
                                           starts << clock.elapsed();
                                           return TcpPrintTransport::platformConnect(host, refuse ? port : p, limit);
                                       });
    transport->connectTimeout = seconds(8);
    // A refusal ends its attempt at once: only the pauses between attempts may cost time.
    const qint64 bound = transport->connectTimeout.count() / 4;
    EXPECT_EQ(printFailure(transport->prepare()), "<no failure>");
    refuse = true;
    // Drops the attempt made by prepare, so that the count below covers the write alone.
    starts.clear();
    QElapsedTimer call;
    call.start();
    // With a limit of 8 s per connect the bound is 2 s. Three refusals and two pauses must fit
    // into it, which fails if a refused attempt waits for its limit.
    EXPECT_EQ(printFailure(transport->write("x")),
              "Send failed. Check that the network printer is on and on the same network");
    EXPECT_LT(call.elapsed(), bound);
    // ASSERT, because the starts are read by index below.
    ASSERT_EQ(starts.size(), 3);
    // The pause is a coarse timer, which Qt may fire up to 5 % early.
    const qint64 pause = transport->retryDelay.count() * 95 / 100;
    // Measured from start to start, so the time of the refused connect is included; that can only
    // make the gap longer, and a lower bound still holds.
    EXPECT_GE(starts[1] - starts[0], pause);
    EXPECT_GE(starts[2] - starts[1], pause);

    starts.clear();
    call.restart();
    EXPECT_EQ(printFailure(transport->prepare()), TcpPrintTransport::unreachableMessage());
    EXPECT_LT(call.elapsed(), bound);
    // prepare tries once where write tries three times, so a printer that is off is reported
    // without any pause.
    EXPECT_EQ(starts.size(), 1);
    useLanguage(S::Kind::Zh);
}

TEST(TcpPrintTransport, ConnectThatNeverAnswersIsAbandonedWithoutRetry)
{
    int calls = 0;
    // The printer answers only after the checks, long after the limit.
    auto answer = std::make_shared<Latch>();
    bool answered = false;
    // The call is counted in the outer lambda, which is not a coroutine itself. The inner
    // coroutine gets the latch and the flag as parameters, which are kept in its frame; captures
    // would be lost with the temporary lambda while the coroutine still waits.
    TcpPrintTransport t(u"printer"_s, 9100, [&](QString, int, milliseconds) -> QCoro::Task<TcpSocketPtr> {
        ++calls;
        return [](std::shared_ptr<Latch> gate, bool& done) -> QCoro::Task<TcpSocketPtr> {
            co_await gate->wait();
            done = true;
            co_return TcpSocketPtr(new QTcpSocket);
        }(answer, answered);
    });
    t.connectTimeout = milliseconds(50);
    // A connect that runs into its 50 ms limit gives the same message as a refused one.
    EXPECT_EQ(printFailure(t.prepare()), TcpPrintTransport::unreachableMessage());
    EXPECT_EQ(calls, 1);
    // The abandoned connect still ends when the answer comes: nothing is left waiting on it.
    answer->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
    EXPECT_EQ(calls, 1);
}

BleCharInfo writable(const char* uuid)
{
    return {QString::fromUtf8(uuid), true, false};
}

// Generic services are skipped in all the forms used here: "1800", the eight-digit "00001801" and
// the full UUID in upper case. Of the services left the last one counts, and in it the last
// characteristic that qualifies: bef9 has its flags the other way round, so bef8 is taken.
TEST(BlePrintTransport, PicksTheLastWritableCharacteristicOutsideGenericServices)
{
    const QList<BleServiceInfo> services{
        {u"1800"_s, {writable("2a00")}},
        {u"0000ff00-0000-1000-8000-00805f9b34fb"_s, {writable("ff01"), writable("ff02")}},
        {u"e7810a71-73ae-499d-8c15-faa9aef0c3f2"_s, {writable("bef8"), {u"bef9"_s, false, true}}},
        {u"00001801"_s, {writable("2a05")}},
        {u"00001801-0000-1000-8000-00805F9B34FB"_s, {writable("2a06")}},
    };
    const auto target = pickWriteCharacteristic(services);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->toString(), "BleWriteTarget(e7810a71-73ae-499d-8c15-faa9aef0c3f2/bef8, withoutResponse: false)");
    EXPECT_EQ(pickWriteCharacteristic({services[1]})->characteristicUuid, "ff02");
    // Without a characteristic that qualifies the result is empty, even though the service itself
    // is not generic.
    EXPECT_FALSE(pickWriteCharacteristic({{u"ff00"_s, {{u"ff03"_s, false, true}}}}));
}

TEST(BlePrintTransport, WritesInSlicesOf146AndFailsWithTheUsersMessage)
{
    useLanguage(S::Kind::En);
    auto plugin = std::make_shared<FakeBlePlugin>();
    auto adapter = std::make_shared<BleAdapter>(plugin);
    plugin->services = {{u"ff00"_s, {writable("ff02")}}};
    BlePrintTransport t(adapter, u"AA:BB"_s);
    // Before prepare there is no characteristic to write to, so the message is about the device
    // and not about sending.
    EXPECT_EQ(printFailure(t.write("x")), "This Bluetooth device does not support writing data");
    awaitTask(t.prepare());
    EXPECT_TRUE(t.isReady());
    awaitTask(t.write(QByteArray(300, 'z')));
    // 300 bytes make two full slices of 146 and a rest of 8.
    ASSERT_EQ(plugin->writes.size(), 3);
    EXPECT_EQ(plugin->writes[0].size(), 146);
    EXPECT_EQ(plugin->writes[1].size(), 146);
    EXPECT_EQ(plugin->writes[2].size(), 8);

    plugin->writes.clear();
    // Counted from 0: the first slice goes through and is recorded, the second one fails.
    plugin->failWriteAt = 1;
    EXPECT_EQ(printFailure(t.write(QByteArray(300, 'z'))), "Failed to send data");
    EXPECT_EQ(plugin->writes.size(), 1); // the remaining slices are not sent
    useLanguage(S::Kind::Zh);
}

TEST(BlePrintTransport, ChunkSizeFollowsTheNegotiatedMtuAndStaleDiscoveryChangesNothing)
{
    // The chunk is the MTU less 3 bytes, but at most 146: 185 would allow 182 and is cut to 146,
    // 100 gives 97 and 23 gives 20. Without an MTU, or when asking for it fails, it is 20, even if
    // the plugin holds 512.
    const struct
    {
        std::optional<int> mtu;
        bool fails;
        int chunk;
    } cases[] = {{185, false, 146}, {100, false, 97}, {23, false, 20}, {std::nullopt, false, 20}, {512, true, 20}};
    for (const auto& c : cases) {
        auto plugin = std::make_shared<FakeBlePlugin>();
        plugin->mtu = c.mtu;
        plugin->mtuFails = c.fails;
        BlePrintTransport t(std::make_shared<BleAdapter>(plugin), u"id"_s, true);
        awaitTask(t.prepare());
        EXPECT_EQ(t.chunkSize(), c.chunk) << c.mtu.value_or(-1) << c.fails;
        // The plugin offers no services here, so the transport stops at this stage; the chunk size
        // was settled all the same.
        EXPECT_EQ(t.stage(), PrinterStage::services); // no writable characteristic
        EXPECT_FALSE(t.isReady());
    }
    auto plugin = std::make_shared<FakeBlePlugin>();
    plugin->services = {{u"ff00"_s, {writable("ff02")}}};
    BlePrintTransport t(std::make_shared<BleAdapter>(plugin), u"id"_s);
    // A discovery that is no longer wanted leaves no trace: the stage stays at the connection and
    // no target is kept, although ff02 was there to be found.
    awaitTask(t.prepare([] { return false; }));
    EXPECT_EQ(t.stage(), PrinterStage::connection);
    EXPECT_FALSE(t.writeTarget());
}

// A device whose name is blank is no hit. Otherwise the name is trimmed, and a missing signal
// strength counts as 0.
TEST(BleAdapter, ScanHitsAndSwallowedFailures)
{
    EXPECT_FALSE(BleAdapter::hitFrom({u"a"_s, u"  "_s, -40}));
    EXPECT_EQ(BleAdapter::hitFrom({u"a"_s, u" P58 "_s, std::nullopt})->toString(), "BleScanHit(a, P58, 0)");
    auto plugin = std::make_shared<FakeBlePlugin>();
    BleAdapter adapter(plugin);
    awaitTask(adapter.stopScan());
    EXPECT_EQ(awaitTask(adapter.adapterStatus()), BleAdapterStatus::unknown);
    // A short UUID is trimmed, put in lower case, filled up to eight digits and completed with the
    // Bluetooth base UUID, so the different spellings can be compared.
    EXPECT_EQ(normalizeBleUuid(u" 18AB "_s), "000018ab-0000-1000-8000-00805f9b34fb");
}

TEST(Win32Spooler, RawJobsGoInPiecesAndVirtualPrintersAreHidden)
{
    auto fake = std::make_shared<FakeSpooler>();
    auto spooler = std::make_shared<Win32Spooler>(fake);
    awaitTask(spooler->sendRaw(u"POS-80"_s, QByteArray(40000, 'x')));
    // 40000 bytes are two pieces of 16384 and a rest of 7232.
    EXPECT_EQ(fake->pieces, (QList<qint64>{16384, 16384, 7232}));
    EXPECT_EQ(
        fake->calls,
        (QStringList{u"open"_s, u"startDoc Mercavo RAW"_s, u"startPage"_s, u"endPage"_s, u"endDoc"_s, u"close"_s}));
    fake->pieces.clear();
    // An empty job succeeds without a single piece being written.
    awaitTask(spooler->sendRaw(u"POS-80"_s, QByteArray()));
    EXPECT_TRUE(fake->pieces.isEmpty());
    EXPECT_EQ(awaitTask(spooler->listPrinters()), QStringList{u"POS-80"_s});
    // Case does not matter, and a word such as OneNote may stand anywhere in the name. "Fax" has
    // to be the whole name, so a printer called "Fax 2" stays in the list.
    for (const char* name : {"microsoft xps document writer", "Fax", "My ONENOTE printer"})
        EXPECT_TRUE(Win32Spooler::isVirtualPrinter(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(Win32Spooler::isVirtualPrinter(u"Fax 2"_s));
}

TEST(Win32Spooler, UnknownPrinterAndUnpreparedTransportGiveTheirMessages)
{
    useLanguage(S::Kind::En);
    auto fake = std::make_shared<FakeSpooler>();
    auto spooler = std::make_shared<Win32Spooler>(fake);
    UsbPrintTransport missing(spooler, u"Gone"_s);
    EXPECT_EQ(printFailure(missing.write("x")), "No USB printer selected");
    EXPECT_EQ(printFailure(missing.prepare()), Win32Spooler::notFoundMessage());
    SpoolJobGuard guard;
    // The result carries the service's error number next to the status, so both have to match.
    EXPECT_EQ(runRawJob(*fake, u"Gone"_s, "x", guard), (SpoolResult{SpoolStatus::notFound, 1801}));
    UsbPrintTransport ok(spooler, u"POS-80"_s);
    awaitTask(ok.prepare());
    EXPECT_TRUE(ok.isReady());
    useLanguage(S::Kind::Zh);
}

TEST(Win32Spooler, AJobPastItsLimitIsAbortedSoARetryPrintsOnce)
{
    auto fake = std::make_shared<FakeSpooler>();
    auto spooler = std::make_shared<Win32Spooler>(fake);
    spooler->sendLimit = milliseconds(100);
    fake->holdWrites = true;
    // The job is still held in its first write when the limit ends it, so the failure is reported
    // before the service has answered.
    EXPECT_EQ(printFailure(spooler->sendRaw(u"POS-80"_s, QByteArray(40000, 'x'))), Win32Spooler::sendFailedMessage());
    // Released only after the failure was reported. The worker then finds its job given up and has
    // to abort it; finishing it would print the receipt a second time after the retry.
    fake->release();
    spin(milliseconds(300));
    {
        // The worker thread writes these lists, so they are read under the mutex. The block ends
        // before the retry, which needs the fake again.
        std::lock_guard lock(fake->m);
        EXPECT_FALSE(fake->calls.contains(u"endDoc"_s));
        EXPECT_TRUE(fake->calls.contains(u"abort"_s));
        EXPECT_EQ(fake->pieces.size(), 1); // the held piece only; the rest was never sent
        fake->calls.clear();
    }
    awaitTask(spooler->sendRaw(u"POS-80"_s, "retry"));
    // The list was cleared above, so the one endDoc belongs to the retry.
    EXPECT_EQ(fake->calls.count(u"endDoc"_s), 1);
}

class PrinterRoleTest : public PrefsFixture
{};

TEST_F(PrinterRoleTest, SavedEndpointsAndSources)
{
    const PrinterRole role = PrinterRole::receipt;
    EXPECT_FALSE(role.savedEndpoint());
    // With nothing saved the kind is Bluetooth.
    EXPECT_EQ(role.savedKind(), PrintTransportKind::ble);
    EXPECT_FALSE(role.lastSource());

    awaitTask(role.saveEndpoint({PrintTransportKind::tcp, u"10.0.0.5:9100"_s, u"10.0.0.5:9100"_s}));
    EXPECT_EQ(Prefs::string(u"printer.receipt.transport"_s), "tcp");
    awaitTask(role.saveEndpoint({PrintTransportKind::ble, u"AA:BB"_s, u""_s}));
    // Bluetooth is stored as a missing transport key, so saving such an endpoint has to remove the
    // "tcp" left by the one before. Otherwise the Bluetooth address would be read back as a
    // network printer.
    EXPECT_FALSE(Prefs::containsKey(u"printer.receipt.transport"_s));
    EXPECT_EQ(role.savedEndpoint(), (PrinterEndpoint{PrintTransportKind::ble, u"AA:BB"_s, u""_s}));

    awaitTask(role.rememberSource(PrintTransportKind::usb));
    awaitTask(role.clearSaved());
    EXPECT_FALSE(role.savedEndpoint());
    // Forgetting the printer keeps the last source.
    EXPECT_EQ(role.lastSource(), PrintTransportKind::usb);
    // The roles have separate keys: what was remembered for receipts does not show up for labels.
    EXPECT_FALSE(PrinterRole(PrinterRole::label).lastSource());

    awaitTask(Prefs::setString(u"printer.label.deviceId"_s, u""_s));
    // "serial" is not a known kind. Reading it must not fail: the saved kind falls back to
    // Bluetooth, and the last source to none.
    awaitTask(Prefs::setString(u"printer.label.transport"_s, u"serial"_s));
    awaitTask(Prefs::setString(u"printer.label.source"_s, u"serial"_s));
    const PrinterRole label = PrinterRole::label;
    EXPECT_FALSE(label.savedEndpoint());
    EXPECT_EQ(label.savedKind(), PrintTransportKind::ble);
    EXPECT_FALSE(label.lastSource());
    useLanguage(S::Kind::En);
    EXPECT_EQ(label.preparingMessage(), "Label printer is getting ready...");
}

} // namespace
