// The stock-count bill editor. Line changes rebuild only the lines (card rows are kept per line
// while they stay) and the totals; the layout is rebuilt when scan mode, the window class, the
// editing state or the text size change. Every await is followed by a check that the page is
// still there, so late answers are dropped.

#include "features/stock/stock_check_bill_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/a11y.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/date_pickers.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/form/record_write.h"
#include "core/ui/hud.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/painted_button.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_colors.h"
#include "core/ui/ui_glyphs.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/stock/stock_actions_frame.h"
#include "features/stock/stock_bill_actions.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_bill_rows.h"
#include "features/stock/stock_bill_scan.h"
#include "features/stock/stock_check_goods_page.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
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
using StockBillViews::iconButton;

namespace {

QString loginShopId()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->ShopID() : QString();
}

QString loginShopName()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->str(u"ShopName"_s) : QString();
}

QString pageTitle()
{
    return L10n::text(u"库存盘点"_s, u"庫存盤點"_s, u"Stock check"_s);
}

// The count, quantity and money figures of the totals card or the bottom bar, named after the place.
std::array<QLabel*, 3> figureLabels(const AppTheme& t, const TextStyle& style, const QString& prefix)
{
    return {UiText::label(QString(), t, style, t.scheme.onSurface, prefix + u"count"_s, {.wrap = true}),
            UiText::label(QString(), t, style, t.scheme.onSurface, prefix + u"qty"_s, {.wrap = true}),
            UiText::label(QString(), t, style, semanticColorsOf(t).money, prefix + u"money"_s, {.wrap = true})};
}

// "¥12.50", spoken as the label and the amount.
QString moneyValue(const Json& value)
{
    return u"¥"_s + Fmt::fixed(Json(StockFloat::f(value)), 2);
}

const void* identityOf(const GoodsModel& line)
{
    return line.values().weakIdentity().lock().get();
}

} // namespace

StockCheckBillView::StockCheckBillView(std::optional<StockCheckModel> bill, QWidget* parent)
    : StockBillEditor(parent), bill_(std::move(bill))
{
    setObjectName(u"StockCheckBillView"_s);
    // Not allowed, it leaves without the exit question.
    RecordWrite::guardOpen(this, PermissionCodes::kStockCheck, [this] { leave(QVariant()); });
    billDate_ = QDateTime::currentDateTime();
    if (bill_) {
        editing_ = !(bill_->ISCHECK() || bill_->ISCANCEL());
        loaded_ = false;
    }
    scan_ = new StockScanController(this);
    barcode_ = new StockBarcodeInput(this);
    actions_ = new StockBillActions([this] { refreshTexts(); }, this);
    connect(scan_, &StockScanController::changed, this, [this] { rebuild(); });
    setupContent();
    if (bill_)
        launchDetached([self = QPointer<StockCheckBillView>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<void> loading = self->loadData();
            co_await std::move(loading);
        });
}

StockCheckBillView::~StockCheckBillView()
{
    scan_->dispose();
    barcode_->dispose();
}

bool StockCheckBillView::isBusy() const
{
    return actions_->busy();
}

bool StockCheckBillView::isScanning() const
{
    return scan_->scanning();
}

bool StockCheckBillView::wideLayout() const
{
    return WindowClass::of(this).isWide();
}

bool StockCheckBillView::largeTextLayout()
{
    return UiText::scale() >= 1.5;
}

StockCheckBillView::Shape StockCheckBillView::shape() const
{
    return {wideLayout(), isScanning(), editing_, largeTextLayout()};
}

QString StockCheckBillView::countText(qint64 count)
{
    const S& s = L10n::current();
    if (s.kind() == S::Kind::En)
        return u"Total: "_s + QString::number(count) + (count == 1 ? u" product type"_s : u" product types"_s);
    return s.pick(u"合计："_s, u"合計："_s, QString()) + QString::number(count)
        + s.pick(u"个品种"_s, u"個品種"_s, QString());
}

StockCheckBillView::BarShape StockCheckBillView::barShape(bool wide, bool largeText)
{
    if (wide)
        return {false, false, largeText ? 112 : 96};
    return {true, largeText, largeText ? 192 : 144};
}

