#pragma once

#include <QObject>
#include <chrono>
#include <qcoro/qcorotask.h>

// A one-shot gate a coroutine waits on: opened once, by a call or by the first of the signals
// tied to it. Opening it before anyone waits is not lost.
class Latch : public QObject
{
    Q_OBJECT
public:
    bool isReleased() const { return released_; }
    void release();

    // Opens the latch on the sender's signal; the signal's arguments are dropped.
    template <typename Sender, typename Signal> void releaseOn(const Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, this, &Latch::release);
    }

    // Resumes once the latch is open, or when `limit` passes first; true when it opened.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit);
    QCoro::Task<void> wait();

signals:
    void released();

private:
    bool released_ = false;
};
