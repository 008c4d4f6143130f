/*
 * Builds the text widgets and the picture-and-lines row of report cells, plus short date and name
 * strings. The two text classes hand SpanText a function that makes their spans from a widget, so
 * tone colours are looked up each time it runs and not fixed at construction. The row picks one of
 * two arrangements in its constructor: a layout for large text, or a fixed height with the lines
 * placed by hand on each resize.
 */
#include "features/reports/widgets/report_texts.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"

#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

ReportsAText::ReportsAText(const QString& text, const ReportTextStyle& style, QWidget* parent)
    : SpanText(
        [text, style](const QWidget* w) {
            // No spans for an empty text, in step with the zero size fixed in the constructor
            // body.
            if (text.isEmpty())
                return QList<HiSpan>();
            return QList<HiSpan>{{text, ReportToneStyle::resolve(w, style), false}};
        },
        0, parent)
{
    setObjectName(u"reportsAText"_s);
    if (text.isEmpty())
        setFixedSize(0, 0);
}

ReportsHiText::ReportsHiText(Options o, QWidget* parent)
    : SpanText([o](const QWidget* w) { return build(w, o); }, o.maxLines, parent)
{
    setObjectName(u"reportsHiText"_s);
}

QList<HiSpan> ReportsHiText::build(const QWidget* context, const Options& o)
{
    const TextStyle base = ReportToneStyle::resolve(context, o.style);
    // The highlight differs from the base in colour alone, so size and weight stay even along the
    // line.
    TextStyle hi = base;
    hi.color = o.color.value_or(ReportToneStyle::colorOf(context, o.tone));
    return HiText::highlightSpan(o.text, o.highlight, base, hi);
}

ReportsAImageLines::ReportsAImageLines(Options o, QWidget* parent) : QWidget(parent), options_(o)
{
    setObjectName(u"reportsAImageLines"_s);
    const int side = int(o.imageSize);
    if (o.image) {
        o.image->setParent(this);
        o.image->setFixedSize(side, side);
        o.image->move(0, 0);
    }
    lines_ = new QWidget(this);
    // The cast gives the braced list a single element type; a line left null is skipped here and
    // in both arrangements.
    for (QWidget* w : {o.top, static_cast<QWidget*>(o.middle), o.bottom})
        if (w)
            w->setParent(lines_);
    // Decided once from the scale at construction: 1.7 gives 23.8 and keeps the fixed row, 1.75
    // gives 24.5 and takes the column. resizeEvent relies on it to leave a laid-out column alone.
    column_ = largeText(UiText::scale());
    if (column_) {
        // Large text: a plain column that grows with its lines.
        auto* layout = new QVBoxLayout(this);
        // The picture stands outside the layout, so the left margin keeps its place free: 55 for a
        // picture of 50.
        layout->setContentsMargins(side + 5, 0, 0, 0);
        auto* col = new QVBoxLayout(lines_);
        col->setContentsMargins(0, int(o.topOffset), 0, int(o.bottomOffset));
        col->setSpacing(PageLayout::spacingOf(Gap::tight, this));
        for (QWidget* w : {o.top, static_cast<QWidget*>(o.middle), o.bottom})
            if (w)
                col->addWidget(w);
        layout->addWidget(lines_);
        return;
    }
    setMinimumHeight(side);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(side);
}

void ReportsAImageLines::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!column_)
        place();
}

void ReportsAImageLines::place()
{
    // Normal text: the lines sit in an area as high as the picture; they may overflow it.
    const int side = int(options_.imageSize);
    // Stops at 0 when the row is narrower than the picture and its gap.
    const int w = std::max(0, width() - side - 5);
    lines_->setGeometry(side + 5, 0, w, side);
    if (options_.top) {
        // Qt answers -1 for a widget whose height does not depend on its width; the size hint
        // serves then.
        const int h =
            options_.top->heightForWidth(w) > 0 ? options_.top->heightForWidth(w) : options_.top->sizeHint().height();
        options_.top->setGeometry(0, int(options_.topOffset), w, h);
    }
    if (options_.middle) {
        const int h = options_.middle->sizeHint().height();
        options_.middle->setGeometry(0, (side - h) / 2, w, h);
    }
    if (options_.bottom) {
        const int h = options_.bottom->heightForWidth(w) > 0 ? options_.bottom->heightForWidth(w)
                                                             : options_.bottom->sizeHint().height();
        // Measured up from the lower edge: with a picture of 50, an offset of 5 and a height of
        // 20, the line starts at 25.
        options_.bottom->setGeometry(0, side - int(options_.bottomOffset) - h, w, h);
    }
}

QString reportsADateStr(const Json& value, const QString& nilText)
{
    return value.isNull() ? nilText : Fmt::tryLongToDateStr(value);
}

QString reportsADateTimeStr(const Json& value)
{
    return value.isNull() ? QString() : Fmt::tryLongToDateTimeStr(value);
}

QString reportsANameCode(const QString& name, const QString& code)
{
    return name + u"["_s + code + u"]"_s;
}
