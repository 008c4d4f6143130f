#pragma once

#include <QComboBox>
#include <QWheelEvent>

// A drop-down that a wheel turning over it on its way down the page leaves alone: only a focused
// one takes the wheel, and the wheel gives no focus. A plain one changes its choice, and with it
// the setting it stands for, whenever the pointer passes over it while the page scrolls.
class PageCombo : public QComboBox
{
public:
    explicit PageCombo(QWidget* parent = nullptr) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (!hasFocus()) {
            event->ignore(); // the page scrolls instead
            return;
        }
        QComboBox::wheelEvent(event);
    }
};
