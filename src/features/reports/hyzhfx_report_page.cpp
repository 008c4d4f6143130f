/*
 * Sets up a chart page through options(): the free functions here supply its header, customer
 * rows, wide layout and tap action, and the base page calls them with the current ReportTab.
 * HYZHFXHeaderData::from() turns the raw answer into chart slices and ready-made texts, so
 * header() only lays them out. Both layouts share that header and the same customer naming and
 * profit rules. A tapped customer opens a list of bills, and a tapped bill goes on through
 * drillEntry() to the matching bill page.
 */
#include "features/reports/hyzhfx_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_simple_page.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QGridLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// A row whose VIPID is the text "-1" shows its name alone; the others show name and code together.
// customerCell() tests the same value to leave out the code highlight, so the two must change
// together.
QString customerName(const HYZHFXReportModel& r)
{
    return r.VIPID() == u"-1"_s ? r.VIPNAME() : reportsANameCode(r.VIPNAME(), r.VIPCODE());
}

// A profit with a '*' in it, such as "***", is a masked text and not a number, so it is passed on
// unchanged; money() sees only the rest.
QString profitOf(const HYZHFXReportModel& r)
{
    const QString sent = r.GROSSPROFIT();
    return sent.contains(u'*') ? sent : money(Json(sent));
}

QWidget* title(const QString& text)
{
    auto* t = new ReportsAText(text, ReportToneStyle::of(14, ReportTone::dark, 700));
    return t;
}

// The share donut with its legend and the member and guest comparison.
QWidget* header(ReportTab* tab, bool wide)
{
    const S& s = L10n::current();
    // Works before the first answer too: from() then returns placeholders of the same shape.
    const HYZHFXHeaderData d = HYZHFXHeaderData::from(tab->response());
    auto* donut = new ReportDonutChart(d.slices, 100);
    donut->setObjectName(u"hyzhfx-donut"_s);
    auto* legend = new ReportPieLegend(d.slices, 200);
    // The stretches on both sides keep donut and legend centred as a pair when wide; when narrow
    // they are stacked and centred one by one.
    QWidget* chart = wide
        ? PageLayout::row({PageLayout::stretch(), donut, legend, PageLayout::stretch()}, PageLayout::Gap::section)
        : PageLayout::column(
            {PageLayout::part(donut, 0, Qt::AlignHCenter), PageLayout::part(legend, 0, Qt::AlignHCenter)},
            PageLayout::Gap::item);
    auto* table = new QWidget;
    table->setObjectName(u"hyzhfx-compare"_s);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(QMargins());
    grid->setVerticalSpacing(PageLayout::spacingOf(PageLayout::Gap::item, table));
    const auto head = ReportToneStyle::of(13, ReportTone::light, 700);
    const auto body = ReportToneStyle::of(13, ReportTone::dark);
    grid->addWidget(new ReportsAText(s.pick(u"项目"_s, u"項目"_s, u"Category"_s), head), 0, 0, Qt::AlignLeft);
    for (int c = 0; c < 2; ++c) {
        auto* t = new ReportsAText(d.columnTitles.value(c), head);
        grid->addWidget(t, 0, c + 1, Qt::AlignRight);
    }
    // The order must match the order in which from() fills its rows, since the two are joined by
    // index alone.
    const QStringList rowTitles{s.pick(u"销售数量"_s, u"銷售數量"_s, u"Sales quantity"_s),
                                s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales amount"_s),
                                s.pick(u"销售单据"_s, u"銷售單據"_s, u"Sales bills"_s),
                                s.pick(u"销售毛利"_s, u"銷售毛利"_s, u"Gross profit"_s)};
    // at(r) relies on from() delivering exactly four rows, which it does with or without an
    // answer. Grid row 0 holds the titles, so data row r lands in r + 1.
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new ReportsAText(rowTitles.at(r), body), r + 1, 0, Qt::AlignLeft);
        for (int c = 0; c < 2; ++c) {
            auto* v = new ReportsAText(d.rows.at(r).value(c), body);
            v->setObjectName(u"hyzhfx-compare-value"_s);
            grid->addWidget(v, r + 1, c + 1, Qt::AlignRight);
        }
    }
    // The shares add up to 335, so the label column takes 135/335, about 40 percent, of the spare
    // width and the two value columns split the rest evenly.
    grid->setColumnStretch(0, 135);
    grid->setColumnStretch(1, 100);
    grid->setColumnStretch(2, 100);
    auto* card = new ReportsBChartCard(
        s.pick(u"消费占比"_s, u"消費佔比"_s, u"Customer spending share"_s),
        PageLayout::column({chart, PageLayout::space(PageLayout::Gap::section),
                            title(s.pick(u"会员消费对比"_s, u"會員消費比較"_s, u"Member and guest comparison"_s)),
                            table, PageLayout::stretch()},
                           PageLayout::Gap::item));
    card->setObjectName(u"hyzhfx-header"_s);
    // The wide body puts the customer title and the page label on its own details card, so only
    // the narrow header adds them below.
    if (wide)
        return card;
    auto* box = PageLayout::column({card, title(s.pick(u"客户明细"_s, u"客戶明細"_s, u"Customer details"_s))},
                                   PageLayout::Gap::section, PageLayout::Inset::row);
    // The page label normally hangs under the last customer row; with no rows there is none to
    // carry it, so the header does.
    if (tab->rows().isEmpty())
        box->layout()->addWidget(ReportPageKit::pageLabel(tab));
    return box;
}

