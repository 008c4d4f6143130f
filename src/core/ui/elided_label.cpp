/*
 * Wraps plain text to a width, cuts it with an ellipsis at a line limit, and answers the layout's
 * size questions from that same wrapping. layoutLines does the work for painting as well as
 * measuring, so the height asked for matches the lines drawn. measure keeps results by width,
 * valid only while text, font and limit stand: a changed text is noticed by comparison, while
 * changes of font, theme or limit have to call forgetMeasures. The tooltip follows from the
 * measure at the current width.
 */
#include "core/ui/elided_label.h"

#include "core/ui/theme/theme_manager.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

// A limit of 0 means no limit, and negative values become 0. The height-for-width flag in the
// policy is what makes a layout ask heightForWidth.
ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), maxLines_(std::max(0, maxLines))
{
    setTextFormat(Qt::PlainText);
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
    // The kept measures were cut at the old limit, so they go before the layout asks for a new
    // height.
    forgetMeasures();
    updateGeometry();
    refreshTooltip();
    update();
}

// QLabel::setText is not virtual, so this runs only for calls made through ElidedLabel. measure
// compares the text itself, so nothing has to be forgotten here.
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
    // A blank line still takes one line of height: "a", an empty paragraph and "b" give three
    // lines.
    if (paragraph.isEmpty())
        return {{0, 0}};
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Breaks between words where it can, and inside a word that is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine gives an invalid line once the text is used up. The width has to be set before
    // the start and length of a line mean anything.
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

// Empty text or no width gives no lines at all; heightFor still reserves one line for it.
Lines layoutLines(const QString& all, const QFont& font, int width, int maxLines)
{
    Lines out;
    if (all.isEmpty() || width <= 0)
        return out;
    const QFontMetrics fm(font);
    // Each paragraph wraps on its own; the limit counts the lines of all of them.
    const QStringList paragraphs = all.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        for (const auto& [start, length] : wrap(paragraphs[i], font, width)) {
            // With a limit of 3, two lines are taken as wrapped, and the next span takes all that
            // is left of its paragraph.
            if (maxLines > 0 && out.text.size() == maxLines - 1) {
                // The last line the limit allows takes the rest of the text, cut with an ellipsis.
                const QString rest = paragraphs[i].mid(start).trimmed();
                const bool more = i + 1 < paragraphs.size();
                QString cut = fm.elidedText(rest, Qt::ElideRight, width);
                // Paragraphs below the limit are cut too: the line ends in an ellipsis either way.
                if (more && cut == rest) {
                    // The narrower width leaves room for the ellipsis. At width 100 with an
                    // ellipsis of 10, a rest of 85 fits in 90 and gets the ellipsis added, making
                    // 95; a rest of 95 is cut to 90 and already ends in one.
                    const QString ellipsis = QStringLiteral("\u2026");
                    cut = fm.elidedText(rest, Qt::ElideRight, width - fm.horizontalAdvance(ellipsis));
                    if (!cut.endsWith(ellipsis))
                        cut += ellipsis;
                }
                out.elided = more || cut != rest;
                out.text << cut;
                return out;
            }
            out.text << paragraphs[i].mid(start, length).trimmed();
        }
    }
    return out;
}

} // namespace

QStringList ElidedLabel::elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    return layoutLines(text, font, width, std::max(0, maxLines)).text;
}

// The painter's font must be set before the call, as it decides both wrapping and line height. The
// lines are placed as one block: three lines of 16 centred in a height of 60 start 6 below the
// top. A centred block taller than the box starts above it.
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
        painter->drawText(band, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                          line);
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

// A new result overwrites the slots in turn, so the oldest width is the first to go. measureCount_
// rises only when the text is really laid out, not when a kept result answers.
ElidedLabel::Measure ElidedLabel::measure(int width) const
{
    const QString shown = text();
    if (shown != measuredText_) {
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

// The text wraps inside the margins, so they come off the width here and heightFor adds them to
// the height.
int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return heightFor(measure(width - m.left() - m.right()).lines);
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& paragraph : text().split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(paragraph));
    // Wide enough for the longest paragraph on one line, but not wider than a screen's worth.
    const int w = std::min(widest, fm.averageCharWidth() * 80) + m.left() + m.right();
    // The height is taken at the hinted width, so a paragraph over the cap already counts its
    // wrapped lines.
    return {w, heightForWidth(w)};
}

// Lets a layout squeeze the label down to a lone ellipsis on one line.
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
    // visualAlignment turns leading and trailing into left or right for the layout direction,
    // which paintLines does not do itself.
    paintLines(&p, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), text(), maxLines_);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The width decides what is cut, so each new size may add or remove the tooltip.
    refreshTooltip();
}

bool ElidedLabel::event(QEvent* event)
{
    // A new theme may bring other type; the next measure starts afresh. A font set by the style
    // or a style sheet arrives as FontChange.
    if (isThemeChange(event))
        forgetMeasures();
    // By the time Show is handled the label counts as visible, so refreshTooltip, which skips
    // hidden labels, now measures it.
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
    // Another font changes both wrapping and line height, so the size and the tooltip are worked
    // out again.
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
    // Only a cut text needs its whole wording on hover.
    setToolTip(isElided() ? text() : QString());
}
