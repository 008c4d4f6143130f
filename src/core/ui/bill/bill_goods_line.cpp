/*
 * Builds one bill line as a picture and a column of label and value texts, with the image view for
 * a goods id as its one child widget. The constructor records each pair in rows_, and painting,
 * hover tips, accessibility, font changes and pairs() then work from that list. arrange() turns
 * the layouts to suit the width, at construction and again on each resize. The texts are layout
 * items and not widgets, so their places come from the layouts and this widget has to pass
 * painting, font changes and hovering on to them.
 */
#include "core/ui/bill/bill_goods_line.h"

#include "core/platform/server_image_view.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/painted_text_row.h"
#include "core/ui/text/painted_wrapped_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

constexpr double kCornerRadius = 8;

} // namespace

BillGoodsLine::BillGoodsLine(const Picture& picture, const QList<Pair>& pairs, bool classic, bool ruled,
                             QWidget* parent)
    : QWidget(parent), ruled_(ruled)
{
    setObjectName(u"bill-detail"_s);
    const AppTheme& t = AppTheme::of(this);
    rule_ = ColorOps::orElse(t.scheme.outlineVariant, t.scheme.onSurface);
    const QColor variant = t.scheme.onSurfaceVariant.isValid() ? t.scheme.onSurfaceVariant : t.scheme.onSurface;
    const QFont labelFont = UiText::font(t, classic ? t.textTheme.bodyMedium : t.textTheme.bodyLarge);
    const QColor labelInk = classic ? t.scheme.onSurface : variant;
    const QFont valueFont = labelFont;

    // The picture, then the column of the pairs taking the rest; the rule is the top margin.
    box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, ruled ? 1 : 0, 0, 0);
    box_->setSpacing(12);
    const QSize pictureSize(kPictureSize, kPictureSize);
    // With a goods id the picture is a child widget that paints itself and placeholder_ stays
    // null, which is how paintEvent() tells the two cases apart.
    if (!picture.goodsId.isEmpty()) {
        auto* image = new ServerImageView({.folder = u"goodsimage"_s,
                                           .name = picture.goodsId,
                                           .placeholder = picture.placeholder,
                                           .width = kPictureSize,
                                           .height = kPictureSize,
                                           .cornerRadius = kCornerRadius});
        image->setFixedSize(pictureSize);
        image->setObjectName(u"bill-detail-image"_s);
        box_->addWidget(image, 0, Qt::AlignTop | Qt::AlignLeft);
    } else {
        // What the view shows for a picture without a name, where its widget stood.
        const QString name = picture.placeholder;
        placeholder_ = new PaintedPicture(
            u"bill-detail-image"_s, pictureSize,
            [this, name](QPainter& p, const QRect& box) {
                if (name.isEmpty())
                    return;
                // The clip and the image are drawn in the picture's own coordinates, from 0,0. The
                // shift, the hints and the clip stay on the painter, so paintEvent() restores it
                // afterwards.
                p.translate(box.topLeft());
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath clip;
                clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box.size())), kCornerRadius, kCornerRadius);
                p.setClipPath(clip, Qt::IntersectClip);
                AppImages::paint(p, name, box.size(), this);
            },
            Qt::AlignTop | Qt::AlignLeft);
        box_->addItem(placeholder_);
    }
    texts_ = new QVBoxLayout;
    texts_->setContentsMargins(0, 0, 0, 0);
    texts_->setSpacing(0);
    box_->addLayout(texts_, 1);

    for (const Pair& pair : pairs) {
        // Label and value side by side (2 : 3, the value at the end), 4 above and below.
        auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
        row->setContentsMargins(0, 4, 0, 4);
        auto* label = new PaintedWrappedText(u"bill-line-label"_s, pair.label, this, PaintedWrappedText::Wrap::label,
                                             Qt::AlignTop);
        label->setFont(labelFont);
        label->setColor(labelInk);
        // The value is the server's text: only what shows is laid out.
        auto* value = new PaintedWrappedText(u"bill-line-value"_s, pair.value, this, PaintedWrappedText::Wrap::elided,
                                             Qt::AlignTop, 0);
        QFont f = valueFont;
        if (pair.struck)
            f.setStrikeOut(true);
        value->setFont(f);
        value->setColor(t.scheme.onSurface);
        // The layouts own the texts and delete them with the line.
        row->addItem(label);
        // The gap counts as an item too: label 0, gap 1, value 2. arrange() sets its stretches by
        // the same numbers.
        row->setStretch(0, 2);
        row->addSpacing(8);
        row->addItem(value);
        row->setStretch(2, 3);
        texts_->addLayout(row);
        // The row borrows these pointers from the layouts. Item 1 is the spacer that addSpacing()
        // made, kept so that arrange() can resize it.
        rows_.append({row, row->itemAt(1)->spacerItem(), label, value});
    }
    // Painted texts are no widgets, so they are listed here by hand. The rectangles are read when
    // the list is asked for and so follow the latest layout; empty texts are left out.
    A11y::setPaintedItems(this, [this] {
        QList<A11y::PaintedItem> spoken;
        for (const Row& r : rows_)
            for (const PaintedWrappedText* text : {r.label, r.value})
                if (!text->text().isEmpty())
                    spoken.append({.key = text->name(), .name = text->text(), .rect = text->geometry()});
        return spoken;
    });
    // Comes last because it reads box_ and rows_, which must be complete.
    arrange(width());
}

