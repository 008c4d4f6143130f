// Highlighted report texts: the span rule and the painted, wrapping label of styled runs.

#include "features/reports/widgets/hi_text.h"

#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "features/reports/widgets/report_tone.h"

#include <QAccessible>
#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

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

using Lines = SpanLines;

// Starts laying the runs out, breaking at words and, where a word is wider than the line, anywhere.
void beginBreaking(QTextLayout& layout, const Laid& laid)
{
    layout.setFormats(laid.formats);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
}

// Breaks the text at a width; with a limit the last kept line takes the rest, elided.
Lines breakLines(const QWidget* w, const QList<HiSpan>& spans, int width, int maxLines)
{
    Lines out;
    const Laid laid = laidOut(w, spans);
    if (laid.text.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(laid.text, baseFont(w, spans));
    beginBreaking(layout, laid);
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
    out.cut = cut;
    for (int i = 0; i < kept; ++i) {
        QString t = laid.text.mid(ranges[i].first, ranges[i].second);
        if (cut && i == kept - 1)
            t = QFontMetricsF(baseFont(w, spans)).elidedText(laid.text.mid(ranges[i].first), Qt::ElideRight, width);
        out.texts.append(t);
        out.height += layout.lineAt(i).height();
    }
    return out;
}

// What the line breaks depend on: the runs' texts and fonts and the line limit (colours do not
// move a line).
struct SpanRunsKey
{
    QStringList texts;
    QList<QFont> fonts;
    int maxLines = 0;
    bool operator==(const SpanRunsKey&) const = default;
};

size_t qHash(const SpanRunsKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.texts, key.fonts, key.maxLines);
}

struct SpanWidthKey
{
    SpanRunsKey runs;
    int width = 0;
    bool operator==(const SpanWidthKey&) const = default;
};

size_t qHash(const SpanWidthKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.runs, key.width);
}

SpanRunsKey spanKeyOf(const AppTheme& theme, const QList<HiSpan>& spans, int maxLines)
{
    SpanRunsKey key{{}, {}, maxLines};
    key.texts.reserve(spans.size());
    key.fonts.reserve(spans.size());
    for (const HiSpan& s : spans) {
        key.texts.append(s.text);
        key.fonts.append(UiText::font(theme, s.style));
    }
    return key;
}

int spanCostOf(const SpanRunsKey& key)
{
    qsizetype chars = 0;
    for (const QString& t : key.texts)
        chars += t.size();
    return int(std::min<qsizetype>(chars, ShownText::kMaxChars)) + 64;
}

// The width a text asks for, and its lines there when they are one: a greedy break that keeps a
// text on one line keeps it there at any greater width, which is every width a list's layout
// tries on a short text.
struct SpanNatural
{
    int width = 0;
    std::shared_ptr<const Lines> oneLine;
};

// Shared by every text of the window: a long list repeats its words in every row, and each row
// asks for its lines at a few widths as it is built, placed and painted. Bounded by characters.
constexpr int kSpanRememberedChars = 1 << 20;

QCache<SpanRunsKey, SpanNatural>& spanNaturals()
{
    static QCache<SpanRunsKey, SpanNatural> cache(kSpanRememberedChars);
    return cache;
}

QCache<SpanWidthKey, std::shared_ptr<const Lines>>& spanLinesAtWidths()
{
    static QCache<SpanWidthKey, std::shared_ptr<const Lines>> cache(kSpanRememberedChars);
    return cache;
}

// A short run's width and its one line from one layout: the advance the metrics give is the
// line's natural width, so the text is shaped once. Nothing when the text is not such a run (the
// metrics stop at a new line, the line leaves out spaces at its ends) or does not keep to one line at
// that width.
// With `shaped`, the layout made is handed over: a text painted at such a width draws that line.
std::optional<std::pair<int, Lines>> oneRunOneLine(const QWidget* w, const QList<HiSpan>& spans,
                                                   std::unique_ptr<QTextLayout>* shaped)
{
    if (spans.size() != 1)
        return std::nullopt;
    const QString& text = spans.first().text;
    const auto breaks = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    };
    if (text.isEmpty() || text.size() > 256 || text.front().isSpace() || text.back().isSpace()
        || std::any_of(text.cbegin(), text.cend(), breaks))
        return std::nullopt;
    const Laid laid = laidOut(w, spans);
    auto layout = std::make_unique<QTextLayout>(laid.text, baseFont(w, spans));
    beginBreaking(*layout, laid);
    QTextLine line = layout->createLine();
    line.setLineWidth(1e6);
    const int width = int(std::ceil(line.naturalTextWidth())) + 1;
    // Broken again at the width it asks for, from the shaping already done.
    line.setLineWidth(width);
    const bool one = line.textLength() == text.size() && !layout->createLine().isValid();
    layout->endLayout();
    if (!one)
        return std::nullopt;
    const double height = line.height();
    if (shaped)
        *shaped = std::move(layout);
    return std::pair<int, Lines>{width, Lines{{text}, height, false}};
}

