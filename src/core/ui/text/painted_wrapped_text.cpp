#include "core/ui/text/painted_wrapped_text.h"

#include "core/ui/text/elided_label.h"
#include "core/ui/text/shared_text_layout.h"
#include "core/ui/text/shown_text.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>

// The sizes below are QLabel's and ElidedLabel's for a label without margin, indent, frame or
// minimum size, and the placing is QWidgetItem's for a widget whose height follows its width: a
// layout must put each painted text exactly where it put the label.

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// A label's sizes by text, font and width, for every painted label (and the lines of short
// values): the lines of a long list repeat the same few captions in the same font, and measuring
// one is a text layout.
struct LabelKey
{
    QString text;
    QString font;
    int width;
    int flags;
    bool operator==(const LabelKey&) const = default;
};

size_t qHash(const LabelKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.width, k.flags);
}

QHash<LabelKey, QSize>& labelSizes()
{
    static QHash<LabelKey, QSize> sizes;
    return sizes;
}

constexpr qsizetype kMostLabelSizes = 4096;
// Longer texts are measured each for itself: hashing them would cost what measuring does.
constexpr qsizetype kMostSharedChars = 200;

} // namespace

PaintedWrappedText::PaintedWrappedText(QString name, const QString& text, const QWidget* host, Wrap wrap,
                                       Qt::Alignment alignment, int maxLines)
    : PaintedItem(std::move(name), alignment),
      text_(wrap == Wrap::label && text.size() > ShownText::kMaxChars + 1 ? ShownText::cut(text) : text), host_(host),
      wrap_(wrap), maxLines_(std::max(0, maxLines))
{
    forget();
}

QFont PaintedWrappedText::font() const
{
    if (!fontKnown_) {
        const QFont hostFont = host_ ? host_->font() : QFont();
        font_ = fontSet_ ? set_.resolve(hostFont) : hostFont;
        fontKnown_ = true;
    }
    return font_;
}

void PaintedWrappedText::setFont(const QFont& font)
{
    set_ = font;
    fontSet_ = true;
    fontKnown_ = false;
    fontKey_.clear();
    forget();
    changed();
}

void PaintedWrappedText::setTextAlignment(Qt::Alignment alignment)
{
    // As QLabel::setAlignment: only the alignment bits change.
    const Qt::Alignment mask = Qt::AlignVertical_Mask | Qt::AlignHorizontal_Mask;
    const Qt::Alignment next = (textAlignment_ & ~mask) | (alignment & mask);
    if (next == textAlignment_)
        return;
    textAlignment_ = next;
    forget();
    changed();
}

void PaintedWrappedText::hostFontChanged()
{
    // A host hears of its font at every move into a window and every polish: what was measured
    // in the same font stands.
    const QFont before = font_;
    const bool known = fontKnown_;
    fontKnown_ = false;
    if (known && font() == before && font().resolveMask() == before.resolveMask())
        return;
    fontKey_.clear();
    forget();
    changed();
}

void PaintedWrappedText::forget()
{
    hint_ = {};
    minimumHint_ = {};
    advance_ = -1;
    heights_.fill({-1, 0});
    measures_.fill({});
}

