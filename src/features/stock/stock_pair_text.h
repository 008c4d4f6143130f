#pragma once

// One line "label + value" of the stock reports with the label (or the value) in another colour;
// both texts are shown in the current language.

#include "features/reports/widgets/hi_text.h"
#include "features/stock/stock_tone.h"

#include <optional>

class StockOtherPairText : public SpanText
{
    Q_OBJECT
public:
    struct Options
    {
        QString text;
        std::optional<QString> highlight;
        double fontSize = 14;
        std::optional<QColor> color;
        std::optional<QColor> highlightColor;
        StockOtherTone tone = StockOtherTone::muted;
        StockOtherTone highlightTone = StockOtherTone::strong;
    };
    explicit StockOtherPairText(Options options, QWidget* parent = nullptr);

    static QList<HiSpan> build(const QWidget* context, const Options& options);

protected:
    bool event(QEvent* event) override;
};
