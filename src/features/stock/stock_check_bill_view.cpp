// The stock-count bill editor. Line changes rebuild only the lines (card rows are kept per line
// while they stay) and the totals; the layout is rebuilt when scan mode, the window class, the
// editing state or the text size change. Every await is followed by a check that the page is
// still there, so late answers are dropped.

#include "features/stock/stock_check_bill_view.h"
#include "features/stock/stock_check_bill_parts.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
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
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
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

namespace StockCheckBillParts {

// Serves both the frame's title and the exit question, so the two name the page alike.
QString pageTitle()
{
    return L10n::text(u"库存盘点"_s, u"庫存盤點"_s, u"Stock check"_s);
}

} // namespace StockCheckBillParts

namespace {

// Empty when nobody is logged in; the store row then shows no name.
QString loginShopName()
{
    const auto& login = Session::instance().loginModel();
    return login ? login->str(u"ShopName"_s) : QString();
}

// The count, quantity and money figures of the totals card or the bottom bar, named after the place.
std::array<QLabel*, 3> figureLabels(const AppTheme& t, const TextStyle& style, const QString& prefix)
{
    // The order is fixed as count, quantity, money, because callers unpack the array by position.
    // The prefix keeps object names apart: "stock_check_bar_" gives "stock_check_bar_qty". The
    // texts stay empty until refreshTexts() fills them.
    return {UiText::label(QString(), t, style, t.scheme.onSurface, prefix + u"count"_s, {.wrap = true}),
            UiText::label(QString(), t, style, t.scheme.onSurface, prefix + u"qty"_s, {.wrap = true}),
            UiText::label(QString(), t, style, semanticColorsOf(t).money, prefix + u"money"_s, {.wrap = true})};
}

} // namespace

// Without a bill the page starts a new one and can be saved at once. With a bill it first shows an
// empty editor, then loads the contents. The helpers must exist before setupContent(), since the
// first rebuild() already asks scan_, barcode_ and actions_.
StockCheckBillView::StockCheckBillView(std::optional<StockCheckModel> bill, QWidget* parent)
    : StockBillEditor(parent), bill_(std::move(bill))
{
    setObjectName(u"StockCheckBillView"_s);
    // Not allowed, it leaves without the exit question.
    RecordWrite::guardOpen(this, PermissionCodes::kStockCheck, [this] { leave(QVariant()); });
    // The date a new bill starts with. For an existing bill it only stands until loadData()
    // replaces it.
    billDate_ = QDateTime::currentDateTime();
    if (bill_) {
        // A first guess from the bill passed in, so that the page does not open as editable for a
        // finished bill; loadData() sets it again from the server's answer.
        editing_ = !(bill_->ISCHECK() || bill_->ISCANCEL());
        // Blocks save() until the load succeeds.
        loaded_ = false;
    }
    scan_ = new StockScanController(this);
    barcode_ = new StockBarcodeInput(this);
    // The callback brings the buttons' enabled state back in line with busy() through
    // refreshTexts(), without rebuilding the page.
    actions_ = new StockBillActions([this] { refreshTexts(); }, this);
    // Entering or leaving scan mode changes which parts exist, so it needs a full rebuild and not
    // just new texts.
    connect(scan_, &StockScanController::changed, this, [this] { rebuild(); });
    setupContent();
    // Started last because loadData() writes to the remark field and calls rebuild(), which needs
    // the layout made by setupContent().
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
    // Both are shut down while the page's own members are still alive. A later changed signal
    // would run rebuild() on a half-destroyed page.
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

// The limit itself counts as large: a scale of 1.5 gives the large layout, 1.4 the normal one.
bool StockCheckBillView::largeTextLayout()
{
    return UiText::scale() >= 1.5;
}

// Gathers the four conditions that decide which parts are built. rebuild() stores the result in
// built_, and the resize and show handlers compare against it. A new condition that changes the
// structure belongs here, or those handlers will not notice it.
StockCheckBillView::Shape StockCheckBillView::shape() const
{
    return {wideLayout(), isScanning(), editing_, largeTextLayout()};
}

// English needs a singular: 1 gives "Total: 1 product type", while 0 and 3 give "product types".
// In Chinese the number stands between two fixed parts, as in 合计：3个品种.
QString StockCheckBillView::countText(qint64 count)
{
    const S& s = L10n::current();
    if (s.kind() == S::Kind::En)
        return u"Total: "_s + QString::number(count) + (count == 1 ? u" product type"_s : u" product types"_s);
    // The English choices can be empty because English has already returned above.
    return s.pick(u"合计："_s, u"合計："_s, QString()) + QString::number(count)
        + s.pick(u"个品种"_s, u"個品種"_s, QString());
}

// Gives the bar's form and height from the two flags alone. Wide bars are 96 high, or 112 with
// large text; narrow ones need 144 or 192. bottom() fixes the bar to this height, so a change to
// its contents has to be matched by these numbers.
StockCheckBillView::BarShape StockCheckBillView::barShape(bool wide, bool largeText)
{
    if (wide)
        return {false, false, largeText ? 112 : 96};
    return {true, largeText, largeText ? 192 : 144};
}

// ---- building ----

void StockCheckBillView::setupContent()
{
    // This outer layout is made once and stays; rebuild() only swaps the frame inside it, so it
    // must exist before the first call.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Replaces the whole frame with one for the present shape, then refills the lines. Nothing typed
// may live only in the widgets, because they are all thrown away here.
void StockCheckBillView::rebuild()
{
    // Taken first because the builders below read built_ and not the live state, so all parts
    // agree on one shape. It also stops the next resize from rebuilding again.
    built_ = shape();
    const bool scanning = built_.scanning;
    // Must come before any part is built: it rescues the remark that documentInfo() puts into the
    // new field, and it empties the label and button lists to which the builders append.
    releaseFrame();

    const S& s = L10n::current();
    QPointer<StockCheckBillView> self(this);
    QWidget* exit = exitAction(u"stock_check_exit"_s);
    QList<QWidget*> actions;
    // The uncounted list is offered only while scanning an editable bill.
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
    // Scan mode leaves out the document card and the items header to give the lines the room. With
    // the card goes the remark field, so other code has to expect a null remarkField_.
    QWidget* document = scanning ? nullptr : documentInfo();
    QWidget* items = scanning ? nullptr : itemsHeader();
    // Only an empty host is made here; refreshLines() fills it, so lines can change later without
    // touching the rest of the frame.
    auto* linesHost = new QWidget;
    linesBox_ = new QVBoxLayout(linesHost);
    linesBox_->setContentsMargins(0, 0, 0, 0);
    linesBox_->setSpacing(0);
    // A narrow page with normal text leaves the figures to the bottom bar. Scan mode has no bottom
    // bar, and with large text or a wide window the bar carries no figures, so this card shows
    // them there.
    QWidget* totals = built_.wide || scanning || built_.largeText ? totalsSection() : nullptr;
    QWidget* content =
        PageLayout::column({barcodeField, document, items, linesHost, totals, PageLayout::stretch()}, Gap::card);
    content->layout()->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, this));
    QScrollArea* scroll = PageBody::scrolling(content, stockBillContentMaxWidth(this), false);
    scroll->setObjectName(u"stock_check_body"_s);

    NavScaffoldOptions o;
    o.title = StockCheckBillParts::pageTitle();
    o.body = scroll;
    o.header = header;
    o.bottomBar = bottom();
    o.leading = exit;
    // The exit action set as leading takes the place of the scaffold's own back button.
    o.showBack = false;
    o.actions = actions;
    frame_ = new NavScaffold(o);
    layout()->addWidget(frame_);
    // Comes last, when the lines' box and the labels of the new frame exist.
    refreshLines();
}

