/*
 * Shows the shop's expenses on the shared report page, as cards or, on wide windows, as a table.
 * options() gathers the callbacks: the request for a query, the row parser, the card and table
 * builders, the filter and the tap that opens the editor. The table view is kept per tab, and each
 * build only renews its summary and tap handler. Adding starts from the top button on wide windows
 * and from a bottom bar on others, and both lead to openAdd().
 */
#include "features/expense/shop_money_out_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_simple_page.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/list/paged_table.h"
#include "core/utils/a11y_format.h"
#include "features/account/account_expense.h"
#include "features/account/account_requests.h"
#include "features/expense/add_shop_money_out_page.h"
#include "features/expense/edit_shop_money_out_page.h"
#include "features/expense/expense_requests.h"
#include "features/expense/shop_money_out_filter_page.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_table_fit.h"
#include "features/reports/widgets/report_texts.h"
#include "features/reports/widgets/report_tone.h"
#include "features/reports/widgets/report_top_button.h"
#include "shared/models/bill_models.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The place of the amount in both columnTitles() and the table's cell list, counted from 0: row,
// time, item, amount. Moving the column in either means changing this too, or the wrong cell is
// aligned right and coloured.
const int kMoneyColumn = 3;

QString addLabel()
{
    return L10n::text(u"添加一笔店铺支出"_s, u"新增一筆店鋪支出"_s, u"Add a shop expense"_s);
}

// The lead-in texts shared by the cards and the table cells. The trailing space or colon is part
// of each, and columnTitles() strips it to get the headings.
struct Prefixes
{
    QString row, time, op, handler, remark;
};

// Filled by position in the order row, time, op, handler, remark. All five are strings, so a swap
// would go unnoticed by the compiler.
Prefixes prefixes()
{
    return {L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s),
            L10n::text(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s),
            L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s),
            L10n::text(u"经手人:"_s, u"經手人:"_s, u"Handled by: "_s), L10n::text(u"备注:"_s, u"備註:"_s, u"Note: "_s)};
}

QWidget* text(const QString& t, double size, ReportTone tone = ReportTone::dark, int weight = 400)
{
    auto* label = new ReportsAText(t, ReportToneStyle::of(size, tone, weight));
    return label;
}

// Shows the same nine values as a table row, so a field added here also needs a title in
// columnTitles() and a cell in ExpenseWide.
QWidget* card(const ReportRowCtx& ctx)
{
    const ShopMoneyOutModel row = ctx.rowAs<ShopMoneyOutModel>();
    const Prefixes p = prefixes();
    const S& s = L10n::current();
    auto* number = text(p.row + QString::number(row.RN()), 12, ReportTone::light);
    number->setObjectName(u"shop-money-out-rn"_s);
    auto* line1 = new CardLine({.start = number, .end = text(p.time + row.DATESTR(), 12, ReportTone::light)});
    auto* money = text(AccountExpense::yuan(row.EXPENDMONEY()), 16, ReportTone::money, 600);
    money->setObjectName(u"shop-money-out-money"_s);
    // Screen readers get the amount from its own formatter instead of the text drawn on the card.
    money->setAccessibleName(A11yFormat::money(row.EXPENDMONEY(), s));
    auto* line2 = new CardLine({.start = text(row.ITEMNAME(), 16, ReportTone::dark, 600), .end = money});
    auto* line3 = new CardLine(
        {.start = text(row.SHOPNAME(), 14, ReportTone::light), .end = text(row.PAYTYPENAME(), 14, ReportTone::light)});
    auto* line4 = new CardLine({.start = text(p.op + row.USERNAME(), 14, ReportTone::dark, 600),
                                .end = text(p.handler + row.EMPNAME(), 14, ReportTone::dark, 600)});
    // The line stands even without a remark.
    auto* remark = text(p.remark + row.REMARK(), 14);
    remark->setObjectName(u"shop-money-out-remark"_s);
    auto* box = new QWidget;
    box->setLayout(PageLayout::columnLayout({line1, line2, line3, line4, remark}, Gap::tight, Inset::card));
    box->setObjectName(u"shop-money-out-row"_s);
    return box;
}

