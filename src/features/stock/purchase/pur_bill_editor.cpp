// The purchase bill editor. Every money keystroke refreshes the totals in place; adding,
// deleting and reopening lines rebuild only the lines. Bill actions guard the page after each
// await, so an answer that comes after the page closed is dropped.

#include "features/stock/purchase/pur_bill_editor.h"

#include "features/stock/suppliers/choose_supplier_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/date_pickers.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/form/number_input.h"
#include "core/ui/form/record_write.h"
#include "core/ui/hud.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/swipe_delete_row.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/settings/choose_pay_type_page.h"
#include "features/stock/purchase/pur_goods_editor.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;
using StockBillViews::iconButton;
using StockBillViews::tapRow;

namespace {

QString loginShopId()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->ShopID() : QString();
}

QColor secondaryColor()
{
    const AppTheme& t = AppTheme::of(nullptr);
    return ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface);
}

QColor moneyColor()
{
    return semanticColorsOf(AppTheme::of(nullptr)).money;
}

QPushButton* outlinedButton(const QString& label, const QString& name)
{
    auto* b = new PaintedButton(label,
                                PaintedButton::outlinedLook([](const QWidget* w) { return UiColors::primary(w); },
                                                            [](const QWidget* w) { return UiColors::primary(w); }));
    b->setObjectName(name);
    return b;
}

QPushButton* filledButton(const QString& label, const QString& name, bool secondary = false)
{
    auto* b = new PaintedButton(label, PaintedButton::filledLook([secondary](const QWidget* w) {
                                    return secondary ? AppTheme::of(w).scheme.secondary : UiColors::primary(w);
                                }));
    b->setObjectName(name);
    return b;
}

} // namespace

// ---- the editor ----

PurBillEditor::PurBillEditor(const PurBillConfig& config, std::optional<PurStockModel> bill, QWidget* parent)
    : StockBillEditor(parent), config_(config), bill_(std::move(bill))
{
    setObjectName(u"PurBillEditor"_s);
    // Not allowed, it leaves without the exit question.
    RecordWrite::guardOpen(this, config_.purview, [this] { leave(QVariant()); });
    billDate_ = QDateTime::currentDateTime();
    if (bill_)
        editing_ = !(bill_->ISCHECK() || bill_->ISCANCEL());
    loaded_ = isAdd();
    setupContent();
    if (bill_)
        launchDetached([self = QPointer<PurBillEditor>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> loading = self->load();
            co_await std::move(loading);
        });
}

PurBillEditor::~PurBillEditor() = default;

QString PurBillEditor::title() const
{
    return config_.isIn ? L10n::text(u"采购入库"_s, u"採購入庫"_s, u"Purchase receipt"_s)
                        : L10n::text(u"采购退货"_s, u"採購退貨"_s, u"Purchase return"_s);
}

QString PurBillEditor::exitQuestion() const
{
    return L10n::text(u"您是否要退出【"_s + title() + u"】？单据未保存将会丢失。"_s,
                      u"您是否要退出【"_s + title() + u"】？單據未儲存將會遺失。"_s,
                      u"Exit "_s + title() + u"? Unsaved changes will be lost."_s);
}

bool PurBillEditor::isWide() const
{
    return WindowClass::of(this).isWide();
}

PurTotals PurBillEditor::totals() const
{
    const PurBalanceRule rule = isAdd() ? config_.newBillRule : config_.existingBillRule;
    return purCalcTotal(favor_, lines_, supplier_.has_value(), other_, pay_, rule,
                        supplier_ ? supplier_->CURRMONEY() : Json());
}

Decimal PurBillEditor::lineAmount(const GoodsModel& line) const
{
    return purCalcTotal(u"0"_s, {line}, false, u"0"_s, u"0"_s).goodsMoney;
}

QString PurBillEditor::priceLabel() const
{
    return config_.isIn ? L10n::text(u"进货价"_s, u"進貨價"_s, u"Purchase price"_s)
                        : L10n::text(u"退货价"_s, u"退貨價"_s, u"Return price"_s);
}

