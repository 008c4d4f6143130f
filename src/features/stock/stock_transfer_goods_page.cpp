/*
 * Lets the user edit one transfer line and moves values between two number fields and model_.
 * Construction builds the product card, the edit card and the Confirm bar, then hands the two
 * fields to watchFields. Typed text enters model_ through qtyDidEnd and costDidEnd, while step and
 * applyProduceDate change model_ first and then rewrite the field text from it. Model_ therefore
 * holds the values and the fields only show them. Quantity and cost pass through the same
 * StockFloat conversion on each write, so a stepped figure and a typed one end up in the same
 * form.
 */
#include "features/stock/stock_transfer_goods_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/stock/stock_actions_frame.h"
#include "features/stock/stock_bill_calc.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_line_editor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

TransferGoodsPage::TransferGoodsPage(const GoodsModel& goods, QWidget* parent) : StockLineEditorPage(goods, parent)
{
    setObjectName(routeName());
    setupContent();
}

void TransferGoodsPage::setupContent()
{
    // The cards build the fields the watchers below need.
    QWidget* product = productCard();
    QWidget* edit = editCard();
    QPointer<TransferGoodsPage> self(this);
    // The action has to return a task, so co_return makes the lambda a coroutine although nothing
    // in it waits. The guarded pointer turns a call after the page is gone into a no-op.
    auto* actions = new AdaptiveActions({.label = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
                                         .action = [self]() -> QCoro::Task<void> {
                                             if (self)
                                                 self->ok();
                                             co_return;
                                         },
                                         .prominent = true});
    actions->primaryButton()->setObjectName(u"stock_goods_ok"_s);
    StockLineEditor::compose(this, L10n::text(u"调拨商品信息"_s, u"調撥商品資訊"_s, u"Transfer item details"_s),
                             {product, edit}, new StockActionsFrame(actions, StockLineEditor::kMaxWidth));

    watchFields(qty_, cost_);
}

QWidget* TransferGoodsPage::productCard()
{
    const AppTheme& t = AppTheme::of(this);
    const QColor secondary = ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
    const QColor money = semanticColorsOf(t).money;
    auto* card = new SectionCard({});
    card->setObjectName(u"stock_goods_header"_s);

    auto* name = new QLabel(stockStr(model_.raw(u"NAME"_s)));
    name->setObjectName(u"stock_goods_name"_s);
    name->setWordWrap(true);
    UiText::apply(name, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    // A line without SPECS text gets no label. The null pointer still goes into the column list
    // below, so that list has to accept a null entry.
    QLabel* specs = nullptr;
    const QString specsText = stockStr(model_.raw(u"SPECS"_s));
    if (!specsText.isEmpty()) {
        specs = new QLabel(specsText);
        specs->setObjectName(u"stock_goods_specs"_s);
        specs->setWordWrap(true);
        UiText::apply(specs, t, t.textTheme.bodyMedium, secondary);
    }
    auto* retail = new QLabel(L10n::text(u"零售价："_s, u"零售價："_s, u"Retail price:"_s) + u'¥'
                              + stockFixed(model_.raw(u"PRICE"_s)));
    retail->setObjectName(u"stock_goods_retail"_s);
    auto* pur = new QLabel(L10n::text(u"进货价："_s, u"進貨價："_s, u"Purchase price:"_s) + u'¥'
                           + stockFixed(model_.raw(u"PURPRICE"_s)));
    pur->setObjectName(u"stock_goods_purprice"_s);
    for (QLabel* l : {retail, pur})
        UiText::apply(l, t, t.textTheme.bodyMedium, money);
    QBoxLayout* text = PageLayout::columnLayout(
        {name, specs, PageLayout::rowLayout({retail, pur, PageLayout::stretch()}, Gap::section)}, Gap::tight);

    QWidget* image = StockBillViews::goodsImage(stockStr(model_.raw(u"ID"_s)), 72);
    // Only the text part has a stretch, so it takes the width the image leaves and long names wrap
    // inside it.
    QWidget* body = PageLayout::row({PageLayout::part(image, 0, Qt::AlignTop), PageLayout::part(text, 1)}, Gap::card);
    // The image and the texts keep one card gap from every edge of the card.
    body->layout()->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, body));
    card->addChild(body);
    return card;
}

