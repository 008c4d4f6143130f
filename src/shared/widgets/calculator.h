#pragma once

#include "shared/widgets/calculator_engine.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <limits>
#include <optional>

class QKeyEvent;
class QLabel;
class PaintedButton;

// The keypad calculator: a display card over a four-row keypad, driven by a controller's engine.
// Every key that leaves a complete expression reports the result; every key is announced to
// screen readers. Physical keys count only in pointer input mode and while enabled.
class Calculator : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Opaque white stands for the theme's surface colour.
        QColor background = Qt::white;
        bool keyboardEnabled = true;
        double maxWidth = std::numeric_limits<double>::infinity();
        QMargins insets = QMargins(16, 16, 16, 16);
        double keyRowHeight = 72;
        double displayMinHeight = 100;
    };

    Calculator(CalculatorController* controller, std::function<void(const QString&)> onResult, Options options,
               QWidget* parent = nullptr);

    // Moves to another controller's engine (the old one is no longer heard).
    void setController(CalculatorController* controller);
    void setKeyboardEnabled(bool enabled);

    // What a screen reader says for a key and for an expression, in the current language.
    static QString keySemanticsLabel(const QString& key);
    static QString spokenExpression(const QString& expression);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    void press(const QString& key);
    // Takes the keys once shown, unless a text field holds them: a cashier types an amount
    // without first clicking a key.
    void claimKeyboardLater();
    std::optional<QString> keyboardKey(const QKeyEvent* event) const;
    bool pointerMode() const;
    PaintedButton* key(const QString& key);
    void changed();
    void retranslate();
    void applyTheme();
    void layoutContent();

    QPointer<CalculatorController> controller_;
    std::function<void(const QString&)> onResult_;
    Options options_;
    QWidget* display_ = nullptr;
    QLabel* expression_ = nullptr;
    QLabel* result_ = nullptr;
    QWidget* keypad_ = nullptr;
    QList<std::pair<QString, PaintedButton*>> keys_;
};