void PurBillEditor::setupContent()
{
    builtWide_ = isWide();
    QWidget* exit = exitAction(u"purBill.exit"_s);

    headerBox_ = new QWidget;
    auto* header = new QVBoxLayout(headerBox_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    scanPanel_ = new StockScanPanel(
        nullptr, nullptr, [this](const QString& code) { onSubmitBarCode(code, false); }, nullptr,
        StockScanPanel::Look::strip);
    scanPanel_->setObjectName(u"purScanPanel"_s);
    scanPanel_->setPaused(detectPaused_);
    header->addWidget(scanPanel_);
    desktopBox_ = desktopBarcodeField();
    header->addWidget(desktopBox_);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, this));
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    documentSection_ = documentSection();
    settlementSection_ = settlementSection();
    column->addWidget(documentSection_);
    column->addWidget(goodsSection());
    column->addWidget(settlementSection_);
    column->addStretch(1);
    auto* scroll = PageBody::scrolling(content, 1280);
    scroll->setObjectName(u"purBill.body"_s);

    bottomBar_ = bottomBar();
    NavScaffoldOptions o;
    o.title = title();
    o.body = scroll;
    o.header = headerBox_;
    o.bottomBar = bottomBar_;
    o.leading = exit;
    o.showBack = false;
    NavScaffold::mount(this, o);
    rebuildLines();
    refresh();
}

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
    desktopField_ = new AppTextField(
        {.hint = L10n::text(u"扫码枪扫描后按回车"_s, u"掃碼槍掃描後按 Enter"_s, u"Scan a barcode, then press Enter"_s),
         .onSubmitted = [this](const QString& text) { onSubmitBarCode(text, true); },
         .textInputAction = InputAction::search,
         .semanticLabel = label});
    desktopField_->setObjectName(u"purBill.desktopBarcode.field"_s);
    row->addWidget(desktopField_, 1);
    auto* search = iconButton(u"purBill.desktopBarcode.search"_s, Glyph::search,
                              L10n::text(u"查询条码"_s, u"查詢條碼"_s, u"Look up barcode"_s));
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
    documentRow_ = new QBoxLayout(QBoxLayout::TopToBottom, body);
    documentRow_->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight, this));

    dateButton_ = tapRow(u"purBill.date"_s);
    auto* dateLayout = new QVBoxLayout(dateButton_);
    dateLayout->addWidget(UiText::label(L10n::text(u"单据日期"_s, u"單據日期"_s, u"Document date"_s),
                                        FormTextStyles::label(), t.scheme.onSurface));
    dateLayout->addWidget(
        UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.date.value"_s));
    connect(dateButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->pickDate(); }); });

    supplierButton_ = tapRow(u"purBill.supplier"_s);
    auto* supplierLayout = new QVBoxLayout(supplierButton_);
    supplierLayout->addWidget(UiText::label(L10n::text(u"供应商"_s, u"供應商"_s, u"Supplier"_s),
                                            FormTextStyles::label(), t.scheme.onSurface));
    supplierName_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.supplier.value"_s);
    supplierBalance_ = UiText::label(QString(), FormTextStyles::body(), moneyColor(), u"purBill.supplier.balance"_s);
    supplierLayout->addWidget(supplierName_);
    supplierLayout->addWidget(supplierBalance_);
    connect(supplierButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->pickSupplier(); }); });

    auto* remarkBox = new QWidget;
    auto* remarkLayout = new QVBoxLayout(remarkBox);
    const QString remarkLabel = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s);
    remarkLayout->addWidget(UiText::label(remarkLabel, FormTextStyles::label(), t.scheme.onSurface));
    remarkField_ = new AppTextField({.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s),
                                     .onChanged = [this](const QString& text) { remark_ = text; },
                                     .semanticLabel = remarkLabel});
    remarkField_->setObjectName(u"purBill.remark"_s);
    remarkLayout->addWidget(remarkField_);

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

    goodsButtons_ = new QWidget;
    auto* buttons = new QHBoxLayout(goodsButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* manual = outlinedButton(config_.isIn ? L10n::text(u"手工入库"_s, u"手動入庫"_s, u"Add manually"_s)
                                               : L10n::text(u"手工退货"_s, u"手動退貨"_s, u"Add return manually"_s),
                                  u"purBill.manual"_s);
    auto* scan = outlinedButton(config_.isIn ? L10n::text(u"扫码入库"_s, u"掃碼入庫"_s, u"Scan to receive"_s)
                                             : L10n::text(u"扫码退货"_s, u"掃碼退貨"_s, u"Scan return"_s),
                                u"purBill.scan"_s);
    connect(manual, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->manualAdd(); }); });
    connect(scan, &QPushButton::clicked, this, [this] { beginScanning(); });
    buttons->addWidget(manual);
    buttons->addWidget(scan);
    head->addWidget(goodsButtons_);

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

    auto* lines = new QWidget;
    linesBox_ = new QVBoxLayout(lines);
    linesBox_->setContentsMargins(0, 0, 0, 0);
    linesBox_->setSpacing(PageLayout::spacingOf(Gap::item, this));
    column->addWidget(lines);

    auto* total = new QHBoxLayout;
    total->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    totalCount_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.total.count"_s);
    totalQty_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"purBill.total.qty"_s);
    totalMoney_ = UiText::label(QString(), FormTextStyles::body(), moneyColor(), u"purBill.total.money"_s);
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
    grid->setColumnStretch(1, 1);

    auto moneyField = [this](const QString& name, const QString& label, QString* target, bool payField) {
        auto* f = new AppTextField({.hint = u"0.00"_s,
                                    .keyboardType = KeyboardType::decimal,
                                    .onChanged =
                                        [this, target, payField](const QString& text) {
                                            *target = text;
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
    int row = 0;
    auto addRow = [&](const QString& label, QWidget* control, QWidget* extra = nullptr) {
        grid->addWidget(UiText::label(label, FormTextStyles::label(), t.scheme.onSurface), row, 0);
        grid->addWidget(control, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    const QString favorLabel = L10n::text(u"商品优惠"_s, u"商品優惠"_s, u"Item discount"_s);
    const QString otherLabel = L10n::text(u"杂费金额"_s, u"雜費金額"_s, u"Other fees"_s);
    favorField_ = moneyField(u"purBill.favor"_s, favorLabel, &favor_, false);
    otherField_ = moneyField(u"purBill.other"_s, otherLabel, &other_, false);
    addRow(favorLabel, favorField_);
    addRow(otherLabel, otherField_);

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
    payField_ = moneyField(u"purBill.pay"_s, payLabel, &pay_, true);
    fullPayButton_ = outlinedButton(config_.isIn ? L10n::text(u"全付"_s, u"全額支付"_s, u"Pay in full"_s)
                                                 : L10n::text(u"全收"_s, u"全額收款"_s, u"Receive in full"_s),
                                    u"purBill.fullPay"_s);
    connect(fullPayButton_, &QPushButton::clicked, this,
            [this] { runAction(this, [](PurBillEditor* e) { return e->fullPay(); }); });
    addRow(payLabel, payField_, fullPayButton_);

    balance_ = UiText::label(QString(), FormTextStyles::body(), moneyColor(), u"purBill.balance"_s);
    balance_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    barAmount_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleMedium, 600), moneyColor(),
                               u"purBill.bar.amount"_s);
    row->addWidget(barAmount_);
    row->addStretch(1);
    const int minWidth = WindowClass::of(this) == WindowClass::compact ? 100 : 120;
    auto sized = [&](QPushButton* b) {
        b->setMinimumSize(minWidth, 48);
        actionButtons_.append(b);
        row->addWidget(b);
    };
    if (bill_ && bill_->ISCHECK()) {
        auto* v = filledButton(config_.isIn ? L10n::text(u"作废采购单"_s, u"作廢採購單"_s, u"Void purchase"_s)
                                            : L10n::text(u"作废退货单"_s, u"作廢退貨單"_s, u"Void return"_s),
                               u"purBill.void"_s, true);
        connect(v, &QPushButton::clicked, this,
                [this] { runAction(this, [](PurBillEditor* e) { return e->voidBill(); }); });
        sized(v);
    } else {
        auto* h = outlinedButton(L10n::text(u"挂单"_s, u"掛單"_s, u"Hold"_s), u"purBill.hold"_s);
        connect(h, &QPushButton::clicked, this,
                [this] { runAction(this, [](PurBillEditor* e) { return e->hold(); }); });
        auto* s = filledButton(config_.isIn ? L10n::text(u"入库"_s, u"入庫"_s, u"Receive"_s)
                                            : L10n::text(u"退货"_s, u"退貨"_s, u"Return"_s),
                               u"purBill.submit"_s);
        connect(s, &QPushButton::clicked, this,
                [this] { runAction(this, [](PurBillEditor* e) { return e->submit(); }); });
        sized(h);
        sized(s);
    }
    return bar;
}

// ---- lines ----

QString PurBillEditor::lineSpoken(const GoodsModel& line, bool tableForm) const
{
    const S& s = L10n::current();
    const QString qty = tableForm ? StockOtherFmt::f2(line.raw(u"SALEQTY"_s))
                                  : u"x"_s + Fmt::zi(line.raw(u"SALEQTY"_s)) + line.UNITNAME();
    QString text = line.NAME() + s.pick(u"，编码 "_s, u"，編碼 "_s, u", code "_s) + line.CODE()
        + s.pick(u"，数量 "_s, u"，數量 "_s, u", quantity "_s) + qty
        + s.pick(u"，单价 "_s, u"，單價 "_s, u", unit price "_s)
        + A11yFormat::money(Json(StockOtherFmt::f2(line.raw(u"PURPRICE"_s))), s)
        + s.pick(u"，金额 "_s, u"，金額 "_s, u", amount "_s)
        + A11yFormat::money(Json(StockOtherFmt::sum(lineAmount(line))), s);
    if (!tableForm && line.has(u"PRODUCEDATE"_s))
        text += s.pick(u"，生产日期 "_s, u"，生產日期 "_s, u", production date "_s)
            + A11yFormat::date(Fmt::longToDate(line.raw(u"PRODUCEDATE"_s)), s);
    return text;
}

void PurBillEditor::rebuildLines()
{
    while (QLayoutItem* item = linesBox_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    cells_.clear();
    amountLabels_.clear();
    if (isWide()) {
        linesBox_->addWidget(lineTable());
    } else {
        for (int i = 0; i < lines_.size(); ++i)
            linesBox_->addWidget(lineCard(i));
    }
    refresh();
}

QWidget* PurBillEditor::lineCard(int index)
{
    const GoodsModel line = lines_.at(index);
    const AppTheme& t = AppTheme::of(this);
    auto* card = new QFrame;
    card->setObjectName(u"purBill.line."_s + QString::number(index));
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(PageLayout::marginsOf(Inset::compact, card));
    row->setSpacing(PageLayout::spacingOf(Gap::card, card));
    auto* thumb = new GoodsThumb(line, 48, 6, false);
    thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(thumb, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(PageLayout::spacingOf(Gap::hair, card));
    auto* name = new ElidedLabel(line.NAME(), 1);
    UiText::apply(name, t, FormTextStyles::body(), t.scheme.onSurface);
    text->addWidget(name);
    const QString price = (config_.isIn ? L10n::text(u"进货价:"_s, u"進貨價:"_s, u"Purchase price: "_s)
                                        : L10n::text(u"退货价:"_s, u"退貨價:"_s, u"Return price: "_s))
        + u"¥"_s + StockOtherFmt::f2(line.raw(u"PURPRICE"_s));
    QString detail = line.CODE() + u"  x"_s + Fmt::zi(line.raw(u"SALEQTY"_s)) + line.UNITNAME() + u"  "_s + price;
    if (line.has(u"PRODUCEDATE"_s))
        detail += u"  "_s + L10n::text(u"生产日期:"_s, u"生產日期："_s, u"Production date: "_s)
            + Fmt::dateToDateStr(Fmt::longToDate(line.raw(u"PRODUCEDATE"_s)));
    auto* detailLabel = UiText::label(detail, t.textTheme.bodySmall, secondaryColor(), u"purBill.line.detail"_s);
    detailLabel->setWordWrap(true);
    text->addWidget(detailLabel);
    row->addLayout(text, 1);
    auto* amount = UiText::label(QString(), FormTextStyles::body(), moneyColor(), u"purBill.line.amount"_s);
    amountLabels_.append(amount);
    row->addWidget(amount);
    for (QLabel* l : card->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (editing_) {
        auto* del = iconButton(u"purBill.line.delete"_s, Glyph::close,
                               L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s));
        connect(del, &QToolButton::clicked, this, [this, line] { deleteGoods(line); });
        row->addWidget(del);
    }
    QPointer<PurBillEditor> self = this;
    std::function<void()> onTap;
    if (editing_)
        onTap = [self, line] {
            if (self)
                launchDetached([self, line]() -> QCoro::Task<void> {
                    if (!self)
                        co_return;
                    QCoro::Task<void> opening = self->openGoods(line);
                    co_await std::move(opening);
                });
        };
    auto* swipe = new SwipeDeleteRow(
        card, [this, line] { deleteGoods(line); }, L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s),
        editing_);
    swipe->setOnTap(onTap);
    swipe->setAccessibleName(lineSpoken(line, false));
    swipe->setObjectName(u"purBill.swipe."_s + QString::number(index));
    return swipe;
}

QWidget* PurBillEditor::lineTable()
{
    const AppTheme& t = AppTheme::of(this);
    auto* table = new QWidget;
    table->setObjectName(u"purBill.table"_s);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::card, this));
    grid->setColumnStretch(1, 1);
    const QStringList headers = {L10n::text(u"序号"_s, u"序號"_s, u"#"_s),
                                 L10n::text(u"商品"_s, u"商品"_s, u"Item"_s),
                                 L10n::text(u"编码"_s, u"編碼"_s, u"Code"_s),
                                 L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s),
                                 priceLabel(),
                                 L10n::text(u"金额"_s, u"金額"_s, u"Amount"_s),
                                 L10n::text(u"操作"_s, u"操作"_s, u"Actions"_s)};
    for (int c = 0; c < headers.size(); ++c)
        grid->addWidget(UiText::label(headers[c], FormTextStyles::label(), t.scheme.onSurface), 0, c);
    QPointer<PurBillEditor> self = this;
    auto changed = [self] {
        if (!self)
            return;
        self->payEdited_ = false;
        self->refresh();
    };
    for (int i = 0; i < lines_.size(); ++i) {
        const GoodsModel line = lines_.at(i);
        const int r = i + 1;
        grid->addWidget(UiText::label(QString::number(r), FormTextStyles::body(), t.scheme.onSurface,
                                      u"purBill.row.number."_s + QString::number(i)),
                        r, 0);
        auto* name = new ElidedLabel(line.NAME(), 1);
        name->setAccessibleName(lineSpoken(line, true));
        UiText::apply(name, t, FormTextStyles::body(), t.scheme.onSurface);
        grid->addWidget(name, r, 1);
        grid->addWidget(UiText::label(line.CODE(), FormTextStyles::body(), t.scheme.onSurface), r, 2);
        auto* qty =
            new PurInlineNumberField(line, true, L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s), editing_, changed);
        qty->setObjectName(u"purBill.row.qty."_s + QString::number(i));
        auto* price = new PurInlineNumberField(line, false, priceLabel(), editing_, changed);
        price->setObjectName(u"purBill.row.price."_s + QString::number(i));
        cells_ << qty << price;
        grid->addWidget(qty, r, 3);
        grid->addWidget(price, r, 4);
        auto* amount = UiText::label(QString(), FormTextStyles::body(), moneyColor(),
                                     u"purBill.row.amount."_s + QString::number(i));
        amountLabels_.append(amount);
        grid->addWidget(amount, r, 5);
        auto* edit = iconButton(u"purBill.row.edit."_s + QString::number(i), Glyph::chevronRight,
                                L10n::text(u"编辑商品"_s, u"編輯商品"_s, u"Edit item"_s));
        auto* del = iconButton(u"purBill.row.delete."_s + QString::number(i), Glyph::close,
                               L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete item"_s));
        edit->setEnabled(editing_);
        del->setEnabled(editing_);
        connect(edit, &QToolButton::clicked, this, [this, line] {
            launchDetached([self = QPointer<PurBillEditor>(this), line]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                QCoro::Task<void> opening = self->openGoods(line);
                co_await std::move(opening);
            });
        });
        connect(del, &QToolButton::clicked, this, [this, line] { deleteGoods(line); });
        grid->addWidget(PageLayout::row({edit, del}, Gap::snug), r, 6);
    }
    return table;
}

