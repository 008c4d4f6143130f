// The supplier reconciliation: settlement chips, search and scan, cards or a table by width.

#include "features/stock/suppliers/supplier_check_money_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/report/report_row_shell.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_table_fit.h"
#include "features/reports/widgets/report_texts.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/suppliers/supplier_check_money_list_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Shows suppliers with their running accounts as cards in a narrow window and as a table in a wide
// one. Both views read one paged controller, so switching between them needs no new request.
// Search, scan and the settlement chips store their choice in filter_ or type_ and then reload;
// the controller calls fetch, which reads both fields. Each request takes a token from gen_, and
// errors of outdated requests are dropped in silence. A tapped card or table row ends in open,
// which pushes the statement of that supplier.
QStringList statusLabels()
{
    // The position in this list is the value sent as the type: chip 2 sets type_ to 2. Changing
    // the order changes which suppliers a chip asks for.
    return {L10n::text(u"全部"_s, u"全部"_s, u"All"_s), L10n::text(u"已结清"_s, u"已結清"_s, u"Settled"_s),
            L10n::text(u"欠款中"_s, u"欠款中"_s, u"Outstanding"_s),
            L10n::text(u"有结余"_s, u"有結餘"_s, u"Credit balance"_s)};
}

// The colon and the blank after it belong to the text, because the card appends the value
// directly. The table heading removes them through heading().
QString lastTimeLabel()
{
    return L10n::text(u"最近交易日期:"_s, u"最近交易日期:"_s, u"Last transaction: "_s);
}

QString codeLabel()
{
    return L10n::text(u"供应商编码:"_s, u"供應商編碼:"_s, u"Supplier code: "_s);
}

QString remarkWord()
{
    return L10n::text(u"备注"_s, u"備註"_s, u"Remark"_s);
}

