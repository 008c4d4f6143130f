/*
 * Builds the form for one counted line and keeps three things in step: the line in model_, the
 * input fields and the read-only labels. The card builders fill their widgets from model_; later
 * the end-of-input handlers carry typed text back into it as 32-bit floats. The difference is
 * derived from the counted and the stock quantity, so a changed count must go through calcDiff()
 * before refresh() shows the result. The cost has no figure depending on it and takes a shorter
 * path.
 */
#include "features/stock/stock_check_goods_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/fmt.h"
#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_line_editor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

CheckStockGoodsPage::CheckStockGoodsPage(const GoodsModel& line, QWidget* parent) : StockLineEditorPage(line, parent)
{
    setObjectName(routeName());
    setupContent();
}

void CheckStockGoodsPage::setupContent()
{
    // The cards build the fields the watchers below need.
    QWidget* goods = goodsHeader();
    // Creates qty_ and the two quantity labels; until it has run they are null, and refresh(),
    // step() and qtyDidEnd() would dereference null pointers.
    QWidget* qty = quantities();
    QWidget* cost = costs();
    auto* bar = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [this]() -> QCoro::Task<void> {
            // There is nothing to wait for here; co_return alone makes the lambda a coroutine with
            // the declared Task result. A lambda's captures stay in the closure and are not copied
            // into the coroutine frame, so take care before using "this" after an added co_await.
            ok();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->button(0)->setObjectName(u"stock_goods_ok"_s);
    StockLineEditor::compose(this, L10n::text(u"盘点商品信息"_s, u"盤點商品資訊"_s, u"Stock check item"_s),
                             {goods, qty, cost}, bar);

    // The fields already hold their first texts here, set inside quantities() and costs().
    watchFields(qty_, cost_);
}

QWidget* CheckStockGoodsPage::goodsHeader()
{
    // Both prices are read once. The handlers below change only NEWQTY, DIFFQTY and NEWCOSTPRICE,
    // so refresh() has no need to touch these labels.
    auto* retail = new QLabel(L10n::text(u"零售价：¥"_s, u"零售價：¥"_s, u"Retail price: ¥"_s)
                              + stockFixed(model_.raw(u"PRICE"_s)));
    retail->setObjectName(u"stock_goods_retail"_s);
    auto* pur = new QLabel(L10n::text(u"进货价：¥"_s, u"進貨價：¥"_s, u"Purchase price: ¥"_s)
                           + stockFixed(model_.raw(u"PURPRICE"_s)));
    pur->setObjectName(u"stock_goods_purprice"_s);
    StockBillViews::GoodsHead head;
    head.cardName = u"stock_goods_header"_s;
    head.nameName = u"stock_goods_name"_s;
    head.specsName = u"stock_goods_specs"_s;
    head.name = stockStr(model_.raw(u"NAME"_s));
    head.specs = stockStr(model_.raw(u"SPECS"_s));
    head.goodsId = stockStr(model_.raw(u"ID"_s));
    head.retail = retail;
    head.purchase = pur;
    head.priceStyle = &TextTheme::bodyLarge;
    head.priceGap = Gap::section;
    head.gapAbovePrices = true;
    head.margins = PageLayout::marginsOf(Inset::page, this);
    head.rowGap = Gap::section;
    head.imageSide = 80;
    return StockBillViews::goodsHead(this, head);
}

namespace {

// The figures the count is set against: right-aligned, in the secondary colour.
constexpr UiText::Role kValueRole{&TextTheme::bodyLarge, UiText::Ink::muted};

} // namespace

QWidget* CheckStockGoodsPage::quantities()
{
    auto* card = new SectionCard({});
    const QString qtyLabel = L10n::text(u"盘点数量"_s, u"盤點數量"_s, u"Counted quantity"_s);
    // Starts empty, like diffQty_; the refresh() call at the end of this method fills both, so
    // they must exist before it.
    oldQty_ = UiText::label({}, kValueRole, u"stock_goods_oldqty"_s, {}, this);
    oldQty_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    diffQty_ = UiText::label({}, kValueRole, u"stock_goods_diffqty"_s, {}, this);
    diffQty_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Both figures are sent as 32-bit floats and shown with two decimals: the rule takes only what
    // such a float gives back as typed.
    qty_ = new AppTextField({.hint = u"0.00"_s,
                             .keyboardType = KeyboardType::decimal,
                             .textAlign = Qt::AlignCenter,
                             .style = UiText::withSize(FormTextStyles::body(), 16),
                             .semanticLabel = qtyLabel,
                             .numberRule = NumberInput::single(2, true)});
    qty_->setObjectName(u"stock_goods_qty"_s);
    QWidget* stepper = qtyStepper(qty_);

    card->addChild(new FormLabelRow(L10n::text(u"库存数量"_s, u"庫存數量"_s, u"Current stock quantity"_s), oldQty_));
    card->addChild(new FormLabelRow(qtyLabel, stepper, FormLabelRow::Options{.minHeight = 72}));
    card->addChild(new FormLabelRow(L10n::text(u"差异数量"_s, u"差異數量"_s, u"Quantity difference"_s), diffQty_));
    qty_->setText(stockFixed(model_.raw(u"NEWQTY"_s)));
    // This only displays. The difference first shown is DIFFQTY as the line brought it, and
    // calcDiff() replaces it once the quantity is stepped or typed.
    refresh();
    return card;
}

QWidget* CheckStockGoodsPage::costs()
{
    auto* card = new SectionCard({});
    const QString costLabel = L10n::text(u"盘点成本价"_s, u"盤點成本價"_s, u"Counted cost"_s);
    oldCost_ = UiText::label({}, kValueRole, u"stock_goods_oldcost"_s, {}, this);
    oldCost_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Set here once and for all: the stock cost is a reference figure that no handler changes, so
    // refresh() leaves it out.
    oldCost_->setText(stockFixed(model_.raw(u"OLDCOSTPRICE"_s)));
    cost_ = new AppTextField({.hint = u"0.00"_s,
                              .keyboardType = KeyboardType::decimal,
                              .textAlign = Qt::AlignRight,
                              .style = UiText::withSize(FormTextStyles::body(), 16),
                              .semanticLabel = costLabel,
                              .numberRule = NumberInput::single(2, true)});
    cost_->setObjectName(u"stock_goods_cost"_s);
    cost_->setText(stockFixed(model_.raw(u"NEWCOSTPRICE"_s)));
    card->addChild(new FormLabelRow(L10n::text(u"库存成本价"_s, u"庫存成本價"_s, u"Current stock cost"_s), oldCost_));
    card->addChild(new FormLabelRow(costLabel, cost_, FormLabelRow::Options{.minHeight = 72}));
    return card;
}

// Writes the labels only, never qty_, so a caller that changes NEWQTY must set the field's text
// itself, as step() and qtyDidEnd() do.
void CheckStockGoodsPage::refresh()
{
    oldQty_->setText(stockFixed(model_.raw(u"OLDQTY"_s)));
    diffQty_->setText(stockFixed(model_.raw(u"DIFFQTY"_s)));
}

// Counted minus stock, so a shortage is negative: NEWQTY 8 against OLDQTY 10 gives DIFFQTY -2, and
// 12 against 10 gives 2. It changes the model only; refresh() has to follow for the label to show
// it.
void CheckStockGoodsPage::calcDiff()
{
    model_.set(u"DIFFQTY"_s,
               StockFloat::box(StockFloat::f(model_.raw(u"NEWQTY"_s)) - StockFloat::f(model_.raw(u"OLDQTY"_s))));
}

void CheckStockGoodsPage::step(int delta)
{
    // Counts from the value in the model, not from the field's text, and keeps a fraction: 2.5
    // with a delta of 1 becomes 3.5.
    model_.set(u"NEWQTY"_s, StockFloat::box(StockFloat::f(model_.raw(u"NEWQTY"_s)) + delta));
    qty_->setText(stockFixed(model_.raw(u"NEWQTY"_s)));
    calcDiff();
    refresh();
    // Comes last, when model, field and labels already agree on the new quantity.
    qtyEnd_->commit();
}

void CheckStockGoodsPage::qtyDidEnd()
{
    // The model is written first because calcDiff() and the text set below both read NEWQTY from
    // it.
    model_.set(u"NEWQTY"_s, StockFloat::box(StockFloat::f(Json(qty_->text()))));
    calcDiff();
    // Writes the stored value back, so the field shows the two-decimal form: a typed 3 becomes
    // 3.00.
    qty_->setText(stockFixed(model_.raw(u"NEWQTY"_s)));
    refresh();
}

void CheckStockGoodsPage::costDidEnd()
{
    // Unlike the quantity, the cost feeds no other figure and its text is not rewritten, so a
    // typed 3.5 stays 3.5 in the field while the model takes the float.
    model_.set(u"NEWCOSTPRICE"_s, StockFloat::box(StockFloat::f(Json(cost_->text()))));
}
