// The transfer bill editor. Lines change in place and rebuild only the goods section; every bill
// action checks the page is still there after each await.

#include "features/stock/stock_transfer_bill_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/adaptive_actions.h"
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
#include "core/ui/form/form_submit.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/stock/stock_actions_frame.h"
#include "features/stock/stock_bill_actions.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_bill_rows.h"
#include "features/stock/stock_bill_scan.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_scan_panel.h"
#include "features/stock/stock_transfer_goods_page.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using StockBillViews::tapRow;

namespace {

QPushButton* button(const QString& label, const QString& name, bool filled)
{
    auto primary = [](const QWidget* w) { return UiColors::primary(w); };
    auto* b = new PaintedButton(
        label, filled ? PaintedButton::filledLook(primary) : PaintedButton::outlinedLook(primary, primary));
    b->setObjectName(name);
    b->setMinimumHeight(40);
    return b;
}

QString noSourceText()
{
    return L10n::text(u"请先选择调出门店。"_s, u"請先選擇調出門店。"_s, u"Select a source store first."_s);
}

// The map without its null values: a loaded line keeps only what the bill holds.
JsonMap withoutNulls(std::initializer_list<std::pair<QString, Json>> entries)
{
    JsonMap m;
    // The test is for null alone, so a quantity of 0 or an empty text stays in the map. With QTY
    // null and PRICE 5, a loaded line gets COSTPRICE 5 and no SALEQTY key at all.
    for (const auto& [key, value] : entries)
        if (!value.isNull())
            m.insert(key, value);
    return m;
}

} // namespace

// Asks for a store in a dialog, for both the source and the destination row. The lambda captures
// nothing, so the coroutine depends on no closure that might be gone when the dialog closes.
// Callers must take nullopt as nothing chosen and check that the page still exists.
std::function<QCoro::Task<std::optional<ShopModel>>(QWidget*)> StockTransferBillView::chooseShop =
    [](QWidget* context) -> QCoro::Task<std::optional<ShopModel>> {
    auto* page = new ChooseShopInfoPage(QList<ShopModel>(), false);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(page, PresentKind::dialog, true, context);
    if (!picked.canConvert<ShopModel>())
        co_return std::nullopt;
    co_return picked.value<ShopModel>();
};

std::function<QCoro::Task<std::optional<GoodsModel>>(QWidget*, ShopModel)> StockTransferBillView::chooseGoods =
    [](QWidget* context, ShopModel shop) -> QCoro::Task<std::optional<GoodsModel>> {
    const PageResultValue picked =
        co_await AppNavigator::pushAdaptive(new ChooseGoodsPage(0, shop), PresentKind::largeDialog, true, context);
    if (!picked.canConvert<GoodsModel>())
        co_return std::nullopt;
    co_return picked.value<GoodsModel>();
};

// Builds the page for a new bill when bill is empty, otherwise for the given one, whose content
// then arrives through load(). The controllers come before setupContent(), because goodsSection()
// binds barcode_ and the first refresh() asks scan_ and actions_ for their state. builtWide_ must
// be set by then too, as rebuildLines() picks table or cards from it.
StockTransferBillView::StockTransferBillView(std::optional<StockTransferModel> bill, QWidget* parent)
    : StockBillEditor(parent), bill_(std::move(bill))
{
    setObjectName(u"StockTransferBillView"_s);
    // Not allowed, it leaves without the exit question.
    RecordWrite::guardOpen(this, PermissionCodes::kStockTransfer, [this] { leave(QVariant()); });
    // A first answer from the bill passed in; load() works it out again from the fetched one. A
    // new bill is editable, a checked or cancelled one is not.
    editing_ = !bill_ || (!bill_->ISCHECK() && !bill_->ISCANCEL());
    scan_ = new StockScanController(this);
    barcode_ = new StockBarcodeInput(this);
    actions_ = new StockBillActions([this] { refresh(); }, this);
    connect(scan_, &StockScanController::changed, this, [this] { refresh(); });
    builtWide_ = wideLayout();
    setupContent();
    if (bill_) {
        // Lowered before the task starts, so that save() refuses until load() has filled the page.
        // A new bill has nothing to fetch and skips this.
        loaded_ = false;
        launchDetached([self = QPointer<StockTransferBillView>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->load();
        });
    }
}

// This body runs before the base destructors delete the child widgets, so both helpers are
// disposed while the barcode field still exists.
StockTransferBillView::~StockTransferBillView()
{
    scan_->dispose();
    barcode_->dispose();
}

bool StockTransferBillView::wideLayout() const
{
    return WindowClass::of(this).isWide();
}

// Tells why a bill cannot be completed, or gives nullopt when it can. It stops at the first
// problem, and the order matters: the ids are compared only after both stores are known to be
// present. save() asks only for a completion, so a held bill may still lack stores or goods.
std::optional<QString> StockTransferBillView::completeProblem(const std::optional<ShopModel>& out,
                                                              const std::optional<ShopModel>& in,
                                                              const StockBillGoods::Lines& lines)
{
    const S& s = L10n::current();
    if (!out)
        return s.pick(u"请选择调出门店"_s, u"請選擇調出門店"_s, u"Select a source store"_s);
    if (!in)
        return s.pick(u"请选择调入门店"_s, u"請選擇調入門店"_s, u"Select a destination store"_s);
    if (out->ID() == in->ID())
        return s.pick(u"调入调出不能是同个门店"_s, u"調入調出不能是同個門店"_s,
                      u"Source and destination stores must be different"_s);
    if (lines.isEmpty())
        return s.pick(u"请选择要调拨的商品"_s, u"請選擇要調撥的商品"_s, u"Select products to transfer"_s);
    return std::nullopt;
}

