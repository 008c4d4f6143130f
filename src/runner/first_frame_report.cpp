#include "runner/first_frame_report.h"

#include "runner/qt_engine_window.h"

#include <QEvent>
#include <QFile>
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

// The first frame is the one the user sees: the content's first paint once the window shows,
// reported at the end of that turn, when the whole window has been drawn.
class FirstFrameReport : public QObject
{
public:
    FirstFrameReport(QtEngineWindow* window, QWidget* content) : QObject(window), window_(window)
    {
        content->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && window_->isVisible() && !seen_) {
            seen_ = true;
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
        QTimer::singleShot(0, window_, [window = window_] { window->close(); });
    }

    QtEngineWindow* window_;
    bool seen_ = false;
};

} // namespace

void InstallFirstFrameReport(QtEngineWindow* window)
{
    if (qEnvironmentVariableIsEmpty("MERCAVO_REPORT_FIRST_FRAME"))
        return;
    QWidget* content = window->findChild<QWidget*>(QStringLiteral("engineView"));
    new FirstFrameReport(window, content ? content : static_cast<QWidget*>(window));
}
