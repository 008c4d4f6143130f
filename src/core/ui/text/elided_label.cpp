#include "core/ui/text/elided_label.h"

#include "core/ui/text/shared_text_layout.h"
#include "core/ui/theme/theme_manager.h"

#include <QCache>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(0, maxLines))
{
    // Plain before the text arrives: the automatic format scans the whole text for markup.
    setTextFormat(Qt::PlainText);
    QLabel::setText(text);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refreshTooltip();
}

void ElidedLabel::setMaxLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == maxLines_)
        return;
    maxLines_ = lines;
    forgetMeasures();
    updateGeometry();
    refreshTooltip();
    update();
}

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(text);
    updateGeometry();
    refreshTooltip();
}

namespace {
// Where each wrapped line of one paragraph starts and how long it is.
QList<std::pair<int, int>> wrap(const QString& paragraph, const QFont& font, int width)
{
    QList<std::pair<int, int>> spans;
    if (paragraph.isEmpty())
        return {{0, 0}};
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return spans;
}

struct Lines
{
    QStringList text;
    bool elided = false;
};

// The part of a text that can reach the lines: a server may send megabytes, and laying out all of
// it would hold the window for as long. No glyph a line shows is narrower than two pixels, so a
// line holds at most half its width in characters; a text without a limit of its own keeps a few
// screenfuls.
struct Prefix
{
    QStringView text;
    bool cut = false;
};

Prefix shownPrefix(const QString& all, int width, int maxLines)
{
    const qsizetype budget = maxLines > 0 ? qsizetype(maxLines) * (width / 2 + 16) : ElidedLabel::kMaxShownChars;
    if (all.size() <= budget)
        return {QStringView(all), false};
    return {QStringView(all).first(budget), true};
}

// The advance of a short text in a font, kept as its lines are: shaping it is most of measuring
// a row's label, which asks for it for its preferred width and again for its lines at each width.
qreal advanceOf(const QString& text, const QFont& font)
{
    if (text.size() > 256)
        return QFontMetricsF(font).horizontalAdvance(text);
    using Key = std::pair<QString, QFont>;
    thread_local QCache<Key, qreal> remembered(4096);
    Key key{text, font};
    if (const qreal* known = remembered.object(key))
        return *known;
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    remembered.insert(std::move(key), new qreal(advance));
    return advance;
}

Lines cutLines(const QString& all, const QFont& font, int width, int maxLines)
{
    Lines out;
    if (all.isEmpty() || width <= 0)
        return out;
    const QFontMetrics fm(font);
    const QString ellipsis = QStringLiteral("\u2026");
    const Prefix prefix = shownPrefix(all, width, maxLines);
    // A text that fits with a pixel to spare is its one line, the most common case in a list's
    // rows; only one nearer the edge than that is left to the line breaker to decide.
    const auto breaks = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    };
    if (!prefix.cut && std::none_of(all.cbegin(), all.cend(), breaks) && advanceOf(all, font) + 1 <= width)
        return {{all.trimmed()}, false};
    // Without a limit a label still shows no more lines than a tall window holds a few times over.
    if (maxLines <= 0)
        maxLines = ElidedLabel::kMaxShownLines;
    // Each paragraph wraps on its own; the limit counts the lines of all of them.
    const QList<QStringView> paragraphs = prefix.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const QString paragraph = paragraphs[i].toString();
        const bool more = i + 1 < paragraphs.size() || prefix.cut;
        for (const auto& [start, length] : wrap(paragraph, font, width)) {
            if (maxLines > 0 && out.text.size() == maxLines - 1) {
                // The last line the limit allows takes the rest of the text, cut with an ellipsis.
                const QString rest = paragraph.mid(start).trimmed();
                QString cut = fm.elidedText(rest, Qt::ElideRight, width);
                // Text below the limit is cut too: the line ends in an ellipsis either way.
                if (more && cut == rest) {
                    cut = fm.elidedText(rest, Qt::ElideRight, width - fm.horizontalAdvance(ellipsis));
                    if (!cut.endsWith(ellipsis))
                        cut += ellipsis;
                }
                out.elided = more || cut != rest;
                out.text << cut;
                return out;
            }
            out.text << paragraph.mid(start, length).trimmed();
        }
    }
    if (prefix.cut && !out.text.isEmpty()) {
        // Only a text without a limit of its own gets here: its last line says that more follows.
        QString& last = out.text.last();
        last = fm.elidedText(last, Qt::ElideRight, width - fm.horizontalAdvance(ellipsis));
        if (!last.endsWith(ellipsis))
            last += ellipsis;
        out.elided = true;
    }
    return out;
}

// The lines of a text are the same wherever it stands at the same font, width and limit: a long
// list repeats its words (a unit, a stock line, an empty price) in every row, and each row's
// label, and the painted texts beside it, ask again for its layout, paint and tooltip.
struct ElidedLinesKey
{
    QString text;
    QFont font;
    int width = 0;
    int maxLines = 0;
    bool operator==(const ElidedLinesKey&) const = default;
};

size_t qHash(const ElidedLinesKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.maxLines);
}

// Longer texts are rare and would make every key compare cost their length.
constexpr qsizetype kMostRememberedLabelChars = 256;
constexpr int kRememberedLabelLayouts = 4096;

