// Compressing a 4000 × 3000 photo for upload off the UI thread, while the UI event loop keeps
// turning: reports the time per compression and the longest gap between two timer ticks.

#include "bench_run.h"
#include "core/platform/photo_work.h"
#include "core/platform/server_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTimer>

namespace {

QByteArray photo()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. The random blue channel is noise, which
    // keeps the JPEG from shrinking as far as smooth gradients would.
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 7 + y / 11) & 0xFF, (x * y / 97) & 0xFF, random.bounded(256));
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return out;
}

void CompressOffTheUiThread(benchmark::State& state)
{
    const QByteArray bytes = photo();
    // Starts at zero for each repetition and keeps the largest gap seen in it.
    qint64 worstGapMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        tick.setInterval(5);
        // restart() returns the milliseconds since the previous tick and starts counting again. A
        // free event loop gives about 5; if something held this thread for 40 ms, the late tick
        // would record about 40.
        QObject::connect(&tick, &QTimer::timeout, [&] { worstGapMs = std::max(worstGapMs, sinceTick.restart()); });
        tick.start();
        QByteArray result;
        auto task = [&]() -> QCoro::Task<void> {
            result = co_await PhotoWork::run(&ServerImage::compress, bytes);
            loop.quit();
        }();
        loop.exec();
        benchmark::DoNotOptimize(result);
    }
    state.counters["worst_ui_gap_ms"] = double(worstGapMs);
}
// Each of the seven repetitions makes the photo again outside the timed loop and compresses it
// once; only the aggregates over them are printed.
BENCHMARK(CompressOffTheUiThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runAll(argc, argv);
    // The figures are only reported: no budget decides the exit code.
    return 0;
}
