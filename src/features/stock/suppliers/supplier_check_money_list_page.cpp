// One supplier's statement: the date range, six period totals and the bills, as cards or a table.

#include "features/stock/suppliers/supplier_check_money_list_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_texts.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/vip/vip_list_cell.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// One clock for all pages of the process, returned by reference so that setClock() can replace it.
// It is created empty on first use.
SupplierCheckMoneyListPage::Clock& clockSlot()
{
    static SupplierCheckMoneyListPage::Clock clock;
    return clock;
}

QDateTime now()
{
    // An empty clock means the system time.
    return clockSlot() ? clockSlot()() : QDateTime::currentDateTime();
}

// The order is a contract with totalLabels(): key and label are matched by index alone. FIRSTMONEY
// at 0 belongs to the opening balance and LASTMONEY at 5 to the closing balance. A change to one
// list needs the same change in the other, and in the six placeholders of the constructor.
const QStringList kTotalKeys = {u"FIRSTMONEY"_s,    u"INTOTALMONEY"_s, u"INPAYMONEY"_s,
                                u"OUTTOTALMONEY"_s, u"OUTPAYMONEY"_s,  u"LASTMONEY"_s};

// Built on every call, not kept as a constant, so that a header rebuilt after a language change
// gets the new words.
QStringList totalLabels()
{
    return {L10n::text(u"期初余额"_s, u"期初餘額"_s, u"Opening balance"_s),
            L10n::text(u"本期进货金额"_s, u"本期進貨金額"_s, u"Purchases this period"_s),
            L10n::text(u"本期进货付款"_s, u"本期進貨付款"_s, u"Purchase payments"_s),
            L10n::text(u"本期退货金额"_s, u"本期退貨金額"_s, u"Returns this period"_s),
            L10n::text(u"本期进货收款"_s, u"本期進貨收款"_s, u"Purchase receipts"_s),
            L10n::text(u"期末余额"_s, u"期末餘額"_s, u"Closing balance"_s)};
}

// For the amounts of single bills, where the sign is part of the text. The period totals carry no
// sign in their text; their tiles are created with the money flag instead.
QString money(const Json& value)
{
    return u"¥"_s + StockOtherFmt::f2(value);
}

// This and the next two helpers put the label before the value, for both the card and the table,
// so the two layouts word a bill alike.
QString rowText(const SupplierCheckModeal& bill)
{
    return L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + SupplierCheckMoneyListPage::rowNumber(bill);
}

QString dateText(const SupplierCheckModeal& bill)
{
    return L10n::text(u"交易日期:"_s, u"交易日期:"_s, u"Transaction date: "_s)
        + SupplierCheckMoneyListPage::transactionDate(bill);
}

QString remarkLine(const SupplierCheckModeal& bill)
{
    return L10n::text(u"备注："_s, u"備註："_s, u"Remark: "_s) + SupplierCheckMoneyListPage::remark(bill);
}

