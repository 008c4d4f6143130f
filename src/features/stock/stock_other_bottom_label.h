#pragma once

// The full-width summary bar at the bottom of a stock list page, announced when its text changes.

#include "features/stock/stock_other_tone.h"

#include <QWidget>

class StockOtherBottomLabel : public QWidget
{
    Q_OBJECT
public:
    StockOtherBottomLabel(const QString& text, double height = 48,
                          StockOtherBarTone tone = StockOtherBarTone::primary, QWidget* parent = nullptr);

    QString displayText() const;
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int height_;
    StockOtherBarTone tone_;
};
