/*
 * Supplies what the statistics reports share: their chart options, search filter, scan and row
 * widgets. The options carry closures that read the filter when a request is made, so search and
 * scan only set it and ask the controller to reload. attach has to run before a scan, because scan
 * drops its result when no page is known. Tapping a row opens a detail page built from the row's
 * own query and values.
 */
#include "features/stock/stock_stat_state.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/report/report_figure.h"
#include "core/report/report_simple_page.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/stock/stock_pair_text.h"
#include "features/stock/stock_report_goods_cell.h"
#include "features/stock/stock_report_search_strip.h"

using namespace Qt::StringLiterals;

ReportChartOptions StockStatState::options(const std::shared_ptr<StockStatState>& state, Report report)
{
    // The closures hold the state weakly, so a page that keeps its options does not keep the state
    // alive through them.
    std::weak_ptr<StockStatState> weak = state;
    ReportChartOptions o;
    o.title = report.title;
    // The filter is read at each request, so a tab or segment chosen later uses it too.
    o.request = [weak, request = report.request](const ReportQuery& q) {
        // Once the state is gone the request is still built, only without a filter.
        const auto st = weak.lock();
        return request(q, st ? st->filter : std::nullopt);
    };
    // report is this function's own copy, so its parts can be moved out; the closures hold their
    // own copies of the others.
    o.parseRow = std::move(report.parseRow);
    o.rowBuilder = std::move(report.rowBuilder);
    o.paged = true;
    // Both figures come from the tab's response when the bar is built, and the response may still
    // be empty.
    o.summaryBuilder = [total = report.totalText](ReportTab* tab) -> QWidget* {
        const S& s = L10n::current();
        return new ReportSummaryBar(
            {.title = billCountText(tab->response(), s), .value = total(tab->response(), s), .inset = 5});
    };
    o.onRowTap = [detail = report.detailRequest](QWidget* context, const ReportRowCtx& ctx) {
        openDetail(context, ctx, detail);
    };
    o.searchStrip = searchStrip(state);
    o.reloadOnAppear = false;
    o.controller = state->controller.data();
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}

// The controller must still exist here. Its new parent deletes it, after which the QPointer reads
// null and search and scan skip the reload.
void StockStatState::attach(QWidget* reportPage)
{
    page = reportPage;
    controller->setParent(reportPage);
}

// The values are positional and have to follow the field order of StatRange.
StockRequests::StatRange StockStatState::rangeOf(const ReportQuery& q)
{
    return {q.beginMs(), q.endMs(), q.shops(), q.segment()};
}

QString StockStatState::billCountText(const std::optional<JsonMap>& data, const S& s)
{
    const QString count = ReportFigure::of(data, u"billcount"_s, &Fmt::zi);
    return s.pick(u"合计商品数:"_s, u"合計商品數:"_s, u"Total items: "_s) + count;
}

void StockStatState::search(const QString& text)
{
    // Set before the reload, whose request reads it. An emptied search box stores an empty string,
    // not the "none" of a page that was never searched.
    filter = text;
    if (controller)
        controller->reload();
}

// Members are used after the await, so the caller has to keep the state alive until the task ends;
// the search strip does so by capturing a shared pointer.
QCoro::Task<void> StockStatState::scan()
{
    QPointer<QWidget> context = page;
    // A local copy keeps the reader in place during the await even if the static one is replaced.
    // The explicit std::function gives both branches one type.
    auto read = scanner ? scanner : std::function<QCoro::Task<std::optional<QString>>(QWidget*)>(&Scanner::scanBarCode);
    const std::optional<QString> code = co_await read(context);
    // A cancelled scan or a page closed meanwhile leaves the filter as it was and reloads nothing.
    if (!code || !context)
        co_return;
    filter = *code;
    if (controller)
        controller->reload();
}

// The callbacks lock a weak pointer at each use, so they do nothing once the state is gone.
QWidget* StockStatState::searchStrip(const std::shared_ptr<StockStatState>& state)
{
    std::weak_ptr<StockStatState> weak = state;
    return new StockOtherReportSearchStrip({.onSearch =
                                                [weak](const QString& text) {
                                                    if (auto s = weak.lock())
                                                        s->search(text);
                                                },
                                            .onScan =
                                                [weak] {
                                                    if (auto s = weak.lock())
                                                        launchDetached(
                                                            [s]() -> QCoro::Task<void> { co_await s->scan(); });
                                                },
                                            .initialText = state->filter.value_or(QString()),
                                            .hint = u"商品编码、名称"_s});
}

void StockStatState::openDetail(QWidget* context, const ReportRowCtx& row,
                                std::function<ReportRequest(const ReportQuery&, const JsonMap&)> detail)
{
    // The detail covers the dates, shops and segment of the answer the row came from.
    const ReportQuery query = row.query();
    // Query and values are copied into the closure, so the detail can ask again after the list has
    // changed. A context without a row gives an empty map.
    const JsonMap values = row.row ? row.row->values() : JsonMap();
    AppNavigator::push(new ReportSimplePage(std::nullopt, [query, values, detail] { return detail(query, values); }),
                       context);
}

// Here the label takes the money tone and the number the strong one.
QWidget* StockStatState::quantityText(const Json& quantity)
{
    return pairText(L10n::text(u"数量:"_s, u"數量:"_s, u"Quantity: "_s), StockOtherFmt::g(quantity), true);
}

QWidget* StockStatState::goodsRow(const JsonModel& row, QWidget* pair, QWidget* trailing)
{
    return new StockOtherReportGoodsCell({.goodsId = row.str(u"GOODSID"_s),
                                          .goodsName = row.str(u"GOODSNAME"_s),
                                          .goodsCode = row.str(u"GOODSCODE"_s),
                                          .rowNumber = row.raw(u"RN"_s),
                                          .pair = pair,
                                          .trailing = trailing});
}

// The whole text has the number's tone and the label is highlighted in the other. With
// labelInMoney false, the label is strong and the number is in the money tone.
QWidget* StockStatState::pairText(const QString& label, const QString& number, bool labelInMoney)
{
    return new StockOtherPairText({.text = label + number,
                                   .highlight = label,
                                   .fontSize = 14,
                                   .tone = labelInMoney ? StockOtherTone::strong : StockOtherTone::money,
                                   .highlightTone = labelInMoney ? StockOtherTone::money : StockOtherTone::strong});
}

QWidget* StockStatState::moneyText(const QString& amount)
{
    return new StockOtherPairText({.text = u"¥"_s + amount, .fontSize = 14, .tone = StockOtherTone::money});
}