// ---- building ----

void StockCheckBillView::setupContent()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void StockCheckBillView::rebuild()
{
    built_ = shape();
    const bool scanning = built_.scanning;
    releaseFrame();

    const S& s = L10n::current();
    QPointer<StockCheckBillView> self(this);
    QWidget* exit = exitAction(u"stock_check_exit"_s);
    QList<QWidget*> actions;
    if (editing_ && scanning) {
        const QString uncounted = s.pick(u"未盘商品"_s, u"未盤商品"_s, u"Uncounted products"_s);
        auto* a = new NavAction({.label = uncounted, .icon = Glyph::check, .tooltip = uncounted, .onPressed = [self] {
                                     runAction(self, [](StockCheckBillView* v) { return v->openNoCheck(); });
                                 }});
        a->setObjectName(u"stock_check_uncounted_action"_s);
        actions.append(a);
    }

    QWidget* header = nullptr;
    if (scanning) {
        auto* panel = new StockScanPanel(scan_, barcode_, [this](const QString& code) { submitCode(code); });
        // The stop bar stays above the lines while they scroll.
        auto* pinned = new StockBillSectionHeader(
            scan_, s.pick(u"手工盘点"_s, u"手工盤點"_s, u"Add products"_s),
            s.pick(u"扫码盘点"_s, u"掃碼盤點"_s, u"Scan products"_s),
            [self] { runAction(self, [](StockCheckBillView* v) { return v->manual(); }); },
            [self] {
                if (self)
                    self->beginScan();
            });
        pinned->setObjectName(u"stock_check_pinned_header"_s);
        header = PageLayout::column({panel, pinned});
    }

    // The parts a shape leaves out stay null and take no room.
    QWidget* barcodeField = built_.wide && !scanning && editing_ ? desktopBarcodeField() : nullptr;
    QWidget* document = scanning ? nullptr : documentInfo();
    QWidget* items = scanning ? nullptr : itemsHeader();
    auto* linesHost = new QWidget;
    linesBox_ = new QVBoxLayout(linesHost);
    linesBox_->setContentsMargins(0, 0, 0, 0);
    linesBox_->setSpacing(0);
    QWidget* totals = built_.wide || scanning || built_.largeText ? totalsSection() : nullptr;
    QWidget* content =
        PageLayout::column({barcodeField, document, items, linesHost, totals, PageLayout::stretch()}, Gap::card);
    content->layout()->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, this));
    QScrollArea* scroll = PageBody::scrolling(content, stockBillContentMaxWidth(this), false);
    scroll->setObjectName(u"stock_check_body"_s);

    NavScaffoldOptions o;
    o.title = pageTitle();
    o.body = scroll;
    o.header = header;
    o.bottomBar = bottom();
    o.leading = exit;
    o.showBack = false;
    o.actions = actions;
    frame_ = new NavScaffold(o);
    layout()->addWidget(frame_);
    refreshLines();
}

// Drops the frame of the last shape and what pointed into it; the remark and the barcode outlive it.
void StockCheckBillView::releaseFrame()
{
    if (remarkField_)
        remark_ = remarkField_->text();
    barcode_->bind(nullptr);
    if (frame_) {
        frame_->hide();
        frame_->deleteLater();
    }
    remarkField_ = nullptr;
    dateText_ = nullptr;
    itemsTitle_ = nullptr;
    countLabels_.clear();
    qtyLabels_.clear();
    moneyLabels_.clear();
    actionButtons_.clear();
    rows_.clear();
    table_ = nullptr;
}

