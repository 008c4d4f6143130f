/*
 * Lists gift redemptions as cards or, in the wide layout, as a table, and opens the bill behind a
 * row. Both forms use billIdOf to decide whether a row can be tapped and end in openRedemption.
 * The page label has three places: under the last card, under the wide table, or as the header
 * when there are no rows. The base page drives all of this through the callbacks set in options().
 */
#include "features/reports/dhlptj_report_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/fmt.h"
#include "features/reports/hyjfbd_report_page.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "shared/models/report_models.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Checks the id again although both callers offer the tap only for rows that have one, so a row
// without a bill does nothing here.
void openRedemption(ReportTab* tab, const JsonMap& row)
{
    const QString id = DHLPTJReportPage::billIdOf(row);
    if (!id.isEmpty())
        ReportPageKit::openBill(ReportPageKit::pageOf(tab), tab, id, BillEntry::sale);
}

// Prepares the texts and the member, goods and remark widgets once for both layouts. Those widgets
// are created without a parent, so each branch has to place all three; one left out would never be
// shown or owned.
QWidget* redemptionCard(const DHLPTJReportModel& r)
{
    const S& s = L10n::current();
    using ReportPageKit::pair;
    const QString paidLabel = s.pick(u"支付积分:"_s, u"支付積分:"_s, u"Points paid: "_s);
    const QString beforeLabel = s.pick(u"原有积分:"_s, u"原有積分:"_s, u"Previous points: "_s);
    const QString qtyLabel = s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s);
    const QString timeLabel = s.pick(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s);
    const QString paid = Fmt::zi(r.raw(u"PAYINTEGRAL"_s));
    const QString before = Fmt::zi(r.raw(u"CURRINTEGRAL"_s));
    const QString qty = Fmt::zi(r.raw(u"QTY"_s));
    auto* member = new ReportsHiText({.text = reportsANameCode(r.VIPNAME(), r.VIPCODE()),
                                      .highlight = r.VIPCODE(),
                                      .style = ReportToneStyle::of(14, ReportTone::dark, 700),
                                      .tone = ReportTone::money});
    auto* goods = new ReportsAText(r.GOODSNAME(), ReportToneStyle::of(14, ReportTone::money, 700));
    auto* remark = new RemarkLine(r.REMARK());
    QWidget* card = nullptr;
    // With large text each figure gets a line of its own: points paid go under the member's name,
    // and the rest run down the card at full width. The normal card puts two texts side by side on
    // a line instead.
    if (DHLPTJReportPage::largeText(UiText::scale())) {
        const auto plain = ReportToneStyle::of(14, ReportTone::light);
        QWidget* head = PageLayout::row(
            {PageLayout::part(ReportImage::url(r.IMAGEURL(), u"g头像"_s, 50), 0, Qt::AlignTop),
             PageLayout::part(
                 PageLayout::column({member, new ReportsAText(paidLabel + paid, plain)}, PageLayout::Gap::tight), 1)},
            PageLayout::Gap::item);
        card = PageLayout::column({head, goods, new ReportsAText(beforeLabel + before, plain),
                                   new ReportsAText(qtyLabel + qty, plain),
                                   new ReportsAText(timeLabel + r.DATESTR(), plain), remark},
                                  PageLayout::Gap::tight, PageLayout::Inset::card);
        card->setObjectName(u"dhlptj-large-card"_s);
    } else {
        auto* lines =
            new ReportsAImageLines({.image = ReportImage::url(r.IMAGEURL(), u"g头像"_s, 50),
                                    .imageSize = 50,
                                    .top = new CardLine({.start = member, .end = pair(paidLabel, paid)}),
                                    .bottom = new CardLine({.start = goods, .end = pair(beforeLabel, before)})});
        auto* l3 =
            new CardLine({.start = new ReportsAText(qtyLabel + qty, ReportToneStyle::of(14, ReportTone::dark, 700)),
                          .end = new ReportsAText(timeLabel + r.DATESTR(), ReportToneStyle::of(14, ReportTone::light)),
                          .crossAxisAlignment = Qt::AlignTop});
        card = PageLayout::column({lines, l3, remark}, PageLayout::Gap::tight, PageLayout::Inset::card);
        card->setObjectName(u"dhlptj-card"_s);
    }
    return card;
}

