/*
 * Builds the stock check statistics page, whose rows set the previous quantity of a goods item
 * beside the counted one. StockStatState::options assembles the common report options from the
 * title, requests, row builder and total text given here, and optionsFor then adds the segments
 * and layout settings. The list request and the detail request derive their range from the query
 * in the same way, so a detail covers the range of the list it was opened from.
 */
#include "features/stock/count_report_page.h"

#include "core/l10n/l10n.h"
#include "core/report/report_figure.h"
#include "features/stock/purchase/purchase_report_page.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_stat_state.h"

using namespace Qt::StringLiterals;

PDTJReportPage::PDTJReportPage() : PDTJReportPage(std::make_shared<StockStatState>()) {}

// The options need the state while the base is being constructed, so the public constructor makes
// it first; state_ takes it over only after the base is done.
PDTJReportPage::PDTJReportPage(std::shared_ptr<StockStatState> state)
    : ReportChartPage(optionsFor(state)), state_(std::move(state))
{
    setObjectName(u"PDTJReportPage"_s);
    // Has to wait for the constructor body, since the page is a complete ReportChartPage only from
    // here on.
    state_->attach(this);
}

PDTJReportPage::~PDTJReportPage() = default;

ReportChartOptions PDTJReportPage::optionsFor(const std::shared_ptr<StockStatState>& state)
{
    const S& s = L10n::current();
    // The state hands over an optional filter; an unset one becomes an empty text, because request
    // takes a plain string.
    ReportChartOptions o = StockStatState::options(
        state,
        {.title = s.pick(u"盘点统计"_s, u"盤點統計"_s, u"Stock check statistics"_s),
         .request = [](const ReportQuery& q,
                       const std::optional<QString>& filter) { return request(q, filter.value_or(QString())); },
         .parseRow = ReportChartOptions::rowsAs<PDTJReportModel>(),
         .rowBuilder =
             [](const ReportRowCtx& ctx) {
                 const auto row = ctx.rowAs<PDTJReportModel>();
                 // Read again for each row: the builder captures nothing and runs after optionsFor
                 // has returned.
                 const S& s = L10n::current();
                 return StockStatState::goodsRow(
                     row,
                     StockStatState::pairText(s.pick(u"原有数量:"_s, u"原有數量:"_s, u"Previous quantity: "_s),
                                              StockOtherFmt::g(row.OLDQTY()), true),
                     StockStatState::pairText(s.pick(u"盘点数量:"_s, u"盤點數量:"_s, u"Counted quantity: "_s),
                                              StockOtherFmt::g(row.NEWQTY()), false));
             },
         .detailRequest = [](const ReportQuery& q,
                             const JsonMap& row) { return detailRequest(q, PDTJReportModel(row)); },
         .totalText = &totalText});
    // Set on the finished options, as the values passed to the shared builder include no segments.
    o.segments = ReportSegments{.titles = segmentTitles(s), .width = 320};
    o.headerInList = false;
    o.topGap = 5;
    return o;
}

ReportRequest PDTJReportPage::request(const ReportQuery& query, const QString& filter)
{
    return {StockRequests::kCheckStatCode, StockRequests::checkStatParams(StockStatState::rangeOf(query), filter)};
}

// GOODSID is passed on raw, as the service sent it, and not as display text.
ReportRequest PDTJReportPage::detailRequest(const ReportQuery& query, const PDTJReportModel& row)
{
    return {StockRequests::kCheckStatDetailCode,
            StockRequests::checkStatDetailParams(StockStatState::rangeOf(query), row.raw(u"GOODSID"_s))};
}

// optionsFor uses the list as it stands, so this order is the order of the segments: normal,
// surplus, shortage.
QStringList PDTJReportPage::segmentTitles(const S& s)
{
    return {s.pick(u"正常"_s, u"正常"_s, u"Normal"_s), s.pick(u"盘盈"_s, u"盤盈"_s, u"Surplus"_s),
            s.pick(u"盘亏"_s, u"盤虧"_s, u"Shortage"_s)};
}

QString PDTJReportPage::totalText(const std::optional<JsonMap>& data, const S& s)
{
    // Uses the same formatter as the quantities in the rows, so the total and the rows read alike.
    const QString qty = ReportFigure::of(data, u"totalDiffQty"_s, &StockOtherFmt::g);
    return s.pick(u"盈亏数量:"_s, u"盈虧數量:"_s, u"Profit/loss quantity: "_s) + qty;
}
