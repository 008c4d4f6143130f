/*
 * Measures, places and paints texts and pictures as layout items, so that a host widget can show
 * them without a child widget for each. The row creates the items and keeps a list of them in the
 * order made; showing one hands it to a box layout, while placing one by hand leaves it with the
 * row. A layout asks an item for its sizes, which come from its content, policy and limits, and
 * answers with a rectangle that the item stores. Painting and the screen reader's list then read
 * that stored rectangle, so an item must have been laid out or placed before either shows it
 * properly.
 */
#include "core/ui/text/painted_text_row.h"

#include "core/ui/text/elided_label.h"
#include "core/ui/text/shared_text_layout.h"
#include "core/ui/text/shown_text.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

// The size rules below are those of QWidgetItem and QLabel for a plain-text label without word
// wrap, indent or margin: the layouts must place a painted text where they placed the label.

PaintedItem::PaintedItem(QString name, Qt::Alignment alignment) : QLayoutItem(alignment), name_(std::move(name)) {}

void PaintedItem::setSizePolicy(QSizePolicy policy)
{
    policy_ = policy;
    changed();
}

void PaintedItem::setMaximumWidth(int width)
{
    // An unchanged width returns early, so a caller may set it on every pass without invalidating
    // the layout each time.
    if (maximum_.width() == width)
        return;
    maximum_.setWidth(width);
    changed();
}

void PaintedItem::setMinimumWidth(int width)
{
    if (minimumWidth_ == width)
        return;
    minimumWidth_ = width;
    changed();
}

void PaintedItem::setMaximumSize(QSize size)
{
    maximum_ = size;
    changed();
}

void PaintedItem::changed()
{
    // A layout caches the sizes of its items and would go on using the old ones; an item in no
    // layout has nobody to tell.
    if (layout_)
        layout_->invalidate();
}

QSize PaintedItem::sizeHint() const
{
    // The minimum width is applied last and so wins over the maximum: a hint of 120 with maximum
    // 80 and minimum 100 gives 100. Its zero height leaves the height as it was.
    QSize s = contentHint().expandedTo(contentMinimumHint()).boundedTo(maximum_).expandedTo(QSize(minimumWidth_, 0));
    if (policy_.horizontalPolicy() == QSizePolicy::Ignored)
        s.setWidth(0);
    if (policy_.verticalPolicy() == QSizePolicy::Ignored)
        s.setHeight(0);
    return s;
}

QSize PaintedItem::minimumSize() const
{
    const QSize hint = contentHint();
    const QSize least = contentMinimumHint();
    QSize s(0, 0);
    // A policy that may shrink goes down to the content's minimum, any other keeps at least the
    // full hint: hint 50 and minimum 20 give 20 for Preferred, 50 for Fixed.
    if (policy_.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(policy_.horizontalPolicy() & QSizePolicy::ShrinkFlag ? least.width()
                                                                        : qMax(hint.width(), least.width()));
    // A set minimum width replaces the content's, even when it is smaller: content 100 wide with a
    // minimum of 40 may be squeezed to 40.
    if (minimumWidth_ > 0 && policy_.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(minimumWidth_);
    if (policy_.verticalPolicy() != QSizePolicy::Ignored)
        s.setHeight(policy_.verticalPolicy() & QSizePolicy::ShrinkFlag ? least.height()
                                                                       : qMax(hint.height(), least.height()));
    return s.boundedTo(maximum_);
}

QSize PaintedItem::maximumSize() const
{
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignHorizontal_Mask && a & Qt::AlignVertical_Mask)
        return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
    QSize s = maximum_;
    // The text is measured only when the answer needs it: a text that may grow needs none.
    if (s.width() == QWIDGETSIZE_MAX && !(a & Qt::AlignHorizontal_Mask)
        && !(policy_.horizontalPolicy() & QSizePolicy::GrowFlag))
        s.setWidth(contentHint().width());
    if (s.height() == QWIDGETSIZE_MAX && !(a & Qt::AlignVertical_Mask)
        && !(policy_.verticalPolicy() & QSizePolicy::GrowFlag))
        s.setHeight(contentHint().height());
    // An aligned item accepts a cell of any size along that axis, because setGeometry cuts it back
    // to its preferred size within the cell.
    if (a & Qt::AlignHorizontal_Mask)
        s.setWidth(QLAYOUTSIZE_MAX);
    if (a & Qt::AlignVertical_Mask)
        s.setHeight(QLAYOUTSIZE_MAX);
    return s;
}

Qt::Orientations PaintedItem::expandingDirections() const
{
    Qt::Orientations e = policy_.expandingDirections();
    if (alignment() & Qt::AlignHorizontal_Mask)
        e &= ~Qt::Horizontal;
    if (alignment() & Qt::AlignVertical_Mask)
        e &= ~Qt::Vertical;
    return e;
}

void PaintedItem::setGeometry(const QRect& rect)
{
    QSize s = rect.size().boundedTo(maximumSize());
    const Qt::Alignment a = alignment();
    if (a & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) {
        // On an Ignored axis sizeHint answers 0, which would make an aligned item vanish, so the
        // content's own hint stands in for it there.
        QSize pref = sizeHint();
        if (policy_.horizontalPolicy() == QSizePolicy::Ignored)
            pref.setWidth(contentHint().width());
        if (policy_.verticalPolicy() == QSizePolicy::Ignored)
            pref.setHeight(contentHint().height());
        if (a & Qt::AlignHorizontal_Mask)
            s.setWidth(qMin(s.width(), pref.width()));
        if (a & Qt::AlignVertical_Mask)
            s.setHeight(qMin(s.height(), pref.height()));
    }
    int x = rect.x();
    int y = rect.y();
    // In a cell at x 10, 100 wide, an item 40 wide starts at 70 when right-aligned. With neither
    // left nor right set it is centred and starts at 40, which also covers an unaligned item held
    // back by its maximum.
    if (a & Qt::AlignRight)
        x += rect.width() - s.width();
    else if (!(a & Qt::AlignLeft))
        x += (rect.width() - s.width()) / 2;
    if (a & Qt::AlignBottom)
        y += rect.height() - s.height();
    else if (!(a & Qt::AlignTop))
        y += (rect.height() - s.height()) / 2;
    rect_ = QRect(x, y, s.width(), s.height());
}

PaintedText::PaintedText(QString name, const QString& text, const QWidget* host)
    : PaintedItem(std::move(name)), text_(ShownText::cut(text)), host_(host), font_(host->font())
{}

void PaintedText::setFont(const QFont& font)
{
    // As a widget's font: what it leaves unset comes from the widget it sits in.
    font_ = host_ ? font.resolve(host_->font()) : font;
    hint_ = {};
    // The cached elided text is keyed by width alone, so at an unchanged width a new font would
    // still paint the old cut.
    elidedWidth_ = -1;
    changed();
}

void PaintedText::setTextAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    // The alignment is part of the measuring flags, so the hint goes; the elided text depends only
    // on text, font and width and stays.
    hint_ = {};
    changed();
}

