// The purchase bill editor's sections: the document (date, supplier, bill number), the goods with
// the barcode field, the settlement and the bottom bar of actions.
#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/purchase/pur_bill_editor_parts.h"

#include "features/stock/suppliers/choose_supplier_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/swipe_delete_row.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/number_input.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pickers/choose_pay_type_page.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_scan_panel.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;
using StockBillViews::iconButton;
using StockBillViews::tapRow;

namespace {

// Each button gets an object name, by which it can be found among the children. The look takes
// functions and not colours, so the colour is worked out from the widget handed in.
QPushButton* outlinedButton(const QString& label, const QString& name)
{
    auto* b = new PaintedButton(label,
                                PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                            [](const QWidget* w) { return UiColors::primary(w); }));
    b->setObjectName(name);
    return b;
}

// The secondary flag picks the scheme's second colour, which bottomBar() uses to set voiding apart
// from receiving. It is captured by value because the look outlives this call.
QPushButton* filledButton(const QString& label, const QString& name, bool secondary = false)
{
    auto* b = new PaintedButton(label, PaintedButton::filledLook([secondary](const QWidget* w) {
                                    return secondary ? AppTheme::of(w).scheme.secondary : UiColors::primary(w);
                                }));
    b->setObjectName(name);
    return b;
}

} // namespace

// Builds the whole page once and in a fixed order: the header with the barcode inputs, the three
// sections, the bar, and last the goods rows. The sections set the member pointers that the later
// steps use, so a step moved ahead of its section would meet a null pointer.
void PurBillEditor::setupContent()
{
    builtWide_ = isWide();
    // Made by the base class and mounted as the leading button below, in place of the usual back
    // arrow.
    QWidget* exit = exitAction(u"purBill.exit"_s);

    headerBox_ = new QWidget;
    auto* header = new QVBoxLayout(headerBox_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // Codes from this panel are sent with desktopInput false, so that the focus later returns to
    // the panel's own field and not to the desktop row.
    scanPanel_ = new StockScanPanel(
        nullptr, nullptr, [this](const QString& code) { onSubmitBarCode(code, false); }, nullptr,
        StockScanPanel::Look::strip);
    scanPanel_->setObjectName(u"purScanPanel"_s);
    scanPanel_->setPaused(detectPaused_);
    header->addWidget(scanPanel_);
    // The scan panel and the desktop row share one header box, and each keeps its own pointer so
    // that it can be shown or hidden alone.
    desktopBox_ = desktopBarcodeField();
    header->addWidget(desktopBox_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, this));
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    documentSection_ = documentSection();
    // Built before the goods section but placed after it: the order of the addWidget() calls below
    // decides what the user sees, not the order of creation.
    settlementSection_ = settlementSection();
    column->addWidget(documentSection_);
    column->addWidget(goodsSection());
    column->addWidget(settlementSection_);
    // The stretch takes up spare height, so a short bill stays at the top of the page.
    column->addStretch(1);
    auto* scroll = PageBody::scrolling(content, 1280);
    scroll->setObjectName(u"purBill.body"_s);

    // Null for a voided bill, in which case the scaffold is mounted without a bar.
    bottomBar_ = bottomBar();
    NavScaffoldOptions o;
    o.title = title();
    o.body = scroll;
    o.header = headerBox_;
    o.bottomBar = bottomBar_;
    o.leading = exit;
    // The standard back button is switched off because the exit action takes its place.
    o.showBack = false;
    NavScaffold::mount(this, o);
    // Needs linesBox_, which goodsSection() created. On a new bill lines_ is empty and this adds
    // no card, or a table with headers only.
    rebuildLines();
    refresh();
}

