#pragma once

#include <QPointer>
#include <QWidget>

// A stateless split: side by side on expanded and large windows at least minWidth wide, with
// flex shares from the leading fraction; stacked otherwise.
class TwoPane : public QWidget
{
    Q_OBJECT
public:
    TwoPane(QWidget* leading, QWidget* trailing, double leadingFraction, double minWidth, QWidget* parent = nullptr);
    // The leading share in percent: nearest integer of fraction × 100, halves away from zero, 1..99.
    static int leadingFlex(double fraction);
    bool isSideBySide() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> leading_;
    QPointer<QWidget> trailing_;
    double fraction_;
    double minWidth_;
};