QWidget* StockCheckBillView::desktopBarcodeField()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"stock_check_desktop_barcode_row"_s);
    auto* row = new QHBoxLayout(box);
    const int side = WindowClass::of(this).sidePadding();
    row->setContentsMargins(side, 0, side, 0);
    row->setSpacing(PageLayout::spacingOf(Gap::item, this));
    const QString title = s.pick(u"条码号码"_s, u"條碼號碼"_s, u"Barcode"_s);
    row->addWidget(UiText::label(title, FormTextStyles::label(), t.scheme.onSurface, {}, {.wrap = true}));
    row->addWidget(AppImages::image(u"g扫码"_s, {.width = 24, .height = 24}));
    auto* field =
        new AppTextField({.hint = s.pick(u"扫描或输入条码"_s, u"掃描或輸入條碼"_s, u"Scan or enter a barcode"_s),
                          .onSubmitted = [this](const QString& text) { submitCode(text); },
                          .textInputAction = InputAction::done,
                          .semanticLabel = title});
    field->setObjectName(u"stock_check_desktop_barcode"_s);
    row->addWidget(field, 1);
    auto* go = iconButton(u"stock_check_desktop_barcode_go"_s, Glyph::arrow, title, true);
    connect(go, &QToolButton::clicked, this, [this] { submitCode(barcode_->text()); });
    row->addWidget(go);
    barcode_->bind(field);
    return box;
}

QWidget* StockCheckBillView::documentInfo()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = s.pick(u"单据信息"_s, u"單據資訊"_s, u"Bill information"_s)});
    card->setObjectName(u"stock_check_document"_s);
    auto* body = new QWidget;
    auto* rowLayout = new QBoxLayout(built_.wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, body);
    rowLayout->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight, this));
    rowLayout->setSpacing(PageLayout::spacingOf(Gap::card, this));

    auto* date = new QPushButton;
    date->setObjectName(u"stock_check_bill_date"_s);
    date->setProperty("tessaroBare", true);
    date->setFlat(true);
    date->setEnabled(editing_);
    date->setCursor(editing_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    date->setMinimumHeight(48);
    auto* dateColumn = new QGridLayout(date);
    dateColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight, this));
    dateColumn->addWidget(UiText::label(s.pick(u"单据日期"_s, u"單據日期"_s, u"Bill date"_s), FormTextStyles::label(),
                                        t.scheme.onSurface, {}, {.wrap = true}),
                          0, 0);
    dateText_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"stock_check_bill_date_text"_s,
                              {.wrap = true});
    dateColumn->addWidget(dateText_, 1, 0);
    if (editing_) {
        auto* calendar = new QLabel;
        calendar->setPixmap(UiGlyphs::icon(Glyph::chevronRight, t.scheme.onSurfaceVariant, 20).pixmap(20, 20));
        dateColumn->addWidget(calendar, 0, 1, 2, 1, Qt::AlignVCenter);
    }
    QPointer<StockCheckBillView> self(this);
    connect(date, &QPushButton::clicked, this,
            [self] { runAction(self, [](StockCheckBillView* v) { return v->chooseDate(); }); });

    auto* shop = new QWidget;
    shop->setObjectName(u"stock_check_shop"_s);
    shop->setEnabled(false);
    auto* shopColumn = new QVBoxLayout(shop);
    shopColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight, this));
    shopColumn->addWidget(UiText::label(s.pick(u"盘点门店"_s, u"盤點門店"_s, u"Store"_s), FormTextStyles::label(),
                                        t.scheme.onSurface, {}, {.wrap = true}));
    shopColumn->addWidget(UiText::label(loginShopName(), FormTextStyles::body(), t.scheme.onSurface,
                                        u"stock_check_shop_name"_s, {.wrap = true}));

    auto* remark = new QWidget;
    auto* remarkColumn = new QVBoxLayout(remark);
    remarkColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight, this));
    const QString remarkTitle = s.pick(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s);
    remarkColumn->addWidget(
        UiText::label(remarkTitle, FormTextStyles::label(), t.scheme.onSurface, {}, {.wrap = true}));
    remarkField_ = new AppTextField({.hint = s.pick(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s),
                                     .keyboardType = KeyboardType::multiline,
                                     .enabled = editing_,
                                     .onChanged = [this](const QString& text) { remark_ = text; },
                                     .maxLines = built_.wide ? 4 : 6,
                                     .textInputAction = InputAction::done,
                                     .semanticLabel = remarkTitle});
    remarkField_->setObjectName(u"stock_bill_remark"_s);
    remarkField_->setText(remark_);
    remarkColumn->addWidget(remarkField_);

    rowLayout->addWidget(date, built_.wide ? 3 : 0, Qt::AlignTop);
    rowLayout->addWidget(shop, built_.wide ? 3 : 0, Qt::AlignTop);
    rowLayout->addWidget(remark, built_.wide ? 5 : 0);
    card->addChild(body);
    return card;
}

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
    if (!editing_)
        return box;
    QHBoxLayout* row = titleRow;
    if (!oneRow) {
        row = new QHBoxLayout;
        row->setSpacing(PageLayout::spacingOf(Gap::item, this));
        outer->addLayout(row);
    }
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
    bool enabled = true;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const AppTheme& t = AppTheme::of(nullptr);
        const QColor colour = enabled ? t.scheme.primary : t.scheme.onSurfaceVariant;
        const QRect r = option.rect;
        const int side = 20;
        const QPoint centre = r.center();
        painter->drawPixmap(QRect(centre.x() - side - 6, centre.y() - side / 2, side, side),
                            UiGlyphs::pixmap(Glyph::chevronRight, colour, side));
        painter->drawPixmap(QRect(centre.x() + 6, centre.y() - side / 2, side, side),
                            UiGlyphs::pixmap(Glyph::close, colour, side));
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(88, 40); }
};