// The wide body of one tab, kept across the tab's answers: a further page adds its rows to the
// table instead of building a thousand rows again. The table's own summary is the tab's paging label.
class ExpenseWide : public QWidget
{
public:
    explicit ExpenseWide(ReportTab* tab) : tab_(tab)
    {
        setObjectName(u"shop-money-out-wide"_s);
        // The prefixes are copied into the cell callback, so the view keeps the language it was
        // built in.
        const Prefixes p = prefixes();
        titles_ = ShopMoneyOutPage::columnTitles();
        QList<PagedTableColumn> columns;
        for (int c = 0; c < titles_.size(); ++c)
            columns << PagedTableColumn{.title = titles_.at(c),
                                        // The time reads on one line: "操作时间 2026-12-16 09:20:00".
                                        .width = c == 1 ? 250 : 0,
                                        .alignment =
                                            (c == kMoneyColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter};
        // The table's callback can be asked for a row after the tab has gone, and the guarded
        // pointer then reads as null.
        QPointer<ReportTab> guard = tab;
        table_ = new PagedDataTable(tab->list(), columns, [guard, p](int i) {
            // A row that is out of range or null gives no cells at all, rather than reading past
            // the loaded rows.
            if (!guard || i >= guard->rows().size() || !guard->rows().at(i))
                return QStringList();
            const ShopMoneyOutModel r(guard->rows().at(i)->values());
            return QStringList{p.row + QString::number(r.RN()),
                               p.time + r.DATESTR(),
                               r.ITEMNAME(),
                               AccountExpense::yuan(r.EXPENDMONEY()),
                               r.SHOPNAME(),
                               r.PAYTYPENAME(),
                               p.op + r.USERNAME(),
                               p.handler + r.EMPNAME(),
                               p.remark + r.REMARK()};
        });
        table_->setObjectName(u"shop-money-out-table"_s);
        // Sized to the texts and scrolled sideways: shared widths cut the shop and operator names.
        fitReportTableColumns(table_->table());
        // Rows are styled one by one as the table builds them, so a further page doesn't need a
        // pass over the whole table.
        table_->setRowDecorator([this](QTableWidget*, int r) { decorate(r); });
        // The table's row number serves directly as the index into the tab's rows. It is checked
        // against the current count, since the rows may have changed since the table was filled,
        // and tap_ is empty until the first refresh().
        connect(table_->table(), &QTableWidget::cellClicked, this, [this](int r, int) {
            if (!tab_ || !tap_ || r < 0 || r >= tab_->rows().size())
                return;
            tap_(ReportRowCtx{tab_->rows().at(r), r, tab_});
        });
        // Stays empty until refresh() puts the summary in, and takes no line when there is none.
        sumBox_ = PageLayout::columnLayout({});
        PageLayout::column({sumBox_, PageLayout::part(table_, 1)}, Gap::none, Inset::none, this);
    }

    // The summary of the tab's last answer and the tap of the framework's latest build.
    void refresh(ReportChartOptions::RowTap tap)
    {
        tap_ = std::move(tap);
        // takeAt() hands over only the layout item. The widget stays a child of the view, so it is
        // deleted separately, or the old summary would remain on screen under the new one.
        while (QLayoutItem* item = sumBox_->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        // No tab, no answer yet or an empty "SumText" all end in an empty string, and then no line
        // is added.
        const QString sum = tab_ && tab_->response() ? J::str(tab_->response()->value(u"SumText"_s)) : QString();
        if (!sum.isEmpty()) {
            QWidget* line = PageLayout::row({new ReportsAText(sum, ReportToneStyle::of(16, ReportTone::dark))},
                                            Gap::none, Inset::row);
            line->setObjectName(u"shop-money-out-sum"_s);
            sumBox_->addWidget(line);
        }
    }

private:
    // The amount in the red role, and an empty cell read as its column: on each row as it is built.
    void decorate(int r)
    {
        QTableWidget* grid = table_ ? table_->table() : nullptr;
        if (!grid || !tab_)
            return;
        const S& s = L10n::current();
        const QColor red = ReportToneStyle::colorOf(grid, ReportTone::money);
        const QList<ReportRow>& rows = tab_->rows();
        // The mark on the money cell tells whether the row was already treated. A fresh cell has
        // no such value, which reads as false, so the row is styled once and a repeated call
        // returns at once.
        QTableWidgetItem* money = grid->item(r, kMoneyColumn);
        if (!money || money->data(kDecorated).toBool())
            return;
        money->setData(kDecorated, true);
        QFont f = money->font();
        f.setWeight(QFont::DemiBold);
        money->setFont(f);
        money->setForeground(red);
        // Read from the row's model, not from the cell, whose text is already formatted for
        // display.
        if (r < rows.size() && rows.at(r))
            money->setData(Qt::AccessibleTextRole,
                           A11yFormat::money(ShopMoneyOutModel(rows.at(r)->values()).EXPENDMONEY(), s));
        // Cells with a prefix are never empty, as even a missing remark leaves its lead-in text.
        // This therefore concerns columns without one, such as the item and the shop.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c); item && item->text().isEmpty())
                item->setData(Qt::AccessibleTextRole, titles_.value(c));
    }

    // Lies in the range Qt leaves to applications. It must differ from any other role set on these
    // cells.
    static constexpr int kDecorated = Qt::UserRole + 1;
    QPointer<ReportTab> tab_;
    ReportChartOptions::RowTap tap_;
    QStringList titles_;
    PagedDataTable* table_ = nullptr;
    QBoxLayout* sumBox_ = nullptr;
};

QWidget* wide(ReportTab* tab, const ReportChartOptions::RowTap& onTap)
{
    // Keyed by the tab's address, with guarded values: a view deleted along with its parent reads
    // as null and is built again on the next call.
    static QHash<const ReportTab*, QPointer<ExpenseWide>> kept;
    // Looking up a new tab inserts a null entry. The reference points into the hash, so nothing
    // may be inserted into kept while it is in use.
    QPointer<ExpenseWide>& view = kept[tab];
    if (!view) {
        view = new ExpenseWide(tab);
        // The entry must go with its tab: a later tab could be created at the same address and
        // would be given the old one's view. After a rebuilt view the removal runs twice, and the
        // second finds nothing.
        QObject::connect(tab, &QObject::destroyed, [tab] { kept.remove(tab); });
    }
    view->refresh(onTap);
    // The framework keeps a view it is handed again in its place.
    return view;
}

// The current query is not passed on to the filter page, so earlier choices are not filled in
// again.
QCoro::Task<std::optional<ReportOtherResult>> openFilter(QWidget* context, const ReportQuery&)
{
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new ShopMoneyOutFilterPage, PresentKind::side, true, context);
    const PageResultValue value = co_await std::move(shown);
    // Closed without confirming: no result is returned, as opposed to a result with empty IDs,
    // which asks for all items and payment methods.
    if (!value.canConvert<ShopMoneyOutFilterResult>())
        co_return std::nullopt;
    const auto r = value.value<ShopMoneyOutFilterResult>();
    // The shop is the signed-in one, as the filter has no choice of shop. The two IDs travel in
    // the extra map, under keys that the request side has to know by the same spelling.
    co_return ReportOtherResult{r.beginDate, r.endDate, AccountRequests::loginShopId(),
                                JsonMap{{u"itemID"_s, r.itemID}, {u"payTypeID"_s, r.payTypeID}}};
}

// The bottom add bar of narrow windows; on wide ones the top button adds instead.
class AddBarSlot : public QWidget
{
public:
    AddBarSlot()
    {
        bar_ = BottomButtonBar::single(
            addLabel(),
            [self = QPointer<QWidget>(this)]() -> QCoro::Task<void> {
                if (self)
                    ShopMoneyOutPage::openAdd(self);
                // openAdd() returns at once and is no coroutine; the co_return is what makes this
                // lambda one, as the bar's task type requires.
                co_return;
            },
            QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
        bar_->setObjectName(u"shop-money-out-add-bar"_s);
        PageLayout::column({bar_}, Gap::none, Inset::none, this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    // Before it is shown, the slot may not stand in its final window, so the width class is read
    // again here.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        place();
    }

private:
    // Only the bar is hidden, not the slot: the slot keeps getting resize events and can bring the
    // bar back when the window narrows.
    void place() { bar_->setVisible(!WindowClass::of(this).isWide()); }
    BottomButtonBar* bar_ = nullptr;
};

} // namespace

// The button has to be in the options before the base is constructed and also be kept in top_.
// Delegating gives both the same pointer.
ShopMoneyOutPage::ShopMoneyOutPage(QWidget* parent) : ShopMoneyOutPage(parent, new ReportTopButton({}, addLabel())) {}

ShopMoneyOutPage::ShopMoneyOutPage(QWidget* parent, ReportTopButton* top)
    : ReportChartPage(options(top), parent), top_(top)
{
    setObjectName(u"ShopMoneyOutPage"_s);
    top_->setObjectName(u"shop-money-out-add"_s);
    connect(top_, &QToolButton::clicked, this, [this] { openAdd(this); });
    placeActions();
}

// Derives the headings from the cell prefixes: "Operator: " loses its colon and space and becomes
// "Operator", and "Row 0" loses the space and zero and becomes "Row". The order must match the
// cell list in ExpenseWide.
QStringList ShopMoneyOutPage::columnTitles()
{
    const Prefixes p = prefixes();
    // Matches the ASCII and the full-width colon, and only at the end, so a colon inside a text
    // would stay.
    const QRegularExpression colon(u"[:：]\\s*$"_s);
    QString row = L10n::text(u"行号 0"_s, u"行號 0"_s, u"Row 0"_s);
    row.remove(QRegularExpression(u"\\s*0$"_s));
    QString op = p.op, handler = p.handler, remark = p.remark;
    op.remove(colon);
    handler.remove(colon);
    remark.remove(colon);
    return {row,
            p.time.trimmed(),
            L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense item"_s),
            L10n::text(u"支出金额"_s, u"支出金額"_s, u"Expense amount"_s),
            L10n::text(u"支出门店"_s, u"支出門店"_s, u"Store"_s),
            L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
            op,
            handler,
            remark};
}

// The one way in for both add controls. The page is opened without waiting for its result.
void ShopMoneyOutPage::openAdd(QWidget* context)
{
    AppNavigator::pushAdaptive(new AddShopMoneyOutPage, PresentKind::dialog, true, context);
}

// Called while the base is still to be constructed, so it works from its argument and must not
// touch members of the page.
ReportChartOptions ShopMoneyOutPage::options(ReportTopButton* top)
{
    ReportChartOptions o;
    o.title = L10n::text(u"店铺支出"_s, u"店鋪支出"_s, u"Shop expense"_s);
    // The signed-in shop is looked up for each request, not once when the options are built.
    o.request = [](const ReportQuery& query) {
        return ReportRequest{ExpenseRequests::kListCode,
                             ExpenseRequests::listParams(query, AccountRequests::loginShopId())};
    };
    o.parseRow = ReportChartOptions::rowsAs<ShopMoneyOutModel>();
    o.rowBuilder = &card;
    o.paged = true;
    o.headerBuilder = [](ReportTab* tab) -> QWidget* { return new ReportSumHeader(tab); };
    o.topGap = 5;
    o.wideBuilder = &wide;
    o.openOther = &openFilter;
    o.onRowTap = [](QWidget* context, const ReportRowCtx& ctx) {
        AppNavigator::pushAdaptive(new EditShopMoneyOutPage(ctx.rowAs<ShopMoneyOutModel>()), PresentKind::dialog, true,
                                   context);
    };
    o.topButton = top;
    // The summary place carries the add bar here, while the wide view draws its sum itself.
    o.summaryBuilder = [](ReportTab*) -> QWidget* { return new AddBarSlot; };
    o.reloadOnAppear = false;
    return o;
}

// The opposite condition to AddBarSlot::place(). Changing one without the other would leave a
// window with two add controls or with none.
void ShopMoneyOutPage::placeActions()
{
    if (top_)
        top_->setVisible(WindowClass::of(this).isWide());
}

void ShopMoneyOutPage::resizeEvent(QResizeEvent* event)
{
    ReportChartPage::resizeEvent(event);
    placeActions();
}

void ShopMoneyOutPage::showEvent(QShowEvent* event)
{
    // A page can be shown in a window of another width without a resize of its own, so the button
    // is placed here as well.
    ReportChartPage::showEvent(event);
    placeActions();
}
