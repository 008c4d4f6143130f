#pragma once

// Where a window is painted: each paint event's region, in the window's coordinates. The dashboard
// tests and its bench use it to show that a change repaints only the part that changed.
#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->window() == window_) {
                const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
                painted += QRect(w->mapTo(window_, r.topLeft()), r.size());
            }
        }
        return false;
    }

private:
    QWidget* window_;
};