// ---- refresh ----

void PurBillEditor::refresh()
{
    const PurTotals tot = totals();
    const S& s = L10n::current();
    if (auto* date = findChild<QLabel*>(u"purBill.date.value"_s))
        date->setText(billDate_ ? Fmt::dateToDateStr(*billDate_) : QString());
    if (dateButton_)
        dateButton_->setAccessibleName(billDate_ ? s.pick(u"单据日期，"_s, u"單據日期，"_s, u"Document date: "_s)
                                               + A11yFormat::date(*billDate_, s)
                                                 : s.pick(u"单据日期"_s, u"單據日期"_s, u"Document date"_s));
    if (supplier_) {
        supplierName_->setText(supplier_->NAME() + u"["_s + supplier_->CODE() + u"]"_s);
        supplierBalance_->setText(s.pick(u"上期结余：¥"_s, u"上期結餘：¥"_s, u"Previous balance: ¥"_s)
                                  + StockOtherFmt::f2(supplier_->CURRMONEY()));
        supplierBalance_->setAccessibleName(s.pick(u"上期结余 "_s, u"上期結餘 "_s, u"Previous balance "_s)
                                            + A11yFormat::money(supplier_->CURRMONEY(), s));
        supplierBalance_->show();
    } else {
        supplierName_->setText(s.pick(u"请选择供应商"_s, u"請選擇供應商"_s, u"Select a supplier"_s));
        supplierBalance_->hide();
    }
    if (payType_)
        payTypeValue_->setText(payType_->NAME());
    else
        payTypeValue_->setText(
            config_.isIn ? s.pick(u"请选择支付账户"_s, u"請選擇支付帳戶"_s, u"Select a payment account"_s)
                         : s.pick(u"请选择收款账户"_s, u"請選擇收款帳戶"_s, u"Select a collection account"_s));
    const QString balancePrefix = payEdited_ ? s.pick(u"本期结余: ¥"_s, u"本期結餘: ¥"_s, u"Current balance: ¥"_s)
                                             : s.pick(u"本期结余:¥"_s, u"本期結餘:¥"_s, u"Current balance: ¥"_s);
    const QString balance = StockOtherFmt::sum(tot.balance);
    balance_->setText(balancePrefix + balance);
    balance_->setAccessibleName(s.pick(u"本期结余 "_s, u"本期結餘 "_s, u"Current balance "_s)
                                + A11yFormat::money(Json(balance), s));

    goodsTitle_->setText(s.pick(u"商品明细（"_s, u"商品明細（"_s, u"Items ("_s) + QString::number(tot.count)
                         + s.pick(u"）"_s, u"）"_s, u")"_s));
    if (s.kind() == S::Kind::En)
        totalCount_->setText(QString::number(tot.count) + (tot.count == 1 ? u" product type"_s : u" product types"_s));
    else
        totalCount_->setText(s.pick(u"合计："_s, u"合計："_s, QString()) + QString::number(tot.count)
                             + s.pick(u"个品种"_s, u"個品種"_s, QString()));
    totalQty_->setText(s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s) + StockOtherFmt::sum(tot.qty));
    const QString goodsMoney = StockOtherFmt::sum(tot.goodsMoney);
    const QString spokenGoods =
        s.pick(u"商品总金额 "_s, u"商品總金額 "_s, u"Product total "_s) + A11yFormat::money(Json(goodsMoney), s);
    totalMoney_->setText(s.pick(u"金额:¥"_s, u"金額:¥"_s, u"Amount: ¥"_s) + goodsMoney);
    totalMoney_->setAccessibleName(spokenGoods);
    if (barAmount_) {
        barAmount_->setText(u"¥"_s + goodsMoney);
        barAmount_->setAccessibleName(spokenGoods);
    }
    for (int i = 0; i < amountLabels_.size() && i < lines_.size(); ++i)
        amountLabels_[i]->setText(u"¥"_s + StockOtherFmt::sum(lineAmount(lines_.at(i))));
    for (PurInlineNumberField* cell : cells_)
        cell->sync();
    relayout();
}