QSize PaintedWrappedText::labelSize(int width) const
{
    const QFont f = font();
    const int flags =
        int(textAlignment_ & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap | Qt::TextExpandTabs;
    if (fontKey_.isEmpty())
        fontKey_ = f.key();
    LabelKey key{text_, fontKey_, width, flags};
    QHash<LabelKey, QSize>& sizes = labelSizes();
    if (const auto known = sizes.constFind(key); known != sizes.cend())
        return *known;
    if (sizes.size() >= kMostLabelSizes)
        sizes.clear();
    const QSize size = measureLabel(f, width, flags);
    sizes.insert(std::move(key), size);
    return size;
}

QSize PaintedWrappedText::measureLabel(const QFont& font, int width, int flags) const
{
    const QFontMetrics fm(font);
    // The label measures without the centring flags, and tries narrower boxes for the width it
    // would like so that a long text is not one endless line.
    const bool tryWidth = width < 0;
    if (tryWidth)
        width = std::min(fm.averageCharWidth() * 80, QWIDGETSIZE_MAX);
    QSize br = SharedTextLayout::boundingSize(font, width, flags, text_);
    if (tryWidth && br.height() < 4 * fm.lineSpacing() && br.width() > width / 2)
        br = SharedTextLayout::boundingSize(font, width / 2, flags, text_);
    if (tryWidth && br.height() < 2 * fm.lineSpacing() && br.width() > width / 4)
        br = SharedTextLayout::boundingSize(font, width / 4, flags, text_);
    return br;
}

PaintedWrappedText::Measure PaintedWrappedText::elidedMeasure(int width) const
{
    for (const Measure& m : measures_)
        if (m.width == width)
            return m;
    Measure& slot = measures_[std::size_t(nextMeasure_)];
    nextMeasure_ = (nextMeasure_ + 1) % int(measures_.size());
    const QFont f = font();
    // A short text of one paragraph no wider than the line is one line, as its layout would find:
    // most values of a list are a price or a count.
    if (advance_ < 0) {
        const bool oneParagraph = !text_.isEmpty() && text_.size() <= ElidedLabel::kMaxShownChars
            && !text_.contains(QLatin1Char('\n')) && !text_.contains(QLatin1Char('\t'));
        // Shaping a text is most of measuring it: once per font.
        advance_ = oneParagraph ? QFontMetricsF(f).horizontalAdvance(text_) : qreal(QWIDGETSIZE_MAX);
    }
    if (width > 0 && advance_ <= width) {
        slot = {width, 1, false};
        return slot;
    }
    // A short value that needs its layout is shared as the captions are: prices, counts and rates
    // repeat from line to line. The key's flags tell these apart from a caption's.
    const bool shared = text_.size() <= kMostSharedChars;
    LabelKey key{{}, {}, 0, 0};
    if (shared) {
        if (fontKey_.isEmpty())
            fontKey_ = f.key();
        key = {text_, fontKey_, width, -1 - maxLines_};
        if (const auto known = labelSizes().constFind(key); known != labelSizes().cend()) {
            slot = {width, known->width(), known->height() != 0};
            return slot;
        }
    }
    const QStringList lines = ElidedLabel::elidedLines(text_, f, width, maxLines_);
    slot = {width, int(lines.size()),
            !lines.isEmpty() && lines.last().endsWith(kEllipsis) && !text_.endsWith(kEllipsis)};
    if (shared) {
        if (labelSizes().size() >= kMostLabelSizes)
            labelSizes().clear();
        labelSizes().insert(std::move(key), QSize(slot.lines, slot.elided ? 1 : 0));
    }
    return slot;
}

QSize PaintedWrappedText::contentHint() const
{
    if (hint_.isValid())
        return hint_;
    if (wrap_ == Wrap::label) {
        hint_ = labelSize(-1);
        return hint_;
    }
    // ElidedLabel's: the longest paragraph on one line, up to a screen's worth.
    const int w = ElidedLabel::preferredTextWidth(text_, QFontMetrics(font()), maxLines_);
    hint_ = QSize(w, heightForWidth(w));
    return hint_;
}

QSize PaintedWrappedText::contentMinimumHint() const
{
    if (minimumHint_.isValid())
        return minimumHint_;
    if (wrap_ == Wrap::label) {
        // The longest word wide, one line high unless the wished size is lower.
        minimumHint_ =
            QSize(labelSize(0).width(), std::min(labelSize(QWIDGETSIZE_MAX).height(), contentHint().height()));
    } else {
        const QFontMetrics fm(font());
        minimumHint_ = QSize(fm.horizontalAdvance(kEllipsis), fm.lineSpacing());
    }
    return minimumHint_;
}

int PaintedWrappedText::heightForWidth(int width) const
{
    for (const auto& [w, h] : heights_)
        if (w == width)
            return h;
    int h = 0;
    if (wrap_ == Wrap::label)
        h = labelSize(width).height();
    else
        h = std::max(1, elidedMeasure(width).lines) * QFontMetrics(font()).lineSpacing();
    h = std::max(h, 0);
    heights_[std::size_t(nextHeight_)] = {width, h};
    nextHeight_ = (nextHeight_ + 1) % int(heights_.size());
    return h;
}

void PaintedWrappedText::setGeometry(const QRect& rect)
{
    QSize s = rect.size().boundedTo(maximumSize());
    const Qt::Alignment a = alignment();
    if (a & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) {
        const QSize pref = sizeHint();
        if (a & Qt::AlignHorizontal_Mask)
            s.setWidth(std::min(s.width(), pref.width()));
        // An aligned item whose height follows its width is as high as its width needs.
        if (a & Qt::AlignVertical_Mask)
            s.setHeight(std::min(s.height(), heightForWidth(s.width())));
    }
    const Qt::Alignment horizontal = QStyle::visualAlignment(host_ ? host_->layoutDirection() : Qt::LeftToRight, a);
    int x = rect.x();
    int y = rect.y();
    if (horizontal & Qt::AlignRight)
        x += rect.width() - s.width();
    else if (!(horizontal & Qt::AlignLeft))
        x += (rect.width() - s.width()) / 2;
    if (a & Qt::AlignBottom)
        y += rect.height() - s.height();
    else if (!(a & Qt::AlignTop))
        y += (rect.height() - s.height()) / 2;
    if (x < 0) {
        s.rwidth() += x;
        x = 0;
    }
    if (y < 0) {
        s.rheight() += y;
        y = 0;
    }
    rect_ = QRect(x, y, s.width(), s.height());
}

QStringList PaintedWrappedText::shownLines() const
{
    if (wrap_ == Wrap::elided)
        return ElidedLabel::elidedLines(text_, font(), rect_.width(), maxLines_);
    return {text_};
}

bool PaintedWrappedText::isElided() const
{
    return wrap_ == Wrap::elided && elidedMeasure(rect_.width()).elided;
}

void PaintedWrappedText::paintClipped(QPainter& painter, const QRect& exposed) const
{
    if (rect_.isEmpty() || !rect_.intersects(exposed))
        return;
    painter.save();
    painter.setClipRect(rect_, Qt::IntersectClip);
    paint(painter);
    painter.restore();
}

void PaintedWrappedText::paint(QPainter& painter) const
{
    if (text_.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(QPen(color_));
    if (wrap_ == Wrap::elided) {
        const Qt::Alignment aligned =
            QStyle::visualAlignment(host_ ? host_->layoutDirection() : Qt::LeftToRight, textAlignment_);
        ElidedLabel::paintLines(&painter, rect_, aligned, text_, maxLines_);
        return;
    }
    const Qt::LayoutDirection direction = text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, textAlignment_)) | Qt::TextWordWrap | Qt::TextExpandTabs
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    SharedTextLayout::draw(painter, rect_, flags, text_);
}
