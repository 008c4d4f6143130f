/*
 * Builds the transfer statistics page, with one segment for stock transferred in and one for stock
 * transferred out. It configures ReportChartPage through optionsFor, and the chosen segment
 * travels in the range of both the list request and the detail request. A StockStatState shared
 * with the search strip supplies the filter and the list controller. The summary texts are
 * borrowed from CGTJReportPage, so both pages read their totals from the same answer fields.
 */
#include "features/stock/dbtj_report_page.h"

#include "core/l10n/l10n.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/stock/cgtj_report_page.h"
#include "features/stock/stock_other_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_stat_state.h"

using namespace Qt::StringLiterals;

namespace {

// Filled by position; the last value is the segment, which tells transfers in from transfers out.
StockRequests::StatRange rangeOf(const ReportQuery& q)
{
    return {q.beginMs(), q.endMs(), q.shops(), q.segment()};
}

} // namespace

DBTJReportPage::DBTJReportPage() : DBTJReportPage(std::make_shared<StockStatState>()) {}

// optionsFor runs before state_ is initialised, so it works on the parameter, which is moved from
// only afterwards.
DBTJReportPage::DBTJReportPage(std::shared_ptr<StockStatState> state)
    : ReportChartPage(optionsFor(state)), state_(std::move(state))
{
    setObjectName(u"DBTJReportPage"_s);
    // The back pointer and the controller's parent are set here because the base must exist first;
    // the controller then lives no longer than the page.
    state_->page = this;
    state_->controller->setParent(this);
}

DBTJReportPage::~DBTJReportPage() = default;

ReportChartOptions DBTJReportPage::optionsFor(const std::shared_ptr<StockStatState>& state)
{
    // Held weakly so that the callback in the options does not prolong the life of the state.
    std::weak_ptr<StockStatState> weak = state;
    const S& s = L10n::current();
    ReportChartOptions o;
    o.title = s.pick(u"调拨统计"_s, u"調撥統計"_s, u"Transfer statistics"_s);
    // The filter is read at each request, so a tab or segment chosen later uses it too.
    o.request = [weak](const ReportQuery& q) {
        // An expired state and an unset filter both end as an empty text.
        const auto st = weak.lock();
        return request(q, st ? st->filter.value_or(QString()) : QString());
    };
    o.parseRow = ReportChartOptions::rowsAs<DBTJReportModel>();
    o.rowBuilder = [](const ReportRowCtx& ctx) {
        const auto row = ctx.rowAs<DBTJReportModel>();
        // The callbacks fetch the messages themselves instead of capturing the reference above, so
        // each text is in the language current when it is built.
        const S& s = L10n::current();
        return StockStatState::goodsRow(
            row,
            StockStatState::pairText(s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s), StockOtherFmt::g(row.QTY()), true),
            StockStatState::moneyText(StockOtherFmt::g(row.MONEY())));
    };
    o.paged = true;
    o.segments = ReportSegments{.titles = segmentTitles(s), .width = 320};
    o.headerInList = false;
    o.topGap = 5;
    // The borrowed functions read billcount, totalQty and totalMoney, so a transfer answer has to
    // carry these keys for the bar to show its figures.
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        const S& s = L10n::current();
        return new ReportSummaryBar({.title = CGTJReportPage::billCountText(tab->response(), s),
                                     .value = CGTJReportPage::totalText(tab->response(), s),
                                     .inset = 5});
    };
    // openDetail supplies the query and the row map; the callback only turns them into the request
    // for that goods item.
    o.onRowTap = [](QWidget* context, const ReportRowCtx& ctx) {
        StockStatState::openDetail(context, ctx, [](const ReportQuery& q, const JsonMap& row) {
            return detailRequest(q, DBTJReportModel(row));
        });
    };
    o.searchStrip = StockStatState::searchStrip(state);
    o.reloadOnAppear = false;
    o.controller = state->controller.data();
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}

ReportRequest DBTJReportPage::request(const ReportQuery& query, const QString& filter)
{
    return {StockRequests::kTransferStatCode, StockRequests::transferStatParams(rangeOf(query), filter)};
}

// The range includes the segment, so a row tapped under transfers out asks for the details of
// transfers out.
ReportRequest DBTJReportPage::detailRequest(const ReportQuery& query, const DBTJReportModel& row)
{
    return {StockRequests::kTransferStatDetailCode, StockRequests::transferStatDetailParams(rangeOf(query), row.raw(u"GOODSID"_s))};
}

// The order given here is the order of the segments on the page.
QStringList DBTJReportPage::segmentTitles(const S& s)
{
    return {s.pick(u"调拨入库"_s, u"調撥入庫"_s, u"Transfer in"_s), s.pick(u"调拨出库"_s, u"調撥出庫"_s, u"Transfer out"_s)};
}
