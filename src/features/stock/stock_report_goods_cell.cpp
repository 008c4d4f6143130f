/*
 * Lays out and paints one goods card of a report: the picture at the left, and beside it a grid
 * with the name, the row number and two optional widgets. arrange() knows two forms of that grid,
 * stacked and side by side, and resizeEvent() chooses between them by the width left for the
 * content. heightForWidth() repeats the width arithmetic of resizeEvent(), so the two have to
 * change together. The cell itself paints the card's background, behind the child widget that
 * holds the content.
 */
#include "features/stock/stock_report_goods_cell.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/hi_text.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_tone.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
constexpr int kPicture = 50;
constexpr int kPictureGap = 12;
constexpr int kMaxWidth = 960;

// The card's inner padding, and the room around it in the modern look.
int paddingOf(bool classic, const QWidget* w)
{
    return PageLayout::spacingOf(classic ? Gap::card : Gap::section, w);
}
int sideOf(bool classic, const QWidget* w)
{
    return classic ? 0 : PageLayout::spacingOf(Gap::section, w);
}
int aboveOf(bool classic, const QWidget* w)
{
    return classic ? 0 : PageLayout::spacingOf(Gap::tight, w);
}
} // namespace

StockOtherReportGoodsCell::StockOtherReportGoodsCell(Options o, QWidget* parent)
    : ThemeFollower(parent), options_(std::move(o))
{
    setObjectName(u"stockOtherReportGoodsCell"_s);
    // Read once, here: applyTheme() renews colours but not this choice, on which the margins and
    // the painting depend.
    classic_ = UiStyleProbe::isClassic(this);
    const int pad = paddingOf(classic_, this);
    outer_ = new QHBoxLayout(this);
    outer_->setContentsMargins(classic_ ? QMargins() : PageLayout::inset(Gap::section, Gap::tight, this));
    card_ = new QWidget;
    card_->setObjectName(u"goodsCellCard"_s);
    outer_->addWidget(card_, 1);
    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(kPictureGap);
    QWidget* picture = ReportImage::goods(options_.goodsId, {}, false, kPicture, 8);
    picture->setObjectName(u"goodsCellPicture"_s);
    row->addWidget(picture, 0, Qt::AlignTop);

    content_ = new QWidget;
    grid_ = new QGridLayout(content_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setVerticalSpacing(0);
    grid_->setHorizontalSpacing(0);
    row->addWidget(content_, 1);

    const QString name = options_.goodsName, code = u"["_s + options_.goodsCode + u"]"_s;
    // The builder copies name and code and takes the theme from the widget it is given, so a
    // repaint can pick up new colours.
    name_ = new SpanText(
        [name, code](const QWidget* w) {
            const AppTheme& t = AppTheme::of(w);
            TextStyle base = t.textTheme.titleSmall;
            base.color = t.scheme.onSurface;
            TextStyle hi = base;
            hi.color = stockOtherThemeColor(w, StockOtherTone::money);
            QList<HiSpan> spans;
            // A goods without a name shows its bracketed code alone.
            if (!name.isEmpty())
                spans.append({name, base, false});
            spans.append({code, hi, true});
            return spans;
        },
        UiText::scale() >= 1.5 ? 3 : 2);
    name_->setObjectName(u"goodsCellName"_s);
    name_->setAccessibleName(name + code);
    row_ = new QLabel(rowNumberText(options_.rowNumber));
    row_->setObjectName(u"goodsCellRow"_s);
    row_->setAccessibleName(row_->text());
    // Either widget may be null. Otherwise content_ owns it from here on.
    if (options_.pair)
        options_.pair->setParent(content_);
    if (options_.trailing)
        options_.trailing->setParent(content_);
    applyTheme();
    // Starts stacked until the first resize brings a real width.
    arrange(true);
}

QString StockOtherReportGoodsCell::rowNumberText(const Json& rowNumber)
{
    return stockOtherDisplayText(static_cast<const QWidget*>(nullptr), u"行号 "_s + Fmt::zi(rowNumber));
}

QString StockOtherReportGoodsCell::nameText() const
{
    return name_->text();
}

QString StockOtherReportGoodsCell::rowText() const
{
    return row_->text();
}

void StockOtherReportGoodsCell::arrange(bool stacked)
{
    // arranged_ lets the very first call through even if stacked_ already has the wanted value.
    if (arranged_ && stacked == stacked_)
        return;
    arranged_ = true;
    stacked_ = stacked;
    for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(row_), options_.pair, options_.trailing})
        if (w)
            grid_->removeWidget(w);
    // A grid keeps its row minimums, column minimums and stretches after its widgets are removed,
    // so the gaps of the old form would remain in the new one. Seven rows and three columns cover
    // the larger, stacked form.
    for (int r = 0; r < 7; ++r)
        grid_->setRowMinimumHeight(r, 0);
    for (int c = 0; c < 3; ++c) {
        grid_->setColumnMinimumWidth(c, 0);
        grid_->setColumnStretch(c, 0);
    }
    if (stacked) {
        grid_->addWidget(name_, 0, 0, 1, 3);
        // The grid's own spacing is 0, so empty rows make the gaps: row 1 gives 4, row 3 gives 8
        // and row 5 gives 4. Rows 3 and 5 keep their height even when the widget below them is
        // absent.
        grid_->setRowMinimumHeight(1, 4);
        grid_->addWidget(row_, 2, 0, 1, 3, Qt::AlignRight);
        grid_->setRowMinimumHeight(3, 8);
        if (options_.pair)
            grid_->addWidget(options_.pair, 4, 0, 1, 3, Qt::AlignLeft);
        grid_->setRowMinimumHeight(5, 4);
        if (options_.trailing)
            grid_->addWidget(options_.trailing, 6, 0, 1, 3, Qt::AlignRight);
        grid_->setColumnStretch(0, 1);
    } else {
        grid_->addWidget(name_, 0, 0);
        // Column 1 is the empty gap between the name and the row number; column 0 takes the spare
        // width.
        grid_->setColumnMinimumWidth(1, 8);
        grid_->addWidget(row_, 0, 2, Qt::AlignRight | Qt::AlignTop);
        grid_->setRowMinimumHeight(1, 8);
        if (options_.pair)
            grid_->addWidget(options_.pair, 2, 0);
        if (options_.trailing)
            grid_->addWidget(options_.trailing, 2, 2, Qt::AlignRight);
        grid_->setColumnStretch(0, 1);
    }
}

