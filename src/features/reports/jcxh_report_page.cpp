/*
 * Sets up the service usage report by filling one ReportChartOptions with functions and handing it
 * to ReportChartPage. The same rows are drawn two ways: useCell builds a card for one row, and
 * jcxhWideBody builds a table whose texts come from tableCells. Both send a tap through openUse,
 * which opens a sale bill only if billIdOf finds an id. openJcxhFilter turns the filter page's
 * answer into the dates, shops and extra parameters of the next query, while summaryTexts reads
 * its totals from the tab's response instead of adding up rows.
 */
#include "features/reports/jcxh_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_figure.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/fmt.h"
#include "features/reports/report_filter_pages.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "shared/models/report_models.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// Trimming makes an id of nothing but spaces count as no bill. The card, the table and openUse all
// ask this one function, so whether a row reacts to taps and whether it has a bill to open cannot
// drift apart.
QString billIdOf(const JCXHReportModel& r)
{
    return r.BILLID().trimmed();
}

void openUse(QWidget* context, ReportTab* tab, const JCXHReportModel& r)
{
    if (!billIdOf(r).isEmpty())
        ReportPageKit::openBill(context, tab, billIdOf(r), BillEntry::sale);
}

// Shows the filter page at the side, prefilled with the query's current dates, and suspends until
// it is popped. The goods and member texts are not taken from the query, so those fields are not
// restored from the last filter.
QCoro::Task<std::optional<ReportOtherResult>> openJcxhFilter(QWidget*, const ReportQuery& query)
{
    auto* page = new JCXHReportFilterPage(query.begin(), query.end());
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(page, PresentKind::side);
    // Only a confirmed filter pops a JCXHFilterResult. A page closed in another way leaves a value
    // that does not convert, and nullopt tells the caller that nothing was chosen.
    if (!picked.canConvert<JCXHFilterResult>())
        co_return std::nullopt;
    const JCXHFilterResult r = picked.value<JCXHFilterResult>();
    // The typed texts go in under their keys even when they are empty, so both keys are present
    // after every confirmed filter.
    ReportOtherResult result{r.begin, r.end, r.shops, JsonMap{{u"goodsCode"_s, r.goods}, {u"vipCode"_s, r.vip}}};
    co_return result;
}

// Label and ":" bold in the secondary colour, the value in the money colour.
QWidget* pair(const QString& label, const QString& value)
{
    return ReportPageKit::pair(label + u":"_s, value, true);
}

// Passes the code twice, once inside the joined text and once as the part to highlight, so the
// code stands out in the money tone while the name stays dark.
QWidget* nameCode(const QString& name, const QString& code)
{
    return new ReportsHiText({.text = reportsANameCode(name, code),
                              .highlight = code,
                              .style = ReportToneStyle::of(14, ReportTone::dark, 700),
                              .tone = ReportTone::money});
}