constexpr int kRowHeight = 40;
constexpr int kActionsColumn = 7;

} // namespace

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
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setWordWrap(true);
    table_->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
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
    connect(table_, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (!editing_ || r >= lines_.size())
            return;
        const GoodsModel line = lines_.at(r);
        if (c == kActionsColumn) {
            const QRect cell = table_->visualRect(table_->model()->index(r, c));
            if (lastTableClickX_ && *lastTableClickX_ >= cell.center().x()) {
                deleteLine(line);
                return;
            }
        }
        runAction(this, [line](StockCheckBillView* v) { return v->openGoods(line); });
    });
    table_->viewport()->installEventFilter(this);
    card->addChild(table_);
    return card;
}

void StockCheckBillView::fillTable()
{
    const S& s = L10n::current();
    const int rows = int(lines_.size());
    table_->setRowCount(rows);
    const QString moneyTitles[] = {s.pick(u"库存成本"_s, u"庫存成本"_s, u"Stock cost"_s),
                                   s.pick(u"盘点成本"_s, u"盤點成本"_s, u"Counted cost"_s)};
    const QString editTip = s.pick(u"编辑商品盘点信息"_s, u"編輯商品盤點資訊"_s, u"Edit product count details"_s);
    const QString deleteTip = s.pick(u"删除商品"_s, u"刪除商品"_s, u"Remove product"_s);
    auto put = [this](int r, int c, const QString& text, Qt::Alignment align) -> QTableWidgetItem* {
        QTableWidgetItem* item = table_->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(align | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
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
        for (int m = 0; m < 2; ++m) {
            const Json price = line.raw(keys[m]);
            const QString text = moneyValue(price);
            const bool changed = !table_->item(i, 5 + m) || table_->item(i, 5 + m)->text() != text;
            QTableWidgetItem* item = put(i, 5 + m, text, Qt::AlignRight);
            // Only rows whose figures changed are spoken anew: a scan touches one row of hundreds.
            if (changed)
                item->setData(Qt::AccessibleTextRole,
                              moneyTitles[m] + u' ' + A11yFormat::money(Json(StockFloat::f(price)), s));
        }
        if (!table_->item(i, kActionsColumn)) {
            QTableWidgetItem* actions = put(i, kActionsColumn, QString(), Qt::AlignCenter);
            actions->setToolTip(editTip + u" / "_s + deleteTip);
            actions->setData(Qt::AccessibleTextRole, editTip + u", "_s + deleteTip);
        }
    }
    table_->setFixedHeight(
        table_->horizontalHeader()->sizeHint().height() + rows * kRowHeight + 4
        + (table_->horizontalScrollBar()->isVisible() ? table_->horizontalScrollBar()->height() : 0));
}

QWidget* StockCheckBillView::compactGoodsCard(const GoodsModel& line)
{
    QPointer<StockCheckBillView> self(this);
    std::function<void()> tap;
    if (editing_)
        tap = [self, line] { runAction(self, [line](StockCheckBillView* v) { return v->openGoods(line); }); };
    auto* cell = new StockBillCell(new StockCheckGoodsRow(line.values()), tap);
    auto* row = new StockSwipeDeleteRow(
        cell, [this, line] { deleteLine(line); }, editing_,
        L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Remove product"_s));
    return row;
}

QWidget* StockCheckBillView::totalsSection()
{
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = s.pick(u"合计"_s, u"合計"_s, u"Total"_s)});
    card->setObjectName(u"stock_check_totals"_s);
    auto* body = new QWidget;
    const bool oneRow = built_.wide;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(PageLayout::inset(Gap::card, Gap::tight, Gap::card, Gap::item, this));
    const auto [count, qty, money] = figureLabels(t, t.textTheme.bodyLarge, u"stock_check_totals_"_s);
    countLabels_.append(count);
    qtyLabels_.append(qty);
    moneyLabels_.append(money);
    QLabel* items[] = {count, qty, money};
    for (int i = 0; i < 3; ++i) {
        if (oneRow) {
            grid->addWidget(items[i], 0, i);
            grid->setColumnStretch(i, 1);
        } else {
            grid->addWidget(items[i], i, 0);
        }
    }
    card->addChild(body);
    return card;
}