// Returns a label without a parent; the layout or line it is added to takes it over. The object
// name is set only when one is given.
ReportsAText* text(const QString& t, const ReportTextStyle& style, const QString& name = {})
{
    auto* label = new ReportsAText(t, style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

ReportTextStyle titleStyle(ReportTone tone = ReportTone::dark)
{
    return ReportToneStyle::of(16, tone, 600);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QStringList SupplierCheckMoneyListPage::totalTexts(const Json& totalObject)
{
    // The loop runs over the keys and not over the answer, so the result has six entries in the
    // order of the tiles even when the answer lacks some of them.
    const JsonMap totals = J::map(totalObject);
    QStringList out;
    // Cents, like the lines: a period total of 1994.61 must not read as 1995.
    for (const QString& key : kTotalKeys)
        out.append(StockOtherFmt::f2(totals.value(key)));
    return out;
}

QString SupplierCheckMoneyListPage::localizedDateText(const S& set, const QDateTime& begin, const QDateTime& end,
                                                      bool picked)
{
    // The strings come from the set passed in, not from the current language. The default range
    // reads "From A to B"; once the user has picked dates it reads "Reconciliation period: From A
    // to B".
    const QString b = Fmt::dateToDateStr(begin), e = Fmt::dateToDateStr(end);
    const QString range = set.pick(u"从"_s + b + u"日 至 "_s + e + u"日"_s, u"從"_s + b + u"日 至 "_s + e + u"日"_s,
                                   u"From "_s + b + u" to "_s + e);
    if (!picked)
        return range;
    return set.pick(u"对账日期："_s, u"對帳日期："_s, u"Reconciliation period: "_s) + range;
}

QString SupplierCheckMoneyListPage::rowNumber(const SupplierCheckModeal& bill)
{
    return Fmt::zi(bill.RN());
}

QString SupplierCheckMoneyListPage::transactionDate(const SupplierCheckModeal& bill)
{
    return vipDateStr(bill.BILLDATE());
}

QString SupplierCheckMoneyListPage::currentBalance(const SupplierCheckModeal& bill)
{
    return L10n::text(u"当前余额:"_s, u"目前餘額:"_s, u"Current balance:"_s) + money(bill.CURRMONEY());
}

QStringList SupplierCheckMoneyListPage::amounts(const SupplierCheckModeal& bill)
{
    // Card, table and spoken text all take these lines in this order, so a new amount added here
    // appears in all three.
    return {L10n::text(u"商品金额:"_s, u"商品金額:"_s, u"Product amount:"_s) + money(bill.GOODSMONEY()),
            L10n::text(u"单据金额:"_s, u"單據金額:"_s, u"Bill amount:"_s) + money(bill.TOTALMONEY()),
            L10n::text(u"优惠金额:"_s, u"優惠金額:"_s, u"Discount amount:"_s) + money(bill.FAVORMONEY()),
            L10n::text(u"支付金额:"_s, u"支付金額:"_s, u"Payment amount:"_s) + money(bill.PAYMONEY()),
            L10n::text(u"其它金额:"_s, u"其他金額:"_s, u"Other amount:"_s) + money(bill.OTHERMONEY())};
}

QString SupplierCheckMoneyListPage::paymentAccount(const SupplierCheckModeal& bill)
{
    // The placeholder depends on whether has() finds the field, not on whether the account name is
    // empty.
    const QString account =
        bill.has(u"PAYTYPENAME"_s) ? bill.PAYTYPENAME() : L10n::text(u"尚未录入"_s, u"尚未輸入"_s, u"Not entered"_s);
    return L10n::text(u"支付账户:"_s, u"支付帳戶:"_s, u"Payment account: "_s) + account;
}

QString SupplierCheckMoneyListPage::store(const SupplierCheckModeal& bill)
{
    // A BILLTYPE of zero is inbound, any other value outbound. The direction is joined to the
    // label, so English reads "Outbound store: " followed by the shop name.
    const QString direction = bill.BILLTYPE() ? L10n::text(u"出库"_s, u"出庫"_s, u"Outbound"_s)
                                              : L10n::text(u"入库"_s, u"入庫"_s, u"Inbound"_s);
    return direction + L10n::text(u"门店:"_s, u"門店:"_s, u" store: "_s) + bill.SHOPNAME();
}

QString SupplierCheckMoneyListPage::remark(const SupplierCheckModeal& bill)
{
    return bill.REMARK();
}

QString SupplierCheckMoneyListPage::billSemantic(const SupplierCheckModeal& bill)
{
    // The card simply leaves out an empty remark, but a listener cannot notice a line that is not
    // there, so the spoken text says it in words.
    const QString noRemark = L10n::text(u"无备注"_s, u"無備註"_s, u"No remark"_s);
    QStringList rest = {bill.BILLTYPENAME(), currentBalance(bill)};
    rest += amounts(bill);
    rest += {paymentAccount(bill), store(bill), remark(bill).isEmpty() ? noRemark : remark(bill)};
    if (L10n::current().kind() == S::Kind::En)
        return u"Record "_s + rowNumber(bill) + u", "_s + transactionDate(bill) + u", "_s + rest.join(u", "_s);
    // One frame serves both Chinese scripts, because its characters are the same in each; the
    // joined parts bring their own script.
    return u"第"_s + rowNumber(bill) + u"行，交易日期："_s + transactionDate(bill) + u"，"_s + rest.join(u"，"_s);
}

// ---------------------------------------------------------------------------------------------

SupplierCheckBillCell::SupplierCheckBillCell(SupplierCheckModeal bill, QWidget* parent) : QWidget(parent)
{
    using P = SupplierCheckMoneyListPage;
    setObjectName(u"supplier-check-bill-semantics-"_s + J::str(bill.RN()));
    // The whole bill is offered as one sentence on the card itself, so it can be heard without
    // visiting each label.
    setAccessibleName(P::billSemantic(bill));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(PageLayout::marginsOf(Inset::card, this));
    column->setSpacing(PageLayout::spacingOf(Gap::tight, this));
    column->addWidget(new CardLine({.start = text(rowText(bill), ReportToneStyle::of(14, ReportTone::light)),
                                    .end = text(dateText(bill), ReportToneStyle::of(14, ReportTone::light))}));
    column->addWidget(text(bill.BILLTYPENAME(), titleStyle()));
    column->addWidget(text(P::currentBalance(bill), titleStyle(ReportTone::money), u"supplierCheckBalance"_s));
    for (const QString& a : P::amounts(bill))
        column->addWidget(text(a, ReportToneStyle::of(14, ReportTone::dark)));
    column->addWidget(text(P::paymentAccount(bill), ReportToneStyle::of(14, ReportTone::dark)));
    column->addWidget(text(P::store(bill), ReportToneStyle::of(14, ReportTone::dark)));
    if (!P::remark(bill).isEmpty())
        column->addWidget(text(remarkLine(bill), ReportToneStyle::of(14, ReportTone::light), u"supplierCheckRemark"_s));
}

// ---------------------------------------------------------------------------------------------

void SupplierCheckMoneyListPage::setClock(Clock clock)
{
    // The clock is read only in the page's constructor, so it has to be set before a page is
    // created; pages already open keep their range. Setting an empty clock brings back the system
    // time.
    clockSlot() = std::move(clock);
}

SupplierCheckMoneyListPage::SupplierCheckMoneyListPage(SupplierModel supplier, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), supplier_(std::move(supplier))
{
    setObjectName(u"SupplierCheckMoneyListPage"_s);
    // The time is read once and the start derived from it, so the default range is exactly 30
    // days: 30 x 86400 = 2592000 seconds. Both ends keep the time of day until the user picks
    // whole days.
    end_ = now();
    begin_ = end_.addSecs(-2592000);
    // Gives the six tiles a value to show before the first answer arrives.
    totals_ = QStringList(6, u"0.00"_s);
    QPointer<SupplierCheckMoneyListPage> self = this;
    list_ = new PagedListController<SupplierCheckModeal>([this](int page) { return fetch(page); },
                                                         [self](std::exception_ptr error) {
                                                             // The type of an error held in an exception_ptr can
                                                             // only be tested by throwing it again. The empty
                                                             // catch-all just lets every other error continue to
                                                             // the message below.
                                                             try {
                                                                 std::rethrow_exception(error);
                                                             } catch (const StockOtherStale&) {
                                                                 return; // a newer range is on its way
                                                             } catch (...) {}
                                                             if (self)
                                                                 Hud::message(PagedListNotifier::errorText(error));
                                                         });
    list_->setParent(this);
    // refreshBottom() uses bottom_ without a check, and setupContent() creates it, so no load may
    // start before that call has finished.
    connect(list_, &PagedListNotifier::changed, this, [this] { refreshBottom(); });
    setupContent();
}

SupplierCheckMoneyListPage::~SupplierCheckMoneyListPage()
{
    // Has to happen in the destructor body: the list is a child object, and the QObject base
    // destructor deletes it afterwards.
    list_->dispose();
}

QString SupplierCheckMoneyListPage::rangeText() const
{
    return localizedDateText(L10n::current(), begin_, end_, picked_);
}

void SupplierCheckMoneyListPage::setupContent()
{
    // Set before the list view is created, because row() decides between cards and table by this
    // flag. resizeEvent() later compares against it.
    wide_ = WindowClass::of(this).isWide();
    // This outer widget stays for the life of the page, since the scaffold is given it once.
    // rebuildHeader() replaces only the content inside it.
    header_ = new QWidget;
    header_->setObjectName(u"supplier-check-summary"_s);
    headerLayout_ = new QVBoxLayout(header_);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    rebuildHeader();

    auto* empty = new EmptyView(L10n::text(u"暂无明细"_s, u"暫無明細"_s, u"No report details"_s));
    view_ = new PagedListView(
        list_, [this](int index) { return row(index); }, empty);
    empty->hide();
    empty->setParent(view_);
    view_->setObjectName(u"supplier-check-bills"_s);
    bindPagedListRefresh(this, list_);

    bottom_ = new QLabel;
    bottom_->setObjectName(u"supplier-check-bottom"_s);
    bottom_->setAlignment(Qt::AlignCenter);
    bottom_->setAutoFillBackground(true);
    bottom_->setBackgroundRole(QPalette::AlternateBase);
    bottom_->setContentsMargins(PageLayout::inset(Gap::item, Gap::item, this));
    // Stays hidden until refreshBottom() has a text to show.
    bottom_->hide();

    NavScaffoldOptions o;
    o.title = L10n::text(u"供应商对账详情"_s, u"供應商對帳詳情"_s, u"Supplier reconciliation details"_s);
    o.body = view_;
    o.header = header_;
    o.bottomBar = bottom_;
    // Kept for changing the title later; changeEvent() also takes a set pointer as the sign that
    // the page is built.
    scaffold_ = NavScaffold::mount(this, o);
}

void SupplierCheckMoneyListPage::rebuildHeader()
{
    if (headerContent_) {
        // The old content is deleted only when control returns to the event loop, because the date
        // button in it may still be handling the click that led here. Hiding it at once keeps the
        // old and the new header from showing together, as a layout gives no room to hidden
        // widgets.
        headerContent_->hide();
        headerContent_->deleteLater();
    }
    const QString range = rangeText();
    auto* date =
        new PaintedButton(range,
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.onSurface; },
                                                      [](const QWidget* w) {
                                                          const ColorScheme& s = AppTheme::of(w).scheme;
                                                          return ColorOps::orElse(s.outlineVariant, s.outline);
                                                      }));
    date->setObjectName(u"supplier-check-period"_s);
    date->setAccessibleName(
        L10n::text(u"选择对账日期范围："_s, u"選擇對帳日期範圍："_s, u"Choose reconciliation date range: "_s) + range);
    date->setMinimumHeight(48);
    connect(date, &QPushButton::clicked, this, [self = QPointer(this)] {
        // A click handler cannot wait for the dialog, so the picking runs as a separate task. The
        // guarded pointer covers the page closing before it starts.
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->pickDate();
        });
    });

    const double tileGap = PageLayout::spacingOf(Gap::section, this);
    auto* grid = new AdaptiveGrid({.minTileWidth = 150, .spacing = tileGap, .runSpacing = tileGap});
    const QStringList labels = totalLabels();
    // Label and total meet by index here. value() gives an empty text for a missing entry where
    // at() would fail.
    for (int i = 0; i < labels.size(); ++i) {
        auto* tile = new StatTile({.label = labels.at(i), .value = totals_.value(i), .money = true});
        tile->setObjectName(u"supplier-check-total-"_s + QString::number(i));
        grid->addTile(tile);
    }
    // The period and the totals line up with the rows below, which keep the window's side padding.
    headerContent_ = PageLayout::column({date, grid}, Gap::card);
    const int side = WindowClass::of(this).sidePadding();
    const int gap = PageLayout::spacingOf(Gap::item, this);
    headerContent_->layout()->setContentsMargins(side, gap, side, gap);
    headerLayout_->addWidget(headerContent_);
}