// Builds the card from five lines and the remark, wraps it in a tap area if the use has a bill,
// and adds the page label beneath it if it is the last loaded row.
QWidget* useCell(const ReportRowCtx& ctx)
{
    const JCXHReportModel r = ctx.rowAs<JCXHReportModel>();
    const S& s = L10n::current();
    auto* l1 = new CardLine(
        {.start = pair(s.pick(u"行号"_s, u"行號"_s, u"Row"_s), JCXHReportPage::countText(r.raw(u"RN"_s))),
         .end = pair(s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s), reportsADateTimeStr(r.BILLDATE()))});
    l1->setObjectName(u"jcxh-first-line"_s);
    auto* l2 = new ReportsAImageLines({.image = ReportImage::goods(r.GOODSID(), {}, true, 50),
                                       .imageSize = 50,
                                       .top = nameCode(r.VIPNAME(), r.VIPCODE()),
                                       .bottom = nameCode(r.GOODSNAME(), r.GOODSCODE())});
    auto* l3 =
        new CardLine({.start = pair(s.pick(u"零售价"_s, u"零售價"_s, u"Retail price"_s), money(Json(r.PRICE()))),
                      .end = pair(s.pick(u"计次价"_s, u"計次價"_s, u"Per-visit price"_s), money(Json(r.CALCPRICE())))});
    auto* l4 = new CardLine(
        {.start = pair(s.pick(u"消耗次数"_s, u"消耗次數"_s, u"Visits used"_s),
                       JCXHReportPage::countText(r.raw(u"PAYCOUNT"_s))),
         .end = pair(s.pick(u"消耗金额"_s, u"消耗金額"_s, u"Amount used"_s), money(r.raw(u"PAYMONEY"_s)))});
    auto* l5 = new CardLine(
        {.start = pair(s.pick(u"剩余次数"_s, u"剩餘次數"_s, u"Visits remaining"_s),
                       JCXHReportPage::countText(r.raw(u"CURRCOUNT"_s))),
         .end = pair(s.pick(u"剩余金额"_s, u"剩餘金額"_s, u"Amount remaining"_s), money(r.raw(u"CURRMONEY"_s)))});
    QWidget* card = PageLayout::column({l1, l2, l3, l4, l5, new RemarkLine(r.REMARK())}, PageLayout::Gap::tight,
                                       PageLayout::Inset::card);
    card->setObjectName(u"jcxh-row"_s);
    QWidget* shown = card;
    if (!billIdOf(r).isEmpty()) {
        // The tap handler can run long after this function has returned, so it holds the tab
        // weakly and the row by value. Capturing ctx by reference would leave it dangling.
        QPointer<ReportTab> tab = ctx.tab;
        auto* tap = new TapArea(
            [tab, r] {
                if (tab)
                    openUse(ReportPageKit::pageOf(tab), tab, r);
            },
            TapArea::Options{.keys = true});
        tap->setObjectName(u"jcxh-row-tap"_s);
        tap->setFocusPolicy(Qt::StrongFocus);
        // The tap area is passed as the host of this column, so the card sits inside it and the
        // whole card surface reacts. Shown then stands for the tap area in place of the bare card.
        PageLayout::column({card}, PageLayout::Gap::none, PageLayout::Inset::none, tap);
        shown = tap;
    }
    // Only the last row carries the page label: with 20 rows loaded, index 19 gives 19 + 1 == 20
    // and falls through, while index 18 returns here.
    if (ctx.index + 1 != ctx.tab->rows().size())
        return shown;
    return PageLayout::column({shown, ReportPageKit::pageLabel(ctx.tab)}, PageLayout::Gap::item);
}

// Leaves the row tap it is given unused, because the table gets its own onRow below.
QWidget* jcxhWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const S& s = L10n::current();
    QWidget* body = nullptr;
    if (!tab->rows().isEmpty()) {
        const QStringList titles{s.pick(u"行号"_s, u"行號"_s, u"Row"_s),
                                 s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s),
                                 s.pick(u"会员"_s, u"會員"_s, u"Member"_s),
                                 s.pick(u"服务"_s, u"服務"_s, u"Service"_s),
                                 s.pick(u"零售价"_s, u"零售價"_s, u"Retail price"_s),
                                 s.pick(u"计次价"_s, u"計次價"_s, u"Per-visit price"_s),
                                 s.pick(u"消耗次数"_s, u"消耗次數"_s, u"Visits used"_s),
                                 s.pick(u"消耗金额"_s, u"消耗金額"_s, u"Amount used"_s),
                                 s.pick(u"剩余次数"_s, u"剩餘次數"_s, u"Visits remaining"_s),
                                 s.pick(u"剩余金额"_s, u"剩餘金額"_s, u"Amount remaining"_s),
                                 s.pick(u"备注"_s, u"備註"_s, u"Remark"_s)};
        ReportPageKit::WideTable spec;
        // Column c shows entry c of tableCells, so the titles above and the list there must keep
        // the same order and length; value(c) would give an empty text for a missing entry rather
        // than fail. The flag is true for columns 4 to 9, the figures from retail price to amount
        // remaining.
        for (int c = 0; c < titles.size(); ++c)
            spec.columns << ReportPageKit::WideColumn{
                titles.at(c), [c](const JsonMap& r) { return JCXHReportPage::tableCells(r).value(c); },
                c >= 4 && c <= 9};
        spec.tappable = [](const JsonMap& r) { return !billIdOf(JCXHReportModel(r)).isEmpty(); };
        QPointer<ReportTab> guard = tab;
        spec.onRow = [guard](const ReportRowCtx& ctx) {
            openUse(ReportPageKit::pageOf(guard), guard, ctx.rowAs<JCXHReportModel>());
        };
        body = ReportPageKit::wideTable(tab, spec);
    } else {
        // The empty text waits for a load that succeeded: a running first load is no empty report.
        auto* empty =
            new QLabel(tab->loaded() ? s.pick(u"暂无明细"_s, u"暫無明細"_s, u"No report details"_s) : QString());
        empty->setObjectName(u"jcxh-empty"_s);
        empty->setAlignment(Qt::AlignCenter);
        QWidget* page = ReportPageKit::pageOf(tab);
        // Reserves 55% of the window height for the empty text, so a window 800 high gives 440.
        // With no page or window to measure, 600 is assumed, which gives 330.
        empty->setMinimumHeight(int((page && page->window() ? page->window()->height() : 600) * 0.55));
        body = empty;
    }
    return PageLayout::column({PageLayout::part(body, 1), ReportPageKit::pageLabel(tab)}, PageLayout::Gap::card,
                              PageLayout::Inset::page);
}

} // namespace

