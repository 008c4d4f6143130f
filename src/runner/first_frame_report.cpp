#include "runner/first_frame_report.h"

#include "runner/qt_engine_window.h"

#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

long long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void InstallFirstFrameReport(QtEngineWindow* window)
{
    if (qEnvironmentVariableIsEmpty("MERCAVO_REPORT_FIRST_FRAME"))
        return;
    QObject::connect(window, &QtEngineWindow::revealed, window, [window] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-frame-monotonic-ms=%lld peak-rss-kib=%lld\n",
                     static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, peakResidentKiB());
        std::fflush(stderr);
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
}
