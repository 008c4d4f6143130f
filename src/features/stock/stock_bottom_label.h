#pragma once

// The full-width summary bar at the bottom of a stock list page, announced when its text changes.

#include "features/stock/stock_tone.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class StockOtherBottomLabel : public QWidget
{
    Q_OBJECT
public:
    StockOtherBottomLabel(const QString& text, double height = 48, StockOtherBarTone tone = StockOtherBarTone::primary,
                          QWidget* parent = nullptr);

    QString displayText() const;
    void setText(const QString& text);
    StockOtherBarTone tone() const { return tone_; }
    // The new tone's colours fade in over kFadeMs, as a theme change's do.
    void setTone(StockOtherBarTone tone);
    // The colours painted right now (between two tones while they fade).
    QColor background() const;
    QColor textColor() const;
    bool fading() const { return fade_.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kFadeMs = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Starts the fade from what is painted now to the tone's colours in the theme in force.
    void retarget();

    QVariantAnimation fade_;
    QColor fromBackground_, fromText_, toBackground_, toText_;
    QString text_;
    int height_;
    StockOtherBarTone tone_;
};