QWidget* StockCheckBillView::bottom()
{
    if (built_.scanning || (bill_ && bill_->ISCANCEL()))
        return nullptr;
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    const BarShape barShapeNow = barShape(built_.wide, built_.largeText);
    auto* bar = new QWidget;
    bar->setObjectName(u"stock_check_bar"_s);
    bar->setFixedHeight(barShapeNow.height);
    QWidget* summary = nullptr;
    if (barShapeNow.summary && !built_.largeText) {
        const auto [count, qty, money] = figureLabels(t, t.textTheme.labelLarge, u"stock_check_bar_"_s);
        countLabels_.append(count);
        qtyLabels_.append(qty);
        moneyLabels_.append(money);
        summary = PageLayout::row({count, qty, money, PageLayout::stretch()}, Gap::card);
        summary->setObjectName(u"stock_check_bar_summary"_s);
    }
    // The buttons stand in a row, or one above the other when the bar is narrow.
    QBoxLayout* row = PageLayout::rowLayout({}, Gap::item);
    if (barShapeNow.stacked)
        row->setDirection(QBoxLayout::TopToBottom);
    auto* buttons = new QWidget;
    buttons->setLayout(row);
    if (built_.wide)
        row->addStretch(1);
    QPointer<StockCheckBillView> self(this);
    auto add = [&](const QString& text, const QString& name, PaintedButton::LookFn look, std::function<void()> action) {
        auto* b = new PaintedButton(text, look);
        b->setObjectName(name);
        b->setMinimumSize(120, 48);
        b->setEnabled(!actions_->busy());
        connect(b, &QPushButton::clicked, this, action);
        actionButtons_.append(b);
        row->addWidget(b, built_.wide ? 0 : 1);
    };
    if (bill_ && bill_->ISCHECK()) {
        add(s.pick(u"作废盘点单"_s, u"作廢盤點單"_s, u"Void stock check"_s), u"stock_check_void"_s,
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.error; }),
            [self] { runAction(self, [](StockCheckBillView* v) { return v->invalid(); }); });
    } else {
        add(s.pick(u"挂单"_s, u"掛單"_s, u"Hold"_s), u"stock_check_hold"_s,
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }),
            [self] { runAction(self, [](StockCheckBillView* v) { return v->save(false); }); });
        add(s.pick(u"盘点"_s, u"盤點"_s, u"Complete count"_s), u"stock_check_complete"_s,
            PaintedButton::filledLook([](const QWidget* w) { return UiColors::primary(w); }),
            [self] { runAction(self, [](StockCheckBillView* v) { return v->save(true); }); });
    }
    // Centred and no wider than the content: stretches take what the width leaves.
    QWidget* inner = PageLayout::column({summary, buttons}, Gap::item);
    inner->setMaximumWidth(int(stockBillContentMaxWidth(this)));
    PageLayout::column({PageLayout::rowLayout(
                           {PageLayout::stretch(), PageLayout::part(inner, 1000), PageLayout::stretch()}, Gap::item)},
                       Gap::item, PageLayout::Inset::none, bar);
    const int side = WindowClass::of(this).sidePadding();
    const int gap = PageLayout::spacingOf(Gap::item, this);
    bar->layout()->setContentsMargins(side, gap, side, gap);
    return bar;
}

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
                it = rows_.insert(key, {compactGoodsCard(line), line.values().deepCopy()});
            }
            if (linesBox_->indexOf(it->row) != i) {
                linesBox_->removeWidget(it->row);
                linesBox_->insertWidget(i, it->row);
            }
        }
    }
    refreshTexts();
}