void PurBillEditor::relayout()
{
    // A button does not size itself to the rows laid inside it.
    for (QPushButton* b : {dateButton_, supplierButton_, payTypeButton_})
        b->setMinimumHeight(std::max(56, b->layout()->sizeHint().height()));
    const bool wide = isWide();
    documentRow_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    documentSection_->setVisible(!scanning_);
    settlementSection_->setVisible(!scanning_);
    if (bottomBar_)
        bottomBar_->setVisible(!scanning_);
    goodsButtons_->setVisible(editing_ && !scanning_);
    scanButtons_->setVisible(editing_ && scanning_);
    scanPanel_->setVisible(scanning_);
    desktopBox_->setVisible(wide && editing_);
    headerBox_->setVisible(scanning_ || (wide && editing_));
    for (QWidget* w : QList<QWidget*>{dateButton_, supplierButton_, payTypeButton_, fullPayButton_})
        w->setEnabled(editing_);
    for (AppTextField* f : {remarkField_, favorField_, otherField_, payField_})
        f->setEnabledField(editing_);
    for (QPushButton* b : actionButtons_)
        b->setEnabled(!busy());
}

void PurBillEditor::showEvent(QShowEvent* event)
{
    StockBillEditor::showEvent(event);
    if (builtWide_ != isWide()) {
        builtWide_ = isWide();
        rebuildLines();
    }
    if (desktopBox_->isVisible())
        desktopField_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void PurBillEditor::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (builtWide_ != isWide()) {
        builtWide_ = isWide();
        rebuildLines();
    }
}