// Equal only when both stores exist and both carry an ID. Two missing stores count as different,
// so chooseOutShop() then takes the path that clears the lines instead of keeping goods of an
// unknown store.
bool StockTransferBillView::sameShop(const std::optional<ShopModel>& a, const std::optional<ShopModel>& b)
{
    return a && b && a->has(u"ID"_s) && b->has(u"ID"_s) && a->ID() == b->ID();
}

// Cards and table both take the label from here, so a line reads alike in either layout. Only the
// wording depends on isEdit(); the table reads COSTPRICE in both cases.
QString StockTransferBillView::priceLabel() const
{
    return isEdit() ? L10n::text(u"进货价:"_s, u"進貨價:"_s, u"Purchase price:"_s)
                    : L10n::text(u"成本价:"_s, u"成本價:"_s, u"Cost:"_s);
}

// ---- layout ----

void StockTransferBillView::setupContent()
{
    QWidget* exit = exitAction(u"stockTransfer.exit"_s);

    scanTop_ = new QWidget;
    scanTop_->setObjectName(u"stockTransfer.scanTop"_s);
    auto* scanColumn = new QVBoxLayout(scanTop_);
    scanColumn->setContentsMargins(0, 0, 0, 0);
    scanColumn->setSpacing(0);
    // While scanning the bar shows stop and the flashlight; its idle tiles are never on screen.
    auto* scanBar = new StockBillSectionHeader(
        scan_, L10n::text(u"手工调拨"_s, u"手工調撥"_s, u"Add manually"_s),
        L10n::text(u"扫码调拨"_s, u"掃碼調撥"_s, u"Scan products"_s),
        [this] { runAction(this, [](StockTransferBillView* v) { return v->manual(); }); }, [this] { beginScan(); });
    scanBar->setObjectName(u"stockTransfer.scanBar"_s);
    scanColumn->addWidget(scanBar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, this));
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    document_ = documentSection();
    column->addWidget(document_);
    column->addWidget(goodsSection());
    column->addStretch(1);
    auto* scroll = PageBody::scrolling(content, stockBillContentMaxWidth(this, true));
    scroll->setObjectName(u"stockTransfer.body"_s);
    body_ = qobject_cast<PageBody*>(scroll->widget());

    // Null for a cancelled bill, which then has no bar; refresh() tests for it before showing or
    // hiding.
    bottom_ = bottomBar();
    NavScaffoldOptions o;
    o.title = L10n::text(u"库存调拨"_s, u"庫存調撥"_s, u"Stock transfer"_s);
    o.body = scroll;
    o.header = scanTop_;
    o.bottomBar = bottom_;
    o.leading = exit;
    o.showBack = false;
    NavScaffold::mount(this, o);
    // The sections above are built without values. rebuildLines() fills the goods and totals,
    // refresh() the stores, date and enabled states; both write to widgets made above, so they
    // come last.
    rebuildLines();
    refresh();
}

QWidget* StockTransferBillView::documentSection()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"单据信息"_s, u"單據資訊"_s, u"Document details"_s)});
    card->setObjectName(u"stockTransfer.document"_s);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight, this));
    // value is a reference to the member pointer, so each call below also stores its label in
    // dateValue_, outValue_ or inValue_ for refresh() to write. The button joins tapRows_, through
    // which refresh() disables the rows of a bill that is not editable.
    auto row = [&](const QString& name, const QString& label, QLabel*& value, auto action) {
        QPushButton* b = tapRow(name);
        auto* l = new QHBoxLayout(b);
        auto* title = UiText::label(label, FormTextStyles::label(), t.scheme.onSurface, {}, {.wrap = true});
        title->setFixedWidth(100);
        l->addWidget(title);
        value =
            UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, name + u".value"_s, {.wrap = true});
        l->addWidget(value, 1);
        connect(b, &QPushButton::clicked, this, [this, action] { runAction(this, action); });
        tapRows_.append(b);
        rows->addWidget(b);
    };
    row(u"stockTransfer.date"_s, L10n::text(u"单据日期"_s, u"單據日期"_s, u"Bill date"_s), dateValue_,
        [](StockTransferBillView* v) { return v->chooseDate(); });
    row(u"stockTransfer.outShop"_s, L10n::text(u"调出门店"_s, u"調出門店"_s, u"Source store"_s), outValue_,
        [](StockTransferBillView* v) { return v->chooseOutShop(); });
    row(u"stockTransfer.inShop"_s, L10n::text(u"调入门店"_s, u"調入門店"_s, u"Destination store"_s), inValue_,
        [](StockTransferBillView* v) { return v->chooseInShop(); });
    const QString remarkLabel = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Note"_s);
    // Typing writes straight to remark_, and save() sends remark_, not the field's text. Code that
    // sets the field should set both, as load() does.
    remarkField_ = new AppTextField({.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a note"_s),
                                     .onChanged = [this](const QString& text) { remark_ = text; },
                                     .maxLines = 2,
                                     .semanticLabel = remarkLabel});
    remarkField_->setObjectName(u"stock_bill_remark"_s);
    rows->addWidget(remarkField_);
    card->addChild(body);
    return card;
}