// A card label as a table heading: without its colon and trailing blanks.
QString heading(QString label)
{
    // Trimming comes first so that the colon is the last character: "Last transaction: " becomes
    // "Last transaction:" and then "Last transaction".
    label = label.trimmed();
    // Translations may end in an ASCII or a full-width colon, so both are cut.
    while (label.endsWith(u':') || label.endsWith(u'：'))
        label.chop(1);
    return label.trimmed();
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString SupplierCheckMoneyCell::lastTimeText(const SupplierModel& supplier)
{
    if (supplier.LASTTIME().isNull())
        return L10n::text(u"无"_s, u"無"_s, u"None"_s);
    return reportsADateTimeStr(supplier.LASTTIME());
}

QStringList SupplierCheckMoneyCell::moneyLabels()
{
    // Entry i labels the field named by entry i of moneyKeys(). A label without a key would make
    // the card and the spoken text read past the end of the keys; a key without a label would give
    // the table a cell with no column.
    return {L10n::text(u"进货金额:"_s, u"進貨金額:"_s, u"Purchase amount: "_s),
            L10n::text(u"付款金额:"_s, u"付款金額:"_s, u"Payment amount: "_s),
            L10n::text(u"退货金额:"_s, u"退貨金額:"_s, u"Returned goods: "_s),
            L10n::text(u"退付金额:"_s, u"退付款額:"_s, u"Refund paid: "_s),
            L10n::text(u"期初余额:"_s, u"期初餘額:"_s, u"Opening balance: "_s),
            L10n::text(u"当前余额:"_s, u"目前餘額:"_s, u"Current balance: "_s)};
}

// The list is built on the first call and kept, so the returned reference stays valid for later
// callers.
const QStringList& SupplierCheckMoneyCell::moneyKeys()
{
    static const QStringList keys = {u"PURCHASEMONEY"_s,  u"PAYMONEY"_s,   u"RETURNGOODSMONEY"_s,
                                     u"RETURNPAYMONEY"_s, u"FIRSTMONEY"_s, u"CURRMONEY"_s};
    return keys;
}

QString SupplierCheckMoneyCell::spokenText(const SupplierModel& s)
{
    // The parts follow the order in which the card shows them. Each amount goes through the same
    // formatter as on the card, so the spoken and the visible figures agree.
    QStringList parts = {L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(s.raw(u"RN"_s)),
                         lastTimeLabel() + lastTimeText(s), s.NAME(), codeLabel() + s.CODE()};
    const QStringList labels = moneyLabels();
    for (int i = 0; i < labels.size(); ++i)
        parts.append(labels.at(i) + StockOtherFmt::f2(s.raw(moneyKeys().at(i))));
    if (!s.REMARK().isEmpty())
        parts.append(remarkWord() + u" "_s + s.REMARK());
    // Blank parts, such as a missing name, are dropped so that the joined text has no empty places
    // between commas. A missing code still leaves its label, which is not blank.
    parts.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
    return parts.join(u", "_s);
}

// The SpanText lambdas hold their own copy of the text, because the parameter s is gone once the
// constructor returns. They take colours and styles from the widget passed to them, not from
// values fixed here.
SupplierCheckMoneyCell::SupplierCheckMoneyCell(SupplierModel s, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"supplierCheckMoneyCell"_s);
    // The row number in the accent colour of the theme in force.
    auto* rowAccent = new SpanText(
        [text = L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(s.raw(u"RN"_s))](const QWidget* w) {
            TextStyle t;
            t.size = 14;
            t.color = AppTheme::of(w).scheme.primary;
            return QList<HiSpan>{{text, t, false}};
        },
        1);
    auto* last = new SpanText(
        [text = lastTimeLabel() + lastTimeText(s)](const QWidget* w) {
            TextStyle t = AppTheme::of(w).textTheme.bodySmall;
            t.color = ReportToneStyle::colorOf(w, ReportTone::light);
            return QList<HiSpan>{{text, t, false}};
        },
        2);
    last->setObjectName(u"supplierCheckLastTime"_s);
    auto* name = new SpanText(
        [text = s.NAME()](const QWidget* w) {
            TextStyle t = AppTheme::of(w).textTheme.titleMedium;
            t.weight = 600;
            t.color = AppTheme::of(w).scheme.onSurface;
            return QList<HiSpan>{{text, t, false}};
        },
        2);
    auto* code = new SpanText(
        [text = codeLabel() + s.CODE()](const QWidget* w) {
            TextStyle t;
            t.size = 14;
            t.color = ReportToneStyle::colorOf(w, ReportTone::light);
            return QList<HiSpan>{{text, t, false}};
        },
        2);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(PageLayout::spacingOf(Gap::item, this));
    grid->setVerticalSpacing(PageLayout::spacingOf(Gap::tight, this));
    const QStringList labels = moneyLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* money = new ReportsAText(labels.at(i) + StockOtherFmt::f2(s.raw(moneyKeys().at(i))),
                                       ReportToneStyle::of(14, ReportTone::money, 600));
        money->setObjectName(u"supplierCheckMoney"_s);
        // Two amounts per row: index 3 lands in row 1, column 1, and the six amounts fill rows 0
        // to 2.
        grid->addWidget(money, i / 2, i % 2);
    }
    // Equal stretch shares the spare width evenly, whatever the length of the amounts.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // An empty remark builds no label, and the column below receives a null widget in its place.
    QWidget* remark =
        s.REMARK().isEmpty() ? nullptr : new ReportsAText(s.REMARK(), ReportToneStyle::of(14, ReportTone::light));
    QWidget* body = PageLayout::column({new CardLine({.start = rowAccent, .end = last}), name, code, grid,
                                        PageLayout::part(remark, 0, Qt::AlignRight)},
                                       Gap::snug, Inset::card);
    // The callback is moved into the shell, so onTap must not be used after this line.
    auto* shell = new ReportRowShell({.child = body, .onTap = std::move(onTap), .card = true});
    // The spoken text goes on the shell because that is the widget that takes the tap.
    shell->setAccessibleName(spokenText(s));
    PageLayout::column({shell}, Gap::none, Inset::none, this);
}

// ---------------------------------------------------------------------------------------------

SupplierCheckMoneyPage::SupplierCheckMoneyPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"SupplierCheckMoneyPage"_s);
    // The error handler can run after the page is gone, so it tests this pointer instead of using
    // the page directly.
    QPointer<SupplierCheckMoneyPage> self = this;
    list_ = new PagedListController<SupplierModel>([this](int page) { return fetch(page); },
                                                   [self](std::exception_ptr error) {
                                                       // The exception is rethrown only to learn its type.
                                                       // A stale request returns without a word; every
                                                       // other error falls out of the empty catch to the
                                                       // message below.
                                                       try {
                                                           std::rethrow_exception(error);
                                                       } catch (const StockOtherStale&) {
                                                           return; // a newer request is on its way
                                                       } catch (...) {}
                                                       if (self)
                                                           Hud::message(PagedListNotifier::errorText(error));
                                                   });
    list_->setParent(this);
    // refreshFooter uses footer_, which setupContent creates, so the controller must not report a
    // change before the content is built.
    connect(list_, &PagedListNotifier::changed, this, [this] { refreshFooter(); });
    setupContent();
}

SupplierCheckMoneyPage::~SupplierCheckMoneyPage()
{
    // The controller is a child of the page and would be deleted only in the QObject destructor.
    // Disposing of it here happens while the page's own members still exist.
    list_->dispose();
}

