/*
 * Loads, checks, shows and hands on the values of the goods form. The form controller holds the
 * values, mostly as text, and the section widget works on that same object through a pointer, so
 * an edit in a field or picker is in the controller at once and there is no collect step before
 * saving. Fields are tied to controller members by string keys, and the same keys find a field
 * again to show an error on it. The widget is thrown away and built again from the controller when
 * its shape changes, so whatever must survive a rebuild has to live in the controller, the options
 * or the stored error texts.
 */
#include "features/goods/goods_form.h"

#include "features/goods/goods_requests.h"

#include "core/ui/form/number_input.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/number_input.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_category_views.h"
#include "features/goods/goods_type_page.h"
#include "features/goods/goods_unit_page.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// ---- GoodsFormController ---------------------------------------------------------------------

GoodsFormController GoodsFormController::fromRecord(const GoodsModel& goods)
{
    // Starts from the defaults and overwrites them field by field. stockNumber is not read from
    // the record, so it stays empty here, and status takes the record's value in place of its
    // default of true.
    GoodsFormController f;
    f.code = goods.str(u"CODE"_s);
    f.name = goods.NAME();
    f.price = Fmt::fixed(Json(GoodsText::f32(goods.raw(u"PRICE"_s))));
    f.purPrice = Fmt::fixed(Json(GoodsText::f32(goods.raw(u"PURPRICE"_s))));
    f.serviceMinute = Fmt::zi(goods.raw(u"SERVICEMINUTE"_s));
    f.specs = goods.str(u"SPECS"_s);
    f.remark = goods.str(u"REMARK"_s);
    f.giftIntegral = Fmt::zi(goods.raw(u"GIFTINTEGRAL"_s));
    f.returnVisitDay = Fmt::zi(goods.raw(u"RETURNVISITDAY"_s));
    f.minStock = Fmt::zi(goods.raw(u"MINSTOCKNUMBER"_s));
    f.maxStock = Fmt::zi(goods.raw(u"MAXSTOCKNUMBER"_s));
    f.orderNo = Fmt::zi(goods.raw(u"ORDERNO"_s));
    // SALEQTY() would truncate a real figure; the raw value keeps it.
    const Json saleQty = goods.raw(u"SALEQTY"_s);
    // A null figure becomes an empty text, which leaves the field blank rather than filled with a
    // converted null.
    f.saleQty = saleQty.isNull() ? QString() : J::str(saleQty);
    f.typeId = goods.TYPEID();
    f.typeName = goods.TYPENAME();
    f.unitId = goods.UNITID();
    f.unitName = goods.UNITNAME();
    f.isGift = J::boolean(goods.raw(u"ISGIFT"_s));
    f.isReturnVisit = J::boolean(goods.raw(u"ISRETURNVISIT"_s));
    f.isStockTips = J::boolean(goods.raw(u"ISSTOCKTIPS"_s));
    f.status = J::boolean(goods.raw(u"STATUS"_s));
    f.isMall = J::boolean(goods.raw(u"ISMALL"_s));
    f.isNoDiscount = J::boolean(goods.raw(u"ISNODISCOUNT"_s));
    return f;
}