void SupplierCheckMoneyListPage::refreshBottom()
{
    // Without page data the text is empty, and the bar is hidden by the last line of this method.
    const QString text = list_->pageData() ? list_->pageData()->label() : QString();
    bottom_->setText(text);
    // Applied on each refresh, so the label takes its font and colour from the theme in force at
    // that moment.
    UiText::apply(bottom_, AppTheme::of(this), AppTheme::of(this).textTheme.bodySmall,
                  AppTheme::of(this).scheme.onSurface);
    bottom_->setAccessibleName(text);
    bottom_->setVisible(!text.isEmpty());
}

QWidget* SupplierCheckMoneyListPage::row(int index)
{
    // The list asks for one widget per bill, but in the wide layout the widget at index 0 holds
    // the table with all loaded bills. With 40 bills loaded, rows 1 to 39 are bare widgets that
    // only keep the count right.
    if (wide_)
        return index == 0 ? desktopTable() : new QWidget;
    auto* cell = new SupplierCheckBillCell(list_->items.at(index));
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    const int side = WindowClass::of(this).sidePadding();
    // The first card gets a larger gap above and the last a larger one below; the others sit close
    // together. A single bill is both first and last and gets both.
    const Gap above = index == 0 ? Gap::item : Gap::tight;
    const Gap below = index + 1 == list_->items.size() ? Gap::section : Gap::tight;
    l->setContentsMargins(side, PageLayout::spacingOf(above, this), side, PageLayout::spacingOf(below, this));
    l->addWidget(cell);
    return holder;
}

