#pragma once

#include <QWidget>
#include <functional>

// A tap anywhere on the widget runs the action, in a later turn: the action may rebuild the widget.
class PosTapArea : public QWidget
{
public:
    explicit PosTapArea(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};
