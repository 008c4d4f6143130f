#pragma once

#include <QWidget>

// Touch or pointer, from the last pointer event seen anywhere in the window.
class InputMode
{
public:
    enum Value { touch, pointer };

    constexpr InputMode(Value value = pointer) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // The mode of the nearest InputModeScope; throws std::logic_error without one.
    static InputMode of(const QWidget* context);

private:
    Value value_;
};

// Wraps the application's content and publishes the input mode. It watches presses, hovers and
// pan-zoom starts without taking them from their targets.
class InputModeScope : public QWidget
{
    Q_OBJECT
public:
    explicit InputModeScope(QWidget* child = nullptr, QWidget* parent = nullptr);
    ~InputModeScope() override;
    InputMode mode() const { return mode_; }
    void setChild(QWidget* child);

signals:
    void modeChanged(InputMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateMode(InputMode mode);
    InputMode mode_ = InputMode::pointer;
};