QWidget* StockTransferBillView::goodsSection()
{
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"stockTransfer.goods"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::item, this));
    goodsTitle_ = UiText::label(QString(), UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface,
                                u"stockTransfer.goods.title"_s, {.wrap = true});
    goodsTitle_->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    column->addWidget(goodsTitle_);

    toolbar_ = new QWidget;
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    bar->setSpacing(PageLayout::spacingOf(Gap::item, this));
    barcodeField_ = new AppTextField(
        {.hint = noSourceText(),
         .onSubmitted =
             [this](const QString& text) {
                 runAction(this, [text](StockTransferBillView* v) { return v->scanBarCode(text, true); });
             },
         .textInputAction = InputAction::search,
         .semanticLabel = L10n::text(u"条码号码"_s, u"條碼號碼"_s, u"Barcode"_s)});
    barcodeField_->setObjectName(u"stock_scan_barcode"_s);
    barcodeField_->setMaximumWidth(400);
    barcode_->bind(barcodeField_);
    bar->addWidget(barcodeField_, 1);
    auto* add =
        button(L10n::text(u"添加商品"_s, u"新增商品"_s, u"Add product"_s), u"stock_transfer_add_product"_s, true);
    add->setIcon(UiGlyphs::icon(Glyph::add, t.scheme.onPrimary, 18));
    connect(add, &QPushButton::clicked, this,
            [this] { runAction(this, [](StockTransferBillView* v) { return v->manual(); }); });
    auto* scan =
        button(L10n::text(u"扫码调拨"_s, u"掃碼調撥"_s, u"Scan products"_s), u"stock_transfer_scan_product"_s, false);
    connect(scan, &QPushButton::clicked, this, [this] { beginScan(); });
    bar->addWidget(add);
    bar->addWidget(scan);
    column->addWidget(toolbar_);

    auto* lines = new QWidget;
    linesBox_ = new QVBoxLayout(lines);
    linesBox_->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    linesBox_->setSpacing(PageLayout::spacingOf(Gap::item, this));
    column->addWidget(lines);

    auto* summary = new QWidget;
    summary->setObjectName(u"stockTransfer.summary"_s);
    auto* sum = new QHBoxLayout(summary);
    sum->setContentsMargins(PageLayout::inset(Gap::section, Gap::none, this));
    summaryCount_ =
        UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"stockTransfer.count"_s, {.wrap = true});
    sum->addWidget(summaryCount_, 1);
    auto* figures = new QVBoxLayout;
    summaryQty_ =
        UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"stockTransfer.qty"_s, {.wrap = true});
    summaryMoney_ = UiText::label(QString(), UiText::withWeight(FormTextStyles::body(), 600), t.scheme.error,
                                  u"stockTransfer.money"_s, {.wrap = true});
    summaryQty_->setAlignment(Qt::AlignRight);
    summaryMoney_->setAlignment(Qt::AlignRight);
    figures->addWidget(summaryQty_);
    figures->addWidget(summaryMoney_);
    sum->addLayout(figures);
    column->addWidget(summary);
    return box;
}

// Picks the actions from the bill's state: cancelled gives no bar, checked offers only voiding,
// and a new or held bill offers transfer and hold. Cancelled is tested first, so a bill that is
// both checked and cancelled offers nothing.
QWidget* StockTransferBillView::bottomBar()
{
    QPointer<StockTransferBillView> self = this;
    // Wraps a member coroutine as an action that does not rely on the page's lifetime: the
    // QPointer turns null with the page, and a late call then does nothing. f is copied into the
    // wrapper, since act's own argument is gone by the time a button is pressed.
    auto act = [self](auto f) {
        return [self, f]() -> QCoro::Task<void> {
            if (self)
                co_await f(self.data());
        };
    };
    AdaptiveActions* actions = nullptr;
    if (bill_ && bill_->ISCANCEL())
        return nullptr;
    if (bill_ && bill_->ISCHECK()) {
        actions = new AdaptiveActions({.label = L10n::text(u"作废调拨单"_s, u"作廢調撥單"_s, u"Void transfer bill"_s),
                                       .action = act([](StockTransferBillView* v) { return v->invalid(); }),
                                       .destructive = true});
    } else {
        actions = new AdaptiveActions({.label = L10n::text(u"调拨"_s, u"調撥"_s, u"Transfer"_s),
                                       .action = act([](StockTransferBillView* v) { return v->save(true); }),
                                       .prominent = true},
                                      {{.label = L10n::text(u"挂单"_s, u"掛單"_s, u"Hold"_s),
                                        .action = act([](StockTransferBillView* v) { return v->save(false); })}});
    }
    if (actions->primaryButton())
        actionButtons_.append(actions->primaryButton());
    actionButtons_.append(actions->secondaryButtons());
    auto* frame = new StockActionsFrame(actions);
    frame->setObjectName(u"stockTransfer.bottom"_s);
    return frame;
}