Lines layoutLines(const QString& all, const QFont& font, int width, int maxLines)
{
    if (all.isEmpty() || width <= 0 || all.size() > kMostRememberedLabelChars)
        return cutLines(all, font, width, maxLines);
    // Per thread: a picture may be drawn off the window's thread.
    thread_local QCache<ElidedLinesKey, Lines> remembered(kRememberedLabelLayouts);
    ElidedLinesKey key{all, font, width, maxLines};
    if (const Lines* known = remembered.object(key))
        return *known;
    Lines made = cutLines(all, font, width, maxLines);
    remembered.insert(std::move(key), new Lines(made));
    return made;
}

} // namespace

QStringList ElidedLabel::elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    return layoutLines(text, font, width, std::max(0, maxLines)).text;
}

void ElidedLabel::paintLines(QPainter* painter, const QRect& box, Qt::Alignment alignment, const QString& text,
                             int maxLines)
{
    const QStringList lines = elidedLines(text, painter->font(), box.width(), maxLines);
    const QFontMetrics fm(painter->font());
    const int block = int(lines.size()) * fm.lineSpacing();
    int y = box.top();
    if (alignment & Qt::AlignVCenter)
        y += (box.height() - block) / 2;
    else if (alignment & Qt::AlignBottom)
        y += box.height() - block;
    for (const QString& line : lines) {
        const QRect band(box.left(), y, box.width(), fm.lineSpacing());
        SharedTextLayout::draw(*painter, band,
                               int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += fm.lineSpacing();
    }
}

QStringList ElidedLabel::shownLines(int width) const
{
    return elidedLines(text(), font(), width, maxLines_);
}

bool ElidedLabel::isElided() const
{
    return measure(contentsRect().width()).elided;
}

ElidedLabel::Measure ElidedLabel::measure(int width) const
{
    const QString shown = text();
    // The same text held twice is not compared character by character: it may be megabytes.
    if (!shown.isSharedWith(measuredText_) && shown != measuredText_) {
        measuredText_ = shown;
        measures_.fill({});
    }
    for (const Measure& m : measures_)
        if (m.width == width)
            return m;
    const Lines lines = layoutLines(shown, font(), width, maxLines_);
    ++measureCount_;
    Measure& slot = measures_[nextMeasure_];
    nextMeasure_ = (nextMeasure_ + 1) % int(measures_.size());
    slot = {width, int(lines.text.size()), lines.elided};
    return slot;
}

void ElidedLabel::forgetMeasures()
{
    measures_.fill({});
}

int ElidedLabel::heightFor(int lineCount) const
{
    const QMargins m = contentsMargins();
    return std::max(1, lineCount) * QFontMetrics(font()).lineSpacing() + m.top() + m.bottom();
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return heightFor(measure(width - m.left() - m.right()).lines);
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // The metrics' own rounding of the advance kept for the lines.
    const QFont f = font();
    const int w = preferredWidth(text(), QFontMetrics(f), maxLines_,
                                 [&f](const QString& paragraph) { return qRound(advanceOf(paragraph, f)); })
        + m.left() + m.right();
    return {w, heightForWidth(w)};
}

int ElidedLabel::preferredTextWidth(const QString& text, const QFontMetrics& fm, int maxLines)
{
    return preferredWidth(text, fm, maxLines,
                          [&fm](const QString& paragraph) { return fm.horizontalAdvance(paragraph); });
}

int ElidedLabel::preferredWidth(const QString& text, const QFontMetrics& fm, int maxLines,
                                const std::function<int(const QString&)>& advance)
{
    const int cap = fm.averageCharWidth() * 80;
    const qsizetype perParagraph = 80 * 4;
    const QStringView head = QStringView(text).first(std::min(text.size(), qsizetype(kMaxShownChars)));
    // Paragraphs below the last line a label can show cannot widen it.
    int paragraphsLeft = maxLines > 0 ? maxLines : kMaxShownLines;
    int widest = 0;
    for (QStringView paragraph : head.tokenize(QLatin1Char('\n'))) {
        widest = std::max(widest, advance(paragraph.first(std::min(paragraph.size(), perParagraph)).toString()));
        if (widest >= cap || --paragraphsLeft == 0)
            break;
    }
    return std::min(widest, cap);
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("\u2026")) + m.left() + m.right(), heightFor(1)};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    p.setFont(font());
    paintLines(&p, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), text(), maxLines_);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refreshTooltip();
}

bool ElidedLabel::event(QEvent* event)
{
    // A new theme may bring other type; the next measure starts afresh. A font set by the style
    // or a style sheet arrives as FontChange.
    if (isThemeChange(event))
        forgetMeasures();
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Show)
        refreshTooltip();
    return handled;
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetMeasures();
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        refreshTooltip();
    }
}

void ElidedLabel::refreshTooltip()
{
    // Measured once shown: the rows of a long list are built at a width they never keep.
    if (!isVisible())
        return;
    // Only a cut text needs its wording on hover, as much of it as a tip can show.
    if (!isElided()) {
        setToolTip(QString());
        return;
    }
    const QString all = text();
    setToolTip(all.size() <= kMaxTipChars ? all : all.first(kMaxTipChars) + QStringLiteral("\u2026"));
}