void PurBillEditor::moneyEdited(bool payField)
{
    payEdited_ = payField && isAdd() && config_.isIn;
    refresh();
}

// ---- loading ----

QCoro::Task<void> PurBillEditor::load()
{
    QPointer<PurBillEditor> self = this;
    try {
        QCoro::Task<JsonMap> asking = StockRequests::loadPurBill(config_.detailCode, bill_->BILLID());
        const JsonMap data = co_await std::move(asking);
        if (!self)
            co_return;
        const PurStockModel obj(data);
        editing_ = !(obj.ISCHECK() || obj.ISCANCEL());
        for (const JsonMap& row : obj.GOODSLIST())
            lines_.append(purGoodsFromDetail(row));
        if (obj.has(u"SUPPLIERID"_s))
            supplier_ = SupplierModel(
                JsonMap{{u"ID"_s, obj.raw(u"SUPPLIERID"_s)},
                        {u"CODE"_s, obj.raw(u"SUPPLIERCODE"_s)},
                        {u"NAME"_s, obj.raw(u"SUPPLIERNAME"_s)},
                        {u"CURRMONEY"_s, obj.ISCHECK() ? obj.raw(u"CURRMONEY"_s) : obj.raw(u"SUPPLIERCURRMONEY"_s)}});
        if (obj.has(u"PAYTYPEID"_s))
            payType_ =
                PayTypeModel(JsonMap{{u"ID"_s, obj.raw(u"PAYTYPEID"_s)}, {u"NAME"_s, obj.raw(u"PAYTYPENAME"_s)}});
        billDate_ = obj.has(u"BILLDATE"_s) ? Fmt::tryLongToDate(obj.raw(u"BILLDATE"_s)) : std::nullopt;
        remark_ = obj.has(u"REMARK"_s) ? obj.str(u"REMARK"_s) : QString();
        favor_ = purNumberString(obj.raw(u"FAVORMONEY"_s));
        other_ = purNumberString(obj.raw(u"OTHERMONEY"_s));
        pay_ = purNumberString(obj.raw(u"PAYMONEY"_s));
        remarkField_->setText(remark_);
        favorField_->setText(favor_);
        otherField_->setText(other_);
        payField_->setText(pay_);
        payEdited_ = false;
        loaded_ = true;
        rebuildLines();
    } catch (const ApiException& e) {
        if (self)
            Hud::error(e.message());
    }
}