QWidget* SupplierCheckMoneyListPage::desktopTable()
{
    // The order must match the cells filled in below, which are placed by column number.
    const QStringList headings = {L10n::text(u"行号"_s, u"行號"_s, u"Row"_s),
                                  L10n::text(u"单据类型"_s, u"單據類型"_s, u"Bill type"_s),
                                  L10n::text(u"当前余额"_s, u"目前餘額"_s, u"Current balance"_s),
                                  L10n::text(u"金额明细"_s, u"金額明細"_s, u"Amount details"_s),
                                  L10n::text(u"支付账户"_s, u"支付帳戶"_s, u"Payment account"_s),
                                  L10n::text(u"门店与备注"_s, u"門店與備註"_s, u"Store and remark"_s)};
    auto* table = new QTableWidget(int(list_->items.size()), int(headings.size()));
    table->setObjectName(u"supplier-check-detail-table"_s);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // The table gets its full height further down, so it has nothing to scroll vertically itself.
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Grows with the text size, so headings are not cut off: a scale of 1.5 gives 84 pixels.
    table->horizontalHeader()->setMinimumHeight(int(56 * UiText::scale()));
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < list_->items.size(); ++r) {
        const SupplierCheckModeal& bill = list_->items.at(r);
        QString storeCell = store(bill);
        if (!remark(bill).isEmpty())
            storeCell += u"\n"_s + remarkLine(bill);
        // Several labelled lines share a cell, separated by line breaks; the tallest cell then
        // decides the height of the row.
        const QStringList cells = {rowText(bill) + u"\n"_s + dateText(bill),
                                   bill.BILLTYPENAME(),
                                   currentBalance(bill),
                                   amounts(bill).join(u"\n"_s),
                                   paymentAccount(bill),
                                   storeCell};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Column 2 is the current balance. It is aligned right so that the ends of the amounts
            // line up from row to row.
            item->setTextAlignment(c == 2 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
            table->setItem(r, c, item);
        }
    }
    // Widths come first, because the height a wrapped text needs depends on the width of its
    // column. Both calls need the cells to be filled already.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The list scrolls; the table shows every loaded line at its full height.
    int height = table->horizontalHeader()->height() + 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    // Header, both frame edges and all rows, plus 2 spare pixels. A header of 56, a frame of 1 and
    // two rows of 100 give 56 + 2 + 200 + 2 = 260.
    table->setFixedHeight(height + 2);
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    const int side = WindowClass::of(this).sidePadding();
    l->setContentsMargins(side, PageLayout::spacingOf(Gap::item, this), side,
                          PageLayout::spacingOf(Gap::section, this));
    l->addWidget(table);
    return holder;
}

