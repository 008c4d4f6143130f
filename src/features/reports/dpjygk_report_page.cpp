/*
 * Shows six key figures as tiles, a donut of member and guest sales, and the money received per
 * payment type. DPJYGKHeaderData::from turns the response into tile texts and donut shares, and
 * both the narrow header and the wide body call it, so the two layouts show the same figures. The
 * payment rows come from a list inside that same response: payTypeCell draws them on a narrow
 * page, a two-column table on a wide one.
 */
#include "features/reports/dpjygk_report_page.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// Texts are taken by position, so the list must hold six entries in the order that
// DPJYGKHeaderData::from writes them. The flag is true for the four money amounts and false for
// registrations and stock.
QList<ReportsBSummaryValue> tiles(const DPJYGKHeaderData& d)
{
    const S& s = L10n::current();
    return {{s.pick(u"充值金额"_s, u"充值金額"_s, u"Recharge amount"_s), d.texts.at(0), true, {}},
            {s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales amount"_s), d.texts.at(1), true, {}},
            {s.pick(u"开卡数量"_s, u"開卡數量"_s, u"Member registrations"_s), d.texts.at(2), false, {}},
            {s.pick(u"提成金额"_s, u"提成金額"_s, u"Commission amount"_s), d.texts.at(3), true, {}},
            {s.pick(u"库存数量"_s, u"庫存數量"_s, u"Inventory quantity"_s), d.texts.at(4), false, {}},
            {s.pick(u"支出金额"_s, u"支出金額"_s, u"Expenses"_s), d.texts.at(5), true, {}}};
}

// The stretches on both sides keep the donut and its legend together in the middle of the card.
QWidget* chartCard(const DPJYGKHeaderData& d)
{
    QWidget* donut = PageLayout::row({PageLayout::stretch(), new ReportDonutChart(d.pie, 100),
                                      new ReportPieLegend(d.pie, 200), PageLayout::stretch()},
                                     PageLayout::Gap::card);
    auto* card = new ReportsBChartCard(L10n::text(u"收款方式"_s, u"收款方式"_s, u"Payment methods"_s), donut);
    card->setObjectName(u"dpjygk-chart"_s);
    return card;
}

// This can run before an answer has come: from() accepts an empty response and gives placeholders,
// so the tiles and the card are there from the start.
QWidget* header(ReportTab* tab)
{
    const DPJYGKHeaderData d = DPJYGKHeaderData::from(tab->response());
    auto* grid = new ReportsBSummaryGrid(tiles(d));
    return PageLayout::column({grid, chartCard(d)}, PageLayout::Gap::card, PageLayout::Inset::row);
}

QWidget* payTypeCell(const ReportRowCtx& ctx)
{
    const DPJYGK_InMoneyPayTypeListReportModel row = ctx.rowAs<DPJYGK_InMoneyPayTypeListReportModel>();
    auto* name = new ReportsAText(row.PAYTYPENAME(), ReportToneStyle::of(14, ReportTone::dark, 700));
    // Text and highlight format the same raw value with the same function, so the highlighted part
    // is found in the text exactly as written.
    auto* received = new ReportsHiText({.text = DPJYGKReportPage::receivedText(row.raw(u"MONEY"_s)),
                                        .highlight = money(row.raw(u"MONEY"_s)),
                                        .style = ReportToneStyle::of(14, ReportTone::dark),
                                        .tone = ReportTone::money});
    // The stretch between them pushes the name to the top and the amount to the bottom, beside the
    // picture of 50.
    QWidget* lines = PageLayout::column({name, PageLayout::stretch(), received});
    QWidget* cell = PageLayout::row({ReportImage::payType(row.PAYTYPENAME(), 50), PageLayout::part(lines, 1)},
                                    PageLayout::Gap::item, PageLayout::Inset::card);
    cell->setObjectName(u"dpjygk-pay-row"_s);
    return cell;
}

// The chart card at the pane's full width, scrolling when the pane is shorter.
QWidget* scrolling(QWidget* content)
{
    // The stretch below the card takes the spare height, so the card stays at the top at its own
    // height.
    return PageBody::scrolling(PageLayout::column({content, PageLayout::stretch()}), QWIDGETSIZE_MAX, false);
}

QWidget* dpjygkWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const DPJYGKHeaderData d = DPJYGKHeaderData::from(tab->response());
    const S& s = L10n::current();
    ReportPageKit::WideTable spec;
    spec.columns = {{s.pick(u"收款方式"_s, u"收款方式"_s, u"Payment methods"_s),
                     [](const JsonMap& r) { return DPJYGK_InMoneyPayTypeListReportModel(r).PAYTYPENAME(); }, false},
                    {s.pick(u"收款金额"_s, u"收款金額"_s, u"Amount received"_s),
                     [](const JsonMap& r) { return money(r.value(u"MONEY"_s)); }, true}};
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    table->setObjectName(u"dpjygk-table"_s);
    auto* panes = new TwoPane(reportsBTableColumn(table), scrolling(chartCard(d)), 0.6, ReportChartPage::kWideWidth);
    // The tiles keep their own height, and the stretch of 1 gives the panes what is left.
    return PageLayout::column({new ReportsBSummaryGrid(tiles(d)), PageLayout::part(panes, 1)}, PageLayout::Gap::section,
                              PageLayout::Inset::page);
}

} // namespace

