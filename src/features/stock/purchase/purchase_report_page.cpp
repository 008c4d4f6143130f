/*
 * Supplies the purchase-specific parts of a statistics page: title, requests, row model and total
 * line. StockStatState combines them into the page options and is shared between those options and
 * the page, which attaches itself once it is built.
 */
#include "features/stock/purchase/purchase_report_page.h"

#include "core/l10n/l10n.h"
#include "core/report/report_figure.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_stat_state.h"

using namespace Qt::StringLiterals;

// Delegates so that the state exists before the base class asks for options made from it.
CGTJReportPage::CGTJReportPage() : CGTJReportPage(std::make_shared<StockStatState>()) {}

// The base is initialised before state_, so optionsFor still sees the pointer before it is moved.
CGTJReportPage::CGTJReportPage(std::shared_ptr<StockStatState> state)
    : ReportChartPage(optionsFor(state)), state_(std::move(state))
{
    setObjectName(u"CGTJReportPage"_s);
    state_->attach(this);
}

CGTJReportPage::~CGTJReportPage() = default;

ReportChartOptions CGTJReportPage::optionsFor(const std::shared_ptr<StockStatState>& state)
{
    return StockStatState::options(
        state,
        {.title = L10n::text(u"采购统计"_s, u"採購統計"_s, u"Purchase statistics"_s),
         .request = &request,
         .parseRow = ReportChartOptions::rowsAs<CGTJReportModel>(),
         .rowBuilder = &StockStatState::quantityMoneyRow<CGTJReportModel>,
         .detailRequest = [](const ReportQuery& q,
                             const JsonMap& row) { return detailRequest(q, CGTJReportModel(row)); },
         .totalText = &totalText});
}

ReportRequest CGTJReportPage::request(const ReportQuery& query, const std::optional<QString>& filter)
{
    return {StockRequests::kPurchaseStatCode,
            StockRequests::purchaseStatParams(StockStatState::rangeOf(query), filter)};
}

// Uses the range of the list's query with the tapped row's GOODSID, so the detail covers the same
// period.
ReportRequest CGTJReportPage::detailRequest(const ReportQuery& query, const CGTJReportModel& row)
{
    return {StockRequests::kPurchaseStatDetailCode,
            StockRequests::purchaseStatDetailParams(StockStatState::rangeOf(query), row.raw(u"GOODSID"_s))};
}

// The label follows the language; the "¥" is the same in all.
QString CGTJReportPage::totalText(const std::optional<JsonMap>& data, const S& s)
{
    const QString qty = ReportFigure::of(data, u"totalQty"_s, &StockOtherFmt::g);
    const QString money = ReportFigure::of(data, u"totalMoney"_s, &StockOtherFmt::g);
    return s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s) + qty + u" ¥"_s + money;
}
