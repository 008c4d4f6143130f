// The stock-count bill's goods lines: the header with the count, the wide table with its action
// cell, the compact cards, and the refresh that keeps card rows per line while they stay.
#include "features/stock/stock_check_bill_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_bill_rows.h"
#include "features/stock/stock_bill_scan.h"
#include "features/stock/stock_check_goods_page.h"
#include "features/stock/stock_scan_panel.h"
#include "features/stock/stock_uncounted_goods_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <array>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// "¥12.50", spoken as the label and the amount.
QString moneyValue(const Json& value)
{
    return u"¥"_s + Fmt::fixed(Json(StockFloat::f(value)), 2);
}

// Gives the address of the line's shared values as a key for the row cache. The temporary shared
// pointer is released at once, so the address keeps nothing alive and must only be compared, not
// dereferenced.
const void* identityOf(const GoodsModel& line)
{
    return line.values().weakIdentity().lock().get();
}

} // namespace

// Builds the heading and, while editing, the three buttons for adding goods. The heading label
// starts empty and is kept in itemsTitle_ so that its text can be set later.
QWidget* StockCheckBillView::itemsHeader()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"stock_check_items_header"_s);
    // Compact windows put the buttons on a row of their own below the heading.
    const bool oneRow = WindowClass::of(this) != WindowClass::compact;
    auto* outer = new QVBoxLayout(box);
    const int side = WindowClass::of(this).sidePadding();
    outer->setContentsMargins(side, 0, side, 0);
    outer->setSpacing(PageLayout::spacingOf(Gap::item, this));
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(PageLayout::spacingOf(Gap::item, this));
    outer->addLayout(titleRow);
    itemsTitle_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface,
                                u"stock_check_items_title"_s, {.wrap = true});
    A11y::heading(itemsTitle_);
    titleRow->addWidget(itemsTitle_, 1);
    // A bill that is not being edited gets the heading alone.
    if (!editing_)
        return box;
    // Wider windows put the buttons into the title row itself; compact ones switch this pointer to
    // a second row under it.
    QHBoxLayout* row = titleRow;
    if (!oneRow) {
        row = new QHBoxLayout;
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        outer->addLayout(row);
    }
    // The click handlers hold a guarded pointer, so an action that outlives the view can notice
    // that it is gone.
    QPointer<StockCheckBillView> self(this);
    auto* manualButton =
        new PaintedButton(s.pick(u"手工盘点"_s, u"手工盤點"_s, u"Add products"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                      [](const QWidget* w) { return UiColors::primary(w); }));
    manualButton->setObjectName(u"stock_check_manual"_s);
    connect(manualButton, &QPushButton::clicked, this,
            [self] { runAction(self, [](StockCheckBillView* v) { return v->manual(); }); });
    auto* scanButton = new PaintedButton(
        s.pick(u"扫码盘点"_s, u"掃碼盤點"_s, u"Scan products"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    scanButton->setObjectName(u"stock_check_scan"_s);
    connect(scanButton, &QPushButton::clicked, this, [self] {
        if (self)
            self->beginScan();
    });
    auto* uncounted =
        new PaintedButton(s.pick(u"未盘商品"_s, u"未盤商品"_s, u"Uncounted products"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                      [](const QWidget* w) { return UiColors::primary(w); }));
    uncounted->setObjectName(u"stock_check_uncounted"_s);
    connect(uncounted, &QPushButton::clicked, this,
            [self] { runAction(self, [](StockCheckBillView* v) { return v->openNoCheck(); }); });
    // On a row of their own the buttons share the width equally. Beside the heading they get no
    // stretch, and the heading takes the spare width.
    for (QPushButton* b : {static_cast<QPushButton*>(manualButton), static_cast<QPushButton*>(scanButton),
                           static_cast<QPushButton*>(uncounted)})
        row->addWidget(b, oneRow ? 0 : 1);
    return box;
}

namespace {

// The action cell paints its two icons; a click on its left half edits, on its right half deletes.
class ActionsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes only the icon colour; the table's click handler checks editing_ for itself, so a
    // grey icon does nothing because of that check and not because of this flag.
    bool enabled = true;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const AppTheme& t = AppTheme::of(nullptr);
        const QColor colour = enabled ? t.scheme.primary : t.scheme.onSurfaceVariant;
        const QRect r = option.rect;
        const int side = 20;
        const QPoint centre = r.center();
        // The icons sit on either side of the centre with a gap of about 12. In a cell 96 wide
        // starting at 0 the centre is 47, so the edit icon covers 21 to 40 and the delete icon 53
        // to 72. The click handler splits the cell at the same centre, so moving the icons means
        // checking that split too.
        painter->drawPixmap(QRect(centre.x() - side - 6, centre.y() - side / 2, side, side),
                            UiGlyphs::pixmap(Glyph::chevronRight, colour, side));
        painter->drawPixmap(QRect(centre.x() + 6, centre.y() - side / 2, side, side),
                            UiGlyphs::pixmap(Glyph::close, colour, side));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(88, 40); }
};