// Assigns qty_ and cost_, which step, the two end handlers and applyProduceDate use without a null
// check. It therefore has to run during construction, before any of them can be called.
QWidget* TransferGoodsPage::editCard()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({});
    const QString qtyLabel = L10n::text(u"调拨数量"_s, u"調撥數量"_s, u"Transfer quantity"_s);
    const QString costLabel = L10n::text(u"库存成本"_s, u"庫存成本"_s, u"Inventory cost"_s);
    const TextStyle style = UiText::withSize(FormTextStyles::body(), 16);

    // The stock on hand is a label, so it cannot be edited. It takes the same float conversion as
    // the edited figures but is formatted by Fmt::shownG instead of stockFixed.
    auto* stock = new QLabel(Fmt::shownG(Json(StockFloat::f(model_.raw(u"STOCKQTY"_s)))));
    stock->setObjectName(u"stock_goods_stockqty"_s);
    stock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UiText::apply(stock, t, t.textTheme.bodyLarge, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));

    // Both figures are sent as 32-bit floats and shown with two decimals: the rule takes only what
    // such a float gives back as typed.
    qty_ = new AppTextField({.hint = u"0.00"_s,
                             .keyboardType = KeyboardType::decimal,
                             .textAlign = Qt::AlignCenter,
                             .style = style,
                             .semanticLabel = qtyLabel,
                             .numberRule = NumberInput::single(2, true)});
    qty_->setObjectName(u"stock_goods_qty"_s);
    // Filled here, before setupContent passes the field to watchFields, so the line's own quantity
    // is already in place when watching starts.
    qty_->setText(stockFixed(model_.raw(u"SALEQTY"_s)));
    cost_ = new AppTextField({.hint = u"0.00"_s,
                              .keyboardType = KeyboardType::decimal,
                              .textAlign = Qt::AlignCenter,
                              .style = style,
                              .clearButton = true,
                              .semanticLabel = costLabel,
                              .numberRule = NumberInput::single(2, true)});
    cost_->setObjectName(u"stock_goods_cost"_s);
    cost_->setText(stockFixed(model_.raw(u"COSTPRICE"_s)));

    QWidget* stepper = qtyStepper(qty_);

    card->addChild(new FormLabelRow(L10n::text(u"库存数量"_s, u"庫存數量"_s, u"Current stock quantity"_s), stock));
    card->addChild(new FormLabelRow(qtyLabel, stepper));
    // The cost label is the page's only way to the production date.
    QPointer<TransferGoodsPage> self(this);
    // A plain tap callback cannot await, so the date sheet runs as a detached task. The page is
    // checked at the tap and again when the task body starts.
    auto* costRow = new FormLabelRow(costLabel, cost_, FormLabelRow::Options{.onTap = [self] {
                                         if (self)
                                             launchDetached([self]() -> QCoro::Task<void> {
                                                 if (self)
                                                     co_await self->chooseProduceDate();
                                             });
                                     }});
    costRow->setObjectName(u"stock_goods_cost_row"_s);
    card->addChild(costRow);
    return card;
}

// Counts from the quantity in model_, not from the text in the field. With SALEQTY 3 and a delta
// of 1, model_ gets 4 and the field is rewritten as 4.00.
void TransferGoodsPage::step(int delta)
{
    model_.set(u"SALEQTY"_s, StockFloat::box(StockFloat::f(model_.raw(u"SALEQTY"_s)) + delta));
    qty_->setText(stockFixed(model_.raw(u"SALEQTY"_s)));
}

void TransferGoodsPage::qtyDidEnd()
{
    // The text is wrapped in Json because StockFloat::f takes the same type for typed text as for
    // raw model values.
    model_.set(u"SALEQTY"_s, StockFloat::box(StockFloat::f(Json(qty_->text()))));
}

// Works like qtyDidEnd but writes COSTPRICE alone, so ending one field leaves the other figure as
// it was.
void TransferGoodsPage::costDidEnd()
{
    model_.set(u"COSTPRICE"_s, StockFloat::box(StockFloat::f(Json(cost_->text()))));
}

QCoro::Task<void> TransferGoodsPage::chooseProduceDate()
{
    QPointer<TransferGoodsPage> self(this);
    // The presence of the key decides, not its value: ms is used only when the line has a
    // PRODUCEDATE, otherwise the sheet opens on the current time.
    const qint64 ms = StockBillGoods::produceDateMs(model_);
    const QDateTime initial =
        model_.has(u"PRODUCEDATE"_s) ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime::currentDateTime();
    const std::optional<QDateTime> picked = co_await showDateSheet(this, initial);
    // The page can be destroyed while the sheet is open, so self is tested before any member is
    // touched. Closing the sheet without a choice leaves model_ unchanged.
    if (!self || !picked)
        co_return;
    applyProduceDate(*picked);
}

void TransferGoodsPage::applyProduceDate(const QDateTime& picked)
{
    // Both pending edits are committed first because the setText calls below refill the fields
    // from model_. Without this, text typed but not yet stored would be overwritten by the old
    // figures.
    qtyEnd_->commit();
    costEnd_->commit();
    // Stored as milliseconds since the epoch, the unit chooseProduceDate reads back: one day after
    // the epoch in UTC is 86400000.
    model_.set(u"PRODUCEDATE"_s, picked.toMSecsSinceEpoch());
    qty_->setText(stockFixed(model_.raw(u"SALEQTY"_s)));
    cost_->setText(stockFixed(model_.raw(u"COSTPRICE"_s)));
}
