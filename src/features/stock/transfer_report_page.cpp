/*
 * Sets up the transfer statistics report by filling in the options of a generic chart page: how to
 * request rows, how to parse and draw them and what to ask for when one is opened. The state
 * object is shared between those options and the page, which attaches itself once its base is
 * built. Both requests take their date range from the query through StockStatState.
 */
#include "features/stock/transfer_report_page.h"

#include "core/l10n/l10n.h"
#include "features/stock/purchase/purchase_report_page.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_stat_state.h"

using namespace Qt::StringLiterals;

DBTJReportPage::DBTJReportPage() : DBTJReportPage(std::make_shared<StockStatState>()) {}

// The base is initialised before state_, so optionsFor() reads the pointer before it is moved
// from.
DBTJReportPage::DBTJReportPage(std::shared_ptr<StockStatState> state)
    : ReportChartPage(optionsFor(state)), state_(std::move(state))
{
    setObjectName(u"DBTJReportPage"_s);
    state_->attach(this);
}

DBTJReportPage::~DBTJReportPage() = default;

ReportChartOptions DBTJReportPage::optionsFor(const std::shared_ptr<StockStatState>& state)
{
    // Titles are picked when the page is created, in the language current at that moment.
    const S& s = L10n::current();
    ReportChartOptions o = StockStatState::options(
        state,
        {.title = s.pick(u"调拨统计"_s, u"調撥統計"_s, u"Transfer statistics"_s),
         .request = [](const ReportQuery& q,
                       const std::optional<QString>& filter) { return request(q, filter.value_or(QString())); },
         .parseRow = ReportChartOptions::rowsAs<DBTJReportModel>(),
         .rowBuilder = &StockStatState::quantityMoneyRow<DBTJReportModel>,
         .detailRequest = [](const ReportQuery& q,
                             const JsonMap& row) { return detailRequest(q, DBTJReportModel(row)); },
         .totalText = CGTJReportPage::totalText});
    o.segments = ReportSegments{.titles = segmentTitles(s), .width = 320};
    o.headerInList = false;
    o.topGap = 5;
    return o;
}

ReportRequest DBTJReportPage::request(const ReportQuery& query, const QString& filter)
{
    return {StockRequests::kTransferStatCode,
            StockRequests::transferStatParams(StockStatState::rangeOf(query), filter)};
}

// Narrows the same range to the goods of the tapped row, whose identifier is passed on raw as the
// record holds it.
ReportRequest DBTJReportPage::detailRequest(const ReportQuery& query, const DBTJReportModel& row)
{
    return {StockRequests::kTransferStatDetailCode,
            StockRequests::transferStatDetailParams(StockStatState::rangeOf(query), row.raw(u"GOODSID"_s))};
}

QStringList DBTJReportPage::segmentTitles(const S& s)
{
    return {s.pick(u"调拨入库"_s, u"調撥入庫"_s, u"Transfer in"_s),
            s.pick(u"调拨出库"_s, u"調撥出庫"_s, u"Transfer out"_s)};
}
