/*
 * Edits the quantity and price of one purchase line, either on a page of its own or in a table
 * cell. The page works on a copy of the line: typed text reaches the copy when a field loses
 * focus, when a step button is pressed or on Confirm, which pops the copy to the caller. The cell
 * writes to its line on each text change that reads as a number, and again on submit or focus
 * loss, then calls its owner back. Both keep the quantity in SALEQTY and the price in PURPRICE,
 * under the same two number rules.
 */
#include "features/stock/purchase/pur_goods_editor.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/step_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_fmt.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// The flag only picks wording: purchase or return in the page title and the two field labels. Both
// kinds edit the same SALEQTY and PURPRICE.
const PurGoodsConfig PurGoodsConfig::inStock{true};
const PurGoodsConfig PurGoodsConfig::outStock{false};

namespace {

// A line's quantity and price: the two decimals every view of the line shows, and no more digits
// than the 32-bit step of those views keeps, so each view shows what is sent. A quantity may be
// negative (a correction); a price is never below zero, as the goods' own purchase price is not.
const NumberRule kPurQuantityRule = NumberInput::single(2, true);
const NumberRule kPurPriceRule = NumberInput::single(2, false);

const NumberRule& purRule(bool isQuantity)
{
    return isQuantity ? kPurQuantityRule : kPurPriceRule;
}

double typedNumber(const NumberRule& rule, const QString& text)
{
    // Text the field could not have taken (a value put in from outside) counts as 0, as blank does.
    return NumberInput::value(rule, text).value_or(Decimal()).toDouble();
}

} // namespace

PurGoodsEditor::PurGoodsEditor(PurGoodsConfig config, const GoodsModel& goods, QWidget* parent)
    : AppPage(parent), config_(config), model_(goods.values().shallowCopy())
{
    setObjectName(u"PurGoodsEditor"_s);
    // Taken before setupContent(), because header() builds its price label from this string. Later
    // edits of PURPRICE in model_ leave the header showing the price the page opened with.
    headerPurPrice_ = StockOtherFmt::f2(model_.raw(u"PURPRICE"_s));
    setupContent();
}

// Cuts the shown text at the first "¥", drops the blanks left at the end and appends the amount,
// rounded by f2 as on screen. "Purchase price: ¥12.50" becomes "Purchase price:", a blank and the
// spoken 12.50. Without a "¥" the whole text is kept as the label.
QString PurGoodsEditor::spokenPriceLabel(const QString& shown, const Json& amount)
{
    QString label = shown;
    const qsizetype yuan = label.indexOf(u'¥');
    if (yuan >= 0)
        label.truncate(yuan);
    while (!label.isEmpty() && label.back().isSpace())
        label.chop(1);
    return label + u' ' + A11yFormat::money(Json(StockOtherFmt::f2(amount)), L10n::current());
}