// Throws away the rows and builds them anew from lines_, as a table or as cards by builtWide_,
// then brings the totals up to date. A change to lines_ must be followed by this call, as nothing
// watches the list.
void StockTransferBillView::rebuildLines()
{
    // takeAt() hands over the layout item but not its widget, so the two are freed apart. Hiding
    // comes first because deleteLater() acts only on a later turn of the event loop, and the old
    // row, out of the layout but still a child, would stay visible among the new ones. Deleting it
    // at once could destroy a widget whose own click is being handled.
    while (QLayoutItem* item = linesBox_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const AppTheme& t = AppTheme::of(this);
    if (lines_.isEmpty()) {
        auto* empty = UiText::label(
            L10n::text(u"还没有调拨商品"_s, u"還沒有調撥商品"_s, u"No products added"_s), FormTextStyles::body(),
            ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface), u"stockTransfer.empty"_s, {.wrap = true});
        empty->setAlignment(Qt::AlignCenter);
        linesBox_->addWidget(empty);
    }
    if (builtWide_ && !lines_.isEmpty()) {
        linesBox_->addWidget(linesTable());
        calcTotal();
        return;
    }
    for (const GoodsModel& line : lines_) {
        QPointer<StockTransferBillView> self = this;
        std::function<void()> onTap;
        if (editing_)
            onTap = [self, line] {
                if (self)
                    runAction(self, [line](StockTransferBillView* v) { return v->openGoods(line); });
            };
        auto* cell = new StockBillCell(new StockTransferGoodsRow(line.values(), priceLabel()), onTap);
        const QString remove = L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Remove product"_s);
        auto* row = new SwipeDeleteRow(
            cell,
            [self, line] {
                if (self)
                    self->removeLine(line);
            },
            remove, editing_);
        row->setOnTap(onTap);
        row->setAccessibleName(line.NAME());
        row->setObjectName(u"stockTransfer.line."_s + line.ID());
        linesBox_->addWidget(row);
    }
    calcTotal();
}

// Builds the wide form of the lines, one row per line in the order of lines_. A change replaces
// the whole table through rebuildLines(). Columns are addressed by number, so moving a title also
// means changing the put() calls, the widths, titles.at(6), the button cell in column 7 and the
// click test for column 1.
QWidget* StockTransferBillView::linesTable()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    QStringList titles{s.pick(u"序号"_s, u"序號"_s, u"#"_s),
                       s.pick(u"商品"_s, u"商品"_s, u"Product"_s),
                       s.pick(u"编码"_s, u"編碼"_s, u"Code"_s),
                       s.pick(u"数量:"_s, u"數量:"_s, u"Quantity:"_s),
                       s.pick(u"单价"_s, u"單價"_s, u"Unit price"_s),
                       s.pick(u"金额:"_s, u"金額:"_s, u"Amount:"_s),
                       s.pick(u"生产日期:"_s, u"生產日期:"_s, u"Production date:"_s)};
    if (editing_)
        titles.append(s.pick(u"操作"_s, u"操作"_s, u"Actions"_s));
    constexpr int kRowHeight = 40;
    constexpr int kFrame = 4; // the table's frame above and below its rows
    auto* table = new QTableWidget(int(lines_.size()), int(titles.size()));
    table->setObjectName(u"stockTransfer.table"_s);
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setTextElideMode(Qt::ElideRight);
    table->setFont(UiText::font(t, t.textTheme.bodyMedium));
    const int widths[] = {56, 220, 140, 96, 150, 110, 200, 96};
    // Bounded by the titles, not the widths: a table that cannot be edited has seven columns, and
    // the last width goes unused.
    for (int c = 0; c < titles.size(); ++c)
        table->setColumnWidth(c, widths[c]);
    table->horizontalHeader()->setStretchLastSection(true);
    const QString dateLabel = titles.at(6);
    const QString editTip = s.pick(u"编辑商品"_s, u"編輯商品"_s, u"Edit product"_s);
    const QString removeTip = s.pick(u"删除商品"_s, u"刪除商品"_s, u"Remove product"_s);
    auto put = [table](int r, int c, const QString& text, Qt::Alignment align) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(align | Qt::AlignVCenter);
        table->setItem(r, c, item);
        return item;
    };
    QPointer<StockTransferBillView> self = this;
    for (int r = 0; r < lines_.size(); ++r) {
        const GoodsModel& line = lines_.at(r);
        const Json produced = line.raw(u"PRODUCEDATE"_s);
        // Multiplied from the raw values, so the two-decimal rounding of the price cell does not
        // enter the amount: 1.006 times 1000 gives 1006, not the 1010 that the displayed 1.01
        // would suggest.
        const Decimal amount = StockFloat::exact(line.raw(u"COSTPRICE"_s)) * StockFloat::exact(line.raw(u"SALEQTY"_s));
        put(r, 0, QString::number(r + 1), Qt::AlignLeft);
        put(r, 1, stockStr(line.raw(u"NAME"_s)), Qt::AlignLeft);
        put(r, 2, stockStr(line.raw(u"CODE"_s)), Qt::AlignLeft);
        put(r, 3, u"x"_s + Fmt::zi(line.raw(u"SALEQTY"_s)) + stockStr(line.raw(u"UNITNAME"_s)), Qt::AlignRight);
        put(r, 4, priceLabel() + u"¥"_s + Fmt::fixed(Json(StockFloat::r(StockFloat::f(line.raw(u"COSTPRICE"_s)))), 2),
            Qt::AlignRight);
        QTableWidgetItem* money = put(r, 5, u"¥"_s + StockOtherFmt::sum(amount), Qt::AlignRight);
        money->setForeground(t.scheme.error);
        money->setFont(UiText::font(t, UiText::withWeight(t.textTheme.bodyMedium, 600)));
        // The date is held as milliseconds since 1970 and shown in local time; 86400000 is
        // 1970-01-02 in UTC. A line without a date shows the label alone.
        put(r, 6,
            dateLabel
                + (produced.isNull() ? QString()
                                     : QDateTime::fromMSecsSinceEpoch(J::integer(produced)).toString(u"yyyy-MM-dd"_s)),
            Qt::AlignLeft);
        // Column 7 exists only while editing, so the row ends here otherwise.
        if (!editing_)
            continue;
        auto iconButton = [&](const QString& name, Glyph glyph, const QColor& colour, const QString& tip) {
            auto* b = new QToolButton;
            b->setObjectName(name + line.ID());
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setIcon(UiGlyphs::icon(glyph, colour, 20));
            b->setAutoRaise(true);
            b->setMinimumSize(32, 32);
            return b;
        };
        QToolButton* edit = iconButton(u"stockTransfer.table.edit."_s, Glyph::chevronRight, t.scheme.primary, editTip);
        QToolButton* remove = iconButton(u"stockTransfer.table.remove."_s, Glyph::close, t.scheme.error, removeTip);
        connect(edit, &QToolButton::clicked, this, [self, line] {
            if (self)
                runAction(self, [line](StockTransferBillView* v) { return v->openGoods(line); });
        });
        connect(remove, &QToolButton::clicked, this, [self, line] {
            if (self)
                self->removeLine(line);
        });
        QWidget* cell = PageLayout::row({edit, remove}, Gap::tight);
        cell->layout()->setContentsMargins(PageLayout::inset(Gap::tight, Gap::none, this));
        table->setCellWidget(r, 7, cell);
    }
    // The name opens the line editor, as a card's tap does.
    connect(table, &QTableWidget::cellClicked, this, [self](int r, int c) {
        // r comes from the table as drawn, while lines_ may already be shorter, because
        // removeLine() takes the line out at once and rebuilds a turn later. With three rows drawn
        // and two lines left, a click on row 2 stops here instead of reading past the end.
        if (!self || !self->editing_ || c != 1 || r >= self->lines_.size())
            return;
        const GoodsModel line = self->lines_.at(r);
        runAction(self, [line](StockTransferBillView* v) { return v->openGoods(line); });
    });
    // Tall enough for all rows, as the table has no vertical scroll bar and the page scrolls
    // instead. Three lines take 3 times 40 plus 4, so 124 pixels, and the header and the
    // horizontal scroll bar come on top. The bar is counted whether it shows or not, so it has
    // room when it appears.
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + int(lines_.size()) * kRowHeight + kFrame
                          + table->horizontalScrollBar()->sizeHint().height());
    return table;
}