// Used both as the fixed section size and in fillTable()'s height sum; the two have to agree or
// the last rows would be cut off.
constexpr int kRowHeight = 40;
// Index of the last title. The delegate, the click handler and fillTable() all go by it, so a new
// column before it means changing this number, the widths and the put() calls together.
constexpr int kActionsColumn = 7;

} // namespace

// Creates the table with its columns and handlers but no rows; fillTable() adds those.
// refreshLines() calls this only while table_ is null.
QWidget* StockCheckBillView::expandedGoodsTable()
{
    const S& s = L10n::current();
    const QStringList titles{s.pick(u"序号"_s, u"序號"_s, u"#"_s),
                             s.pick(u"商品"_s, u"商品"_s, u"Product"_s),
                             s.pick(u"编码"_s, u"編碼"_s, u"Code"_s),
                             s.pick(u"库存数量"_s, u"庫存數量"_s, u"In stock"_s),
                             s.pick(u"盘点数量"_s, u"盤點數量"_s, u"Counted quantity"_s),
                             s.pick(u"库存成本"_s, u"庫存成本"_s, u"Stock cost"_s),
                             s.pick(u"盘点成本"_s, u"盤點成本"_s, u"Counted cost"_s),
                             s.pick(u"操作"_s, u"操作"_s, u"Actions"_s)};
    auto* card = new SectionCard({});
    card->setObjectName(u"stock_check_table_card"_s);
    table_ = new QTableWidget(0, int(titles.size()));
    table_->setObjectName(u"stock_check_table"_s);
    table_->setHorizontalHeaderLabels(titles);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // No vertical bar is needed, since fillTable() makes the table tall enough for all its rows.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setWordWrap(true);
    table_->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Must follow the call above, which sets the mode for all columns and would undo the stretch.
    // The product column then takes the spare width, so its 200 in the list below is not a fixed
    // width.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setMinimumSectionSize(48);
    header->setMaximumSectionSize(260);
    const int widths[] = {56, 200, 130, 110, 130, 110, 110, 96};
    for (int c = 0; c < titles.size(); ++c)
        table_->setColumnWidth(c, widths[c]);
    table_->setFont(UiText::font(AppTheme::of(this), AppTheme::of(this).textTheme.bodyMedium));
    auto* actions = new ActionsDelegate(table_);
    actions->enabled = editing_;
    table_->setItemDelegateForColumn(kActionsColumn, actions);
    table_->setToolTip(QString());
    // A click on any cell of an editable bill opens the line, except on the right half of the
    // action cell, which deletes it. The row is checked against lines_ because the table may still
    // show rows that the list no longer has.
    connect(table_, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (!editing_ || r >= lines_.size())
            return;
        // Taken as a copy because deleting or editing may change lines_ while the line is still in
        // use.
        const GoodsModel line = lines_.at(r);
        if (c == kActionsColumn) {
            const QRect cell = table_->visualRect(table_->model()->index(r, c));
            // cellClicked carries no position, so the half is decided from the recorded x. For a
            // cell from 700 to 795 the centre is 747: 747 deletes and 746 edits. With no recorded
            // x the click falls through to editing, the harmless choice.
            if (lastTableClickX_ && *lastTableClickX_ >= cell.center().x()) {
                deleteLine(line);
                return;
            }
        }
        runAction(this, [line](StockCheckBillView* v) { return v->openGoods(line); });
    });
    // Mouse events of a table arrive at its viewport, so a filter on table_ itself would not see
    // them.
    table_->viewport()->installEventFilter(this);
    card->addChild(table_);
    return card;
}

