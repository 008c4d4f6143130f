#pragma once

// What a window went through while a change ran in a real event loop, in order: its paint passes
// and the deletion of widgets the test watches. A pass that painted only busy progress bars (their
// animation repaints them on its own clock) is not counted.
#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class WindowPaintLog : public QObject
{
public:
    explicit WindowPaintLog(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~WindowPaintLog() override { qApp->removeEventFilter(this); }

    void watchDeletion(QObject* o)
    {
        connect(o, &QObject::destroyed, this, [this] { entries.append(QStringLiteral("deleted")); });
    }
    int paintPasses() const { return int(entries.count(QStringLiteral("painted"))); }
    QStringList entries;

    // Runs `change` from inside a running event loop, as a click would, and returns once the loop
    // has handled everything it queued: the layout, the paint and the deferred deletes.
    template <typename F> static void runInEventLoop(F change)
    {
        QEventLoop loop;
        Quitter quitter(loop);
        QTimer::singleShot(0, &loop, [&] {
            change();
            // Below every priority the change's own events use.
            QCoreApplication::postEvent(&quitter, new QEvent(QEvent::User), Qt::LowEventPriority - 100);
        });
        loop.exec();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::UpdateRequest && watched == window_)
            inPass_ = false;
        if (e->type() == QEvent::Paint && !inPass_ && watched->isWidgetType() && !qobject_cast<QProgressBar*>(watched)
            && static_cast<QWidget*>(watched)->window() == window_) {
            inPass_ = true;
            entries.append(QStringLiteral("painted"));
        }
        return false;
    }

private:
    class Quitter : public QObject
    {
    public:
        explicit Quitter(QEventLoop& loop) : loop_(loop) {}
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            loop_.quit();
            return true;
        }

    private:
        QEventLoop& loop_;
    };
    QWidget* window_;
    bool inPass_ = false;
};