// Works the totals out from the whole list on each call instead of adjusting the old ones, so a
// caller only has to get lines_ right first.
void StockTransferBillView::calcTotal()
{
    total_ = StockTransferTotals::calc(lines_);
    const S& s = L10n::current();
    goodsTitle_->setText(s.pick(u"商品明细（%1）"_s, u"商品明細（%1）"_s, u"Products (%1)"_s).arg(lines_.size()));
    summaryCount_->setText(s.isChinese() ? s.pick(u"合计：%1个品种"_s, u"合計：%1個品種"_s, QString()).arg(total_.count)
                               : total_.count == 1 ? u"Total: 1 product type"_s
                                                   : u"Total: %1 product types"_s.arg(total_.count));
    summaryQty_->setText(s.pick(u"数量:"_s, u"數量:"_s, u"Quantity:"_s) + StockOtherFmt::sum(total_.qty));
    summaryMoney_->setText(s.pick(u"金额:"_s, u"金額:"_s, u"Amount:"_s) + u"¥"_s + StockOtherFmt::sum(total_.money));
}

// Copies the page's state into the widgets: scan mode, stores, date, enabled fields and busy
// buttons. It can be repeated at will once setupContent() has made the widgets, as showScanPanel()
// returns when nothing changed. The goods lines are left alone; those need rebuildLines().
void StockTransferBillView::refresh()
{
    const bool scanning = scan_->scanning();
    showScanPanel(scanning);
    scanTop_->setVisible(scanning);
    document_->setVisible(!scanning);
    toolbar_->setVisible(editing_ && !scanning);
    if (bottom_)
        bottom_->setVisible(!scanning);
    dateValue_->setText(billDate_.toString(u"yyyy-MM-dd"_s));
    outValue_->setText(outShop_ ? outShop_->NAME()
                                : L10n::text(u"请选择调出门店"_s, u"請選擇調出門店"_s, u"Select a source store"_s));
    inValue_->setText(inShop_ ? inShop_->NAME()
                              : L10n::text(u"请选择调入门店"_s, u"請選擇調入門店"_s, u"Select a destination store"_s));
    for (QPushButton* b : tapRows_)
        b->setEnabled(editing_);
    remarkField_->setEnabledField(editing_);
    // A barcode is looked up in the source store, so the field stays closed until one is chosen,
    // and the placeholder says so.
    barcodeField_->setEnabledField(editing_ && outShop_.has_value());
    if (QLineEdit* edit = barcodeField_->lineEdit())
        edit->setPlaceholderText(
            outShop_ ? L10n::text(u"扫描或输入条码"_s, u"掃描或輸入條碼"_s, u"Scan or enter a barcode"_s)
                     : noSourceText());
    for (QPushButton* b : actionButtons_)
        b->setEnabled(!actions_->busy());
}