// Drops the frame of the last shape and what pointed into it; the remark and the barcode outlive it.
void StockCheckBillView::releaseFrame()
{
    // Reads the text while the old field still exists; remark_ then carries it to the next field
    // or straight to params().
    if (remarkField_)
        remark_ = remarkField_->text();
    // Lets go of the old input before it is deleted, so barcode_ does not keep a pointer to a dead
    // field.
    barcode_->bind(nullptr);
    if (frame_) {
        // The frame is hidden at once, so it takes no room beside its successor, but deleted
        // later: the rebuild may have been set off by a button inside this very frame, whose
        // handler is still running.
        frame_->hide();
        frame_->deleteLater();
    }
    // These pointers lead into the dying frame. Null is what refreshTexts(), params() and
    // eventFilter() test for, so a pointer left set would be used after its widget is gone.
    remarkField_ = nullptr;
    dateText_ = nullptr;
    itemsTitle_ = nullptr;
    // refreshTexts() writes to every label in these lists without a null check, so none from the
    // old frame may remain.
    countLabels_.clear();
    qtyLabels_.clear();
    moneyLabels_.clear();
    actionButtons_.clear();
    rows_.clear();
    table_ = nullptr;
}

// The barcode row for a wide, editable page outside scan mode. Enter in the field and the arrow
// button both end in submitCode().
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
    // The button reads the text through barcode_, which works because the field is bound to it
    // below.
    connect(go, &QToolButton::clicked, this, [this] { submitCode(barcode_->text()); });
    row->addWidget(go);
    barcode_->bind(field);
    return box;
}

