#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// One call in a later turn of the event loop, however often it is asked for before that turn: work
// that must not run inside a resize or a layout, and need run only once for all that asked. It lives
// in the object that asks (its context): a context gone before the turn runs nothing.
class QueuedOnce
{
public:
    template <class Run> void ask(QObject* context, Run run)
    {
        if (queued_)
            return;
        queued_ = true;
        QMetaObject::invokeMethod(
            context,
            [this, run = std::move(run)]() mutable {
                queued_ = false;
                run();
            },
            Qt::QueuedConnection);
    }
    bool queued() const { return queued_; }

private:
    bool queued_ = false;
};