void openCustomer(QWidget* context, const ReportRowCtx& ctx)
{
    const HYZHFXReportModel r = ctx.rowAs<HYZHFXReportModel>();
    // A row without a VIPID is kept apart from one whose VIPID is empty: the request gets nullopt
    // for the first and a text for the second.
    const std::optional<QString> vipId = reportsBHas(r, u"VIPID"_s) ? std::optional<QString>(r.VIPID()) : std::nullopt;
    // Copied at the tap, so the bill list keeps asking with the query its customer row came from.
    const ReportQuery query = ctx.query();
    // Guarded because the bill page holds on to it and may still be open when the tab is gone.
    QPointer<ReportTab> tab = ctx.tab;
    auto* page = new ReportSimplePage(
        L10n::text(u"客户消费分析"_s, u"客戶消費分析"_s, u"Customer spending analysis"_s),
        [query, vipId] { return ReportsRequests::customerBills(query, vipId); },
        [tab](ReportSimplePage* from, const ReportModel& bill) {
            // A bill whose type cannot be read has no entry, and tapping it does nothing.
            if (const std::optional<int> entry = HYZHFXReportPage::drillEntry(bill.BILLTYPE()))
                ReportPageKit::openBill(from, tab, bill.BILLID(), *entry);
        });
    // The tap handler is an ordinary function and cannot wait for the push, so the wait runs in a
    // detached task, with the context guarded in case it is deleted.
    launchDetached([page, context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
        co_await AppNavigator::push(page, context);
    });
}