// The row for scanner guns and typed codes. A gun behaves like a keyboard that ends with Enter, so
// a scan and a typed code both arrive through onSubmitted.
QWidget* PurBillEditor::desktopBarcodeField()
{
    auto* box = new QWidget;
    box->setObjectName(u"purBill.desktopBarcode"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(PageLayout::marginsOf(Inset::bar, this));
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    const AppTheme& t = AppTheme::of(this);
    const QString label = L10n::text(u"条码号码"_s, u"條碼號碼"_s, u"Barcode"_s);
    auto* scanIcon = AppImages::image(u"g扫码"_s, {.width = 24, .height = 24});
    row->addWidget(UiText::label(label, FormTextStyles::label(), t.scheme.onSurface));
    row->addWidget(scanIcon);
    // The visible label is a separate widget, so the field is given the same text as its semantic
    // label; without it a screen reader would have only the hint.
    desktopField_ = new AppTextField(
        {.hint = L10n::text(u"扫码枪扫描后按回车"_s, u"掃碼槍掃描後按 Enter"_s, u"Scan a barcode, then press Enter"_s),
         .onSubmitted = [this](const QString& text) { onSubmitBarCode(text, true); },
         .textInputAction = InputAction::search,
         .semanticLabel = label});
    desktopField_->setObjectName(u"purBill.desktopBarcode.field"_s);
    row->addWidget(desktopField_, 1);
    auto* search = iconButton(u"purBill.desktopBarcode.search"_s, Glyph::search,
                              L10n::text(u"查询条码"_s, u"查詢條碼"_s, u"Look up barcode"_s));
    // For users who type a code and press the button: it reads the field at the moment of the
    // click and takes the same path as Enter.
    connect(search, &QToolButton::clicked, this, [this] { onSubmitBarCode(desktopField_->text(), true); });
    row->addWidget(search);
    return box;
}

QWidget* PurBillEditor::documentSection()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"单据信息"_s, u"單據資訊"_s, u"Document details"_s)});
    card->setObjectName(u"purBill.document"_s);
    auto* body = new QWidget;
    // A plain QBoxLayout and not a QVBoxLayout, because its direction can then be changed later
    // without rebuilding the section. It starts stacked from top to bottom.
    documentRow_ = new QBoxLayout(QBoxLayout::TopToBottom, body);
    documentRow_->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight, this));

    dateButton_ = tapRow(u"purBill.date"_s);
    auto* dateLayout = new QVBoxLayout(dateButton_);
    dateLayout->addWidget(UiText::label(L10n::text(u"单据日期"_s, u"單據日期"_s, u"Document date"_s),
                                        FormTextStyles::label(), t.scheme.onSurface));
    // No member points at this label. It is reached through its object name, so a new name here
    // has to be matched wherever the date is shown.
    dateLayout->addWidget(
        UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.date.value"_s));
    // The lambda receives the editor from runAction() and returns the started task, so it captures
    // nothing itself. The other action buttons use the same form.
    connect(dateButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->pickDate(); }); });

    supplierButton_ = tapRow(u"purBill.supplier"_s);
    auto* supplierLayout = new QVBoxLayout(supplierButton_);
    supplierLayout->addWidget(UiText::label(L10n::text(u"供应商"_s, u"供應商"_s, u"Supplier"_s),
                                            FormTextStyles::label(), t.scheme.onSurface));
    // Name and balance are separate labels inside one button, so that the balance can have the
    // money colour while a press on either opens the picker.
    supplierName_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.supplier.value"_s);
    supplierBalance_ = UiText::label(QString(), FormTextStyles::body(), PurBillEditorParts::moneyColor(),
                                     u"purBill.supplier.balance"_s);
    supplierLayout->addWidget(supplierName_);
    supplierLayout->addWidget(supplierBalance_);
    connect(supplierButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->pickSupplier(); }); });

    auto* remarkBox = new QWidget;
    auto* remarkLayout = new QVBoxLayout(remarkBox);
    const QString remarkLabel = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s);
    remarkLayout->addWidget(UiText::label(remarkLabel, FormTextStyles::label(), t.scheme.onSurface));
    // Each change is copied into remark_ at once, so the member holds the current text without the
    // field being read.
    remarkField_ = new AppTextField({.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s),
                                     .onChanged = [this](const QString& text) { remark_ = text; },
                                     .semanticLabel = remarkLabel});
    remarkField_->setObjectName(u"purBill.remark"_s);
    remarkLayout->addWidget(remarkField_);

    // The stretch factors matter once the parts stand side by side: of 900 pixels, leaving out
    // spacing and minimum sizes, the date gets 200, the supplier 300 and the remarks 400.
    documentRow_->addWidget(dateButton_, 2);
    documentRow_->addWidget(supplierButton_, 3);
    documentRow_->addWidget(remarkBox, 4);
    card->addChild(body);
    return card;
}