void StockTransferBillView::showScanPanel(bool scanning)
{
    // True in both settled cases: scanning with a panel, or not scanning without one. Without this
    // test, each refresh() during a scan would add another panel.
    if (scanning == !scanPanel_.isNull())
        return;
    if (scanning) {
        QPointer<StockTransferBillView> self = this;
        scanPanel_ = new StockScanPanel(scan_, barcode_, [self](const QString& code) {
            if (self)
                runAction(self, [code](StockTransferBillView* v) { return v->scanBarCode(code, true); });
        });
        // Index 0 puts the panel above the section bar. The cast holds because setupContent() gave
        // scanTop_ a QVBoxLayout.
        static_cast<QVBoxLayout*>(scanTop_->layout())->insertWidget(0, scanPanel_);
        return;
    }
    // The code typed in the panel stays in the toolbar's field.
    barcode_->bind(barcodeField_);
    scanPanel_->hide();
    scanPanel_->deleteLater();
    // deleteLater() leaves the pointer set until the event loop gets to it. Clearing it now keeps
    // the test at the top right if scanning starts again before then; otherwise the dying panel
    // would count as the open one.
    scanPanel_.clear();
}

// Fits the page to its present width, on resize and again on show, since the constructor measured
// before the page was on screen. The lines are rebuilt only on a crossing between wide and narrow,
// so dragging a window edge does not recreate the rows at each step.
void StockTransferBillView::followWidth()
{
    if (body_)
        body_->setMaxContentWidth(stockBillContentMaxWidth(this, true));
    if (wideLayout() != builtWide_) {
        // Updated before the rebuild, which reads it to choose table or cards.
        builtWide_ = wideLayout();
        rebuildLines();
    }
}

void StockTransferBillView::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    followWidth();
}

void StockTransferBillView::showEvent(QShowEvent* event)
{
    StockBillEditor::showEvent(event);
    followWidth();
}

// ---- loading ----

QCoro::Task<void> StockTransferBillView::load()
{
    // Guards what follows the await: the page can be closed while the request runs, and this would
    // then dangle.
    QPointer<StockTransferBillView> self = this;
    try {
        // The task is named and then moved into the await, so the temporaries of the call end with
        // this statement and do not live on across the suspension. The lookup, save and void calls
        // below follow the same form.
        QCoro::Task<JsonMap> loading = StockRequests::loadTransferBill(bill_->raw(u"BILLID"_s));
        const JsonMap bill = co_await std::move(loading);
        if (!self)
            co_return;
        // Decided before the rebuild below, which gives the rows their edit and remove controls by
        // this flag.
        editing_ = !J::boolean(bill.value(u"ISCHECK"_s)) && !J::boolean(bill.value(u"ISCANCEL"_s));
        // Renames the bill's fields to those of a goods model: GOODSID becomes ID, PRICE becomes
        // COSTPRICE and QTY becomes SALEQTY. The table, addGoods() and openGoods() use these
        // names, so loaded and newly picked lines can be mixed. Lines are appended, not replaced,
        // so a second load would list them twice.
        for (const JsonMap& g : J::mapList(bill.value(u"GOODSLIST"_s)))
            lines_.append(GoodsModel(withoutNulls({{u"ID"_s, g.value(u"GOODSID"_s)},
                                                   {u"CODE"_s, g.value(u"GOODSCODE"_s)},
                                                   {u"NAME"_s, g.value(u"GOODSNAME"_s)},
                                                   {u"COSTPRICE"_s, g.value(u"PRICE"_s)},
                                                   {u"PRODUCEDATE"_s, g.value(u"PRODUCEDATE"_s)},
                                                   {u"SALEQTY"_s, g.value(u"QTY"_s)}})));
        // The prefix picks one of two field sets in the same bill: OUTSHOP reads OUTSHOPID,
        // OUTSHOPCODE and OUTSHOPNAME. A store without an id is not set at all below, so
        // completeProblem() reports it as missing.
        auto shopOf = [&](const QString& prefix) {
            return ShopModel(withoutNulls({{u"ID"_s, bill.value(prefix + u"ID"_s)},
                                           {u"CODE"_s, bill.value(prefix + u"CODE"_s)},
                                           {u"NAME"_s, bill.value(prefix + u"NAME"_s)}}));
        };
        if (!bill.value(u"OUTSHOPID"_s).isNull())
            outShop_ = shopOf(u"OUTSHOP"_s);
        if (!bill.value(u"INSHOPID"_s).isNull())
            inShop_ = shopOf(u"INSHOP"_s);
        if (!bill.value(u"BILLDATE"_s).isNull())
            billDate_ = QDateTime::fromMSecsSinceEpoch(J::integer(bill.value(u"BILLDATE"_s)));
        remark_ = J::str(bill.value(u"REMARK"_s));
        remarkField_->setText(remark_);
        // Set only once everything has been copied. If the request fails, the catch below shows
        // the message and loaded_ stays false, so save() keeps refusing.
        loaded_ = true;
        rebuildLines();
        refresh();
    } catch (const ApiException& e) {
        if (self)
            Hud::error(e.message());
    }
}

// ---- shops and date ----