const SpanNatural& spanNaturalOf(const QWidget* w, const QList<HiSpan>& spans, const SpanRunsKey& key,
                                 std::unique_ptr<QTextLayout>* shaped = nullptr)
{
    if (const SpanNatural* known = spanNaturals().object(key))
        return *known;
    auto* made = new SpanNatural;
    if (auto once = oneRunOneLine(w, spans, shaped)) {
        made->width = once->first;
        made->oneLine = std::make_shared<const Lines>(std::move(once->second));
        spanNaturals().insert(key, made, spanCostOf(key));
        return *made;
    }
    double advance = 0;
    for (qsizetype i = 0; i < spans.size(); ++i)
        advance += QFontMetricsF(key.fonts.at(i)).horizontalAdvance(spans.at(i).text);
    made->width = int(std::ceil(advance)) + 1;
    Lines lines = breakLines(w, spans, made->width, key.maxLines);
    if (lines.texts.size() <= 1 && !lines.cut)
        made->oneLine = std::make_shared<const Lines>(std::move(lines));
    spanNaturals().insert(key, made, spanCostOf(key));
    return *made;
}

} // namespace

// The runs the builder gave, with what was worked out from them for the fonts in force then.
struct SpanMeasure::Known
{
    QList<HiSpan> spans;
    double scale = 0;
    QString family;

    QList<HiSpan> shown;
    SpanRunsKey key;
    bool blank = true;
    std::optional<SpanNatural> natural;
    // The widths asked last and their lines: a layout asks a text at two or three.
    std::array<std::pair<int, std::shared_ptr<const Lines>>, 4> atWidths;
    std::size_t nextWidth = 0;

    // The one line shaped when the natural width was worked out, in the colours of then.
    std::unique_ptr<QTextLayout> shaped;
    QColor shapedInk;
    // The lines as last drawn: a text is painted again and again as a list scrolls.
    struct Drawn
    {
        int width = 0;
        QColor ink;
        std::unique_ptr<QTextLayout> layout;
        int kept = 0;
        // The last kept line, elided, when the limit cut the text.
        std::unique_ptr<QTextLayout> last;
        double lastY = 0;
    };
    std::optional<Drawn> drawn;

    const SpanNatural& naturalOf(const QWidget* context)
    {
        if (!natural) {
            shapedInk = context->palette().color(QPalette::WindowText);
            natural = spanNaturalOf(context, shown, key, &shaped);
        }
        return *natural;
    }
};

SpanMeasure::SpanMeasure(Builder builder, int maxLines) : builder_(std::move(builder)), maxLines_(maxLines) {}

SpanMeasure::~SpanMeasure() = default;

SpanMeasure::Known& SpanMeasure::known(const QWidget* context) const
{
    // The builder is asked each time: its runs may change with no event to say so.
    QList<HiSpan> now = builder_(context);
    const AppTheme& theme = AppTheme::of(context);
    if (known_ && known_->scale == UiText::scale() && known_->family == theme.fontFamily && known_->spans == now)
        return *known_;
    auto made = std::make_unique<Known>();
    made->scale = UiText::scale();
    made->family = theme.fontFamily;
    made->shown = shownSpans(now);
    made->spans = std::move(now);
    made->key = spanKeyOf(theme, made->shown, maxLines_);
    made->blank =
        std::all_of(made->shown.cbegin(), made->shown.cend(), [](const HiSpan& span) { return span.text.isEmpty(); });
    known_ = std::move(made);
    return *known_;
}

QString SpanMeasure::text(const QWidget* context) const
{
    QString out;
    for (const HiSpan& s : spans(context))
        out += s.text;
    return out;
}

std::shared_ptr<const Lines> SpanMeasure::broken(const QWidget* context, int width) const
{
    Known& k = known(context);
    if (width > 0) {
        const SpanNatural& natural = k.naturalOf(context);
        if (natural.oneLine && width >= natural.width)
            return natural.oneLine;
    }
    for (const auto& [at, lines] : k.atWidths)
        if (lines && at == width)
            return lines;
    std::shared_ptr<const Lines> made;
    SpanWidthKey at{k.key, width};
    if (const auto* remembered = spanLinesAtWidths().object(at)) {
        made = *remembered;
    } else {
        made = std::make_shared<const Lines>(breakLines(context, k.shown, width, maxLines_));
        spanLinesAtWidths().insert(std::move(at), new std::shared_ptr<const Lines>(made), spanCostOf(k.key));
    }
    k.atWidths[k.nextWidth] = {width, made};
    k.nextWidth = (k.nextWidth + 1) % k.atWidths.size();
    return made;
}

QSize SpanMeasure::sizeHint(const QWidget* context) const
{
    Known& k = known(context);
    if (k.blank)
        return {0, 0};
    const int width = k.naturalOf(context).width;
    return {width, heightForWidth(context, width)};
}

int SpanMeasure::heightForWidth(const QWidget* context, int width) const
{
    return int(std::ceil(broken(context, width)->height));
}