QWidget* PurBillEditor::goodsSection()
{
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"purBill.goods"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::item, this));

    auto* head = new QHBoxLayout;
    head->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    goodsTitle_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface,
                                u"purBill.goods.title"_s);
    head->addWidget(goodsTitle_, 1);

    // The buttons for adding goods sit in a box of their own, beside a second box for scanning.
    // The two can then be swapped as a whole when scanning_ changes.
    goodsButtons_ = new QWidget;
    auto* buttons = new QHBoxLayout(goodsButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Receiving and returning differ only in the wording here; both open the same picker through
    // manualAdd().
    auto* manual = outlinedButton(config_.isIn ? L10n::text(u"手工入库"_s, u"手動入庫"_s, u"Add manually"_s)
                                               : L10n::text(u"手工退货"_s, u"手動退貨"_s, u"Add return manually"_s),
                                  u"purBill.manual"_s);
    auto* scan = outlinedButton(config_.isIn ? L10n::text(u"扫码入库"_s, u"掃碼入庫"_s, u"Scan to receive"_s)
                                             : L10n::text(u"扫码退货"_s, u"掃碼退貨"_s, u"Scan return"_s),
                                u"purBill.scan"_s);
    connect(manual, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->manualAdd(); }); });
    // Called directly and not through runAction(), because beginScanning() returns at once and
    // launches its own task for the permission.
    connect(scan, &QPushButton::clicked, this, [this] { beginScanning(); });
    buttons->addWidget(manual);
    buttons->addWidget(scan);
    head->addWidget(goodsButtons_);

    // The counterpart shown for scanning: stop and torch. Like the group above it is built once
    // and kept.
    scanButtons_ = new QWidget;
    auto* scanRow = new QHBoxLayout(scanButtons_);
    scanRow->setContentsMargins(0, 0, 0, 0);
    auto* stop = outlinedButton(L10n::text(u"停止扫描"_s, u"停止掃描"_s, u"Stop scanning"_s), u"purBill.stopScan"_s);
    connect(stop, &QPushButton::clicked, this, [this] { stopScanning(); });
    // No camera scanner on the desktop, so the torch stays off and pressing it says why.
    auto* torch =
        outlinedButton(L10n::text(u"打开闪光灯"_s, u"開啟閃光燈"_s, u"Turn on flashlight"_s), u"purBill.torch"_s);
    connect(torch, &QPushButton::clicked, this,
            [] { launchDetached([] { return StockScanPanel::toggleTorch(nullptr); }); });
    scanRow->addWidget(stop);
    scanRow->addWidget(torch);
    head->addWidget(scanButtons_);
    column->addLayout(head);

    // The rows get a container of their own because rebuildLines() empties linesBox_ completely.
    // The title, the buttons and the totals must therefore stay outside this layout.
    auto* lines = new QWidget;
    linesBox_ = new QVBoxLayout(lines);
    linesBox_->setContentsMargins(0, 0, 0, 0);
    linesBox_->setSpacing(PageLayout::spacingOf(Gap::item, this));
    column->addWidget(lines);

    auto* total = new QHBoxLayout;
    total->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    // The three totals start empty; the refresh at the end of setupContent() comes after all the
    // labels exist.
    totalCount_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.total.count"_s);
    totalQty_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.total.qty"_s);
    totalMoney_ =
        UiText::label(QString(), FormTextStyles::body(), PurBillEditorParts::moneyColor(), u"purBill.total.money"_s);
    total->addWidget(totalCount_);
    total->addStretch(1);
    total->addWidget(totalQty_);
    total->addSpacing(PageLayout::spacingOf(Gap::section, this));
    total->addWidget(totalMoney_);
    column->addLayout(total);
    return box;
}

