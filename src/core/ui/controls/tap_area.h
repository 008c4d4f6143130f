#pragma once

#include <QWidget>
#include <functional>

// A tap anywhere on the widget runs the action, in a later turn: the action may rebuild the widget.
// Cards derive from it or sit in one; the options cover what some of them add to the plain tap.
class TapArea : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Return, Enter and Space on the focused area tap it too.
        bool keys = false;
        // Only a release that ends a left press on the area counts; isPressed() holds meanwhile and the
        // area repaints as it changes, for cards that draw a pressed look.
        bool pressedLook = false;
        // The action runs inside the release or key press, for callers that need its outcome at once.
        bool immediate = false;
    };

    explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr);
    TapArea(std::function<void()> onTap, Options options, QWidget* parent = nullptr);

    bool hasTap() const { return bool(onTap_); }
    // Taps it as a click would (a screen reader's press).
    void activate()
    {
        if (onTap_)
            tap();
    }
    bool isPressed() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void tap();
    void setPressed(bool on);

    std::function<void()> onTap_;
    Options options_;
    bool pressed_ = false;
};