bool PurBillEditor::refuseUnloaded()
{
    // After a failed load, saving would overwrite the held bill with empty entries.
    if (!loaded_) {
        Hud::message(L10n::text(u"单据尚未加载，无法保存。"_s, u"單據尚未載入，無法儲存。"_s,
                                u"The bill has not loaded, so it cannot be saved."_s));
        return true;
    }
    // A cell showing what the line does not hold ("-1.5" in a price) is never saved as something else.
    if (const QString refused = AppTextField::refuseUnsendableNumbers(this); !refused.isEmpty()) {
        Hud::toast(refused);
        return true;
    }
    // A line that came in with a price below zero (an older held bill) is not booked as a negative cost.
    for (const GoodsModel& line : lines_) {
        if (line.dbl(u"PURPRICE"_s) < 0) {
            Hud::toast(NumberInput::message(NumberInput::money(), NumberInput::Refusal::negative));
            return true;
        }
    }
    return false;
}

// ---- pickers ----

QCoro::Task<void> PurBillEditor::pickDate()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, QDateTime::currentDateTime());
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    if (!self || !picked)
        co_return;
    billDate_ = picked;
    refresh();
}

QCoro::Task<void> PurBillEditor::pickSupplier()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    std::optional<SupplierModel> picked;
    if (chooseSupplier) {
        QCoro::Task<std::optional<SupplierModel>> choosing = chooseSupplier(this);
        picked = co_await std::move(choosing);
    } else {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new ChooseSupplierPage, PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        if (result.canConvert<SupplierModel>())
            picked = result.value<SupplierModel>();
    }
    if (!self || !picked)
        co_return;
    supplier_ = picked;
    payEdited_ = false;
    refresh();
}

QCoro::Task<void> PurBillEditor::pickPayType()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    auto* page = new ChoosePayTypePage(config_.hiddenPayTypeNames);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue result = co_await std::move(shown);
    if (!self || !result.canConvert<PayTypeModel>())
        co_return;
    payType_ = result.value<PayTypeModel>();
    payEdited_ = false;
    refresh();
}