void PurGoodsEditor::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    column->addWidget(header());
    column->addWidget(editCard());
    column->addStretch(1);

    auto* bar = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [this]() -> QCoro::Task<void> {
            ok();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->button(0)->setObjectName(u"purGoods.ok"_s);

    NavScaffoldOptions o;
    o.title = config_.isIn ? L10n::text(u"采购商品信息"_s, u"採購商品資訊"_s, u"Purchase item details"_s)
                           : L10n::text(u"退货商品信息"_s, u"退貨商品資訊"_s, u"Return item details"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = bar;
    NavScaffold::mount(this, o);
}

QWidget* PurGoodsEditor::header()
{
    const QString retailText =
        L10n::text(u"零售价：¥"_s, u"零售價：¥"_s, u"Retail price: ¥"_s) + StockOtherFmt::f2(model_.raw(u"PRICE"_s));
    const QString purText = L10n::text(u"进货价：¥"_s, u"進貨價：¥"_s, u"Purchase price: ¥"_s) + headerPurPrice_;
    auto* retail = new QLabel(retailText);
    retail->setObjectName(u"purGoods.retail"_s);
    retail->setAccessibleName(spokenPriceLabel(retailText, model_.raw(u"PRICE"_s)));
    auto* pur = new QLabel(purText);
    pur->setObjectName(u"purGoods.headerPrice"_s);
    pur->setAccessibleName(spokenPriceLabel(purText, model_.raw(u"PURPRICE"_s)));
    StockBillViews::GoodsHead head;
    head.cardName = u"purGoods.header"_s;
    head.nameName = u"purGoods.name"_s;
    head.specsName = u"purGoods.specs"_s;
    head.name = model_.NAME();
    head.specs = model_.SPECS();
    head.goodsId = J::str(model_.raw(u"ID"_s));
    head.retail = retail;
    head.purchase = pur;
    head.margins = PageLayout::inset(Gap::card, Gap::card, this);
    return StockBillViews::goodsHead(this, head);
}

// Fills both fields from model_ and wires the ways back into it. The fields get no change handler
// here, so typing alone leaves model_ as it was until commitQty() or commitPrice() runs.
QWidget* PurGoodsEditor::editCard()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({});
    card->setObjectName(u"purGoods.edit"_s);

    const QString qtyLabel = config_.isIn ? L10n::text(u"采购数量"_s, u"採購數量"_s, u"Purchase quantity"_s)
                                          : L10n::text(u"退货数量"_s, u"退貨數量"_s, u"Return quantity"_s);
    const QString priceLabel = config_.isIn ? L10n::text(u"本次进价"_s, u"本次進價"_s, u"Current purchase price"_s)
                                            : L10n::text(u"退货价"_s, u"退貨價"_s, u"Return price"_s);
    TextStyle style = UiText::withSize(FormTextStyles::body(), 16);
    qty_ = new AppTextField({.hint = u"0.00"_s,
                             .keyboardType = KeyboardType::decimal,
                             .textAlign = Qt::AlignCenter,
                             .style = style,
                             .semanticLabel = qtyLabel,
                             .numberRule = kPurQuantityRule});
    qty_->setObjectName(u"purGoods.qty"_s);
    qty_->setText(StockOtherFmt::f2(model_.raw(u"SALEQTY"_s)));
    price_ = new AppTextField({.hint = u"0.00"_s,
                               .keyboardType = KeyboardType::decimal,
                               .textAlign = Qt::AlignRight,
                               .style = FormTextStyles::amount(),
                               .clearButton = true,
                               .semanticLabel = priceLabel,
                               .numberRule = kPurPriceRule});
    price_->setObjectName(u"purGoods.price"_s);
    price_->setText(StockOtherFmt::f2(model_.raw(u"PURPRICE"_s)));
    // Focus events arrive at the inner QLineEdit, not at the AppTextField around it, so the filter
    // goes there and eventFilter() compares against lineEdit().
    qty_->lineEdit()->installEventFilter(this);
    price_->lineEdit()->installEventFilter(this);

    // The step must see the typed value, so the field keeps its focus when a button is pressed.
    auto* minus = stepButton(u"purGoods.minus"_s, u"g减"_s,
                             L10n::text(u"减少数量"_s, u"減少數量"_s, u"Decrease quantity"_s), {.takesFocus = false});
    auto* plus = stepButton(u"purGoods.plus"_s, u"g加"_s,
                            L10n::text(u"增加数量"_s, u"增加數量"_s, u"Increase quantity"_s), {.takesFocus = false});
    connect(minus, &QPushButton::clicked, this, [this] { step(-1); });
    connect(plus, &QPushButton::clicked, this, [this] { step(1); });

    auto label = [&](const QString& text) {
        auto* l = new QLabel(text);
        UiText::apply(l, t, FormTextStyles::label(), t.scheme.onSurface);
        return l;
    };
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(PageLayout::marginsOf(Inset::compact, this));
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(label(qtyLabel), 1);
    qtyRow->addWidget(minus);
    qtyRow->addWidget(qty_, 1);
    qtyRow->addWidget(plus);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(label(priceLabel), 1);
    priceRow->addWidget(price_, 1);
    rows->addLayout(qtyRow);
    rows->addLayout(priceRow);
    card->addChild(body);
    return card;
}

bool PurGoodsEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (qty_ && watched == qty_->lineEdit())
            commitQty();
        else if (price_ && watched == price_->lineEdit())
            commitPrice();
    }
    return AppPage::eventFilter(watched, event);
}

// Empty text is let through and stored as 0; other text is stored only when the field reads it as
// a number. Clearing a quantity of 5 and leaving the field stores 0, while refused text leaves the
// 5.
void PurGoodsEditor::commitQty()
{
    // A number typed beyond the rule stays flagged in the field; the line keeps its value.
    if (qty_->text().isEmpty() || qty_->number())
        model_.set(u"SALEQTY"_s, typedNumber(kPurQuantityRule, qty_->text()));
}

void PurGoodsEditor::commitPrice()
{
    if (price_->text().isEmpty() || price_->number())
        model_.set(u"PURPRICE"_s, typedNumber(kPurPriceRule, price_->text()));
}

// Adds delta to the kept quantity and shows the result. With 2.00 kept and "3" typed in the
// focused field, plus first commits the 3 and then gives 4.00; without that commit it would give
// 3.00 and lose the typed number. There is no lower stop: minus at 0.00 gives -1.00, which the
// quantity rule allows.
void PurGoodsEditor::step(int delta)
{
    if (qty_->lineEdit()->hasFocus())
        commitQty();
    // An exact step: 0.14 + 1 is 1.14, not 1.1400000000000001.
    const Decimal next = Fmt::toDecimal(model_.raw(u"SALEQTY"_s)) + Decimal(delta);
    model_.set(u"SALEQTY"_s, next.toDouble());
    qty_->setText(StockOtherFmt::f2(model_.raw(u"SALEQTY"_s)));
}

