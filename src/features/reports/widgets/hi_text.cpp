// Highlighted report texts: the span rule and the painted, wrapping label of styled runs.

#include "features/reports/widgets/hi_text.h"

#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "features/reports/widgets/report_tone.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

struct Laid
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// The runs as far as a label shows them: a server's megabytes are neither shaped nor copied.
QList<HiSpan> shownSpans(QList<HiSpan> spans)
{
    qsizetype left = ShownText::kMaxChars;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (spans[i].text.size() <= left) {
            left -= spans[i].text.size();
            continue;
        }
        spans[i].text = ShownText::cut(spans[i].text, left);
        spans.resize(i + 1);
        break;
    }
    return spans;
}

Laid laidOut(const QWidget* w, const QList<HiSpan>& spans)
{
    Laid out;
    for (const HiSpan& s : spans) {
        QTextCharFormat f;
        f.setFont(UiText::font(w, s.style));
        f.setForeground(s.style.color.isValid() ? s.style.color : w->palette().color(QPalette::WindowText));
        out.formats.append({int(out.text.size()), int(s.text.size()), f});
        out.text += s.text;
    }
    return out;
}

QFont baseFont(const QWidget* w, const QList<HiSpan>& spans)
{
    return spans.isEmpty() ? w->font() : UiText::font(w, spans.first().style);
}

struct Lines
{
    QStringList texts;
    double height = 0;
};

// Breaks the text at a width; with a limit the last kept line takes the rest, elided.
Lines breakLines(const QWidget* w, const QList<HiSpan>& spans, int width, int maxLines)
{
    Lines out;
    const Laid laid = laidOut(w, spans);
    if (laid.text.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(laid.text, baseFont(w, spans));
    layout.setFormats(laid.formats);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    QList<QPair<int, int>> ranges;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ranges.append({line.textStart(), line.textLength()});
        out.height += line.height();
    }
    layout.endLayout();
    const bool cut = maxLines > 0 && ranges.size() > maxLines;
    const int kept = cut ? maxLines : int(ranges.size());
    out.height = 0;
    for (int i = 0; i < kept; ++i) {
        QString t = laid.text.mid(ranges[i].first, ranges[i].second);
        if (cut && i == kept - 1)
            t = QFontMetricsF(baseFont(w, spans)).elidedText(laid.text.mid(ranges[i].first), Qt::ElideRight, width);
        out.texts.append(t);
        out.height += layout.lineAt(i).height();
    }
    return out;
}

// What the line breaks depend on: the runs' texts and fonts (colours do not move a line).
QString breakKey(const QWidget* w, const QList<HiSpan>& spans)
{
    QString key;
    for (const HiSpan& s : spans)
        key += s.text + QChar(0x1f) + UiText::font(w, s.style).key() + QChar(0x1e);
    return key;
}

} // namespace

struct SpanText::Broken
{
    QString key;
    int width = 0;
    Lines lines;
};

const SpanText::Broken& SpanText::broken(int width) const
{
    // A layout asks the same widths over and over as rows come; breaking CJK text is shaping it.
    const QList<HiSpan> s = shownSpans(spans());
    const QString key = breakKey(this, s);
    for (const auto& b : broken_)
        if (b->width == width && b->key == key)
            return *b;
    auto made = std::make_shared<const Broken>(Broken{key, width, breakLines(this, s, width, maxLines_)});
    broken_.prepend(made);
    if (broken_.size() > 4)
        broken_.removeLast();
    return *made;
}

SpanText::SpanText(Builder builder, int maxLines, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), maxLines_(maxLines)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(ShownText::cut(text()));
}

QString SpanText::text() const
{
    QString out;
    for (const HiSpan& s : spans())
        out += s.text;
    return out;
}

QStringList SpanText::shownLines(int width) const
{
    return broken(width).lines.texts;
}

QSize SpanText::sizeHint() const
{
    const QList<HiSpan> s = shownSpans(spans());
    if (std::all_of(s.begin(), s.end(), [](const HiSpan& span) { return span.text.isEmpty(); }))
        return {0, 0};
    double w = 0;
    for (const HiSpan& span : s)
        w += QFontMetricsF(UiText::font(this, span.style)).horizontalAdvance(span.text);
    const int width = int(std::ceil(w)) + 1;
    return {width, heightForWidth(width)};
}

QSize SpanText::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(1, width()))};
}

int SpanText::heightForWidth(int width) const
{
    return int(std::ceil(broken(width).lines.height));
}

void SpanText::paintEvent(QPaintEvent*)
{
    const QList<HiSpan> s = shownSpans(spans());
    const Laid laid = laidOut(this, s);
    if (laid.text.isEmpty())
        return;
    QPainter p(this);
    QTextLayout layout(laid.text, baseFont(this, s));
    layout.setFormats(laid.formats);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0;
    int count = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();
    const bool cut = maxLines_ > 0 && count > maxLines_;
    const int kept = cut ? maxLines_ : count;
    p.setClipRect(rect());
    for (int i = 0; i < kept; ++i) {
        QTextLine line = layout.lineAt(i);
        if (!(cut && i == kept - 1)) {
            line.draw(&p, QPointF(0, 0));
            continue;
        }
        // The last kept line: the rest of the text, elided, keeping each run's format.
        const int start = line.textStart();
        const QString elided =
            QFontMetricsF(baseFont(this, s)).elidedText(laid.text.mid(start), Qt::ElideRight, width());
        QList<QTextLayout::FormatRange> formats;
        for (const auto& f : laid.formats) {
            const int a = std::max(f.start, start) - start;
            const int b = std::min<int>(f.start + f.length, start + int(elided.size())) - start;
            if (b > a)
                formats.append({a, b - a, f.format});
        }
        if (!formats.isEmpty())
            formats.last().length = int(elided.size()) - formats.last().start;
        QTextLayout last(elided, baseFont(this, s));
        last.setFormats(formats);
        last.beginLayout();
        QTextLine l = last.createLine();
        l.setLineWidth(1e6);
        last.endLayout();
        last.draw(&p, QPointF(0, line.y()));
    }
}

bool SpanText::event(QEvent* event)
{
    if (isThemeChange(event)) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

HiText::HiText(Options options, QWidget* parent)
    : SpanText([options](const QWidget* w) { return build(w, options); }, options.maxLines, parent)
{
    setObjectName(QStringLiteral("hiText"));
}

QList<HiSpan> HiText::highlightSpan(const QString& text, const std::optional<QString>& highlight, const TextStyle& base,
                                    const TextStyle& hi)
{
    const int at = highlight && !highlight->isEmpty() ? int(text.indexOf(*highlight, 0, Qt::CaseSensitive)) : -1;
    if (at < 0)
        return {{text, base, false}};
    QList<HiSpan> out;
    if (at > 0)
        out.append({text.left(at), base, false});
    out.append({*highlight, hi, true});
    const int after = at + int(highlight->size());
    if (after < text.size())
        out.append({text.mid(after), base, false});
    return out;
}

QList<HiSpan> HiText::build(const QWidget* context, const Options& o)
{
    const AppTheme& t = AppTheme::of(context);
    TextStyle base = o.style;
    if (base == defaultStyle()) {
        base = t.textTheme.bodyMedium;
        base.size = 14;
        base.color = t.scheme.onSurface;
    }
    TextStyle hi = base;
    hi.color = o.highlightColor == QColor::fromRgba(kDefaultHighlight)
        ? ReportToneStyle::colorOf(context, ReportTone::money)
        : o.highlightColor;
    return highlightSpan(o.text, o.highlight, base, hi);
}