QWidget* PurBillEditor::settlementSection()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"结算"_s, u"結算"_s, u"Settlement"_s)});
    card->setObjectName(u"purBill.settlement"_s);
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight, Gap::card, Gap::item, this));
    // The control column takes the spare width, while labels and the extra button keep their
    // natural size.
    grid->setColumnStretch(1, 1);

    // Makes one amount field tied to a text member. Typing 12.5 as the item discount sets favor_
    // to "12.5" and then calls moneyEdited(false); the same text in the pay field sets pay_ and
    // calls moneyEdited(true). The target must be a member, since the callback uses the pointer
    // long after this method has returned.
    auto moneyField = [this](const QString& name, const QString& label, QString* target, bool payField) {
        auto* f = new AppTextField({.hint = u"0.00"_s,
                                    .keyboardType = KeyboardType::decimal,
                                    .onChanged =
                                        [this, target, payField](const QString& text) {
                                            *target = text;
                                            // Runs after the member has been written, so that
                                            // whatever is worked out from it sees the new text.
                                            moneyEdited(payField);
                                        },
                                    .textAlign = Qt::AlignRight,
                                    .clearButton = payField,
                                    .semanticLabel = label,
                                    // Signed money with its two shown decimals, sent as typed.
                                    .numberRule = NumberRule{9, 2, true}});
        f->setObjectName(name);
        return f;
    };
    // The next free grid row, which addRow() moves on by one. Discount takes row 0, other fees 1,
    // the account 2 and the amount paid 3, which leaves 4 for the balance.
    int row = 0;
    // Captures by reference, which holds because it is called only while this method runs. The
    // optional third widget goes in column 2.
    auto addRow = [&](const QString& label, QWidget* control, QWidget* extra = nullptr) {
        grid->addWidget(UiText::label(label, FormTextStyles::label(), t.scheme.onSurface), row, 0);
        grid->addWidget(control, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    const QString favorLabel = L10n::text(u"商品优惠"_s, u"商品優惠"_s, u"Item discount"_s);
    const QString otherLabel = L10n::text(u"杂费金额"_s, u"雜費金額"_s, u"Other fees"_s);
    // Neither of these is the pay field, so an edit here is reported as a change to the bill's
    // amount and not as a payment typed by the user.
    favorField_ = moneyField(u"purBill.favor"_s, favorLabel, &favor_, false);
    otherField_ = moneyField(u"purBill.other"_s, otherLabel, &other_, false);
    addRow(favorLabel, favorField_);
    addRow(otherLabel, otherField_);

    // A button laid out like a field, because the account is chosen on another page and not typed.
    payTypeButton_ = tapRow(u"purBill.payType"_s);
    auto* payTypeLayout = new QHBoxLayout(payTypeButton_);
    payTypeValue_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.payType.value"_s);
    payTypeLayout->addWidget(payTypeValue_);
    payTypeLayout->addStretch(1);
    connect(payTypeButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->pickPayType(); }); });
    addRow(config_.isIn ? L10n::text(u"支付账户"_s, u"支付帳戶"_s, u"Payment account"_s)
                        : L10n::text(u"收款账户"_s, u"收款帳戶"_s, u"Collection account"_s),
           payTypeButton_);

    const QString payLabel = config_.isIn ? L10n::text(u"支付金额"_s, u"支付金額"_s, u"Amount paid"_s)
                                          : L10n::text(u"收款金额"_s, u"收款金額"_s, u"Amount received"_s);
    // The only field made with payField true, which also gives it a clear button.
    payField_ = moneyField(u"purBill.pay"_s, payLabel, &pay_, true);
    fullPayButton_ = outlinedButton(config_.isIn ? L10n::text(u"全付"_s, u"全額支付"_s, u"Pay in full"_s)
                                                 : L10n::text(u"全收"_s, u"全額收款"_s, u"Receive in full"_s),
                                    u"purBill.fullPay"_s);
    connect(fullPayButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->fullPay(); }); });
    // The full payment button shares the row with the amount it concerns.
    addRow(payLabel, payField_, fullPayButton_);

    balance_ = UiText::label(QString(), FormTextStyles::body(), PurBillEditorParts::moneyColor(), u"purBill.balance"_s);
    balance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Spans all three columns, so the balance lines up with the right edge of the card and not
    // with that of the amount fields. The counter is not moved on because nothing follows.
    grid->addWidget(balance_, row, 0, 1, 3);
    card->addChild(body);
    return card;
}

