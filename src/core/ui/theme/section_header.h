#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

// The classic look's section title: a strip with a hairline below.
class ClassicSectionHeader : public QFrame
{
    Q_OBJECT
public:
    explicit ClassicSectionHeader(const QString& title, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_ = nullptr;
};

// Draws the 1-wide top line of bottom bars over its child.
class BarTopBorder : public QWidget
{
    Q_OBJECT
public:
    explicit BarTopBorder(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    // outline-variant, else on-background, else on-surface.
    static QColor lineColor(const QWidget* context);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    QWidget* line_ = nullptr;
};