void SpanMeasure::paint(QPainter& p, const QWidget* context, const QSize& size) const
{
    Known& k = known(context);
    const int width = size.width();
    // Runs without a colour of their own take the widget's.
    const QColor ink = context->palette().color(QPalette::WindowText);
    if (!k.drawn || k.drawn->width != width || k.drawn->ink != ink)
        layForPaint(k, context, width, ink);
    const Known::Drawn& d = *k.drawn;
    if (!d.layout)
        return;
    p.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    for (int i = 0; i < d.kept; ++i) {
        if (d.last && i == d.kept - 1)
            d.last->draw(&p, QPointF(0, d.lastY));
        else
            d.layout->lineAt(i).draw(&p, QPointF(0, 0));
    }
}

void SpanMeasure::layForPaint(Known& k, const QWidget* context, int width, const QColor& ink) const
{
    Known::Drawn& d = k.drawn.emplace();
    d.width = width;
    d.ink = ink;
    const QList<HiSpan>& s = k.shown;
    // A text on one line at this width draws the line its measure shaped; a line's width moves
    // its glyphs only when it is aligned to the right, as a right-to-left text is.
    if (k.shaped && k.natural && k.natural->oneLine && width >= k.natural->width && k.shapedInk == ink
        && !k.shaped->text().isRightToLeft()) {
        d.layout = std::move(k.shaped);
        d.kept = 1;
        return;
    }
    k.shaped.reset();
    const Laid laid = laidOut(context, s);
    if (laid.text.isEmpty())
        return;
    d.layout = std::make_unique<QTextLayout>(laid.text, baseFont(context, s));
    QTextLayout& layout = *d.layout;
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
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();
    const bool cut = maxLines_ > 0 && count > maxLines_;
    d.kept = cut ? maxLines_ : count;
    if (!cut)
        return;
    // The last kept line: the rest of the text, elided, keeping each run's format.
    const QTextLine line = layout.lineAt(d.kept - 1);
    const int start = line.textStart();
    const QString elided = QFontMetricsF(baseFont(context, s)).elidedText(laid.text.mid(start), Qt::ElideRight, width);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& f : laid.formats) {
        const int a = std::max(f.start, start) - start;
        const int b = std::min<int>(f.start + f.length, start + int(elided.size())) - start;
        if (b > a)
            formats.append({a, b - a, f.format});
    }
    if (!formats.isEmpty())
        formats.last().length = int(elided.size()) - formats.last().start;
    d.last = std::make_unique<QTextLayout>(elided, baseFont(context, s));
    d.last->setFormats(formats);
    d.last->beginLayout();
    QTextLine l = d.last->createLine();
    l.setLineWidth(1e6);
    d.last->endLayout();
    d.lastY = line.y();
}

SpanText::SpanText(Builder builder, int maxLines, QWidget* parent)
    : QWidget(parent), measure_(std::move(builder), maxLines)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(ShownText::cut(text()));
}

QString SpanText::text() const
{
    return measure_.text(this);
}

QStringList SpanText::shownLines(int width) const
{
    return measure_.broken(this, width)->texts;
}

QSize SpanText::sizeHint() const
{
    return measure_.sizeHint(this);
}

QSize SpanText::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(1, width()))};
}

int SpanText::heightForWidth(int width) const
{
    return measure_.heightForWidth(this, width);
}

void SpanText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    measure_.paint(p, this, size());
}

bool SpanText::event(QEvent* event)
{
    if (isThemeChange(event)) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

PaintedSpans::PaintedSpans(QString name, SpanMeasure::Builder builder, const QWidget* host, int maxLines)
    : PaintedItem(std::move(name)), host_(host), measure_(std::move(builder), maxLines)
{
    spoken_ = ShownText::cut(text());
}

void PaintedSpans::setNoRoom()
{
    noRoom_ = true;
    setMaximumSize(QSize(0, 0));
}

void PaintedSpans::invalidate()
{
    hint_.reset();
    heightAt_.reset();
}

QSize PaintedSpans::contentHint() const
{
    if (!host_)
        return {};
    if (!hint_)
        hint_ = measure_.sizeHint(host_);
    return *hint_;
}

QSize PaintedSpans::contentMinimumHint() const
{
    // As the widget it stands for, whose width until it is placed is a new widget's 640.
    const int width = geometry().isValid() ? geometry().width() : 640;
    return {0, heightForWidth(std::max(1, width))};
}

int PaintedSpans::heightForWidth(int width) const
{
    if (noRoom_ || !host_)
        return 0;
    if (!heightAt_ || heightAt_->first != width)
        heightAt_ = std::pair{width, measure_.heightForWidth(host_, width)};
    return heightAt_->second;
}

void PaintedSpans::paint(QPainter& painter) const
{
    if (!host_)
        return;
    painter.save();
    painter.translate(geometry().topLeft());
    measure_.paint(painter, host_, geometry().size());
    painter.restore();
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