QWidget* PurBillEditor::bottomBar()
{
    // The bar follows the bill as the list showed it: none for a voided one.
    if (bill_ && bill_->ISCANCEL())
        return nullptr;
    const AppTheme& t = AppTheme::of(this);
    auto* bar = new QWidget;
    bar->setObjectName(u"purBill.bar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(PageLayout::marginsOf(Inset::bar, this));
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    row->addWidget(
        UiText::label(L10n::text(u"金额"_s, u"金額"_s, u"Amount"_s), FormTextStyles::body(), t.scheme.onSurface));
    // Repeats the bill's amount outside the scrolling body, where it stays in view with the
    // actions.
    barAmount_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleMedium, 600),
                               PurBillEditorParts::moneyColor(), u"purBill.bar.amount"_s);
    row->addWidget(barAmount_);
    row->addStretch(1);
    // Narrow windows get slightly smaller buttons, so that the amount and two actions fit in one
    // row: two buttons need at least 200 pixels there and 240 elsewhere, before spacing.
    const int minWidth = WindowClass::of(this) == WindowClass::compact ? 100 : 120;
    // Gives a button its minimum size, adds it to the row and records it in actionButtons_, so
    // that the actions can be handled together. A button added without it would be missing from
    // that list.
    auto sized = [&](QPushButton* b) {
        b->setMinimumSize(minWidth, 48);
        actionButtons_.append(b);
        row->addWidget(b);
    };
    // A completed bill can only be voided, so it gets one button. A new bill and a held one both
    // take the other branch, because bill_ is either empty or not yet checked.
    if (bill_ && bill_->ISCHECK()) {
        auto* v = filledButton(config_.isIn ? L10n::text(u"作废采购单"_s, u"作廢採購單"_s, u"Void purchase"_s)
                                            : L10n::text(u"作废退货单"_s, u"作廢退貨單"_s, u"Void return"_s),
                               u"purBill.void"_s, true);
        connect(v, &QPushButton::clicked, this,
                [this] { runAction(this, [](PurBillEditor* e) { return e->voidBill(); }); });
        sized(v);
    } else {
        // Hold is outlined and the completing action filled, so the two are told apart by more
        // than their text.
        auto* h = outlinedButton(L10n::text(u"挂单"_s, u"掛單"_s, u"Hold"_s), u"purBill.hold"_s);
        connect(h, &QPushButton::clicked, this,
                [this] { runAction(this, [](PurBillEditor* e) { return e->hold(); }); });
        auto* s = filledButton(config_.isIn ? L10n::text(u"入库"_s, u"入庫"_s, u"Receive"_s)
                                            : L10n::text(u"退货"_s, u"退貨"_s, u"Return"_s),
                               u"purBill.submit"_s);
        connect(s, &QPushButton::clicked, this,
                [this] { runAction(this, [](PurBillEditor* e) { return e->submit(); }); });
        // The order of these calls is the order on screen: hold first, then the completing action
        // at the right edge.
        sized(h);
        sized(s);
    }
    return bar;
}