QCoro::Task<void> StockTransferBillView::chooseOutShop()
{
    if (!editing_)
        co_return;
    QPointer<StockTransferBillView> self = this;
    const std::optional<ShopModel> shop = co_await chooseShop(this);
    if (!self || !shop)
        co_return;
    // The lines go with the source store, so another store empties the list, after a question if
    // there is anything to lose. Picking the same store again keeps them. outShop_ changes only
    // after the answer, so a refusal leaves both store and lines as they were.
    if (!sameShop(outShop_, shop)) {
        if (!lines_.isEmpty()) {
            const bool go = co_await Dialogs::ask(L10n::text(
                u"更换调出门店将清空已添加的商品，是否继续？"_s, u"更換調出門店將清空已新增的商品，是否繼續？"_s,
                u"Changing the source store removes the products added. Continue?"_s));
            if (!self || !go)
                co_return;
        }
        lines_.clear();
        rebuildLines();
    }
    outShop_ = shop;
    refresh();
}

QCoro::Task<void> StockTransferBillView::chooseInShop()
{
    if (!editing_)
        co_return;
    QPointer<StockTransferBillView> self = this;
    const std::optional<ShopModel> shop = co_await chooseShop(this);
    if (!self || !shop)
        co_return;
    // The lines stay, since only the source store binds them. A store equal to the source is
    // accepted here; completeProblem() refuses it on completion.
    inShop_ = shop;
    refresh();
}

QCoro::Task<void> StockTransferBillView::chooseDate()
{
    if (!editing_)
        co_return;
    QPointer<StockTransferBillView> self = this;
    const std::optional<QDateTime> picked = co_await showDateSheet(this, billDate_);
    if (!self || !picked)
        co_return;
    billDate_ = *picked;
    refresh();
}

// ---- goods ----

QCoro::Task<void> StockTransferBillView::manual()
{
    if (!outShop_) {
        Hud::toast(noSourceText());
        co_return;
    }
    QPointer<StockTransferBillView> self = this;
    const std::optional<GoodsModel> goods = co_await chooseGoods(this, *outShop_);
    if (self && goods)
        addGoods(*goods);
}

void StockTransferBillView::beginScan()
{
    if (!outShop_) {
        Hud::toast(noSourceText());
        return;
    }
    // Holds the controller, not the page, through a QPointer, so nothing starts if it is gone
    // before the task runs. The page follows by the controller's changed signal, whose refresh()
    // shows the panel.
    launchDetached([scan = QPointer<StockScanController>(scan_)]() -> QCoro::Task<void> {
        if (scan)
            co_await scan->begin();
    });
}

// Looks the code up in the source store and adds the goods found. The code is taken by value
// because the coroutine still needs it after the request, when the field's text may differ. The
// answer is sifted before addGoods(): a record without an ID means an unknown code, and a
// GOODSMODE other than 0 marks a service, which has no stock.
QCoro::Task<void> StockTransferBillView::scanBarCode(QString code, bool fromInput)
{
    if (!outShop_) {
        Hud::toast(noSourceText());
        co_return;
    }
    QPointer<StockTransferBillView> self = this;
    try {
        QCoro::Task<GoodsModel> lookup = StockRequests::lookupBarcode(outShop_->ID(), code);
        const GoodsModel goods = co_await std::move(lookup);
        if (!self)
            co_return;
        if (!goods.has(u"ID"_s)) {
            if (fromInput)
                barcode_->reselectAfter(code);
            Hud::success(L10n::text(u"商品档案不存在！"_s, u"商品檔案不存在！"_s, u"Product record not found!"_s));
            co_return;
        }
        if (goods.integer(u"GOODSMODE"_s) != 0) {
            Hud::success(L10n::text(u"服务不能库存管理."_s, u"服務不能庫存管理."_s,
                                    u"Services cannot be managed as inventory."_s));
            co_return;
        }
        if (fromInput)
            barcode_->reselectAfter(code);
        addGoods(goods);
    } catch (const ApiException& e) {
        if (self)
            Hud::success(e.message());
    }
}

// Adds one piece of the goods. Goods already listed go up by one, so the same code scanned three
// times gives one line with quantity 3, and a fractional 2.5 becomes 3.5. New goods start at 1,
// whatever quantity the picked record brought along.
void StockTransferBillView::addGoods(GoodsModel goods)
{
    if (std::optional<GoodsModel> found = StockBillGoods::find(lines_, goods)) {
        found->set(u"SALEQTY"_s, StockFloat::box(StockFloat::f(found->raw(u"SALEQTY"_s)) + 1));
    } else {
        goods.set(u"SALEQTY"_s, Json(qint64(1)));
        lines_.append(goods);
    }
    rebuildLines();
}

// Removes the first line with this ID. The list changes at once but the rows and totals follow a
// turn later, so code that runs in between must not match table rows to lines_ by index.
void StockTransferBillView::removeLine(const GoodsModel& line)
{
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].ID() == line.ID()) {
            lines_.removeAt(i);
            break;
        }
    // The swipe row that asked goes with this rebuild: a later turn.
    QMetaObject::invokeMethod(
        this, [this] { rebuildLines(); }, Qt::QueuedConnection);
}

// Lets the user change one line in a dialog. The line comes by value, as the row or button that
// held it can be deleted by a rebuild while the dialog is open.
QCoro::Task<void> StockTransferBillView::openGoods(GoodsModel line)
{
    if (!editing_)
        co_return;
    QPointer<StockTransferBillView> self = this;
    const PageResultValue edited =
        co_await AppNavigator::pushAdaptive(new TransferGoodsPage(line), PresentKind::dialog, true, this);
    if (!self || !edited.canConvert<GoodsModel>())
        co_return;
    const GoodsModel copy = edited.value<GoodsModel>();
    // Only quantity, price and production date are taken from the edited copy; a changed name or
    // code in it would be ignored.
    for (const QString& key : {u"SALEQTY"_s, u"COSTPRICE"_s, u"PRODUCEDATE"_s})
        line.set(key, copy.raw(key));
    rebuildLines();
}