// The refusal check has to come first, because the commits pass over refused text in silence and
// the page would then close with the old number.
void PurGoodsEditor::ok()
{
    // A number typed beyond its field's rule keeps the page open, saying why.
    if (const QString refused = AppTextField::refuseUnsendableNumbers(this); !refused.isEmpty()) {
        Hud::toast(refused);
        return;
    }
    // Confirm can run while a field still has focus, before any focus-out commit. A field without
    // focus was already committed when it lost it.
    if (qty_->lineEdit()->hasFocus())
        commitQty();
    if (price_->lineEdit()->hasFocus())
        commitPrice();
    AppNavigator::pop(this, QVariant::fromValue(model_));
}

// ---- the number cell ----

PurInlineNumberField::PurInlineNumberField(const GoodsModel& line, bool isQuantity, const QString& label, bool editable,
                                           std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), line_(line), isQuantity_(isQuantity), onChanged_(std::move(onChanged))
{
    lastValue_ = value();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Exactly one of plain_ and field_ is set from here on, and text(), eventFilter() and sync()
    // branch on which. A read-only cell has no field, so it never writes to the line.
    if (!editable) {
        plain_ = new QLabel(StockOtherFmt::f2(Json(lastValue_)));
        plain_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        plain_->setAccessibleName(label);
        layout->addWidget(plain_);
        return;
    }
    field_ = new AppTextField({.keyboardType = KeyboardType::decimal,
                               .onChanged = [this](const QString& text) { onTextChanged(text); },
                               .textAlign = Qt::AlignRight,
                               .style = UiText::withSize(FormTextStyles::body(), 16),
                               .onSubmitted = [this](const QString& text) { commit(text); },
                               .semanticLabel = label,
                               .numberRule = purRule(isQuantity_)});
    field_->setFixedSize(112, 48);
    // The flag keeps this first fill from counting as typing. A stored 1.234 shows as 1.23, and
    // without the flag a change report from setText() would write 1.23 back to the line and call
    // onChanged_.
    syncing_ = true;
    field_->setText(StockOtherFmt::f2(Json(lastValue_)));
    syncing_ = false;
    field_->lineEdit()->installEventFilter(this);
    layout->addWidget(field_);
}

std::optional<double> PurInlineNumberField::strictNumber(const QString& text, bool isQuantity)
{
    const std::optional<Decimal> v = NumberInput::value(purRule(isQuantity), text);
    if (!v)
        return std::nullopt;
    return v->toDouble();
}

double PurInlineNumberField::value() const
{
    return line_.dbl(isQuantity_ ? u"SALEQTY"_s : u"PURPRICE"_s);
}

QString PurInlineNumberField::text() const
{
    return field_ ? field_->text() : plain_->text();
}

// lastValue_ is set before the callback, so a sync() called from inside onChanged_ finds nothing
// new and leaves the typed text alone. The number is not compared with the old one, so onChanged_
// also runs when the same value is written again, as on submit followed by focus loss.
void PurInlineNumberField::write(double x)
{
    line_.set(isQuantity_ ? u"SALEQTY"_s : u"PURPRICE"_s, x);
    lastValue_ = x;
    if (onChanged_)
        onChanged_();
}

// Writes while the user types: "12" stores 1, then 12. Text that is no number yet, such as "-" or
// an empty cell, writes nothing here and waits for commit(), which turns blank into 0.
void PurInlineNumberField::onTextChanged(const QString& text)
{
    if (syncing_)
        return;
    if (const auto x = strictNumber(text, isQuantity_))
        write(*x);
}

void PurInlineNumberField::commit(const QString& text)
{
    // A text the rule refuses stays flagged in the cell and the line keeps its value; blank is 0.
    const NumberRule& rule = purRule(isQuantity_);
    if (text.trimmed().isEmpty() || NumberInput::check(rule, text) == NumberInput::Refusal::none)
        write(typedNumber(rule, text));
}

bool PurInlineNumberField::eventFilter(QObject* watched, QEvent* event)
{
    if (field_ && watched == field_->lineEdit() && event->type() == QEvent::FocusOut)
        commit(field_->text());
    return QWidget::eventFilter(watched, event);
}

void PurInlineNumberField::sync()
{
    const double v = value();
    if (plain_) {
        plain_->setText(StockOtherFmt::f2(Json(v)));
        return;
    }
    // The second test keeps the user's own spelling: after "3" is typed the line and lastValue_
    // are both 3, so the text is not reformatted to "3.00".
    if (field_->lineEdit()->hasFocus() || v == lastValue_)
        return;
    lastValue_ = v;
    // Guarded as in the constructor: this number came from the line and must not be written back
    // to it.
    syncing_ = true;
    field_->setText(StockOtherFmt::f2(Json(lastValue_)));
    syncing_ = false;
}