void PaintedText::setPadding(const QMargins& padding)
{
    padding_ = padding;
    hint_ = {};
    changed();
}

void PaintedText::setLabelElided(bool elided)
{
    labelElided_ = elided;
    hint_ = {};
    changed();
}

void PaintedText::setElided(bool elided)
{
    elided_ = elided;
    hint_ = {};
    elidedWidth_ = -1;
    changed();
}

QSize PaintedText::contentHint() const
{
    // A default QSize is invalid, which is how the setters mark the hint as not yet measured.
    if (hint_.isValid())
        return hint_;
    const QFontMetrics fm(font_);
    const QSize margins(padding_.left() + padding_.right(), padding_.top() + padding_.bottom());
    // Tested before labelElided_, here and in paint, so this mode wins when both are set. An
    // advance of 57, a font height of 15 and 4 pixels of padding left and right ask for 67 by 15.
    if (elided_) {
        hint_ = QSize(fm.horizontalAdvance(text_) + 2, fm.height()) + margins;
        return hint_;
    }
    if (labelElided_) {
        // The label's own hint: its first line whole, up to a screen's worth.
        const QString first = text_.section(QLatin1Char('\n'), 0, 0);
        // At most 320 characters are measured, which bounds the cost of a very long line; the
        // result is then capped at 80 average characters, or 560 pixels at 7 each.
        const int widest = fm.horizontalAdvance(first.first(std::min(first.size(), qsizetype(80 * 4))));
        hint_ = QSize(std::min(widest, fm.averageCharWidth() * 80), fm.lineSpacing()) + margins;
        return hint_;
    }
    // A label measures its text in a box of 2000 without the centring flags.
    const int flags = int(alignment_ & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    // Padding narrows the measuring box and is added back to the result: 10 pixels in all measure
    // in 1990.
    hint_ = SharedTextLayout::boundingSize(font_, 2000 - margins.width(), flags, text_) + margins;
    return hint_;
}

void PaintedText::paint(QPainter& painter) const
{
    if (text_.isEmpty())
        return;
    const QRect r = textRect();
    painter.setFont(font_);
    painter.setPen(QPen(color_));
    if (elided_) {
        // The text is cut again only when the width differs from the last paint, so repeated
        // paints reuse the cut.
        if (elidedWidth_ != r.width()) {
            elidedText_ = QFontMetrics(font_).elidedText(text_, Qt::ElideRight, r.width());
            elidedWidth_ = r.width();
        }
        SharedTextLayout::draw(painter, r, int(alignment_), elidedText_);
        return;
    }
    if (labelElided_) {
        ElidedLabel::paintLines(&painter, r, alignment_, text_, 1);
        return;
    }
    // The direction comes from the text itself, not from the painter's layout direction.
    const int direction = text_.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    SharedTextLayout::draw(painter, r, int(alignment_) | Qt::TextExpandTabs | direction, text_);
}

PaintedPicture::PaintedPicture(QString name, QSize size, Painter paint, Qt::Alignment alignment, QString spoken)
    : PaintedItem(std::move(name), alignment), size_(size), paint_(std::move(paint)), spoken_(std::move(spoken))
{
    // A widget of a fixed size.
    setMaximumSize(size);
}

void PaintedPicture::setSize(QSize size)
{
    size_ = size;
    // The hint alone would let the default policy stretch the picture; with the maximum equal to
    // it, smallest and largest size are the same.
    setMaximumSize(size);
}

void PaintedPicture::paint(QPainter& painter) const
{
    if (paint_)
        paint_(painter, geometry());
}

PaintedTextRow::PaintedTextRow(QWidget* host) : host_(host) {}

// Every item is read here, including those held by layouts, so the row has to be destroyed before
// the layouts delete them.
PaintedTextRow::~PaintedTextRow()
{
    // Layouts delete the items they hold with the widget; the rest are the row's.
    for (PaintedItem* item : std::as_const(items_))
        if (!item->layout_)
            delete item;
}

PaintedText* PaintedTextRow::text(const QString& name, const QString& text)
{
    auto* item = new PaintedText(name, text, host_);
    // The row keeps the item and the caller only borrows the pointer. It stays unshown until show
    // or place is called.
    items_.append(item);
    return item;
}

PaintedPicture* PaintedTextRow::picture(const QString& name, QSize size, PaintedPicture::Painter paint,
                                        Qt::Alignment alignment, const QString& spoken)
{
    auto* item = new PaintedPicture(name, size, std::move(paint), alignment, spoken);
    items_.append(item);
    return item;
}

void PaintedTextRow::show(PaintedItem* item, QBoxLayout* layout, int index)
{
    // An item already in this layout stays where it is and the index is ignored; to move it, hide
    // it first.
    if (item->layout_ == layout)
        return;
    // Leaving the former layout first keeps a single owner; two layouts holding the item would
    // both delete it.
    hide(item);
    layout->insertItem(index, item);
    item->layout_ = layout;
}

void PaintedTextRow::place(PaintedItem* item, const QRect& rect)
{
    // Out of its layout, the item cannot be moved by the next layout pass. Its maximum size still
    // applies, so the stored rectangle may be smaller than the one given.
    hide(item);
    item->placed_ = true;
    item->setGeometry(rect);
}

void PaintedTextRow::hide(PaintedItem* item)
{
    item->placed_ = false;
    if (!item->layout_)
        return;
    // removeItem does not delete the item; clearing layout_ afterwards gives it back to the row,
    // whose destructor goes by that pointer.
    item->layout_->removeItem(item);
    item->layout_ = nullptr;
}

void PaintedTextRow::paint(QPainter& painter) const
{
    for (const PaintedItem* item : items_) {
        if (!item->isShown() || item->geometry().isEmpty())
            continue;
        // Each clipped to its own rectangle, as the widget it stands for; and with a painter's
        // first state, as a widget's own painter.
        painter.save();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        // Intersecting keeps whatever clip the painter arrived with, so an item cannot draw
        // outside it.
        painter.setClipRect(item->geometry(), Qt::IntersectClip);
        item->paint(painter);
        painter.restore();
    }
}

PaintedItem* PaintedTextRow::find(const QString& name) const
{
    // Hidden items are found too, and among items of the same name the first made wins.
    for (PaintedItem* item : items_)
        if (item->name() == name)
            return item;
    return nullptr;
}

PaintedText* PaintedTextRow::findText(const QString& name) const
{
    // Null both for an unknown name and when the first item of that name is a picture.
    return dynamic_cast<PaintedText*>(find(name));
}

QStringList PaintedTextRow::shownTexts(const QString& name) const
{
    QStringList out;
    for (const PaintedItem* item : items_)
        if (item->isShown() && item->name() == name)
            if (const auto* text = dynamic_cast<const PaintedText*>(item))
                out << text->text();
    return out;
}

QList<A11y::PaintedItem> PaintedTextRow::spokenItems() const
{
    QList<A11y::PaintedItem> out;
    for (const PaintedItem* item : items_) {
        const QString spoken = item->spokenText();
        if (item->isShown() && !spoken.isEmpty())
            out.append({.key = item->name(), .name = spoken, .rect = item->geometry(), .role = item->spokenRole()});
    }
    return out;
}
