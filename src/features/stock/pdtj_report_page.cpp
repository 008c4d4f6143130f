/*
 * Sets up a paged stock check report by filling the options that the base chart page works from. A
 * list request joins the query's time range, shops and segment with the filter text held in a
 * shared StockStatState, and an answered row is drawn with its previous and counted quantities.
 * Tapping a row asks for that one product's detail over the same range. The options are built from
 * the state first; the page and the controller are tied to it afterwards.
 */
#include "features/stock/pdtj_report_page.h"

#include "core/l10n/l10n.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/stock/cgtj_report_page.h"
#include "features/stock/stock_other_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_stat_state.h"

using namespace Qt::StringLiterals;

namespace {

StockRequests::StatRange rangeOf(const ReportQuery& q)
{
    return {q.beginMs(), q.endMs(), q.shops(), q.segment()};
}

} // namespace

PDTJReportPage::PDTJReportPage() : PDTJReportPage(std::make_shared<StockStatState>()) {}

// The base is initialised before state_, so optionsFor() still reads a full pointer; the move into
// state_ comes after it.
PDTJReportPage::PDTJReportPage(std::shared_ptr<StockStatState> state)
    : ReportChartPage(optionsFor(state)), state_(std::move(state))
{
    setObjectName(u"PDTJReportPage"_s);
    state_->page = this;
    // Parenting the controller to the page lets Qt delete it together with the page.
    state_->controller->setParent(this);
}

PDTJReportPage::~PDTJReportPage() = default;

ReportChartOptions PDTJReportPage::optionsFor(const std::shared_ptr<StockStatState>& state)
{
    // The request closure holds the state weakly, so it does not keep the state alive; once the
    // state is gone, the filter falls back to empty text.
    std::weak_ptr<StockStatState> weak = state;
    const S& s = L10n::current();
    ReportChartOptions o;
    o.title = s.pick(u"盘点统计"_s, u"盤點統計"_s, u"Stock check statistics"_s);
    // The filter is read at each request, so a tab or segment chosen later uses it too.
    o.request = [weak](const ReportQuery& q) {
        const auto st = weak.lock();
        return request(q, st ? st->filter.value_or(QString()) : QString());
    };
    o.parseRow = ReportChartOptions::rowsAs<PDTJReportModel>();
    o.rowBuilder = [](const ReportRowCtx& ctx) {
        const auto row = ctx.rowAs<PDTJReportModel>();
        // Looked up again for each row, while the page title and segment titles are fixed when the
        // options are built.
        const S& s = L10n::current();
        return StockStatState::goodsRow(
            row,
            StockStatState::pairText(s.pick(u"原有数量:"_s, u"原有數量:"_s, u"Previous quantity: "_s),
                                     StockOtherFmt::g(row.OLDQTY()), true),
            StockStatState::pairText(s.pick(u"盘点数量:"_s, u"盤點數量:"_s, u"Counted quantity: "_s),
                                     StockOtherFmt::g(row.NEWQTY()), false));
    };
    o.paged = true;
    o.segments = ReportSegments{.titles = segmentTitles(s), .width = 320};
    o.headerInList = false;
    o.topGap = 5;
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        const S& s = L10n::current();
        return new ReportSummaryBar({.title = CGTJReportPage::billCountText(tab->response(), s),
                                     .value = totalText(tab->response(), s),
                                     .inset = 5});
    };
    o.onRowTap = [](QWidget* context, const ReportRowCtx& ctx) {
        StockStatState::openDetail(context, ctx, [](const ReportQuery& q, const JsonMap& row) {
            // The tapped row's query is passed on, so the detail covers the same dates, shops and
            // segment as the list.
            return detailRequest(q, PDTJReportModel(row));
        });
    };
    o.searchStrip = StockStatState::searchStrip(state);
    o.reloadOnAppear = false;
    o.controller = state->controller.data();
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}

ReportRequest PDTJReportPage::request(const ReportQuery& query, const QString& filter)
{
    return {StockRequests::kCheckStatCode, StockRequests::checkStatParams(rangeOf(query), filter)};
}

ReportRequest PDTJReportPage::detailRequest(const ReportQuery& query, const PDTJReportModel& row)
{
    return {StockRequests::kCheckStatDetailCode, StockRequests::checkStatDetailParams(rangeOf(query), row.raw(u"GOODSID"_s))};
}

QStringList PDTJReportPage::segmentTitles(const S& s)
{
    return {s.pick(u"正常"_s, u"正常"_s, u"Normal"_s), s.pick(u"盘盈"_s, u"盤盈"_s, u"Surplus"_s),
            s.pick(u"盘亏"_s, u"盤虧"_s, u"Shortage"_s)};
}

QString PDTJReportPage::totalText(const std::optional<JsonMap>& data, const S& s)
{
    // Before any answer has arrived the bar shows 0 rather than a blank.
    const QString qty = data ? StockOtherFmt::g(data->value(u"totalDiffQty"_s)) : u"0"_s;
    return s.pick(u"盈亏数量:"_s, u"盈虧數量:"_s, u"Profit/loss quantity: "_s) + qty;
}