void SupplierCheckMoneyListPage::viewWillAppear()
{
    // The constructor does not call reload(), so the placeholder totals stay until the page
    // appears and this request is answered.
    reload();
}

void SupplierCheckMoneyListPage::reload()
{
    list_->reload();
}

QCoro::Task<PageResult<SupplierCheckModeal>> SupplierCheckMoneyListPage::fetch(int page)
{
    // The token is taken before the wait and handed back after it, before anything on the page is
    // changed. That ties the answer to the request it belongs to when a newer range has been asked
    // for meanwhile.
    const int token = gen_.begin(page);
    QPointer<SupplierCheckMoneyListPage> self = this;
    // The dates and the supplier are read before the wait begins, so picking another range later
    // does not alter a request already sent.
    const Json data = co_await StockRequests::sendSupplierRequest(
        StockRequests::kSupplierStatementCode,
        StockRequests::supplierStatementParams(page, begin_.toMSecsSinceEpoch(), end_.toMSecsSinceEpoch(),
                                               StockRequests::supplierIdOf(supplier_.values())));
    // The page may have been closed during the wait, so from here on members are reached only
    // through self. The error callback stays silent for this exception type, so leaving this way
    // shows no message.
    if (!self)
        throw StockOtherStale();
    self->gen_.accept(page, token);
    const JsonMap answer = J::map(data);
    const PageData envelope = PageData::from(answer);
    // When all bills are already loaded, a further page adds nothing. With a total of 40 and 40
    // loaded, the answer for page 3 is replaced by an empty result, and the totals and header stay
    // as they are.
    if (page > 1 && envelope.TotalNumber() == self->list_->items.size())
        co_return PageResult<SupplierCheckModeal>{};
    // The totals are stored first, because rebuildHeader() fills the tiles from them.
    self->totals_ = totalTexts(answer.value(u"TotalObj"_s));
    self->rebuildHeader();
    co_return PageResult<SupplierCheckModeal>::fromData(answer);
}