// ---- bill actions ----

QCoro::Task<void> StockTransferBillView::save(bool complete)
{
    // An action already under way ends this silently, so a second press does not start another
    // save.
    if (!actions_->idle())
        co_return;
    const S& s = L10n::current();
    // Saving an unloaded bill would overwrite the held one with an empty bill.
    if (!loaded_) {
        Hud::toast(s.pick(u"单据尚未加载，无法保存。"_s, u"單據尚未載入，無法儲存。"_s,
                          u"The bill has not loaded, so it cannot be saved."_s));
        co_return;
    }
    // Only a completion has to be whole. A held bill passes without stores or lines, and a missing
    // store goes out as an empty id below.
    if (complete)
        if (const std::optional<QString> problem = completeProblem(outShop_, inShop_, lines_)) {
            Hud::toast(*problem);
            co_return;
        }
    StockRequests::TransferSaveInput in;
    in.complete = complete;
    in.existing = isEdit();
    in.billId = bill_ ? bill_->raw(u"BILLID"_s) : Json();
    in.inShopId = inShop_ ? inShop_->ID() : QString();
    in.outShopId = outShop_ ? outShop_->ID() : QString();
    in.remark = remark_;
    in.lines = lines_;
    in.billDate = billDate_;
    QPointer<StockTransferBillView> self = this;
    // The parameters are built before run() is entered, so what is sent is the bill as it stood
    // when the button was pressed. Transfer and hold use the same interface code; they differ in
    // the texts here and in the complete flag set above.
    QCoro::Task<bool> saving = actions_->run(
        {.question = complete ? s.pick(u"是否要调拨？"_s, u"是否要調撥？"_s, u"Transfer these products?"_s)
                              : s.pick(u"是否要挂单？"_s, u"是否要掛單？"_s, u"Hold this bill?"_s),
         .interfaceCode = StockRequests::kTransferBillSaveCode,
         .params = StockRequests::transferSaveParams(in),
         .done = complete ? s.pick(u"调拨成功"_s, u"調撥成功"_s, u"Transfer completed"_s)
                          : s.pick(u"挂单成功"_s, u"掛單成功"_s, u"Bill held"_s),
         .purview = PermissionCodes::kStockTransfer});
    const bool saved = co_await std::move(saving);
    // Unless the save went through, the page stays open with its entries, and the user can try
    // again.
    if (!self || !saved)
        co_return;
    scan_->stop();
    // The list beneath reloads to show the new or changed bill.
    leave(QVariant(true));
}

QCoro::Task<void> StockTransferBillView::invalid()
{
    if (!actions_->idle() || !bill_)
        co_return;
    const S& s = L10n::current();
    // Voiding needs a permission of its own, tested before the question appears; run() is given
    // the stock transfer permission besides.
    if (!Purview::instance().check(PermissionCodes::kVoidBill)) {
        Hud::loading(s.pick(u"您无权进行此操作."_s, u"您無權進行此操作."_s,
                            u"You do not have permission to perform this action."_s));
        co_return;
    }
    QPointer<StockTransferBillView> self = this;
    QCoro::Task<bool> voiding = actions_->run(
        {.question = s.pick(u"是否要作废调拨单？"_s, u"是否要作廢調撥單？"_s, u"Void this transfer bill?"_s),
         .interfaceCode = StockRequests::kTransferBillVoidCode,
         .params = StockRequests::transferBillIdParams(bill_->raw(u"BILLID"_s)),
         .done = s.pick(u"作废成功"_s, u"作廢成功"_s, u"Transfer bill voided"_s),
         .purview = PermissionCodes::kStockTransfer});
    const bool voided = co_await std::move(voiding);
    if (!self || !voided)
        co_return;
    // The true result marks the bill as changed, as after a save; back() leaves with an empty
    // value instead.
    leave(QVariant(true));
}

// Leaves the page, with a question first while the bill is editable. The question comes even if
// nothing was entered, as no changes are tracked here. Scanning stops only once leaving is
// certain, so a user who stays can go on scanning.
QCoro::Task<void> StockTransferBillView::back()
{
    // A completed or voided bill can no longer be changed: nothing of it can be lost.
    if (!editing_) {
        scan_->stop();
        leave(QVariant());
        co_return;
    }
    const S& s = L10n::current();
    const QString title = s.pick(u"库存调拨"_s, u"庫存調撥"_s, u"Stock transfer"_s);
    QPointer<StockTransferBillView> self = this;
    // Named before the await: GCC 12 destroyed the text built in the conditional a second time
    // when the question was answered, which damaged the heap.
    const QString question = s.isChinese()
        ? s.pick(u"您是否要退出【"_s + title + u"】？单据未保存将会丢失。"_s,
                 u"您是否要退出【"_s + title + u"】？單據未保存將會丟失。"_s, QString())
        : u"Exit "_s + title + u"? Unsaved changes will be lost."_s;
    const bool confirmed = co_await Dialogs::ask(question);
    // A refusal changes nothing, and the page can also have gone while the question was open.
    if (!self || !confirmed)
        co_return;
    scan_->stop();
    leave(QVariant());
}
