/*
 * Builds the purchase statistics page: a paged list of goods rows with quantity and money, a
 * summary bar above the figures of the answer, and a detail request when a row is tapped. The page
 * only configures ReportChartPage through the options from optionsFor. A StockStatState shared
 * with the search strip holds the filter, which the request callback reads on each call. The
 * static request and text functions hold no state.
 */
#include "features/stock/cgtj_report_page.h"

#include "core/l10n/l10n.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/stock/stock_other_fmt.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_stat_state.h"

using namespace Qt::StringLiterals;

namespace {

// The values are matched by position, so their order has to follow the fields of StatRange.
StockRequests::StatRange rangeOf(const ReportQuery& q)
{
    return {q.beginMs(), q.endMs(), q.shops(), q.segment()};
}

} // namespace

CGTJReportPage::CGTJReportPage() : CGTJReportPage(std::make_shared<StockStatState>()) {}

// The base is initialised before state_, so optionsFor still sees the full pointer and the move
// comes after it.
CGTJReportPage::CGTJReportPage(std::shared_ptr<StockStatState> state)
    : ReportChartPage(optionsFor(state)), state_(std::move(state))
{
    setObjectName(u"CGTJReportPage"_s);
    // The state can learn of the page only now that the base exists; parenting the controller ties
    // its lifetime to the page.
    state_->page = this;
    state_->controller->setParent(this);
}

CGTJReportPage::~CGTJReportPage() = default;

ReportChartOptions CGTJReportPage::optionsFor(const std::shared_ptr<StockStatState>& state)
{
    // The request callback holds the state weakly, so the options do not keep it alive; once it is
    // gone, requests go out without a filter.
    std::weak_ptr<StockStatState> weak = state;
    ReportChartOptions o;
    o.title = L10n::text(u"采购统计"_s, u"採購統計"_s, u"Purchase statistics"_s);
    o.request = [weak](const ReportQuery& q) {
        const auto s = weak.lock();
        return request(q, s ? s->filter : std::nullopt);
    };
    o.parseRow = ReportChartOptions::rowsAs<CGTJReportModel>();
    o.rowBuilder = [](const ReportRowCtx& ctx) {
        const auto row = ctx.rowAs<CGTJReportModel>();
        return StockStatState::goodsRow(
            row,
            StockStatState::pairText(L10n::text(u"数量:"_s, u"數量:"_s, u"Quantity: "_s), StockOtherFmt::g(row.QTY()), true),
            StockStatState::moneyText(StockOtherFmt::g(row.MONEY())));
    };
    o.paged = true;
    // The bar is built from whatever the tab holds, and before an answer its figures read 0.
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        const S& s = L10n::current();
        return new ReportSummaryBar(
            {.title = billCountText(tab->response(), s), .value = totalText(tab->response(), s), .inset = 5});
    };
    // The tapped row comes back as a plain map and is wrapped in the model again for
    // detailRequest.
    o.onRowTap = [](QWidget* context, const ReportRowCtx& ctx) {
        StockStatState::openDetail(context, ctx, [](const ReportQuery& q, const JsonMap& row) {
            return detailRequest(q, CGTJReportModel(row));
        });
    };
    o.searchStrip = StockStatState::searchStrip(state);
    o.reloadOnAppear = false;
    o.controller = state->controller.data();
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}

ReportRequest CGTJReportPage::request(const ReportQuery& query, const std::optional<QString>& filter)
{
    return {StockRequests::kPurchaseStatCode, StockRequests::purchaseStatParams(rangeOf(query), filter)};
}

// Keeps the dates, shops and segment of the list's query and narrows them to one item by its
// unformatted GOODSID.
ReportRequest CGTJReportPage::detailRequest(const ReportQuery& query, const CGTJReportModel& row)
{
    return {StockRequests::kPurchaseStatDetailCode,
            StockRequests::purchaseStatDetailParams(rangeOf(query), row.raw(u"GOODSID"_s))};
}

// Without an answer the English text is "Quantity: 0 ¥0".
QString CGTJReportPage::totalText(const std::optional<JsonMap>& data, const S& s)
{
    const QString qty = data ? StockOtherFmt::g(data->value(u"totalQty"_s)) : u"0"_s;
    const QString money = data ? StockOtherFmt::g(data->value(u"totalMoney"_s)) : u"0"_s;
    return s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s) + qty + u" ¥"_s + money;
}

// DBTJReportPage shows this text and totalText in its own summary bar, so a change here alters
// both pages.
QString CGTJReportPage::billCountText(const std::optional<JsonMap>& data, const S& s)
{
    const QString count = data ? Fmt::zi(data->value(u"billcount"_s)) : u"0"_s;
    return s.pick(u"合计商品数:"_s, u"合計商品數:"_s, u"Total items: "_s) + count;
}