// Brings the table in line with lines_, row i showing line i. Existing items are reused and
// surplus rows dropped, so a refresh writes only the texts that differ.
void StockCheckBillView::fillTable()
{
    const S& s = L10n::current();
    const int rows = int(lines_.size());
    table_->setRowCount(rows);
    const QString moneyTitles[] = {s.pick(u"库存成本"_s, u"庫存成本"_s, u"Stock cost"_s),
                                   s.pick(u"盘点成本"_s, u"盤點成本"_s, u"Counted cost"_s)};
    const QString editTip = s.pick(u"编辑商品盘点信息"_s, u"編輯商品盤點資訊"_s, u"Edit product count details"_s);
    const QString deleteTip = s.pick(u"删除商品"_s, u"刪除商品"_s, u"Remove product"_s);
    // Returns the cell's item, creating it on first use. The alignment is applied only at
    // creation, so a later call with another one has no effect.
    auto put = [this](int r, int c, const QString& text, Qt::Alignment align) -> QTableWidgetItem* {
        QTableWidgetItem* item = table_->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(align | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
        // Setting a text makes the model report a change, so equal texts are skipped to spare the
        // repaint.
        if (item->text() != text)
            item->setText(text);
        return item;
    };
    for (int i = 0; i < rows; ++i) {
        const GoodsModel& line = lines_.at(i);
        const QString unit = stockStr(line.raw(u"UNITNAME"_s));
        put(i, 0, QString::number(i + 1), Qt::AlignLeft);
        put(i, 1, stockStr(line.raw(u"NAME"_s)), Qt::AlignLeft);
        put(i, 2, stockStr(line.raw(u"CODE"_s)), Qt::AlignLeft);
        put(i, 3, Fmt::zi(line.raw(u"OLDQTY"_s)) + unit, Qt::AlignRight);
        put(i, 4, Fmt::zi(line.raw(u"NEWQTY"_s)) + unit, Qt::AlignRight);
        const QString keys[] = {u"OLDCOSTPRICE"_s, u"NEWCOSTPRICE"_s};
        // m = 0 fills column 5 with the stock cost and m = 1 column 6 with the counted cost; keys
        // and moneyTitles have to keep that same order.
        for (int m = 0; m < 2; ++m) {
            const Json price = line.raw(keys[m]);
            const QString text = moneyValue(price);
            // Has to be worked out before put(), which overwrites the old text and would make each
            // cell look unchanged. A missing item counts as changed, so new rows get their spoken
            // text too.
            const bool changed = !table_->item(i, 5 + m) || table_->item(i, 5 + m)->text() != text;
            QTableWidgetItem* item = put(i, 5 + m, text, Qt::AlignRight);
            // Only rows whose figures changed are spoken anew: a scan touches one row of hundreds.
            if (changed)
                item->setData(Qt::AccessibleTextRole,
                              moneyTitles[m] + u' ' + A11yFormat::money(Json(StockFloat::f(price)), s));
        }
        // The action cell does not depend on the line, so it is set up once per row and survives
        // refreshes.
        if (!table_->item(i, kActionsColumn)) {
            QTableWidgetItem* actions = put(i, kActionsColumn, QString(), Qt::AlignCenter);
            actions->setToolTip(editTip + u" / "_s + deleteTip);
            actions->setData(Qt::AccessibleTextRole, editTip + u", "_s + deleteTip);
        }
    }
    // Sums the header, 40 per row, 4 extra and the horizontal bar if it is showing: 12 rows give
    // 480 + 4 plus the header. An empty bill keeps just the header and the 4.
    table_->setFixedHeight(
        table_->horizontalHeader()->sizeHint().height() + rows * kRowHeight + 4
        + (table_->horizontalScrollBar()->isVisible() ? table_->horizontalScrollBar()->height() : 0));
}

// Wraps the line's texts in a tappable card and that in a swipe row. Both closures hold their own
// copy of the line, so they do not depend on its position in lines_.
QWidget* StockCheckBillView::compactGoodsCard(const GoodsModel& line)
{
    QPointer<StockCheckBillView> self(this);
    // Left empty when the bill is not being edited, which makes the cell untappable; the swipe row
    // is disabled by the same flag.
    std::function<void()> tap;
    if (editing_)
        tap = [self, line] { runAction(self, [line](StockCheckBillView* v) { return v->openGoods(line); }); };
    auto* cell = new StockBillCell(new StockCheckGoodsRow(line.values()), tap);
    auto* row = new StockSwipeDeleteRow(
        cell, [this, line] { deleteLine(line); }, editing_,
        L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Remove product"_s));
    return row;
}
// Shows the current lines_ in whichever layout is built, and does nothing before linesBox_ exists.
// The wide layout refills one table; the compact one reuses, replaces and reorders cards.
void StockCheckBillView::refreshLines()
{
    if (!linesBox_)
        return;
    if (built_.wide) {
        if (!table_)
            linesBox_->addWidget(expandedGoodsTable());
        fillTable();
    } else {
        // Rows are kept per line object; a line whose figures changed gets a fresh row.
        QHash<const void*, CachedRow> kept;
        // Moves each card that is still right from rows_ to kept, so that what remains in rows_
        // afterwards is exactly what must go: cards of removed lines and of lines whose values
        // changed.
        for (const GoodsModel& line : lines_) {
            const void* key = identityOf(line);
            auto it = rows_.find(key);
            if (it != rows_.end() && it->row && Json(it->shown) == Json(line.values())) {
                kept.insert(key, *it);
                rows_.erase(it);
            }
        }
        for (const CachedRow& gone : std::as_const(rows_))
            if (gone.row) {
                // The card leaves the layout and is hidden at once, but its destruction waits for
                // the event loop, since the refresh may have been started by that card's own tap
                // or swipe handler.
                linesBox_->removeWidget(gone.row);
                gone.row->hide();
                gone.row->deleteLater();
            }
        rows_ = kept;
        for (int i = 0; i < lines_.size(); ++i) {
            const GoodsModel& line = lines_.at(i);
            const void* key = identityOf(line);
            auto it = rows_.find(key);
            if (it == rows_.end()) {
                // The snapshot must be a deep copy. Sharing the line's values would let an edit in
                // place change both sides of the comparison above, and the stale card would be
                // kept.
                it = rows_.insert(key, {compactGoodsCard(line), line.values().deepCopy()});
            }
            // Only misplaced cards are moved. If D is put before A, B and C, its new card is not
            // in the layout (index -1) and goes in at 0; A, B and C have then shifted to 1, 2 and
            // 3 and stay untouched. This needs linesBox_ to hold the cards from index 0 on.
            if (linesBox_->indexOf(it->row) != i) {
                linesBox_->removeWidget(it->row);
                linesBox_->insertWidget(i, it->row);
            }
        }
    }
    // Runs last and for both layouts, once the lines on show match lines_.
    refreshTexts();
}
