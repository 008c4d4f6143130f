/*
 * Builds the goods lines of stock bills: an image beside a text column that each row class fills,
 * plus a card that can react to taps and a swipe row that offers deletion. A row's constructor
 * places the image, then rebuild() picks the stacked or the three-line layout from the width and
 * text scale and calls the virtual fill(). Resizing runs rebuild() again, which replaces the text
 * column only when that choice flips. A tappable cell takes its accessible name from the body's
 * row_name label, so the body must be filled before it is put into a cell.
 */
#include "features/stock/stock_bill_rows.h"

#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_palette.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/hi_text.h"
#include "features/stock/stock_bill_cells.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

TextStyle billStyle(const AppTheme& t, int weight = 400)
{
    return UiText::withWeight(UiText::withSize(t.textTheme.bodyMedium, 14), weight);
}

QColor secondaryOf(const AppTheme& t)
{
    return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
}

// A money or quantity text: the whole in the money colour, the term in the secondary colour.
QWidget* hiText(const QString& text, const QString& term, int maxLines, const QString& name, const AppTheme& t)
{
    TextStyle base = billStyle(t);
    base.color = semanticColorsOf(t).money;
    auto* v = new HiText({.text = text,
                          .highlight = term.isEmpty() ? std::nullopt : std::optional<QString>(term),
                          .style = base,
                          .highlightColor = secondaryOf(t),
                          .maxLines = maxLines});
    v->setObjectName(name);
    return v;
}

QString labelOf(const QString& label)
{
    return StockBillText::localizedPrefix(label);
}

} // namespace

// The base leaves the texts out here because fill() is still pure virtual while this constructor
// runs; the row classes call rebuild() from their own constructor bodies.
StockGoodsRowBase::StockGoodsRowBase(JsonMap line, QWidget* parent) : QWidget(parent), line_(std::move(line))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, this));
    row->setSpacing(PageLayout::spacingOf(Gap::card, this));
    row->addWidget(StockBillViews::goodsImage(stockStr(line_.value(u"ID"_s)), 50), 0, Qt::AlignTop);
}

// The first call builds unconditionally. Later calls return unless the compact choice has flipped,
// so a resize within one layout keeps the existing labels.
void StockGoodsRowBase::rebuild()
{
    const bool compact = StockBillText::useCompactRow(width(), UiText::scale());
    if (built_ && compact == compact_)
        return;
    built_ = true;
    compact_ = compact;
    // Deleting the column widget also destroys its labels and takes it out of the row's layout. On
    // the first call the pointer is null, which delete accepts.
    delete texts_;
    texts_ = new QWidget;
    auto* column = new QVBoxLayout(texts_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(compact ? PageLayout::spacingOf(Gap::hair, this) : 0);
    fill(column, compact);
    // The cast relies on the constructor having installed a QHBoxLayout. Stretch 1 gives the texts
    // the width that the image leaves over.
    static_cast<QHBoxLayout*>(layout())->addWidget(texts_, 1);
}

void StockGoodsRowBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

bool StockGoodsRowBase::event(QEvent* event)
{
    // Polish arrives before a widget is first shown, so a row class that did not build in its
    // constructor still gets its texts in time.
    if (event->type() == QEvent::Polish && !built_)
        rebuild();
    return QWidget::event(event);
}

// StockBillCell looks up the object name row_name to name a tappable card; with a different name
// here that accessible name would be empty.
QLabel* StockGoodsRowBase::nameLabel(const AppTheme& t, int lines) const
{
    return UiText::label(stockStr(line_.value(u"NAME"_s)), t, billStyle(t, 600), t.scheme.onSurface, u"row_name"_s,
                         {.wrap = lines > 1});
}

QLabel* StockGoodsRowBase::codeLabel(const AppTheme& t) const
{
    return UiText::label(stockStr(line_.value(u"CODE"_s)), t, billStyle(t), secondaryOf(t), u"row_code"_s,
                         {.wrap = false});
}

StockCheckGoodsRow::StockCheckGoodsRow(JsonMap line, QWidget* parent) : StockGoodsRowBase(std::move(line), parent)
{
    setObjectName(u"stock_check_row"_s);
    // The object is already a StockCheckGoodsRow at this point, so the virtual call inside reaches
    // the fill() below.
    rebuild();
}

void StockCheckGoodsRow::fill(QVBoxLayout* column, bool compact)
{
    const AppTheme& t = AppTheme::of(this);
    const QString unit = stockStr(line_.value(u"UNITNAME"_s));
    // Stacked texts may run to two lines, while paired ones share a line and are held to one. The
    // code label does not wrap in either layout.
    const int lines = compact ? 2 : 1;
    auto* name = nameLabel(t, lines);
    auto* code = codeLabel(t);
    auto* stock = hiText(StockBillText::checkStockLine(line_), unit, lines, u"row_stock"_s, t);
    auto* counted = hiText(StockBillText::checkCountedLine(line_), unit, lines, u"row_counted"_s, t);
    auto* oldCost = hiText(StockBillText::moneyText(u"库存成本:"_s, line_.value(u"OLDCOSTPRICE"_s)),
                           labelOf(u"库存成本:"_s), lines, u"row_oldcost"_s, t);
    auto* newCost = hiText(StockBillText::moneyText(u"盘点成本:"_s, line_.value(u"NEWCOSTPRICE"_s)),
                           labelOf(u"盘点成本:"_s), lines, u"row_newcost"_s, t);
    if (compact) {
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(code), stock, counted, oldCost, newCost})
            column->addWidget(w);
        return;
    }
    // The 50 equals the image size given in the base constructor; the row asks for at least 74 in
    // height, and the three lines share it equally through their stretch of 1.
    setMinimumHeight(50 + 24);
    column->addWidget(new CardLine({.start = name, .end = code}), 1);
    column->addWidget(new CardLine({.start = stock, .end = counted}), 1);
    column->addWidget(new CardLine({.start = oldCost, .end = newCost}), 1);
}