void StockCheckBillView::refreshTexts()
{
    const S& s = L10n::current();
    if (itemsTitle_)
        itemsTitle_->setText(s.pick(u"商品明细（"_s, u"商品明細（"_s, u"Products ("_s) + QString::number(lines_.size())
                             + s.pick(u"）"_s, u"）"_s, u")"_s));
    if (dateText_)
        dateText_->setText(stockDateStr(billDate_));
    const QString qtyText =
        s.pick(u"盘点数量"_s, u"盤點數量"_s, u"Counted quantity"_s) + u":"_s + StockOtherFmt::sum(totals_.newQty);
    const QString moneyLabel = s.pick(u"盘点成本金额"_s, u"盤點成本金額"_s, u"Counted cost amount"_s);
    for (QLabel* l : std::as_const(countLabels_))
        l->setText(countText(totals_.count));
    for (QLabel* l : std::as_const(qtyLabels_))
        l->setText(qtyText);
    for (QLabel* l : std::as_const(moneyLabels_)) {
        l->setText(moneyLabel + u":"_s + u"¥"_s + StockOtherFmt::sum(totals_.newMoney));
        l->setAccessibleName(moneyLabel + u' ' + A11yFormat::money(Json(totals_.newMoney.rounded(2)), s));
    }
    for (QPushButton* b : std::as_const(actionButtons_))
        b->setEnabled(!actions_->busy());
}

bool StockCheckBillView::eventFilter(QObject* watched, QEvent* event)
{
    // Where in the action cell the click fell: its left half edits, its right half deletes.
    if (table_ && watched == table_->viewport() && event->type() == QEvent::MouseButtonPress)
        lastTableClickX_ = int(static_cast<QMouseEvent*>(event)->position().x());
    return AppPage::eventFilter(watched, event);
}

void StockCheckBillView::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    if (!(shape() == built_))
        rebuild();
}

void StockCheckBillView::showEvent(QShowEvent* event)
{
    StockBillEditor::showEvent(event);
    if (!(shape() == built_))
        rebuild();
}

// ---- operations ----

QCoro::Task<void> StockCheckBillView::loadData()
{
    QPointer<StockCheckBillView> self = this;
    try {
        QCoro::Task<JsonMap> asking = StockRequests::loadCheckBill(bill_->raw(u"BILLID"_s));
        const JsonMap data = co_await std::move(asking);
        if (!self)
            co_return;
        const StockCheckModel obj(data);
        editing_ = !(obj.ISCHECK() || obj.ISCANCEL());
        for (const JsonMap& row : obj.GOODSLIST())
            lines_.append(StockRequests::checkLineFromBill(row));
        billDate_ = obj.has(u"BILLDATE"_s) ? std::optional<QDateTime>(Fmt::longToDate(obj.BILLDATE())) : std::nullopt;
        remark_ = obj.has(u"REMARK"_s) ? obj.REMARK() : QString();
        if (remarkField_)
            remarkField_->setText(remark_);
        loaded_ = true;
        calcTotal();
        rebuild();
    } catch (const ApiException& e) {
        if (self)
            Hud::error(e.message());
    }
}

