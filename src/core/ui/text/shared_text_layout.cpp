#include "core/ui/text/shared_text_layout.h"

#include <QCache>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

// The steps below are those QPainter::drawText takes for a plain text in a box: the same text
// option, the same line width, lines placed on whole pixels one leading apart, the block placed by
// the flags and clipped to the box when it overflows. Only what it lays out differently from
// QTextLayout's own defaults is left to Qt.

namespace {

constexpr int kNoWrap = -1;
// drawText's line width for a text that does not wrap.
constexpr qreal kUnboundedLine = 0x01000000;
// The screenfuls of a long list: every text in view and in the rows built around it.
constexpr int kRememberedLayouts = 2048;
// Longer texts are rare and would make every key compare cost their length.
constexpr qsizetype kMostRememberedChars = 512;

struct Key
{
    QString text;
    QFont font;
    qreal dpi = 0; // fonts equal but for their resolution compare equal
    int lineWidth = kNoWrap;
    bool singleLine = false;
    bool operator==(const Key& other) const
    {
        return lineWidth == other.lineWidth && singleLine == other.singleLine && dpi == other.dpi && text == other.text
            && font == other.font;
    }
};

size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.lineWidth, key.singleLine);
}

struct Laid
{
    Laid(const QString& text, const QFont& font) : layout(text, font) {}

    struct Line
    {
        qreal bottom = 0; // the block's height down to the end of this line
        qreal natural = 0;
    };
    QTextLayout layout;
    QList<Line> lines;
    bool wrapped = false;
};

thread_local int layoutsMade = 0;

bool isBidiControlOrRtl(QChar c)
{
    // Nothing below Hebrew runs right to left or steers the direction.
    if (c.unicode() < 0x0590)
        return false;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirNSM:
    case QChar::DirBN:
    case QChar::DirB:
    case QChar::DirS:
    case QChar::DirWS:
    case QChar::DirON:
        return false;
    default:
        return true;
    }
}

// Whether the text is laid out here; else Qt's own call takes it.
bool followed(int flags, const QString& text)
{
    constexpr int unfollowed = Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextWrapAnywhere
        | Qt::TextJustificationForced | Qt::TextDontClip | Qt::TextForceRightToLeft | Qt::AlignJustify
        | Qt::TextIncludeTrailingSpaces;
    if (flags & unfollowed || text.isEmpty() || text.size() > kMostRememberedChars)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tabs and returns are rewritten by Qt, U+009C starts a length variant.
        if (u == u'\t' || u == u'\r' || u == 0x9c || isBidiControlOrRtl(c))
            return false;
    }
    return true;
}

const Laid& laidOut(const QString& text, const QFont& font, int lineWidth, bool singleLine)
{
    thread_local QCache<Key, Laid> remembered(kRememberedLayouts);
    Key key{text, font, QFontMetricsF(font).fontDpi(), lineWidth, singleLine};
    if (const Laid* known = remembered.object(key))
        return *known;
    ++layoutsMade;
    QString shown = text;
    qsizetype breaks = 0;
    for (QChar& c : shown)
        if (c == u'\n') {
            c = singleLine ? QChar(u' ') : QChar(QChar::LineSeparator);
            breaks += singleLine ? 0 : 1;
        }
    auto* laid = new Laid(shown, font);
    QTextOption option(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    laid->layout.setTextOption(option);
    laid->layout.setCacheEnabled(true);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    laid->layout.beginLayout();
    for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
        line.setLineWidth(lineWidth == kNoWrap ? kUnboundedLine : qreal(std::max(0, lineWidth)));
        height += leading;
        height = qCeil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        laid->lines.append({height, line.naturalTextWidth()});
    }
    laid->layout.endLayout();
    // One line for each line of the text: none was broken short.
    laid->wrapped = laid->lines.size() != breaks + 1;
    const Laid& out = *laid;
    remembered.insert(std::move(key), laid);
    return out;
}

bool wraps(int flags)
{
    return flags & Qt::TextWordWrap;
}

int lineWidthOf(int flags, int boxWidth)
{
    return wraps(flags) ? std::max(0, boxWidth) : kNoWrap;
}

// Where drawText places a block of the size in the box, from the box's corner.
QPointF alignedOffset(const QRectF& r, int flags, qreal width, qreal height)
{
    QPointF off;
    if (flags & Qt::AlignBottom)
        off.setY(r.height() - height);
    else if (flags & Qt::AlignVCenter)
        off.setY((r.height() - height) / 2);
    if (flags & Qt::AlignRight)
        off.setX(r.width() - width);
    else if (flags & Qt::AlignHCenter)
        off.setX((r.width() - width) / 2);
    return off;
}

} // namespace

QSize SharedTextLayout::boundingSize(const QFont& font, int boxWidth, int flags, const QString& text, bool* wrapped)
{
    if (wrapped)
        *wrapped = true;
    const QRect box(0, 0, boxWidth, 2000);
    if (!followed(flags, text))
        return QFontMetrics(font).boundingRect(box, flags, text).size();
    const Laid& laid = laidOut(text, font, lineWidthOf(flags, boxWidth), flags & Qt::TextSingleLine);
    qreal width = 0;
    for (const Laid::Line& line : laid.lines)
        width = std::max(width, line.natural);
    const qreal height = laid.lines.isEmpty() ? 0 : laid.lines.last().bottom;
    const QRectF r(box);
    const QPointF off = alignedOffset(r, flags, width, height);
    const qreal xoff = off.x();
    const qreal yoff = off.y();
    if (wrapped)
        *wrapped = laid.wrapped;
    return QRectF(r.x() + xoff, r.y() + yoff, width, height).toAlignedRect().size();
}

void SharedTextLayout::draw(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    const QFont& font = painter.font();
    const bool leftToRight = flags & Qt::TextForceLeftToRight || painter.layoutDirection() == Qt::LeftToRight;
    if (!followed(flags, text) || !leftToRight || font.underline() || font.overline() || font.strikeOut()) {
        painter.drawText(rect, flags, text);
        return;
    }
    const Laid& laid = laidOut(text, font, lineWidthOf(flags, rect.width()), flags & Qt::TextSingleLine);
    const QRectF r(rect);
    // drawText lays out lines only down to the first that reaches the box's bottom.
    qsizetype count = 0;
    qreal width = 0;
    qreal height = 0;
    for (const Laid::Line& line : laid.lines) {
        ++count;
        width = std::max(width, line.natural);
        height = line.bottom;
        if (height >= r.height())
            break;
    }
    const QPointF off = alignedOffset(r, flags, width, height);
    const qreal xoff = off.x();
    const qreal yoff = off.y();
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    for (qsizetype i = 0; i < count; ++i) {
        const QTextLine line = laid.layout.lineAt(int(i));
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = r.width() - advance;
        else if (flags & Qt::AlignHCenter)
            x = (r.width() - advance) / 2;
        line.draw(&painter, QPointF(r.x() + x, r.y() + yoff));
    }
    if (clip)
        painter.restore();
}

int SharedTextLayout::layoutCount()
{
    return layoutsMade;
}
