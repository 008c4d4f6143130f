#pragma once

// A horizontal bar whose length shows a share (callers pass part / total × 100).

#include <QColor>
#include <QWidget>

class ProgressStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb kDefaultColor = 0xFFFF8548;
    struct Options
    {
        double value = 0;
        double height = 5;
        double maxWidth = 100;
        // The default stands for the theme's primary colour.
        QColor color = QColor::fromRgba(kDefaultColor);
    };
    explicit ProgressStrip(Options options, QWidget* parent = nullptr);

    // |value| raised to 1, then cut to maxWidth; infinite or NaN counts as 1.
    static double lengthOf(double value, double maxWidth);
    QColor barColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options options_;
};