void StockOtherReportGoodsCell::resizeEvent(QResizeEvent* event)
{
    const int pad = paddingOf(classic_, this);
    const int side = sideOf(classic_, this);
    // With a width of 1200 and a side of 16, 1168 is left, the card takes 960, and extra is 104,
    // which makes both side margins 120.
    const int cardWidth = std::min(kMaxWidth, event->size().width() - 2 * side);
    // The card stays at most 960 wide, centred.
    const int extra = std::max(0, (event->size().width() - 2 * side - cardWidth) / 2);
    outer_->setContentsMargins(side + extra, aboveOf(classic_, this), side + extra, aboveOf(classic_, this));
    const bool was = stacked_;
    // What the content gets after padding, picture and gap: a card of 400 with a padding of 12
    // leaves 400 - 24 - 50 - 12 = 314.
    arrange(stacksAt(cardWidth - 2 * pad - kPicture - kPictureGap, UiText::scale()));
    // The other form has another height, so hosts must ask for it again; a resize within one form
    // skips that.
    if (was != stacked_)
        updateGeometry();
    QWidget::resizeEvent(event);
}

int StockOtherReportGoodsCell::heightForWidth(int width) const
{
    const int pad = paddingOf(classic_, this);
    const int side = sideOf(classic_, this);
    const int cardWidth = std::min(kMaxWidth, width - 2 * side);
    // Kept at 1 or more, so a very narrow or zero width does not reach the grid as a negative one.
    const int contentWidth = std::max(1, cardWidth - 2 * pad - kPicture - kPictureGap);
    // Measures the grid in its present form; when a resize changes the form, updateGeometry()
    // there has the height asked for anew.
    const int content =
        grid_->hasHeightForWidth() ? grid_->totalHeightForWidth(contentWidth) : grid_->totalSizeHint().height();
    // The picture sets the least height: in the classic look with a padding of 12, a short text
    // still gives 50 + 24 = 74.
    return std::max(kPicture, content) + 2 * pad + 2 * aboveOf(classic_, this);
}

QSize StockOtherReportGoodsCell::sizeHint() const
{
    // Before the cell has been given a width, the height is worked out for 360.
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

QSize StockOtherReportGoodsCell::minimumSizeHint() const
{
    // Hosts that do not ask for a height at a width still get room for the lines.
    return {0, heightForWidth(width() > 0 ? width() : 360)};
}

void StockOtherReportGoodsCell::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    // The label gets its style here, while the name rebuilds its colours itself and only needs a
    // repaint.
    UiText::apply(row_, t, t.textTheme.labelLarge, stockOtherThemeColor(this, StockOtherTone::money));
    name_->update();
    update();
}

void StockOtherReportGoodsCell::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    // card_ is a direct child, so its geometry is already in this widget's coordinates.
    const QRectF box = QRectF(card_->geometry());
    ShapePainter p(this);
    p.setBrush(ColorOps::orElse(t.scheme.surfaceContainerLow, t.scheme.surface));
    if (classic_) {
        p.drawRect(box);
        const QColor line =
            ColorOps::orElse(t.scheme.outlineVariant, ColorOps::orElse(t.scheme.onBackground, t.scheme.onSurface));
        p.setPen(QPen(line, 0.5));
        // A pen 0.5 wide is centred on its line, so drawing 0.25 above the edge keeps it inside
        // the box: with the bottom at 100 it covers 99.5 to 100.
        p.drawLine(QPointF(box.left(), box.bottom() - 0.25), QPointF(box.right(), box.bottom() - 0.25));
        return;
    }
    p.drawRoundedRect(box, t.components.cardRadius, t.components.cardRadius);
}