// Wraps the card in a tap area only when the row has a bill id; other cards stay plain and take no
// keyboard focus. The last row may also carry the page label.
QWidget* redemptionCell(const ReportRowCtx& ctx)
{
    const DHLPTJReportModel r = ctx.rowAs<DHLPTJReportModel>();
    QWidget* card = redemptionCard(r);
    QWidget* shown = card;
    if (!DHLPTJReportPage::billIdOf(r.values()).isEmpty()) {
        // The tap can come long after this function has returned, so it keeps its own copy of the
        // row and a guarded pointer to the tab instead of a reference to ctx.
        QPointer<ReportTab> tab = ctx.tab;
        const JsonMap row = r.values();
        auto* tap = new TapArea(
            [tab, row] {
                if (tab)
                    openRedemption(tab, row);
            },
            TapArea::Options{.keys = true});
        tap->setObjectName(u"dhlptj-row-tap"_s);
        // Strong focus lets the card be reached with Tab as well as by click, which the key
        // handling switched on above depends on.
        tap->setFocusPolicy(Qt::StrongFocus);
        // Lays the card out inside the tap area itself, so the returned widget isn't needed and
        // tap becomes the cell.
        PageLayout::column({card}, PageLayout::Gap::none, PageLayout::Inset::none, tap);
        shown = tap;
    }
    // Only the last loaded row gets the label: with 20 rows that is index 19, as 19 + 1 = 20.
    // Without page data no row does. The label is placed beside the tap area, not in it, so
    // tapping it opens no bill.
    if (ctx.index + 1 != ctx.tab->rows().size() || !ctx.tab->pageData())
        return shown;
    return PageLayout::column({shown, ReportPageKit::pageLabel(ctx.tab)}, PageLayout::Gap::card);
}

QWidget* dhlptjWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const QStringList titles = DHLPTJReportPage::columnTitles();
    ReportPageKit::WideTable spec;
    // The flag marks columns 3 to 5, counted from 0: points paid, previous points and quantity.
    // The range is tied to the order in columnTitles() and must move with it.
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& r) { return DHLPTJReportPage::tableCells(r).value(c); }, c >= 3 && c <= 5};
    // The same test that redemptionCell makes for a card, so a row can be tapped in both layouts
    // or in neither.
    spec.tappable = [](const JsonMap& r) { return !DHLPTJReportPage::billIdOf(r).isEmpty(); };
    QPointer<ReportTab> guard = tab;
    spec.onRow = [guard](const ReportRowCtx& ctx) {
        if (guard)
            openRedemption(guard, ctx.row->values());
    };
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    if (!tab->pageData())
        return PageLayout::column({PageLayout::part(table, 1)}, PageLayout::Gap::none, PageLayout::Inset::page);
    return PageLayout::column({PageLayout::part(table, 1), ReportPageKit::pageLabel(tab)}, PageLayout::Gap::card,
                              PageLayout::Inset::page);
}

} // namespace

DHLPTJReportPage::DHLPTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"DHLPTJReportPage"_s);
}

QStringList DHLPTJReportPage::columnTitles()
{
    const S& s = L10n::current();
    return {s.pick(u"会员姓名"_s, u"會員姓名"_s, u"Member name"_s),
            s.pick(u"会员卡号"_s, u"會員卡號"_s, u"Member card number"_s),
            s.pick(u"商品"_s, u"商品"_s, u"Item"_s),
            s.pick(u"积分:"_s, u"積分："_s, u"Points:"_s),
            s.pick(u"原有积分:"_s, u"原有積分:"_s, u"Previous points: "_s),
            s.pick(u"数量"_s, u"數量"_s, u"Quantity"_s),
            s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s),
            s.pick(u"备注"_s, u"備註"_s, u"Remark"_s)};
}

// Gives eight cells in the order of columnTitles(); the table matches them by index, so both lists
// must be edited together.
QStringList DHLPTJReportPage::tableCells(const JsonMap& row)
{
    const DHLPTJReportModel r(row);
    return {r.VIPNAME(),
            r.VIPCODE(),
            r.GOODSNAME(),
            Fmt::zi(r.raw(u"PAYINTEGRAL"_s)),
            Fmt::zi(r.raw(u"CURRINTEGRAL"_s)),
            Fmt::zi(r.raw(u"QTY"_s)),
            r.DATESTR(),
            J::str(r.REMARK())};
}

// Trimming makes an id of blanks count as no bill: " 1024 " gives "1024", while "  " gives an
// empty string and the row takes no tap.
QString DHLPTJReportPage::billIdOf(const JsonMap& row)
{
    return DHLPTJReportModel(row).BILLID().trimmed();
}

ReportChartOptions DHLPTJReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"兑换礼品"_s, u"兌換禮品"_s, u"Gift redemption"_s);
    o.request = &ReportsRequests::giftRedemptions;
    // Must name the same model that redemptionCell asks for with rowAs.
    o.parseRow = ReportChartOptions::rowsAs<DHLPTJReportModel>();
    o.rowBuilder = &redemptionCell;
    o.paged = true;
    // An answer without rows still shows its record count.
    o.headerBuilder = [](ReportTab* tab) -> QWidget* {
        // Once there are rows, redemptionCell puts the label under the last card, so a header here
        // would show it twice.
        if (tab->pageData() && tab->rows().isEmpty())
            return ReportPageKit::pageLabel(tab);
        return nullptr;
    };
    o.headerInList = false;
    o.topGap = 0;
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        // The texts come from another report page, so its summaryTexts must suit this response
        // too. It has to return at least two entries, title then value, because at() doesn't allow
        // an index past the end.
        const QStringList t = HYJFBDReportPage::summaryTexts(tab->response());
        auto* bar = new ReportSummaryBar({.title = t.at(0), .value = t.at(1)});
        bar->setObjectName(u"dhlptj-summary"_s);
        return bar;
    };
    o.reloadOnAppear = false;
    o.wideBuilder = &dhlptjWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
