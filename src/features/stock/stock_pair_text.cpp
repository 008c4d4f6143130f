/*
 * Builds a line of text with one part in another colour. SpanText receives a builder instead of
 * finished spans, so colours and language are looked up from the widget it is given.
 */
#include "features/stock/stock_pair_text.h"

#include "core/ui/theme/app_theme.h"
#include "features/stock/stock_fmt.h"

#include <QEvent>

// The options are captured by value, because the builder outlives this constructor's parameter.
StockOtherPairText::StockOtherPairText(Options o, QWidget* parent)
    : SpanText([o](const QWidget* w) { return build(w, o); }, 1, parent)
{
    setObjectName(QStringLiteral("stockOtherPairText"));
    setAccessibleName(text());
}

QList<HiSpan> StockOtherPairText::build(const QWidget* context, const Options& o)
{
    TextStyle base = AppTheme::of(context).textTheme.bodyLarge;
    base.size = o.fontSize;
    base.weight = 400;
    base.color = o.color.value_or(stockOtherThemeColor(context, o.tone));
    TextStyle hi = base;
    hi.color = o.highlightColor.value_or(stockOtherThemeColor(context, o.highlightTone));
    std::optional<QString> highlight;
    // Translated like the whole text, so that it can still be found inside it.
    if (o.highlight)
        highlight = stockOtherDisplayText(context, *o.highlight);
    return HiText::highlightSpan(stockOtherDisplayText(context, o.text), highlight, base, hi);
}

bool StockOtherPairText::event(QEvent* event)
{
    // The accessible name is a stored copy of the text and has to be renewed when the text may
    // differ.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::Show)
        setAccessibleName(text());
    return SpanText::event(event);
}
