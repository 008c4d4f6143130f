#pragma once

#include <QObject>

#include <functional>
#include <vector>

// The "after this frame" queue of the UI. A frame is one turn of the event loop: callbacks
// registered during a turn run together once the turn's events are handled. Tests drain it
// deterministically with runFrame() / settle() instead of waiting on timers.
class FrameScheduler : public QObject
{
    Q_OBJECT
public:
    static FrameScheduler& instance();

    // Runs the callback after the current frame. Callbacks added while a frame runs wait for the next.
    void addPostFrameCallback(std::function<void()> callback);
    bool hasPendingCallbacks() const { return !pending_.empty(); }

    // Runs one frame now: the callbacks queued so far, in order.
    void runFrame();
    // Processes posted events and frames until nothing is pending (bounded, for tests and shutdown).
    static void settle(int maxRounds = 50);

private:
    FrameScheduler() = default;
    void ensureScheduled();

    std::vector<std::function<void()>> pending_;
    bool scheduled_ = false;
};