QStringList SupplierCheckMoneyPage::tableRow(const SupplierModel& s)
{
    // The cells must keep the order of the columns in setupContent: four leading cells, six
    // amounts and the remark, eleven in all.
    QStringList cells = {Fmt::zi(s.raw(u"RN"_s)), SupplierCheckMoneyCell::lastTimeText(s), s.NAME(), s.CODE()};
    for (const QString& key : SupplierCheckMoneyCell::moneyKeys())
        cells.append(StockOtherFmt::f2(s.raw(key)));
    cells.append(s.REMARK());
    return cells;
}

void SupplierCheckMoneyPage::setupContent()
{
    auto* header = new QWidget;
    header->setObjectName(u"supplier-check-header"_s);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::AlternateBase);
    // The search callback needs "this->", because inside this initializer the plain name search
    // already means the local variable and not the method.
    auto* search = new LegacySearchBar(
        {.hint = L10n::text(u"供应商名称、编码"_s, u"供應商名稱、編碼"_s, u"Supplier name or code"_s),
         .onSearch = [this](const QString& text) { this->search(text); },
         .onScan = [this] { scan(); },
         .initialText = filter_});
    search->setObjectName(u"supplier-check-search"_s);
    auto* chipBox = new QWidget;
    const int chipGap = PageLayout::spacingOf(Gap::item, this);
    auto* chips = new FlowLayout(chipBox, chipGap, chipGap);
    // The chips line up with the rows' text; the header's own gaps are above and below them.
    QMargins chipsInset = PageLayout::marginsOf(Inset::row, this);
    chipsInset.setTop(0);
    chipsInset.setBottom(0);
    chips->setContentsMargins(chipsInset);
    const QStringList labels = statusLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new FilterChip(labels.at(i));
        chip->setObjectName(u"supplier-check-type-"_s + QString::number(i));
        // At the start type_ is 0, so the first chip, which stands for all suppliers, is checked.
        chip->setChecked(i == type_);
        // The chip shows the page's type, not its own toggling.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { selectType(i); });
        chips->addWidget(chip);
        chips_.append(chip);
    }
    // The empty last part makes the column put its item gap below the chips too.
    PageLayout::column({search, chipBox, PageLayout::space(Gap::none)}, Gap::item, Inset::none, header);

    cards_ = new PagedListView(list_, [this](int index) -> QWidget* {
        // The record is copied, so a tap opens the supplier the card shows even if the list has
        // been reloaded since.
        const SupplierModel s = list_->items.at(index);
        QPointer<SupplierCheckMoneyPage> self = this;
        auto* cell = new SupplierCheckMoneyCell(s, [self, s] {
            if (self)
                self->open(s);
        });
        cell->setObjectName(u"supplier-check-cell-"_s + QString::number(index));
        // The margins sit on an outer widget, which keeps the space between cards outside the
        // tappable shell.
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        const int side = WindowClass::of(this).sidePadding();
        const int gap = PageLayout::spacingOf(Gap::tight, this);
        l->setContentsMargins(side, gap, side, gap);
        l->addWidget(cell);
        return holder;
    });
    cards_->setObjectName(u"supplier-check-cards"_s);

    // These columns pair by position with the cells of tableRow(); a column added, removed or
    // moved here needs the same change there.
    QList<PagedTableColumn> columns;
    const QStringList money = SupplierCheckMoneyCell::moneyLabels();
    columns.append({L10n::text(u"行号"_s, u"行號"_s, u"Row"_s), 64});
    columns.append({heading(lastTimeLabel()), 170});
    columns.append({L10n::text(u"供应商名称"_s, u"供應商名稱"_s, u"Supplier name"_s)});
    columns.append({heading(codeLabel()), 120});
    for (const QString& m : money)
        columns.append({heading(m), 0, Qt::AlignRight | Qt::AlignVCenter});
    columns.append({remarkWord()});
    table_ = PagedDataTable::of<SupplierModel>(list_, columns, [](const SupplierModel& s, int) { return tableRow(s); });
    table_->setObjectName(u"supplier-check-table"_s);
    // The remark is the last of eleven columns, so the index passed here is 10.
    fitReportTableColumns(table_->table(), {int(columns.size()) - 1});
    connect(table_->table(), &QTableWidget::cellClicked, this, [this](int row, int) {
        // A click carries only a row number, so it is checked against the records held at that
        // moment before one is read.
        if (row >= 0 && row < list_->items.size())
            open(list_->items.at(row));
    });
    bindPagedListRefresh(this, list_);

    body_ = new QStackedWidget;
    body_->addWidget(cards_);
    body_->addWidget(table_);

    footer_ = new QLabel;
    footer_->setObjectName(u"supplier-check-footer"_s);
    footer_->setAlignment(Qt::AlignCenter);
    footer_->setAutoFillBackground(true);
    footer_->setBackgroundRole(QPalette::AlternateBase);
    footer_->setContentsMargins(PageLayout::inset(Gap::item, Gap::item, this));
    footer_->hide();

    // Only the body has stretch: it takes the free height, and the footer keeps its own.
    QWidget* content = PageLayout::column({PageLayout::part(body_, 1), footer_});

    NavScaffoldOptions o;
    o.title = L10n::text(u"供应商对账"_s, u"供應商對帳"_s, u"Supplier reconciliation"_s);
    o.body = content;
    o.header = header;
    NavScaffold::mount(this, o);
    // This must stay last, since it uses the stack, both views and the footer.
    placeBody();
}