// Builds the card with date, store and remark, side by side on a wide page and stacked on a narrow
// one. On a finished bill the same card appears with its inputs disabled.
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
    // Left empty here; refreshTexts() writes the date, and does so again after chooseDate().
    dateText_ = UiText::label(QString(), FormTextStyles::body(), t.scheme.onSurface, u"stock_check_bill_date_text"_s,
                              {.wrap = true});
    dateColumn->addWidget(dateText_, 1, 0);
    // The arrow hints that the date can be changed, so a finished bill goes without it. It spans
    // both rows to stand centred beside title and date.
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
    // The store is for reading only: the bill is saved for the login shop, so there is nothing to
    // choose.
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
    // Puts back what was typed or loaded before the rebuild; without it, each change of shape
    // would empty the remark.
    remarkField_->setText(remark_);
    remarkColumn->addWidget(remarkField_);

    // On a wide page the spare width is shared 3 : 3 : 5. With 1100 pixels to share, date and
    // store get about 300 each and the remark about 500, as far as their minimum sizes allow.
    rowLayout->addWidget(date, built_.wide ? 3 : 0, Qt::AlignTop);
    rowLayout->addWidget(shop, built_.wide ? 3 : 0, Qt::AlignTop);
    rowLayout->addWidget(remark, built_.wide ? 5 : 0);
    card->addChild(body);
    return card;
}

// Builds the totals card. Its labels join the shared lists, so refreshTexts() fills them together
// with any other figures on the page.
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
        // A wide page puts the three figures into columns 0 to 2 of one row with equal stretch;
        // otherwise they take rows 0 to 2 of a single column, where long amounts have the full
        // width to wrap in.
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

// Builds the action bar, or returns null for no bar. A completed bill can only be voided; a new or
// held one can be held or completed.
QWidget* StockCheckBillView::bottom()
{
    // Scan mode gives its room to the lines, and a voided bill has no action left to offer.
    if (built_.scanning || (bill_ && bill_->ISCANCEL()))
        return nullptr;
    const S& s = L10n::current();
    const AppTheme& t = AppTheme::of(this);
    const BarShape barShapeNow = barShape(built_.wide, built_.largeText);
    auto* bar = new QWidget;
    bar->setObjectName(u"stock_check_bar"_s);
    bar->setFixedHeight(barShapeNow.height);
    QWidget* summary = nullptr;
    // With large text the figures stand in the totals card instead, since they would not fit the
    // bar's fixed height beside the buttons.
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
    // A leading stretch pushes the buttons to the right edge on a wide page; on a narrow one they
    // share the space equally through the stretch of 1 given below.
    if (built_.wide)
        row->addStretch(1);
    QPointer<StockCheckBillView> self(this);
    auto add = [&](const QString& text, const QString& name, PaintedButton::LookFn look, std::function<void()> action) {
        auto* b = new PaintedButton(text, look);
        b->setObjectName(name);
        b->setMinimumSize(120, 48);
        // Sets the state for a bar built while an action runs; afterwards refreshTexts() keeps it
        // current through actionButtons_.
        b->setEnabled(!actions_->busy());
        connect(b, &QPushButton::clicked, this, action);
        actionButtons_.append(b);
        row->addWidget(b, built_.wide ? 0 : 1);
    };
    // A new bill has no bill_ and so falls to the second branch with hold and complete.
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

// Writes all changing texts into the widgets that exist, without building anything. The title and
// the date may be missing in the present shape, hence the null checks; the label lists are simply
// empty then. It also runs when an action starts or ends, to switch the buttons.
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
        // Screen readers get the amount rounded to two places and worded by A11yFormat instead of
        // the visible text with its colon and currency sign.
        l->setAccessibleName(moneyLabel + u' ' + A11yFormat::money(Json(totals_.newMoney.rounded(2)), s));
    }
    // Buttons are off while an action runs, which backs up the idle() checks in save() and
    // invalid().
    for (QPushButton* b : std::as_const(actionButtons_))
        b->setEnabled(!actions_->busy());
}

bool StockCheckBillView::eventFilter(QObject* watched, QEvent* event)
{
    // Where in the action cell the click fell: its left half edits, its right half deletes.
    if (table_ && watched == table_->viewport() && event->type() == QEvent::MouseButtonPress)
        lastTableClickX_ = int(static_cast<QMouseEvent*>(event)->position().x());
    // The press is only noted, never consumed, so the table still handles the click itself.
    return AppPage::eventFilter(watched, event);
}

void StockCheckBillView::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // Resizing within the same shape keeps the frame, and with it the focus and scroll position;
    // only crossing a limit, such as narrow to wide, rebuilds.
    if (!(shape() == built_))
        rebuild();
}

void StockCheckBillView::showEvent(QShowEvent* event)
{
    StockBillEditor::showEvent(event);
    // The first build ran in the constructor, before the page had its final place and size, and
    // the text scale may have changed while it was hidden. Showing it is the moment to catch up.
    if (!(shape() == built_))
        rebuild();
}