void StockCheckBillView::submitCode(const QString& code)
{
    launchDetached([self = QPointer<StockCheckBillView>(this), code]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> looking = self->scanBarCode(code, true);
        co_await std::move(looking);
    });
}

QCoro::Task<void> StockCheckBillView::scanBarCode(QString code, bool fromInput)
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    const S& s = L10n::current();
    try {
        QCoro::Task<GoodsModel> asking = StockRequests::lookupBarcode(loginShopId(), code);
        const GoodsModel goods = co_await std::move(asking);
        if (!self)
            co_return;
        if (!goods.has(u"ID"_s)) {
            if (fromInput)
                barcode_->reselectAfter(code);
            Hud::success(s.pick(u"商品档案不存在！"_s, u"商品檔案不存在！"_s, u"Product record not found."_s));
            co_return;
        }
        if (goods.integer(u"GOODSMODE"_s) != 0) {
            Hud::success(
                s.pick(u"服务不能库存管理."_s, u"服務不能庫存管理."_s, u"Services cannot be managed as inventory."_s));
            co_return;
        }
        if (fromInput)
            barcode_->reselectAfter(code);
        addGoods({goods});
    } catch (const ApiException& e) {
        if (self)
            Hud::success(e.message());
    }
}

void StockCheckBillView::addGoods(const QList<GoodsModel>& goods)
{
    for (const GoodsModel& g : goods)
        StockBillGoods::addCheck(lines_, g);
    calcTotal();
    refreshLines();
}

void StockCheckBillView::calcTotal()
{
    totals_ = StockCheckTotals::calc(lines_);
}

QCoro::Task<void> StockCheckBillView::manual()
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    std::optional<GoodsModel> picked;
    if (chooseGoods) {
        QCoro::Task<std::optional<GoodsModel>> choosing = chooseGoods(this);
        picked = co_await std::move(choosing);
    } else {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new ChooseGoodsPage(0), PresentKind::largeDialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        if (result.canConvert<GoodsModel>())
            picked = result.value<GoodsModel>();
    }
    if (!self || !picked)
        co_return;
    addGoods({*picked});
}

QCoro::Task<void> StockCheckBillView::openNoCheck()
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    const QString ids = StockBillGoods::idList(lines_);
    std::optional<QList<GoodsModel>> picked;
    QCoro::Task<std::optional<QList<GoodsModel>>> choosing =
        chooseUncounted ? chooseUncounted(this, ids) : ChooseNoCheckGoodsPage::open(this, ids);
    picked = co_await std::move(choosing);
    if (!self || !picked)
        co_return;
    addGoods(*picked);
}

QCoro::Task<void> StockCheckBillView::openGoods(GoodsModel line)
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    std::optional<GoodsModel> edited;
    if (editLine) {
        QCoro::Task<std::optional<GoodsModel>> editing = editLine(this, line);
        edited = co_await std::move(editing);
    } else {
        QCoro::Task<PageResultValue> shown =
            AppNavigator::pushAdaptive(new CheckStockGoodsPage(line), PresentKind::dialog, true, this);
        const PageResultValue result = co_await std::move(shown);
        if (result.canConvert<GoodsModel>())
            edited = result.value<GoodsModel>();
    }
    if (!self || !edited)
        co_return;
    for (const QString& key :
         {u"OLDQTY"_s, u"NEWQTY"_s, u"OLDCOSTPRICE"_s, u"NEWCOSTPRICE"_s, u"DIFFQTY"_s, u"PRODUCEDATE"_s})
        line.set(key, edited->raw(key));
    calcTotal();
    refreshLines();
}

void StockCheckBillView::deleteLine(const GoodsModel& line)
{
    // Deferred: the button that asked sits inside the row that goes.
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            lines_.removeIf([&](const GoodsModel& l) { return l.values().isSameObject(line.values()); });
            calcTotal();
            refreshLines();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> StockCheckBillView::chooseDate()
{
    if (!editing_)
        co_return;
    QPointer<StockCheckBillView> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, billDate_);
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    if (!self || !picked)
        co_return;
    billDate_ = picked;
    refreshTexts();
}