// options() is static because it runs before the base class is constructed, when no member of this
// object may be used yet.
JCXHReportPage::JCXHReportPage() : ReportChartPage(options())
{
    setObjectName(u"JCXHReportPage"_s);
}

// A count of 3 reads "3次" in both Chinese scripts; in English the suffix is empty and the bare
// number remains.
QString JCXHReportPage::countText(const Json& value)
{
    return Fmt::zi(value) + L10n::text(u"次"_s, u"次"_s, u""_s);
}

// Returns eleven texts in the order of the titles in jcxhWideBody. Inserting or moving an entry
// here means doing the same there, and checking the column range flagged as figures.
QStringList JCXHReportPage::tableCells(const JsonMap& row)
{
    const JCXHReportModel r(row);
    return {countText(r.raw(u"RN"_s)),
            reportsADateTimeStr(r.BILLDATE()),
            reportsANameCode(r.VIPNAME(), r.VIPCODE()),
            reportsANameCode(r.GOODSNAME(), r.GOODSCODE()),
            money(Json(r.PRICE())),
            money(Json(r.CALCPRICE())),
            countText(r.raw(u"PAYCOUNT"_s)),
            money(r.raw(u"PAYMONEY"_s)),
            countText(r.raw(u"CURRCOUNT"_s)),
            money(r.raw(u"CURRMONEY"_s)),
            J::str(r.REMARK())};
}

// Returns three texts whether or not there is data, which the summary builder relies on when it
// reads entries 0 to 2 with at(). Without data the third text changes its label as well and drops
// the ¥ sign, so the currency mark does not stand before the no-figure text.
QStringList JCXHReportPage::summaryTexts(const std::optional<JsonMap>& data)
{
    const S& s = L10n::current();
    const QString bills = ReportFigure::of(data, u"billcount"_s, &Fmt::zi);
    const QString visits = ReportFigure::of(data, u"totalCount"_s, &Fmt::zi);
    return {s.pick(u"合计单据数:"_s, u"合計單據數:"_s, u"Total bills: "_s) + bills + s.pick(u"笔"_s, u"筆"_s, u""_s),
            s.pick(u"合计消耗:"_s, u"合計消耗:"_s, u"Visits used: "_s) + visits + s.pick(u"次"_s, u"次"_s, u""_s),
            data ? s.pick(u"合计金额:¥"_s, u"合計金額:¥"_s, u"Total amount: ¥"_s)
                    + Fmt::money(data->value(u"totalMoney"_s))
                 : s.pick(u"合计消耗金额:"_s, u"合計消耗金額:"_s, u"Total used amount: "_s) + kNoFigure};
}

ReportChartOptions JCXHReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"计次消耗"_s, u"計次消耗"_s, u"Service usage"_s);
    o.request = &ReportsRequests::serviceUsage;
    o.parseRow = ReportChartOptions::rowsAs<JCXHReportModel>();
    o.rowBuilder = &useCell;
    o.openOther = &openJcxhFilter;
    o.paged = true;
    o.topGap = 5;
    // Reads the tab's response when it is called, so the bar shows the totals of the answer held
    // at that moment, or the no-figure texts if there is none.
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        const QStringList t = JCXHReportPage::summaryTexts(tab->response());
        auto* bar = new ReportSummaryBar({.title = t.at(0), .upper = t.at(1), .lower = t.at(2)});
        bar->setObjectName(u"jcxh-summary"_s);
        return bar;
    };
    o.reloadOnAppear = false;
    o.wideBuilder = &jcxhWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