// Checks run in a fixed order and stop at the first failure: code, name, then the figures. The two
// emptiness failures are simplified-Chinese keys that goodsValidationText translates; a figure's
// failure is already finished text in the user's language, made of label, colon and problem.
std::optional<QString> GoodsFormController::validate(const QString& noun) const
{
    // Trimming is for the test only: a code of nothing but spaces counts as empty, while the
    // stored text keeps its spaces.
    if (code.trimmed().isEmpty())
        return noun + u"编码不能为空"_s;
    if (name.trimmed().isEmpty())
        return noun + u"名称不能为空"_s;
    // A value loaded from the server that no field could take ("1e+308") is not saved as read.
    const NumberRule decimal = *NumberInput::ruleOf(InputFormat::decimal);
    // Both rules are named locals because the table below holds references to them; a temporary in
    // their place would leave the rows pointing at a dead object.
    const NumberRule whole = NumberInput::integer();
    const struct
    {
        // The texts are referenced, not copied, which is fine as they are members of this
        // controller and the table ends with the call. The label is held by value because it is
        // built on the spot.
        const QString& text;
        const NumberRule& rule;
        QString label;
    } numbers[] = {
        {price, decimal, L10n::text(u"售价"_s, u"售價"_s, u"Sale price"_s)},
        {purPrice, decimal, L10n::text(u"进货价"_s, u"進貨價"_s, u"Purchase price"_s)},
        {stockNumber, whole, L10n::text(u"库存"_s, u"庫存"_s, u"Stock"_s)},
        {minStock, whole, L10n::text(u"库存下限"_s, u"庫存下限"_s, u"Minimum stock"_s)},
        {maxStock, whole, L10n::text(u"库存上限"_s, u"庫存上限"_s, u"Maximum stock"_s)},
    };
    // Table order decides what the user hears first: with both a bad sale price and a bad stock
    // figure, only the sale price is reported.
    for (const auto& n : numbers) {
        if (const QString problem = NumberInput::problem(n.rule, n.text.trimmed()); !problem.isEmpty())
            return n.label + L10n::text(u"："_s, u"："_s, u": "_s) + problem;
    }
    return std::nullopt;
}

// The request builder gets the whole controller and does the conversion. validate() is not run
// here, so the caller has to run it first.
JsonMap GoodsFormController::saveParams(const Json& goodsMode, const QString& id, int imageCount,
                                        const std::optional<QString>& shopId) const
{
    return GoodsCatalogRequests::goodsSaveParams(*this, goodsMode, id, imageCount, shopId);
}

// Maps a key to a pointer to member rather than to an address, so one static table, built on the
// first call, serves all controllers. The result points into this controller and is good only
// while it lives. An unknown key gives null, which bind() does not test for, so a new field needs
// its entry here before it is bound. The type and unit are absent because the pickers write them
// directly.
QString* GoodsFormController::text(const QString& key)
{
    static const QHash<QString, QString GoodsFormController::*> fields = {
        {u"code"_s, &GoodsFormController::code},
        {u"name"_s, &GoodsFormController::name},
        {u"price"_s, &GoodsFormController::price},
        {u"purPrice"_s, &GoodsFormController::purPrice},
        {u"stockNumber"_s, &GoodsFormController::stockNumber},
        {u"serviceMinute"_s, &GoodsFormController::serviceMinute},
        {u"specs"_s, &GoodsFormController::specs},
        {u"remark"_s, &GoodsFormController::remark},
        {u"giftIntegral"_s, &GoodsFormController::giftIntegral},
        {u"returnVisitDay"_s, &GoodsFormController::returnVisitDay},
        {u"minStock"_s, &GoodsFormController::minStock},
        {u"maxStock"_s, &GoodsFormController::maxStock},
        {u"orderNo"_s, &GoodsFormController::orderNo},
        {u"saleQty"_s, &GoodsFormController::saleQty},
    };
    const auto it = fields.constFind(key);
    return it == fields.constEnd() ? nullptr : &(this->*(*it));
}

// Only the ending of the key is looked at: a missing code is recognised, and any other key gives
// the name text. The noun must be the simplified form, as it is compared with "服务" to choose the
// traditional and English words; anything else counts as a product. For example, "服务编码不能为空" with
// the noun "服务" gives "The service code is required." in English.
QString goodsValidationText(const QString& key, const QString& noun)
{
    const bool service = noun == u"服务"_s;
    const QString hant = service ? u"服務"_s : u"商品"_s;
    const QString en = service ? u"service"_s : u"product"_s;
    if (key.endsWith(u"编码不能为空"_s))
        return L10n::text(noun + u"编码不能为空"_s, hant + u"編碼不能為空"_s, u"The "_s + en + u" code is required."_s);
    return L10n::text(noun + u"名称不能为空"_s, hant + u"名稱不能為空"_s, u"The "_s + en + u" name is required."_s);
}