QWidget* customerCell(const ReportRowCtx& ctx)
{
    const HYZHFXReportModel r = ctx.rowAs<HYZHFXReportModel>();
    const S& s = L10n::current();
    const QString sep = u":"_s;
    auto* name = new ReportsHiText({.text = customerName(r),
                                    .highlight = r.VIPID() == u"-1"_s ? std::nullopt : std::optional(r.VIPCODE()),
                                    .style = ReportToneStyle::of(14, ReportTone::dark, 700),
                                    .tone = ReportTone::money});
    auto* l1 = new CardLine({.start = name,
                             .end = ReportPageKit::pair(s.pick(u"数量"_s, u"數量"_s, u"Quantity"_s) + sep,
                                                        Fmt::shownG(r.raw(u"DETAILQTY"_s)))});
    const QString profitLabel = s.pick(u"毛利"_s, u"毛利"_s, u"Gross profit"_s) + sep;
    // profitOf() would return a masked profit unchanged as well; the split is about the widget,
    // giving masked text a plain dark line and a real amount the same pair as the other figures.
    QWidget* profit = r.GROSSPROFIT().contains(u'*') ? static_cast<QWidget*>(
                          new ReportsAText(profitLabel + r.GROSSPROFIT(), ReportToneStyle::of(14, ReportTone::dark)))
                                                     : ReportPageKit::pair(profitLabel, profitOf(r));
    auto* l2 = new CardLine(
        {.start = ReportPageKit::pair(s.pick(u"金额"_s, u"金額"_s, u"Amount"_s) + sep, money(r.raw(u"SALEMONEY"_s))),
         .end = profit});
    auto* lines = new ReportsAImageLines(
        {.image = ReportImage::url(r.IMAGEURL(), u"g头像"_s, 50), .imageSize = 50, .top = l1, .bottom = l2});
    auto* cell = PageLayout::column({lines}, PageLayout::Gap::none, PageLayout::Inset::card);
    cell->setObjectName(u"hyzhfx-row"_s);
    // Only the last row carries the page label: with 20 rows that is index 19, as 19 + 1 equals
    // 20. The other rows are returned bare.
    if (ctx.index + 1 != ctx.tab->rows().size())
        return cell;
    return PageLayout::column({cell, ReportPageKit::pageLabel(ctx.tab)}, PageLayout::Gap::item);
}

QWidget* hyzhfxWideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
{
    const S& s = L10n::current();
    const QStringList titles{s.pick(u"客户"_s, u"客戶"_s, u"Customer"_s), s.pick(u"数量"_s, u"數量"_s, u"Quantity"_s),
                             s.pick(u"金额"_s, u"金額"_s, u"Amount"_s),
                             s.pick(u"销售毛利"_s, u"銷售毛利"_s, u"Gross profit"_s)};
    ReportPageKit::WideTable spec;
    // Each column picks its own text out of tableCells() by index, so the titles must stay in the
    // order of that list. value(c) yields an empty text if the list is ever shorter.
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& r) { return HYZHFXReportPage::tableCells(r).value(c); }, c > 0};
    // The tap action is handed in by the caller, so this function does not choose what a row
    // opens.
    spec.onRow = tap;
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    auto* details = new ReportsBChartCard(
        s.pick(u"客户明细"_s, u"客戶明細"_s, u"Customer details"_s),
        PageLayout::column({PageLayout::part(table, 1), ReportPageKit::pageLabel(tab)}, PageLayout::Gap::card));
    details->setObjectName(u"hyzhfx-details"_s);
    // Header and details share the width 2 to 3, that is 40 and 60 percent before the gap.
    QWidget* row =
        PageLayout::row({PageLayout::part(header(tab, true), 2), PageLayout::part(details, 3)}, PageLayout::Gap::loose);
    return PageLayout::column({PageLayout::part(row, 1)}, PageLayout::Gap::none, PageLayout::Inset::page);
}

} // namespace

