#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The keypad calculator's state: a chain of additions and subtractions typed key by key, with
// its live result. Keys are "0" to "9", ".", "+", "-", "清空" (clear) and "后退" (backspace).
class CalculatorEngine
{
public:
    static inline const QString kClear = QStringLiteral("清空");
    static inline const QString kBackspace = QStringLiteral("后退");

    // Applies one key; the new result (2 decimals) when the display is a complete expression.
    std::optional<QString> press(const QString& key);
    // Back to "0" on both lines, the next key starting afresh.
    void clear();

    // Whether the text is a complete expression: not empty, no leading "." or "+", no trailing
    // ".", "+" or "-".
    static bool isValid(const QString& text);
    // Left to right sum of the operands; an operand reads as its leading number (else 0).
    static QString evaluate(const QString& text);

    QString expression() const { return expression_; }
    bool replaceNext() const { return replaceNext_; }
    QString display() const { return display_; }
    QString result() const { return result_; }

private:
    QString expression_;
    bool replaceNext_ = true;
    QString display_ = QStringLiteral("0");
    QString result_ = QStringLiteral("0");
};

// Owns the engine a page keeps for its lifetime; views redraw on `changed`.
class CalculatorController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    CalculatorEngine& engine() { return engine_; }
    const CalculatorEngine& engine() const { return engine_; }
    // Resets the engine and tells the views; the result callback is not called.
    void clear();

signals:
    void changed();

private:
    CalculatorEngine engine_;
};