// ---- GoodsFormSwitchRow ----------------------------------------------------------------------

GoodsFormSwitchRow::GoodsFormSwitchRow(const QString& label, bool value, std::function<void(bool)> onChanged,
                                       const QString& help, QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    auto* text = new QLabel(label);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(text, t, t.textTheme.bodyLarge);
    row->addWidget(text, 1);
    // Without a help text no button is made and helpButton() stays null, so callers have to test
    // it.
    if (!help.isEmpty()) {
        auto* button = new QToolButton;
        button->setObjectName(u"goodsForm.help"_s);
        button->setAutoRaise(true);
        button->setText(u"?"_s);
        button->setToolTip(help);
        // The visible text is just "?", so the help itself serves as the name for screen readers.
        button->setAccessibleName(help);
        // The help is captured by value, since the parameter is a reference that may be gone by
        // the time of a click.
        connect(button, &QToolButton::clicked, this, [help] { Dialogs::alert(help); });
        help_ = button;
        row->addWidget(button);
    }
    // The label is a separate widget beside the switch, so the switch is given the same text as
    // its own semantic label.
    switch_ = new SevenSwitch({.value = value, .onChanged = std::move(onChanged), .semanticLabel = label});
    row->addWidget(switch_);
}

// ---- GoodsModeSegment ------------------------------------------------------------------------

GoodsModeSegment::GoodsModeSegment(const QStringList& labels, int selected, std::function<void(int)> onChanged,
                                   QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(PageLayout::marginsOf(Inset::page, this));
    // The segment index is passed on unchanged, and an empty callback is allowed: a selection then
    // simply has no listener.
    control_ = new SegmentedControl({.labels = labels,
                                     .selected = selected,
                                     .tone = SegmentTone::secondary,
                                     .onSelected = [onChanged = std::move(onChanged)](int i) {
                                         if (onChanged)
                                             onChanged(i);
                                     }});
    control_->setObjectName(u"goodsForm.mode"_s);
    row->addWidget(control_);
    // The stretch takes the spare width, so the control is not pulled across the page.
    row->addStretch(1);
}

// ---- GoodsFormSections -----------------------------------------------------------------------