// Read back from the painted texts, as no copy of the constructor's list is kept; struck comes
// from the value font's strike-out flag.
QList<BillGoodsLine::Pair> BillGoodsLine::pairs() const
{
    QList<Pair> out;
    for (const Row& r : rows_)
        out.append({r.label->text(), r.value->text(), r.value->font().strikeOut()});
    return out;
}

// Item 0 is the picture in both cases, the image view or the painted placeholder.
QRect BillGoodsLine::pictureRect() const
{
    return box_->itemAt(0)->geometry();
}

QRect BillGoodsLine::textsRect() const
{
    return texts_->geometry();
}

// At scale 1 a width of 300 puts the picture beside the texts and leaves 300 - 60 - 12 = 228 for
// the column, below 240, so the pairs stack. At 320 the column has 248 and they stand side by
// side. At 270 the picture goes above, the column gets all 270 and the pairs are side by side
// again.
void BillGoodsLine::arrange(int width)
{
    const double scale = UiText::scale();
    const bool beside = besideAt(width, scale);
    const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (box_->direction() != direction)
        box_->setDirection(direction);
    // Each pair follows the width the column gives it: the rest beside the picture, or all of it.
    const int picture = kPictureSize;
    const int column = beside ? width - picture - box_->spacing() : width;
    const bool stacked = stackedAt(column, scale);
    // The starting -1 equals neither state, so the first call sets up the rows; later calls touch
    // them only when the state changes.
    if (int(stacked) == stacked_)
        return;
    stacked_ = int(stacked);
    for (const Row& r : std::as_const(rows_)) {
        r.box->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        // In a stacked row the stretch factors would share out height instead of width, so they
        // drop to 0.
        r.box->setStretch(0, stacked ? 0 : 2);
        r.box->setStretch(2, stacked ? 0 : 3);
        r.value->setTextAlignment(stacked ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignRight | Qt::AlignTop);
        // The gap turns from 8 across to 4 down. A spacer resized inside a layout takes effect
        // only once that layout is invalidated, hence the call below.
        r.gap->changeSize(stacked ? 0 : 8, stacked ? 4 : 0);
        r.box->invalidate();
    }
}

void BillGoodsLine::fontChanged()
{
    for (const Row& r : std::as_const(rows_)) {
        r.label->hostFontChanged();
        r.value->hostFontChanged();
    }
}

bool BillGoodsLine::showTip(const QPoint& at, const QPoint& global)
{
    // A value cut at its width says all of it on hover, as the section's labels do.
    for (const Row& r : std::as_const(rows_)) {
        if (!r.value->geometry().contains(at) || !r.value->isElided())
            continue;
        const QString& all = r.value->text();
        // Given the value's rectangle, Qt hides the tip when the pointer leaves it. A longer text
        // is cut at the limit and gets an ellipsis after it.
        QToolTip::showText(global,
                           all.size() <= ElidedLabel::kMaxTipChars
                               ? all
                               : all.first(ElidedLabel::kMaxTipChars) + QStringLiteral("\u2026"),
                           this, r.value->geometry());
        return true;
    }
    QToolTip::hideText();
    return false;
}

bool BillGoodsLine::event(QEvent* event)
{
    // The placeholder is drawn in the look in force.
    if (isThemeChange(event))
        update();
    switch (event->type()) {
    case QEvent::FontChange:
    // Polish comes after construction, when a style sheet may have set another font, so it is
    // handled as a font change.
    case QEvent::Polish:
        fontChanged();
        break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        // An ignored help event goes on to the parent widget, which may have a tip of its own.
        // Returning true keeps QWidget from answering it here.
        if (!showTip(help->pos(), help->globalPos()))
            event->ignore();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void BillGoodsLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

void BillGoodsLine::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (ruled_)
        p.fillRect(QRect(0, 0, width(), 1), rule_);
    // The saved state keeps the picture's shift and rounded clip from reaching the texts drawn
    // after it.
    if (placeholder_ && placeholder_->geometry().intersects(event->rect())) {
        p.save();
        placeholder_->paint(p);
        p.restore();
    }
    // Each text clipped to its own rectangle, with a painter's first state, as the label it
    // stands for paints.
    for (const Row& r : std::as_const(rows_)) {
        for (const PaintedWrappedText* text : {r.label, r.value})
            text->paintClipped(p, event->rect());
    }
}
