#include "runner/first_frame_report.h"

#include "runner/qt_engine_window.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

// Kept out of line: the instruction count of start-up is cut where it is first called.
[[gnu::noinline]] long long peakResidentKiB()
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

// The first frame is the one the user sees: the first paint in the window once it shows,
// reported at the end of that turn, when the whole window has been drawn. Whichever widget Qt
// paints first (an opaque page covers the ones beneath), it passes the application's filter.
class FirstFrameReport : public QObject
{
public:
    explicit FirstFrameReport(QtEngineWindow* window) : QObject(window), window_(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && window_->isVisible()
            && static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-frame-monotonic-ms=%lld peak-rss-kib=%lld\n",
                     static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, peakResidentKiB());
        std::fflush(stderr);
        // A picture of that frame, to hold two builds' first screens side by side.
        const QString grabTo = qEnvironmentVariable("MERCAVO_FIRST_FRAME_GRAB");
        if (!grabTo.isEmpty())
            window_->grab().save(grabTo);
        // Closed in this turn: an animation frame due by now (under a profiler every timer is
        // late) is not the start any more.
        window_->close();
    }

    QtEngineWindow* window_;
};

} // namespace

void InstallFirstFrameReport(QtEngineWindow* window)
{
    if (qEnvironmentVariableIsEmpty("MERCAVO_REPORT_FIRST_FRAME"))
        return;
    new FirstFrameReport(window);
}