QCoro::Task<void> SupplierCheckMoneyListPage::pickDate()
{
    QPointer<SupplierCheckMoneyListPage> self = this;
    // A picker that has been set replaces the built-in dialog. Both start from the current range,
    // by date only.
    const auto picked = rangePicker ? co_await rangePicker(this, begin_.date(), end_.date())
                                    : co_await showDateRangeDialog(this, begin_.date(), end_.date());
    // Closing the dialog without a choice leaves the range, the header and the list untouched.
    if (!picked || !self)
        co_return;
    // Whole days: the end is sent as the first millisecond of the last chosen day.
    self->begin_ = QDateTime(picked->first.date(), QTime(0, 0));
    self->end_ = QDateTime(picked->second.date(), QTime(0, 0));
    // Only switches the wording of the range text, and is not reset while the page lives.
    self->picked_ = true;
    // Shows the new range at once, still above the old totals; fetch() builds the header again
    // when the matching totals arrive.
    self->rebuildHeader();
    self->reload();
}

void SupplierCheckMoneyListPage::changeEvent(QEvent* event)
{
    // A language change can arrive before setupContent() has finished, when the title, header and
    // bottom bar do not exist yet.
    if (event->type() == QEvent::LanguageChange && scaffold_) {
        scaffold_->setTitle(L10n::text(u"供应商对账详情"_s, u"供應商對帳詳情"_s, u"Supplier reconciliation details"_s));
        rebuildHeader();
        refreshBottom();
        // The rows hold finished texts in the old language. The loaded bills are still valid, so
        // the list is notified and not reloaded.
        list_->notify();
    }
    AppPage::changeEvent(event);
}

void SupplierCheckMoneyListPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    const bool wide = WindowClass::of(this).isWide();
    // Only crossing the boundary between narrow and wide matters, so resizing within one layout
    // does not rebuild the rows. The flag is updated before the notification because row() reads
    // it.
    if (wide != wide_) {
        wide_ = wide;
        list_->notify();
    }
}