GoodsFormSections::GoodsFormSections(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    // The layout must exist before rebuild(), which adds the grid to it. options_.form must be set
    // and must outlive this widget, as the sections and their callbacks use it without a null
    // check.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Typed values survive the switch between goods and service because they are in the controller;
// rows that disappear leave their last value there.
void GoodsFormSections::setGoods(bool goods)
{
    options_.goods = goods;
    rebuild();
}

void GoodsFormSections::setErrors(const QString& codeError, const QString& nameError)
{
    // The texts are kept as well as shown, because a rebuild makes new fields and section0() has
    // to put the errors back on them.
    codeError_ = codeError;
    nameError_ = nameError;
    if (auto* f = field(u"code"_s))
        f->setErrorText(codeError);
    if (auto* f = field(u"name"_s))
        f->setErrorText(nameError);
}

// Marks one field and clears the other, so an error from an earlier attempt does not stay beside
// the new one. A key ending in "编码不能为空" goes to the code field and any other to the name field.
// The toast is shown even when the field is not found.
void GoodsFormSections::showFailure(const QString& key, const QString& noun)
{
    const QString text = goodsValidationText(key, noun);
    const bool codeFailed = key.endsWith(u"编码不能为空"_s);
    setErrors(codeFailed ? text : QString(), codeFailed ? QString() : text);
    if (AppTextField* f = field(codeFailed ? u"code"_s : u"name"_s)) {
        PageBody::reveal(f);
        f->editor()->setFocus(Qt::OtherFocusReason);
    }
    Hud::toast(text);
}

// Replaces the whole grid. The field table is emptied first so that no key leads to a field of the
// old grid, and section0() sets the type and unit rows anew. Pointers taken from field(),
// typeRow() or unitRow() before this call must not be used after it.
void GoodsFormSections::rebuild()
{
    fields_.clear();
    if (grid_) {
        // Deletion waits for the event loop, since a widget in the old grid may still be on the
        // call stack. Until then the old grid is hidden, so it does not show next to the new one.
        grid_->hide();
        grid_->deleteLater();
    }
    grid_ = new AdaptiveGrid({.minTileWidth = 360, .spacing = 24, .runSpacing = 24});
    grid_->addTile(section0());
    grid_->addTile(section1());
    grid_->addTile(section2());
    grid_->addTile(section3());
    layout()->addWidget(grid_);
}

// The wording follows serviceNoun and not goods, so a form can show the rows of a service and
// still call the item a product.
QString GoodsFormSections::noun() const
{
    return options_.serviceNoun ? L10n::text(u"服务"_s, u"服務"_s, u"Service"_s)
                                : L10n::text(u"商品"_s, u"商品"_s, u"Product"_s);
}

// Differs from noun() only in English, where the word stands inside a sentence, as in "Enter the
// product code".
QString GoodsFormSections::lowerNoun() const
{
    return options_.serviceNoun ? L10n::text(u"服务"_s, u"服務"_s, u"service"_s)
                                : L10n::text(u"商品"_s, u"商品"_s, u"product"_s);
}

// Ties a field to the controller text of the key. The key must be known to
// GoodsFormController::text(), as its result is dereferenced unchecked.
AppTextField* GoodsFormSections::bind(const QString& key, AppTextField* field)
{
    field->setObjectName(u"goodsForm."_s + key);
    // The text is set before the signal is connected, so filling the field during a rebuild
    // neither writes back nor calls onEdited.
    field->setText(*options_.form->text(key));
    fields_.insert(key, field);
    // The value is stored before onEdited runs, so a listener can read it from the controller.
    // onEdited is called for each bound key, so a listener interested in the code or name alone
    // has to look at the key.
    connect(field, &AppTextField::textChanged, this, [this, key](const QString& text) {
        *options_.form->text(key) = text;
        if (onEdited)
            onEdited(key);
    });
    return field;
}

QWidget* GoodsFormSections::inputRow(const QString& key, const QString& label, const QString& hint, bool number,
                                     bool decimal, bool required, QWidget* trailing)
{
    FormInputRow::Options o;
    o.hint = hint;
    // decimal wins over number: with both set, the row gets the decimal keyboard and format. With
    // neither, it is a plain left-aligned text row.
    o.keyboardType = decimal ? KeyboardType::decimal : number ? KeyboardType::number : KeyboardType::text;
    o.inputFormat = decimal ? InputFormats::decimal : number ? InputFormats::integer : InputFormat::none;
    o.required = required;
    o.textAlign = number || decimal ? Qt::AlignRight : Qt::AlignLeft;
    // Decimal input is treated as money here, with the yuan sign and the amount style; a decimal
    // figure that is not an amount would need another way to ask for its format.
    if (decimal) {
        o.prefixText = u"¥"_s;
        o.style = FormTextStyles::amount();
    }
    o.trailing = trailing;
    auto* row = new FormInputRow(label, o);
    bind(key, row->field());
    return row;
}

QCoro::Task<void> GoodsFormSections::scan()
{
    // The widget can be destroyed while the scanner is open, so after the await the guard is
    // tested before any member is touched.
    QPointer<GoodsFormSections> self = this;
    const std::optional<QString> code = co_await goodsCodeScanner(this);
    if (!self || !code)
        co_return;
    // Through the field, so the stored value and a shown error follow as for typing.
    if (AppTextField* f = field(u"code"_s))
        f->setText(*code);
}

// Waits for the picker and stores id and name together, so the saved id and the shown name stay a
// pair. A result that does not hold a type changes nothing.
QCoro::Task<void> GoodsFormSections::chooseType()
{
    QPointer<GoodsFormSections> self = this;
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(new ChooseGoodsTypePage, PresentKind::dialog);
    if (!self || !picked.canConvert<GoodsTypeModel>())
        co_return;
    const GoodsTypeModel type = picked.value<GoodsTypeModel>();
    options_.form->typeId = type.ID();
    options_.form->typeName = type.FULLNAME();
    // Updating the row alone avoids a rebuild. typeRow_ is read after the await, so it is the
    // current row even if the grid was replaced while the picker was open.
    typeRow_->setValue(type.FULLNAME());
}

// Works as chooseType() does, with the same guard after the await, for the unit's id and name.
QCoro::Task<void> GoodsFormSections::chooseUnit()
{
    QPointer<GoodsFormSections> self = this;
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(new ChooseGoodsUnitPage, PresentKind::dialog);
    if (!self || !picked.canConvert<GoodsUnitModel>())
        co_return;
    const GoodsUnitModel unit = picked.value<GoodsUnitModel>();
    options_.form->unitId = unit.ID();
    options_.form->unitName = unit.NAME();
    unitRow_->setValue(unit.NAME());
}

QWidget* GoodsFormSections::section0()
{
    const QString N = noun();
    const QString n = lowerNoun();
    auto* card = new SectionCard({.title = L10n::text(u"基本信息"_s, u"基本資訊"_s, u"Basic information"_s)});
    card->setObjectName(u"goodsForm.section0"_s);
    QToolButton* scan = nullptr;
    {
        scan = new QToolButton;
        scan->setObjectName(u"goodsForm.scan"_s);
        scan->setAutoRaise(true);
        scan->setMinimumSize(40, 40);
        const QString tip = L10n::text(u"扫码"_s, u"掃描"_s, u"Scan"_s);
        scan->setToolTip(tip);
        scan->setAccessibleName(tip);
        QWidget* picture = AppImages::image(u"g扫一扫"_s, ImageOptions{.width = 24, .height = 24}, scan);
        // The picture is a child lying on top of the button and would take the clicks itself; with
        // this attribute they reach the button.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Centres the picture in the button's minimum size: (40 - 24) / 2 = 8 on each side. The
        // position is fixed, so a change to either size needs a new offset.
        picture->setGeometry(8, 8, 24, 24);
        // this-> is needed because the local button named scan hides the method of that name.
        connect(scan, &QToolButton::clicked, this, [this] { launchDetached([this] { return this->scan(); }); });
    }
    card->addChild(
        inputRow(u"code"_s, L10n::text(N + u"编码"_s, N + u"編碼"_s, N + u" code"_s),
                 L10n::text(u"请输入"_s + n + u"编码"_s, u"請輸入"_s + n + u"編碼"_s, u"Enter the "_s + n + u" code"_s),
                 false, false, true, scan));
    card->addChild(
        inputRow(u"name"_s, L10n::text(N + u"名称"_s, N + u"名稱"_s, N + u" name"_s),
                 L10n::text(u"请输入"_s + n + u"名称"_s, u"請輸入"_s + n + u"名稱"_s, u"Enter the "_s + n + u" name"_s),
                 false, false, true));
    // The fields are new after each rebuild, so the errors kept by setErrors() are applied again;
    // otherwise flipping a switch would wipe them.
    field(u"code"_s)->setErrorText(codeError_);
    field(u"name"_s)->setErrorText(nameError_);
    const GoodsFormController& f = *options_.form;
    // The add page keeps a marker while nothing is chosen; the placeholder shows instead.
    const auto shown = [this](const QString& value, const QString& marker) {
        // The marker is compared in its simplified-Chinese form whatever the display language, so
        // the stored value must be exactly that text. On the add page "请选择分类" becomes an empty
        // value and the translated placeholder appears; the edit page shows its value as it is.
        return options_.addPage && value == marker ? QString() : value;
    };
    typeRow_ =
        new FormSelectRow(L10n::text(u"所属分类"_s, u"所屬分類"_s, u"Category"_s), shown(f.typeName, u"请选择分类"_s),
                          {.placeholder = L10n::text(u"请选择分类"_s, u"請選擇分類"_s, u"Select a category"_s),
                           .onTap = [this] { launchDetached([this] { return chooseType(); }); }});
    typeRow_->setObjectName(u"goodsForm.type"_s);
    card->addChild(typeRow_);
    unitRow_ = new FormSelectRow(options_.goods ? L10n::text(u"商品单位"_s, u"商品單位"_s, u"Product unit"_s)
                                                : L10n::text(u"计次单位"_s, u"計次單位"_s, u"Service unit"_s),
                                 shown(f.unitName, u"请选择单位"_s),
                                 {.placeholder = L10n::text(u"请选择单位"_s, u"請選擇單位"_s, u"Select a unit"_s),
                                  .onTap = [this] { launchDetached([this] { return chooseUnit(); }); }});
    unitRow_->setObjectName(u"goodsForm.unit"_s);
    card->addChild(unitRow_);
    return card;
}

// Builds the price rows, which depend on the options: a service has price and duration, goods have
// price, cost and, where asked for, the opening stock.
QWidget* GoodsFormSections::section1()
{
    const QString N = noun();
    const QString n = lowerNoun();
    auto* card = new SectionCard({.title = options_.goods
                                      ? L10n::text(u"价格与库存"_s, u"價格與庫存"_s, u"Prices and stock"_s)
                                      : L10n::text(u"价格与时长"_s, u"價格與時長"_s, u"Prices and duration"_s)});
    card->setObjectName(u"goodsForm.section1"_s);
    card->addChild(inputRow(
        u"price"_s, L10n::text(N + u"售价"_s, N + u"售價"_s, N + u" sale price"_s),
        L10n::text(u"请输入"_s + n + u"售价"_s, u"請輸入"_s + n + u"售價"_s, u"Enter the "_s + n + u" sale price"_s),
        true, true));
    // A service ends here, so costEditable, costText and stockRow have no effect for it.
    if (!options_.goods) {
        card->addChild(inputRow(u"serviceMinute"_s, L10n::text(N + u"时长"_s, N + u"時長"_s, N + u" duration"_s),
                                L10n::text(u"分钟"_s, u"分鐘"_s, u"min"_s), true));
        return card;
    }
    const QString costLabel = L10n::text(N + u"进价"_s, N + u"進價"_s, N + u" cost price"_s);
    if (options_.costEditable) {
        card->addChild(inputRow(u"purPrice"_s, costLabel,
                                L10n::text(u"请输入"_s + n + u"进价"_s, u"請輸入"_s + n + u"進價"_s,
                                           u"Enter the "_s + n + u" cost price"_s),
                                true, true));
    } else {
        // The read-only cost shows options_.costText and is not bound. The controller's purPrice
        // stays as it was loaded, and field() has no entry for "purPrice" in this case.
        auto* row = new FormTextRow(costLabel, options_.costText, FormTextStyles::amount());
        row->setObjectName(u"goodsForm.purPriceText"_s);
        card->addChild(row);
    }
    if (options_.stockRow)
        card->addChild(inputRow(u"stockNumber"_s, L10n::text(N + u"库存"_s, N + u"庫存"_s, N + u" stock"_s),
                                L10n::text(u"请输入"_s + n + u"库存"_s, u"請輸入"_s + n + u"庫存"_s,
                                           u"Enter the "_s + n + u" stock quantity"_s),
                                true));
    return card;
}

// These rows depend on no switch or mode, only on the noun, so they come back the same after each
// rebuild.
QWidget* GoodsFormSections::section2()
{
    const QString N = noun();
    const QString n = lowerNoun();
    auto* card =
        new SectionCard({.title = L10n::text(u"规格与备注"_s, u"規格與備註"_s, u"Specifications and notes"_s)});
    card->setObjectName(u"goodsForm.section2"_s);
    card->addChild(inputRow(u"specs"_s, L10n::text(N + u"规格"_s, N + u"規格"_s, N + u" specifications"_s),
                            L10n::text(u"请输入"_s + n + u"规格"_s, u"請輸入"_s + n + u"規格"_s,
                                       u"Enter the "_s + n + u" specifications"_s),
                            false));
    card->addChild(inputRow(u"remark"_s, L10n::text(N + u"备注"_s, N + u"備註"_s, N + u" remarks"_s),
                            L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s), false));
    card->addChild(inputRow(u"orderNo"_s, L10n::text(N + u"排序"_s, N + u"排序"_s, N + u" display order"_s),
                            L10n::text(u"请输入显示排序,越小越前面"_s, u"請輸入顯示排序,越小越前面"_s,
                                       u"Enter display order; smaller values appear first"_s),
                            true));
    return card;
}