bool SupplierCheckMoneyPage::showsTable() const
{
    // The answer comes from the view on display, not from the window width, so it is right only
    // after placeBody has run.
    return body_->currentWidget() == table_;
}

void SupplierCheckMoneyPage::placeBody()
{
    const bool wide = WindowClass::of(this).isWide();
    body_->setCurrentWidget(wide ? static_cast<QWidget*>(table_) : cards_);
    // The footer depends on which view is current, so it is refreshed after the switch.
    refreshFooter();
}

void SupplierCheckMoneyPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeBody();
}

void SupplierCheckMoneyPage::refreshFooter()
{
    // Before the first page has arrived there is no page data; the text is then empty and the
    // footer stays hidden.
    const QString text = list_->pageData() ? list_->pageData()->label() : QString();
    footer_->setText(text);
    UiText::apply(footer_, AppTheme::of(this), AppTheme::of(this).textTheme.bodySmall,
                  AppTheme::of(this).scheme.onSurface);
    // The footer belongs to the cards: it is hidden with the table even when there is a text.
    footer_->setVisible(!showsTable() && !text.isEmpty());
}

QCoro::Task<PageResult<SupplierModel>> SupplierCheckMoneyPage::fetch(int page)
{
    // The token is taken before the wait, so that it marks this request and not one begun later.
    const int token = gen_.begin(page);
    QPointer<SupplierCheckMoneyPage> self = this;
    // filter_ and type_ are read here, before the wait; changing them afterwards affects only
    // later requests.
    const Json data = co_await StockRequests::sendSupplierRequest(
        StockRequests::kSupplierCheckCode, StockRequests::supplierCheckParams(page, filter_, type_));
    // The page may have been closed during the wait. Throwing the stale error ends the request
    // without a message, and from here on members are reached through self.
    if (!self)
        throw StockOtherStale();
    self->gen_.accept(page, token);
    // With 40 suppliers in total and 40 already held, a request for page 3 gives an empty result.
    // Page 1 is exempt, so a reload still returns its records when the total equals the number
    // held.
    const PageData envelope = PageData::from(data);
    // Everything is loaded already: the list ends here.
    if (page > 1 && envelope.TotalNumber() == self->list_->items.size())
        co_return PageResult<SupplierModel>{};
    co_return PageResult<SupplierModel>::fromData(data);
}

void SupplierCheckMoneyPage::viewWillAppear()
{
    // The constructor asks for no data itself; the list is loaded here, and again at each later
    // appearance.
    reload();
}

void SupplierCheckMoneyPage::reload()
{
    list_->reload();
}

void SupplierCheckMoneyPage::search(const QString& text)
{
    // The text must be stored before the reload, because fetch reads it. The chosen settlement
    // type stays in force.
    filter_ = text;
    reload();
}

void SupplierCheckMoneyPage::scan()
{
    launchDetached([self = QPointer<SupplierCheckMoneyPage>(this)]() -> QCoro::Task<void> {
        // This is a copy, so replacing the static reader during a scan does not affect the one
        // already running.
        auto read =
            scanner ? scanner : std::function<QCoro::Task<std::optional<QString>>(QWidget*)>(&Scanner::scanBarCode);
        const std::optional<QString> code = co_await read(self);
        // A scan without a result leaves the filter and the list as they were.
        if (!self || !code)
            co_return;
        // The field keeps what the user typed; the list follows the code.
        self->filter_ = *code;
        self->reload();
    });
}

void SupplierCheckMoneyPage::selectType(int type)
{
    // The chips are set before the early return, because a click may have toggled the chip itself.
    // Clicking chip 2 while type_ is 2 checks it again and sends no request. setChecked does not
    // emit clicked, so this cannot call itself.
    for (int i = 0; i < chips_.size(); ++i)
        chips_.at(i)->setChecked(i == (type == type_ ? type_ : type));
    if (type == type_)
        return;
    type_ = type;
    reload();
}

void SupplierCheckMoneyPage::open(const SupplierModel& supplier)
{
    AppNavigator::push(new SupplierCheckMoneyListPage(supplier), this);
}