JsonMap StockCheckBillView::params(bool complete) const
{
    StockRequests::CheckSaveInput in;
    in.complete = complete;
    in.existing = isEdit();
    in.billId = bill_ ? bill_->raw(u"BILLID"_s) : Json();
    in.shopId = loginShopId();
    in.remark = remarkField_ ? remarkField_->text() : remark_;
    in.lines = lines_;
    in.billDate = billDate_;
    return StockRequests::checkSaveParams(in);
}

QCoro::Task<void> StockCheckBillView::save(bool complete)
{
    if (!actions_->idle())
        co_return;
    const S& s = L10n::current();
    if (!loaded_) {
        // After a failed load, saving would overwrite the held bill with an empty one.
        Hud::message(s.pick(u"单据尚未加载，无法保存。"_s, u"單據尚未載入，無法儲存。"_s,
                            u"The bill has not loaded, so it cannot be saved."_s));
        co_return;
    }
    if (complete && lines_.isEmpty()) {
        Hud::toast(s.pick(u"请选择要盘点的商品"_s, u"請選擇要盤點的商品"_s, u"Select products to count"_s));
        co_return;
    }
    QPointer<StockCheckBillView> self = this;
    QCoro::Task<bool> saving = actions_->run(
        {.question = complete ? s.pick(u"是否要盘点？"_s, u"是否要盤點？"_s, u"Complete this stock check?"_s)
                              : s.pick(u"是否要挂单？"_s, u"是否要掛單？"_s, u"Hold this bill?"_s),
         .interfaceCode = StockRequests::kCheckBillSaveCode,
         .params = params(complete),
         .done = complete ? s.pick(u"盘点成功"_s, u"盤點成功"_s, u"Stock check completed"_s)
                          : s.pick(u"挂单成功"_s, u"掛單成功"_s, u"Bill held"_s),
         .purview = PermissionCodes::kStockCheck});
    const bool saved = co_await std::move(saving);
    if (!self || !saved)
        co_return;
    // The list beneath reloads to show the new or changed bill.
    leave(QVariant(true));
}

QCoro::Task<void> StockCheckBillView::invalid()
{
    if (!actions_->idle() || !bill_)
        co_return;
    const S& s = L10n::current();
    if (!Purview::instance().check(PermissionCodes::kVoidBill)) {
        Hud::loading(
            s.pick(u"您无权进行此操作."_s, u"您無權進行此操作."_s, u"You do not have permission to do this."_s));
        co_return;
    }
    QPointer<StockCheckBillView> self = this;
    QCoro::Task<bool> voiding = actions_->run(
        {.question = s.pick(u"是否要作废盘点单？"_s, u"是否要作廢盤點單？"_s, u"Void this stock check?"_s),
         .interfaceCode = StockRequests::kCheckBillVoidCode,
         .params = StockRequests::checkBillIdParams(bill_->raw(u"BILLID"_s)),
         .done = s.pick(u"作废成功"_s, u"作廢成功"_s, u"Stock check voided"_s),
         .purview = PermissionCodes::kStockCheck});
    const bool voided = co_await std::move(voiding);
    if (!self || !voided)
        co_return;
    leave(QVariant(true));
}

QCoro::Task<void> StockCheckBillView::back()
{
    // A completed or voided bill can no longer be changed: nothing of it can be lost.
    if (!editing_) {
        scan_->stop();
        leave(QVariant());
        co_return;
    }
    const S& s = L10n::current();
    QPointer<StockCheckBillView> self = this;
    QCoro::Task<bool> asking = Dialogs::ask(
        s.pick(u"您是否要退出【"_s, u"您是否要退出【"_s, u"Exit "_s) + pageTitle()
        + s.pick(u"】？单据未保存将会丢失。"_s, u"】？單據未儲存將會遺失。"_s, u"? Unsaved changes will be lost."_s));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    scan_->stop();
    leave(QVariant());
}

void StockCheckBillView::beginScan()
{
    launchDetached([self = QPointer<StockCheckBillView>(this)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<bool> beginning = self->scan_->begin();
        co_await std::move(beginning);
    });
}
