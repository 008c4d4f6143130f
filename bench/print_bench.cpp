/*
 * Times two parts of the printing code: building a receipt from a fixed bill, and passing
 * Bluetooth scan hits through the printer hub. The receipt benchmark prepares its bill and options
 * once and then calls the builder repeatedly. The hub benchmark swaps the radio for a fake and the
 * clock for a counter that it advances itself, so the simulated time does not depend on the speed
 * of the machine. While hits flow, a listener on the hub checks how often the list is republished,
 * and a broken rule ends the run with an error instead of a timing.
 */
#include "bench_run.h"
#include "core/print/ble/ble_plugin.h"
#include "core/print/printer_bluetooth.h"
#include "core/print/receipt_template.h"
#include "shared/models/bill_models.h"

#include <QCoreApplication>
#include <QHash>
#include <stdexcept>

namespace {

// A goods-sale bill of 50 lines with a member, printed with every switch on and the shop QR.
PrintBillModel fiftyLineBill()
{
    JsonList goods;
    for (int i = 0; i < 50; ++i) {
        // MONEY is price times quantity, with DISCOUNT left out of it: for i = 4 the price is
        // 16.5, the quantity 2 and the amount 33.
        goods.append(JsonMap{{"GOODSNAME", QStringLiteral("商品名称%1号特价").arg(i)},
                             {"GOODSPRICE", 12.5 + i},
                             {"QTY", 1 + i % 3},
                             {"DISCOUNT", 0.95},
                             {"MONEY", (12.5 + i) * (1 + i % 3)}});
    }
    // The bill's totals are constants and are not summed from the goods lines, so changing the
    // loop above does not change them.
    return PrintBillModel(JsonMap{{"COMPANYNAME", "云店"},
                                  {"SHOPNAME", "一号店"},
                                  {"BILLNO", "XS20240305001"},
                                  {"BILLDATE", "2024-03-05 09:08:07"},
                                  {"USERNAME", "收银员甲"},
                                  {"VIPID", "7"},
                                  {"VIPCODE", "V0009"},
                                  {"VIPNAME", "李四"},
                                  {"VIPMONEY", 100.5},
                                  {"CURRINTEGRAL", 880},
                                  {"GOODSQTY", 100},
                                  {"GOODSMONEY", 2000},
                                  {"PAYMONEY", 1980},
                                  {"PAYTYPENAME", "现金"},
                                  {"SHOPTEL", "0571-88888888"},
                                  {"SHOPADDRESS", "某路1号"},
                                  {"REMARK", "谢谢"},
                                  {"GOODSLIST", goods}});
}

void receiptOfFiftyLinesWithQr(benchmark::State& state)
{
    // Bill and options are made before the loop, so the timing holds the building of the receipt
    // alone.
    const PrintBillModel bill = fiftyLineBill();
    ReceiptOptions options;
    options.payIntegral = true;
    options.shopQr = QStringLiteral("https://shop.example/vip/join?shop=1001&code=ABCDEF");
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReceipt(ReceiptMode::goodsSale, bill, options));
}
BENCHMARK(receiptOfFiftyLinesWithQr)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A radio that answers at once and emits the scan results it is handed.
class InstantBlePlugin : public BlePlugin
{
public:
    void result(const BlePluginScanResult& r) { emit scanResult(r); }

    // A QCoro task starts running when it is called, and these bodies never suspend, so each
    // operation is already finished when its call returns.
    QCoro::Task<void> startScan() override { co_return; }
    QCoro::Task<void> stopScan() override { co_return; }
    QCoro::Task<void> connectDevice(QString, std::chrono::milliseconds) override { co_return; }
    QCoro::Task<void> disconnectDevice(QString) override { co_return; }
    QCoro::Task<BleAdapterStatus> adapterState() override { co_return BleAdapterStatus::poweredOn; }
    QCoro::Task<void> requestPermissions() override { co_return; }
    QCoro::Task<QList<BleServiceInfo>> discoverServices(QString) override { co_return QList<BleServiceInfo>(); }
    QCoro::Task<std::optional<int>> requestMtu(QString, int) override { co_return std::nullopt; }
    QCoro::Task<void> writeCharacteristic(QString, QString, QString, QByteArray, bool) override { co_return; }
};