QCoro::Task<void> PurBillEditor::fullPay()
{
    if (!editing_)
        co_return;
    // The pay field holds one stored amount, and that keeps its 32-bit step.
    pay_ = StockOtherFmt::f2(Json(totals().totalMoney));
    payField_->setText(pay_);
    payEdited_ = isAdd() && config_.isIn;
    refresh();
}

// ---- bill actions ----

QCoro::Task<void> PurBillEditor::submit()
{
    if (busy())
        co_return;
    const S& s = L10n::current();
    if (!supplier_) {
        Hud::toast(s.pick(u"请选择供应商"_s, u"請選擇供應商"_s, u"Select a supplier"_s));
        co_return;
    }
    if (!payType_) {
        Hud::toast(config_.isIn ? s.pick(u"请选择支付账户"_s, u"請選擇支付帳戶"_s, u"Select a payment account"_s)
                                : s.pick(u"请选择退货账户"_s, u"請選擇退貨帳戶"_s, u"Select a return account"_s));
        co_return;
    }
    if (refuseUnloaded())
        co_return;
    const JsonMap params = saveParams(true);
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking =
        Dialogs::ask(config_.isIn ? s.pick(u"是否要入库？"_s, u"是否要入庫？"_s, u"Receive this purchase?"_s)
                                  : s.pick(u"是否要退货？"_s, u"是否要退貨？"_s, u"Return these items?"_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || busy())
        co_return;
    RecordWrite::Request write{
        .code = config_.submitCode,
        .params = params,
        .purview = config_.purview,
        .busy =
            [this](bool on) {
                submitting_ = on;
                refresh();
            },
        .done =
            [self](const Json&) {
                if (!self)
                    return;
                self->stopScanning();
                self->leave(self->isAdd() ? QVariant() : QVariant(true));
            },
        .pop = false,
        .doneText = config_.isIn ? s.pick(u"入库成功"_s, u"入庫成功"_s, u"Received successfully"_s)
                                 : s.pick(u"退货成功"_s, u"退貨成功"_s, u"Returned successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> PurBillEditor::hold()
{
    if (busy() || refuseUnloaded())
        co_return;
    const S& s = L10n::current();
    const JsonMap params = saveParams(false);
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking = Dialogs::ask(s.pick(u"是否要挂单？"_s, u"是否要掛單？"_s, u"Hold this bill?"_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || busy())
        co_return;
    RecordWrite::Request write{
        .code = isAdd() ? config_.submitCode : config_.holdCode,
        .params = params,
        .purview = config_.purview,
        .busy =
            [this](bool on) {
                holding_ = on;
                refresh();
            },
        .done =
            [self](const Json&) {
                if (self)
                    self->leave(self->isAdd() ? QVariant() : QVariant(true));
            },
        .pop = false,
        .doneText = s.pick(u"挂单成功"_s, u"掛單成功"_s, u"Bill held"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> PurBillEditor::voidBill()
{
    if (busy() || !bill_ || !bill_->ISCHECK() || bill_->ISCANCEL())
        co_return;
    const S& s = L10n::current();
    if (!Purview::instance().check(PermissionCodes::kVoidBill)) {
        Hud::loading(s.pick(u"您无权进行此操作."_s, u"您無權進行此操作."_s,
                            u"You do not have permission to perform this action."_s));
        co_return;
    }
    const JsonMap params = StockRequests::purBillIdParams(bill_->BILLID());
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking =
        Dialogs::ask(config_.isIn ? s.pick(u"是否要作废采购单？"_s, u"是否要作廢採購單？"_s, u"Void this purchase?"_s)
                                  : s.pick(u"是否要作废退货单？"_s, u"是否要作廢退貨單？"_s, u"Void this return?"_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed || busy())
        co_return;
    RecordWrite::Request write{
        .code = config_.voidCode,
        .params = params,
        .purview = config_.purview,
        .busy =
            [this](bool on) {
                voiding_ = on;
                refresh();
            },
        .done =
            [self](const Json&) {
                if (self)
                    self->leave(QVariant(true));
            },
        .pop = false,
        .doneText = s.pick(u"作废成功"_s, u"作廢成功"_s, u"Voided successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

QCoro::Task<void> PurBillEditor::exit()
{
    QPointer<PurBillEditor> self = this;
    QCoro::Task<bool> asking = Dialogs::ask(exitQuestion());
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    stopScanning();
    leave(QVariant());
}

JsonMap PurBillEditor::saveParams(bool isCheck) const
{
    const PurTotals tot = totals();
    StockRequests::PurSaveInput in;
    in.isCheck = isCheck;
    in.billId = bill_ ? bill_->BILLID() : Json();
    if (supplier_)
        in.supplierId = supplier_->raw(u"ID"_s);
    in.shopId = loginShopId();
    in.remark = remark_;
    in.lines = lines_;
    in.billDate = billDate_;
    in.totalMoney = tot.totalMoney;
    in.goodsMoney = tot.goodsMoney;
    in.favorText = favor_;
    in.otherText = other_;
    in.payText = pay_;
    if (payType_)
        in.payTypeId = payType_->raw(u"ID"_s);
    return StockRequests::purSaveParams(in);
}

// ---- changing the lines ----

QCoro::Task<void> PurBillEditor::manualAdd()
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    std::optional<GoodsModel> picked;
    if (chooseGoods) {
        QCoro::Task<std::optional<GoodsModel>> choosing = chooseGoods(this);
        picked = co_await std::move(choosing);
    } else {
        auto* page = new ChooseGoodsPage(0);
        QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        if (result.canConvert<GoodsModel>())
            picked = result.value<GoodsModel>();
    }
    if (!self || !picked)
        co_return;
    const GoodsModel added = purAddGoods(lines_, *picked);
    rebuildLines();
    focusQuantity(added);
}

void PurBillEditor::focusQuantity(const GoodsModel& line)
{
    // After a pick by hand the next keys are the quantity: the picker's focus went with it.
    const auto at = std::find_if(lines_.cbegin(), lines_.cend(),
                                 [&](const GoodsModel& l) { return l.values().isSameObject(line.values()); });
    if (at == lines_.cend())
        return;
    const QString index = QString::number(at - lines_.cbegin());
    // In a later turn: the rebuilt lines are shown only then, and a hidden field takes no focus.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            if (auto* cell = findChild<PurInlineNumberField*>(u"purBill.row.qty."_s + index); cell && cell->field()) {
                cell->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
                cell->field()->lineEdit()->selectAll();
            } else if (auto* card = findChild<QWidget*>(u"purBill.line."_s + index)) {
                card->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> PurBillEditor::openGoods(GoodsModel line)
{
    if (!editing_)
        co_return;
    QPointer<PurBillEditor> self = this;
    AppPage* page = config_.linePage(line);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue result = co_await std::move(shown);
    if (!self || !result.canConvert<GoodsModel>())
        co_return;
    const GoodsModel edited = result.value<GoodsModel>();
    for (const QString& key : {u"SALEQTY"_s, u"PURPRICE"_s, u"PRODUCEDATE"_s})
        line.set(key, edited.raw(key));
    payEdited_ = false;
    rebuildLines();
}

void PurBillEditor::deleteGoods(const GoodsModel& line)
{
    // Deferred: the button that asked sits inside the row that goes.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            lines_.removeIf([&](const GoodsModel& l) { return l.values().isSameObject(line.values()); });
            rebuildLines();
        },
        Qt::QueuedConnection);
}

void PurBillEditor::onSubmitBarCode(const QString& code, bool desktopInput)
{
    launchDetached([self = QPointer<PurBillEditor>(this), code, desktopInput]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> looking = self->lookupBarCode(code, true, desktopInput);
        co_await std::move(looking);
    });
}

QCoro::Task<void> PurBillEditor::lookupBarCode(QString code, bool fromInput, bool desktopInput)
{
    QPointer<PurBillEditor> self = this;
    const S& s = L10n::current();
    try {
        QCoro::Task<GoodsModel> asking = StockRequests::lookupBarcode(loginShopId(), code);
        GoodsModel goods = co_await std::move(asking);
        if (!self)
            co_return;
        if (!goods.has(u"ID"_s)) {
            Hud::error(s.pick(u"商品档案不存在！"_s, u"商品檔案不存在！"_s, u"Item record not found."_s));
            // After the notice, which may take the focus as it shows.
            if (fromInput)
                refocusBarCode(desktopInput, code);
            co_return;
        }
        if (goods.GOODSMODE() != 0) {
            Hud::error(
                s.pick(u"服务不能库存管理."_s, u"服務不能庫存管理."_s, u"Services cannot be managed as inventory."_s));
            co_return;
        }
        if (fromInput)
            refocusBarCode(desktopInput, code);
        purAddGoods(lines_, goods);
        rebuildLines();
    } catch (const ApiException& e) {
        if (self)
            Hud::error(e.message());
    }
}

void PurBillEditor::refocusBarCode(bool desktopInput, const QString& code)
{
    AppTextField* field = desktopInput ? desktopField_ : (scanPanel_ ? scanPanel_->barcodeField() : nullptr);
    if (!field)
        return;
    // A scanner gun may already be typing the next code: selecting now would cut it apart.
    if (field->lineEdit()->hasFocus() && field->text() != code)
        return;
    field->lineEdit()->setFocus(Qt::OtherFocusReason);
    field->lineEdit()->selectAll();
}

void PurBillEditor::beginScanning()
{
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    scanning_ = true;
    refresh();
    launchDetached([self = QPointer<PurBillEditor>(this)]() -> QCoro::Task<void> {
        QCoro::Task<bool> asking = StockScanPanel::ensureCameraPermission();
        const bool allowed = co_await std::move(asking);
        if (!self || !self->scanning_)
            co_return;
        // The desktop has no camera scanner to create: codes come through the barcode row.
        self->cameraAllowed_ = allowed;
    });
}

void PurBillEditor::stopScanning()
{
    if (!scanning_)
        return;
    scanning_ = false;
    refresh();
}
