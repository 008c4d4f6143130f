#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// Watches the event loop with a 10 ms timer and keeps the largest gap between two of its ticks:
// how long the loop was kept from turning, the longest frame a user would have waited for.
class FrameProbe : public QObject
{
public:
    FrameProbe()
    {
        timer_.setInterval(10);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        clock_.start();
        timer_.start();
    }

    // The longest gap so far in milliseconds, counting the one still open.
    qint64 largestGapMs() const { return std::max(largest_, clock_.elapsed()); }
    int ticks() const { return ticks_; }

private:
    void tick()
    {
        largest_ = std::max(largest_, clock_.restart());
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 largest_ = 0;
    int ticks_ = 0;
};