QWidget* GoodsFormSections::section3()
{
    const QString N = noun();
    const QString n = lowerNoun();
    // The switch callbacks below capture this reference and so act on the controller itself, long
    // after this method has returned; the controller has to outlive them.
    GoodsFormController& f = *options_.form;
    auto* card = new SectionCard({.title = L10n::text(u"其他设置"_s, u"其他設定"_s, u"Other settings"_s)});
    card->setObjectName(u"goodsForm.section3"_s);
    // Each switch stores its value and shows the rows that follow from it; the rebuild runs in a
    // later turn, as the switch that reports it is part of what is rebuilt.
    const auto toggled = [this](std::function<void(bool)> apply) {
        // The value is stored at once and only the rebuild is queued, so the sections are built
        // from the new state. With this as the context object, a queued rebuild is dropped if the
        // widget is destroyed first.
        return [this, apply = std::move(apply)](bool on) {
            apply(on);
            QMetaObject::invokeMethod(
                this, [this] { rebuild(); }, Qt::QueuedConnection);
        };
    };
    const auto addSwitch = [card](const QString& key, GoodsFormSwitchRow* row) {
        row->setObjectName(u"goodsForm."_s + key);
        card->addChild(row);
    };
    addSwitch(u"isMall"_s,
              new GoodsFormSwitchRow(
                  L10n::text(u"上架商城"_s, u"上架商城"_s, u"List in online store"_s), f.isMall,
                  toggled([&f](bool on) { f.isMall = on; }),
                  L10n::text(u"开启此项，"_s + n + u"将同步发布到微信小程序商城."_s,
                             u"開啟此項，"_s + n + u"將同步發布到微信小程式商城."_s,
                             u"When enabled, the "_s + n + u" is also published to the WeChat mini program store."_s)));
    card->addChild(
        inputRow(u"saleQty"_s, L10n::text(u"初始销量"_s, u"初始銷量"_s, u"Initial sales"_s), QString(), true));
    addSwitch(u"isGift"_s,
              new GoodsFormSwitchRow(L10n::text(u"支持兑换"_s, u"支持兌換"_s, u"Allow points redemption"_s), f.isGift,
                                     toggled([&f](bool on) {
                                         f.isGift = on;
                                         // Switching off hides the points row, so its figure is
                                         // reset and cannot be saved unseen. With 50 points
                                         // entered, off and on again shows 0, not 50.
                                         if (!on)
                                             f.giftIntegral = u"0"_s;
                                     })));
    if (f.isGift)
        card->addChild(
            inputRow(u"giftIntegral"_s, L10n::text(u"所需积分"_s, u"所需積分"_s, u"Points required"_s), u"0"_s, true));
    addSwitch(u"isNoDiscount"_s,
              new GoodsFormSwitchRow(L10n::text(u"不计折扣"_s, u"不計折扣"_s, u"Exclude from discounts"_s),
                                     f.isNoDiscount, toggled([&f](bool on) { f.isNoDiscount = on; }),
                                     L10n::text(u"开启此项，"_s + n + u"在销售的时候，不打折."_s,
                                                u"開啟此項，"_s + n + u"在銷售的時候，不打折."_s,
                                                u"When enabled, sales of the "_s + n + u" are not discounted."_s)));
    addSwitch(u"isReturnVisit"_s,
              new GoodsFormSwitchRow(L10n::text(u"需要回访"_s, u"需要回訪"_s, u"Follow-up required"_s), f.isReturnVisit,
                                     toggled([&f](bool on) {
                                         f.isReturnVisit = on;
                                         // Same rule as for the points: the number of days does
                                         // not outlast the row that shows it.
                                         if (!on)
                                             f.returnVisitDay = u"0"_s;
                                     })));
    if (f.isReturnVisit) {
        // Put together by hand because a caption goes below the field; calling bind() directly
        // still gives it the storing and lookup of an ordinary input row.
        auto* days = bind(u"returnVisitDay"_s,
                          new AppTextField({.keyboardType = KeyboardType::number,
                                            .inputFormat = InputFormats::integer,
                                            .textAlign = Qt::AlignRight}));
        auto* caption = new QLabel;
        caption->setObjectName(u"goodsForm.returnVisitCaption"_s);
        caption->setAlignment(Qt::AlignRight);
        const auto captionText = [](const QString& text) {
            // Only English needs the singular. Both readings of the text have to give 1; "2" or an
            // empty text gives "days", as toLongLong() returns 0 for what it cannot read.
            const bool one = J::integer(Json(text)) == 1 && text.trimmed().toLongLong() == 1;
            return L10n::text(u"天进行回访"_s, u"天進行回訪"_s,
                              one ? u" day later for a follow-up"_s : u" days later for a follow-up"_s);
        };
        // The field was filled inside bind(), before the connection below exists, so the first
        // caption has to be set here.
        caption->setText(captionText(days->text()));
        // The caption is the context object, so the connection ends with the label it writes to.
        connect(days, &AppTextField::textChanged, caption,
                [caption, captionText](const QString& text) { caption->setText(captionText(text)); });
        card->addChild(new FormLabelRow(L10n::text(u"消费后"_s, u"消費後"_s, u"After purchase"_s),
                                        PageLayout::column({days, caption}, Gap::snug)));
    }
    addSwitch(u"status"_s,
              new GoodsFormSwitchRow(L10n::text(N + u"启用"_s, N + u"啟用"_s, u"Enable "_s + n), f.status,
                                     toggled([&f](bool on) { f.status = on; })));
    if (options_.goods) {
        // Copied into a local so that the callback can hold it by value.
        const bool addPage = options_.addPage;
        addSwitch(u"isStockTips"_s,
                  new GoodsFormSwitchRow(L10n::text(u"库存预警"_s, u"庫存預警"_s, u"Stock alert"_s), f.isStockTips,
                                         toggled([&f, addPage](bool on) {
                                             f.isStockTips = on;
                                             // The edit page keeps the bounds it was given.
                                             if (!on && addPage)
                                                 f.minStock = f.maxStock = u"0"_s;
                                         })));
        // The edit page shows the bounds even with the alert off, matching the callback above,
        // which leaves them alone there. On the add page they appear only with the alert on and
        // are "0" again once it is switched off.
        if (!addPage || f.isStockTips) {
            card->addChild(inputRow(u"minStock"_s, L10n::text(u"最低"_s, u"最低"_s, u"Min"_s), QString(), true));
            card->addChild(inputRow(u"maxStock"_s, L10n::text(u"最高"_s, u"最高"_s, u"Max"_s), QString(), true));
        }
    }
    return card;
}