StockTransferGoodsRow::StockTransferGoodsRow(JsonMap line, QString priceLabel, QWidget* parent)
    : StockGoodsRowBase(std::move(line), parent), priceLabel_(std::move(priceLabel))
{
    setObjectName(u"stock_transfer_row"_s);
    // fill() reads priceLabel_, so the label has to be stored before this call; the initializer
    // list sees to that.
    rebuild();
}

void StockTransferGoodsRow::fill(QVBoxLayout* column, bool compact)
{
    const AppTheme& t = AppTheme::of(this);
    const QString unit = stockStr(line_.value(u"UNITNAME"_s));
    const int lines = compact ? 2 : 1;
    auto* name = nameLabel(t, lines);
    auto* code = codeLabel(t);
    auto* qty = hiText(StockBillText::transferQtyLine(line_), unit, lines, u"row_qty"_s, t);
    auto* price = hiText(StockBillText::moneyText(priceLabel_, line_.value(u"COSTPRICE"_s)), labelOf(priceLabel_),
                         lines, u"row_price"_s, t);
    // Stays null when the line yields no date text, which is why the stacked loop below tests each
    // widget before adding it.
    QWidget* date = nullptr;
    if (const auto text = StockBillText::produceDateLine(line_)) {
        TextStyle base = billStyle(t);
        base.color = secondaryOf(t);
        // Built directly rather than through hiText() because the colours differ: the text is
        // secondary and its label takes the onSurface colour, with two lines allowed in both
        // layouts.
        auto* d = new HiText({.text = *text,
                              .highlight = labelOf(u"生产日期:"_s),
                              .style = base,
                              .highlightColor = t.scheme.onSurface,
                              .maxLines = 2});
        d->setObjectName(u"row_date"_s);
        date = d;
    }
    if (compact) {
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(code), qty, price, date})
            if (w)
                column->addWidget(w);
        return;
    }
    setMinimumHeight(50 + 24);
    column->addWidget(name, 1);
    column->addWidget(new CardLine({.start = code, .end = qty}), 1);
    column->addWidget(new CardLine({.start = price, .end = date}), 1);
}

StockBillCell::StockBillCell(QWidget* body, std::function<void()> onTap, QWidget* parent)
    : TapArea(std::move(onTap), {.keys = true, .pressedLook = true, .immediate = true}, parent)
{
    setObjectName(u"stock_bill_cell"_s);
    const int side = WindowClass::of(parent).sidePadding();
    const int gap = PageLayout::spacingOf(Gap::item, parent);
    auto* card = new SectionCard({.margin = QMargins(side, gap, side, gap)});
    card->addChild(body);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(card);
    // Only a cell with a tap action gets the hand cursor, a tab stop and a name here. The name is
    // read once, and a body without a row_name label gives an empty one.
    if (hasTap()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(body->findChild<QLabel*>(u"row_name"_s) ? body->findChild<QLabel*>(u"row_name"_s)->text()
                                                                  : QString());
    }
}

void StockBillCell::enterEvent(QEnterEvent* event)
{
    // A cell without a tap action never counts as hovered, so it shows no wash.
    hovered_ = hasTap();
    update();
    TapArea::enterEvent(event);
}

void StockBillCell::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    // The base drops the press.
    TapArea::leaveEvent(event);
}

void StockBillCell::paintEvent(QPaintEvent* event)
{
    TapArea::paintEvent(event);
    const bool pressed = isPressed();
    if (!hasTap() || !(hovered_ || pressed || hasFocus()))
        return;
    // The ink over the card: secondary container when pressed or focused, a 12 % wash on hover.
    const AppTheme& t = AppTheme::of(this);
    const QColor ink = ColorOps::orElse(t.scheme.secondaryContainer, t.scheme.secondary);
    const int side = WindowClass::of(this).sidePadding();
    ShapePainter p(this);
    // Pressed wins over focus, and focus over hover: a hovered and focused cell is drawn at 0.3,
    // the same cell while pressed at 0.5, and one that is merely hovered at 0.12.
    p.setBrush(pressed || hasFocus() ? withAlpha(ink, pressed ? 0.5 : 0.3) : withAlpha(ink, 0.12));
    p.drawRoundedRect(QRectF(rect().adjusted(side, 8, -side, -8)), 12, 12);
}

// ---- swipe to delete ----

StockSwipeDeleteRow::StockSwipeDeleteRow(QWidget* child, std::function<void()> onDelete, bool enabled,
                                         const QString& deleteLabel, QWidget* parent)
    : SwipeDeleteRow(child, std::move(onDelete), StockBillText::localizedPrefix(deleteLabel), enabled, parent)
{
    setObjectName(u"stock_swipe_row"_s);
    // The delete area and its action can each be absent, so they are named only when the base
    // hands them out.
    if (QAbstractButton* area = deleteArea())
        area->setObjectName(u"stock_swipe_delete"_s);
    if (QAction* action = deleteAction())
        action->setObjectName(u"stock_swipe_action"_s);
}