DPJYGKHeaderData DPJYGKHeaderData::from(const std::optional<JsonMap>& data)
{
    const S& s = L10n::current();
    DPJYGKHeaderData d;
    // Until an answer comes the member share is 1 and the guest share 0, so the donut has one full
    // part to draw; two zeros would leave it without a share. Both are replaced by the real sales
    // below.
    ReportPieItem member{1, QColor::fromRgba(ReportPieItem::kPrimary), ReportPieItem::kMemberSales};
    ReportPieItem guest{0, QColor::fromRgba(ReportPieItem::kTertiary), ReportPieItem::kGuestSales};
    if (!data) {
        // No figures before the answer: zeros would read as a day without business.
        d.texts = QStringList(6, kNoFigure);
    } else {
        const DPJYGKReportModel m(*data);
        // The amount test comes first, so a value that fails it shows the placeholder and not a
        // formatted sum.
        const auto figure = [](const Json& v) { return J::amount(v) ? money(v) : kNoFigure; };
        // The count is formatted before its unit is added. If there is no figure the placeholder
        // stays bare; otherwise the translated wording for a number of members is put around it.
        const QString members = Fmt::zi(m.raw(u"RegCount"_s));
        d.texts = {figure(m.raw(u"AddMoney"_s)),
                   figure(m.raw(u"SaleMoney"_s)),
                   members == kNoFigure ? members : s.reportsBDpjygkMemberCountValue(members),
                   figure(m.raw(u"CommisstionMoney"_s)),
                   Fmt::zi(m.raw(u"StockQty"_s)),
                   figure(m.raw(u"OutMoney"_s))};
        member.value = m.SaleVipMoney();
        guest.value = m.SaleGuestMoney();
    }
    d.pie = {member, guest};
    return d;
}

DPJYGKReportPage::DPJYGKReportPage() : ReportChartPage(options())
{
    setObjectName(u"DPJYGKReportPage"_s);
}

QString DPJYGKReportPage::receivedText(const Json& amount)
{
    return L10n::text(u"收款:"_s, u"收款："_s, u"Received:"_s) + money(amount);
}

ReportChartOptions DPJYGKReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"经营概况"_s, u"經營概況"_s, u"Business overview"_s);
    o.request = &ReportsRequests::businessOverview;
    o.parseRow = ReportChartOptions::rowsAs<DPJYGK_InMoneyPayTypeListReportModel>();
    o.rowBuilder = &payTypeCell;
    o.paged = false;
    // The answer is an object that also holds the header's figures, so the page has to be told
    // which entry is the list of rows.
    o.rowsOf = [](const JsonMap& data) { return data.value(u"InMoneyPayTypeList"_s); };
    o.headerBuilder = &header;
    o.headerInList = true;
    o.topGap = 0;
    o.reloadOnAppear = false;
    o.wideBuilder = &dpjygkWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