constexpr int kDevices = 50;
// With 50 devices taken in turn, each gets 200 hits, and two hits of one device lie 50 ms apart on
// the injected clock.
constexpr int kHits = 10000;
// One hit a millisecond of the injected clock: 10 seconds of scanning per run.
constexpr qint64 kMicrosPerHit = 1000;

// 10,000 scan hits of 50 printers through a fresh hub; after a device's first hit only its signal
// changes. A signal change may republish the list at most once a second per device.
void scanHitsThroughTheHub(benchmark::State& state)
{
    QList<BlePluginScanResult> results;
    for (int i = 0; i < kHits; ++i) {
        // Hit 57 belongs to device 7, whose identifier ends in 07. The signal starts at -40 and
        // drops by one per round of 50 hits down to -89, then starts over, so consecutive hits of
        // a device always differ in signal.
        const int d = i % kDevices;
        results.append({QStringLiteral("AA:BB:CC:00:00:%1").arg(d, 2, 10, QLatin1Char('0')),
                        QStringLiteral("Printer-%1").arg(d), -40 - (i / kDevices) % 50});
    }
    QString broken;
    for (auto _ : state) {
        state.PauseTiming();
        auto plugin = std::make_shared<InstantBlePlugin>();
        // The clock lambda holds its own share of the counter, so the hub can still read the time
        // after this iteration's locals are gone.
        auto micros = std::make_shared<qint64>(0);
        PrinterBluetooth::resetForTests({plugin, nullptr, [micros] { return *micros; }, {}});
        PrinterBluetooth& hub = PrinterBluetooth::instance();
        QObject page;
        // The fake answers at once, so scanning has begun when startScan returns.
        hub.startScan({}, {}, &page);
        if (!hub.isScanning()) {
            state.SkipWithError("scanning did not begin");
            break;
        }
        QHash<QString, qint64> lastPublication;
        // Names the device whose hit is being delivered. The slot below dereferences it, so it
        // must be set before a hit is emitted.
        const QString* hitting = nullptr;
        QObject::connect(&hub, &PrinterBluetooth::scanHitsChanged, &page, [&] {
            const auto seen = lastPublication.constFind(*hitting);
            // A device's first publication has no entry and passes. After that, one at 3,000 us
            // followed by one at 53,000 us is a gap of 50,000 us and breaks the one-second rule.
            // The test on broken keeps the first message.
            if (seen != lastPublication.constEnd() && *micros - *seen < 1'000'000 && broken.isEmpty())
                broken = QStringLiteral("%1 republished after %2 us").arg(*hitting).arg(*micros - *seen);
            lastPublication.insert(*hitting, *micros);
        });
        state.ResumeTiming();

        for (const BlePluginScanResult& r : results) {
            *micros += kMicrosPerHit;
            hitting = &r.deviceId;
            plugin->result(r);
        }

        state.PauseTiming();
        if (hub.scanHits()->size() != kDevices)
            broken = QStringLiteral("%1 devices listed").arg(hub.scanHits()->size());
        // The listener is cut off before the scan stops, so a change signalled while stopping is
        // not taken for a republication.
        QObject::disconnect(&hub, nullptr, &page, nullptr);
        hub.stopScan(&page);
        state.ResumeTiming();
        if (!broken.isEmpty())
            break;
    }
    if (!broken.isEmpty())
        state.SkipWithError(broken.toStdString().c_str());
    // The rate is hits times iterations over time, and the inversion turns it into seconds per
    // hit: an iteration of 20 ms gives 2 us.
    state.counters["per_hit"] =
        benchmark::Counter(kHits, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(scanHitsThroughTheHub)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAll(argc, argv);
    return 0;
}