HYZHFXHeaderData HYZHFXHeaderData::from(const std::optional<JsonMap>& data)
{
    const QColor first = QColor::fromRgba(ReportPieItem::kPrimary);
    const QColor second = QColor::fromRgba(ReportPieItem::kTertiary);
    HYZHFXHeaderData d;
    if (!data) {
        // Values 1 and 0 draw a full ring in the first colour, so the chart is not blank while
        // there is no answer. The table gets four rows of two dashes to match.
        d.slices = {{1, first, ReportPieItem::kMemberSales}, {0, second, ReportPieItem::kGuestSales}};
        d.columnTitles = {QString(), QString()};
        d.rows = QList<QStringList>(4, {u"-"_s, u"-"_s});
        return d;
    }
    const QList<JsonMap> shares = J::mapList(data->value(u"AmountPercent"_s));
    const QList<JsonMap> profits = J::mapList(data->value(u"GrossProfit"_s));
    // Either group may be missing from the answer; it then stays nullopt and its column is filled
    // with dashes instead of zeros.
    const std::optional<JsonMap> g0 = profits.size() > 0 ? std::optional(profits.at(0)) : std::nullopt;
    const std::optional<JsonMap> g1 = profits.size() > 1 ? std::optional(profits.at(1)) : std::nullopt;
    // One reading for both columns: the first kind's profit decides whether profits are texts.
    const bool profitAsText = g0 && g0->value(u"GROSSPROFIT"_s).isString();
    // Returns quantity, amount, bill count and profit in that order, or four dashes for a missing
    // group. The length of four is what the loop at the end counts on.
    auto column = [profitAsText](const std::optional<JsonMap>& g) -> QStringList {
        if (!g)
            return QStringList(4, u"-"_s);
        const Json profit = g->value(u"GROSSPROFIT"_s);
        return {Fmt::zi(g->value(u"DETAILQTY"_s)), money(g->value(u"SALEMONEY"_s)), Fmt::zi(g->value(u"BILLCOUNT"_s)),
                profitAsText ? J::str(profit) : money(profit)};
    };
    auto slice = [&shares](int i, const QColor& colour) {
        // value(i) gives an empty map when the answer has fewer shares, so a short list does not
        // run out of range.
        const JsonMap m = shares.value(i);
        return ReportPieItem{J::dbl(m.value(u"PAYMONEY"_s)), colour, J::str(m.value(u"AMOUNT"_s))};
    };
    // The server sends the guests first; the primary slice is the members'.
    d.slices = {slice(1, first), slice(0, second)};
    // The titles keep the order of the GrossProfit list, as the columns below do; only the slices
    // are swapped.
    d.columnTitles = {g0 ? J::str(g0->value(u"VIPTYPE"_s)) : QString(),
                      g1 ? J::str(g1->value(u"VIPTYPE"_s)) : QString()};
    // Turns two columns of four into four rows of two: quantities 5 and 2 at the head of a and b
    // become the first row {5, 2}.
    const QStringList a = column(g0), b = column(g1);
    for (int i = 0; i < 4; ++i)
        d.rows << QStringList{a.at(i), b.at(i)};
    return d;
}

// options() runs before the base page is constructed, so it must not touch the page; it uses only
// free functions and lambdas without captures.
HYZHFXReportPage::HYZHFXReportPage() : ReportChartPage(options())
{
    setObjectName(u"HYZHFXReportPage"_s);
}

// Takes the raw map because that is what the wide table hands to its columns. The four texts
// follow the titles in hyzhfxWideBody(): customer, quantity, amount, profit.
QStringList HYZHFXReportPage::tableCells(const JsonMap& row)
{
    const HYZHFXReportModel r(row);
    return {customerName(r), Fmt::shownG(r.raw(u"DETAILQTY"_s)), u"¥"_s + Fmt::fixed(r.raw(u"SALEMONEY"_s), 2),
            profitOf(r)};
}

std::optional<int> HYZHFXReportPage::drillEntry(const Json& billType)
{
    const std::optional<qint64> type = parseBillType(billType);
    if (!type)
        return std::nullopt;
    // Type 2 leads to the sale page and type 3 to the recharge page; everything below 3, zero and
    // negatives included, counts as a sale.
    return *type >= 3 ? BillEntry::recharge : BillEntry::sale;
}

ReportChartOptions HYZHFXReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"综合分析"_s, u"綜合分析"_s, u"Comprehensive analysis"_s);
    o.request = &ReportsRequests::memberAnalysis;
    o.parseRow = ReportChartOptions::rowsAs<HYZHFXReportModel>();
    o.rowBuilder = &customerCell;
    o.paged = true;
    // Wrapped in a lambda to fix the narrow form; the wide body calls header() itself with true.
    o.headerBuilder = [](ReportTab* tab) { return header(tab, false); };
    o.headerInList = false;
    o.topGap = 0;
    o.showDisclosure = [](const ReportRowCtx&) { return true; };
    o.onRowTap = &openCustomer;
    // Coming back from a customer's bills does not ask for a reload.
    o.reloadOnAppear = false;
    // Replaces header and rows together in the wide layout, so a change to either may be needed in
    // both builders.
    o.wideBuilder = &hyzhfxWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
