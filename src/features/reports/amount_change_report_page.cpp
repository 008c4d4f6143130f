/*
 * Shows one of four kinds of adjustment, as cards in a list or as one table in the wide layout.
 * The constructor hands options() to the base page, and the callbacks set there do the work:
 * adjustmentCell builds a card, amountChangeWideBody builds the table with its own kind bar. The
 * kind number decides everywhere which raw fields are read and which optional lines or columns
 * appear. columnTitles and tableCells make the same choices in the same order, so a change to one
 * must be made in the other.
 */
#include "features/reports/amount_change_report_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_figure.h"
#include "core/report/report_segment_bar.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "shared/models/login_model.h"
#include "shared/models/report_models.h"

#include <QPointer>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

// The values are segment indexes, so they must follow the order of kindTitles(). The order matters
// again in tests such as kind >= count, which take in both count and time cards.
enum Kind { balance = 0, points = 1, count = 2, timeCard = 3 };

QString m(const Json& v)
{
    return Fmt::money(v);
}

// The kind the rows on screen were loaded with; the tab's chosen one before any answer.
int shownKind(ReportTab* tab)
{
    const std::optional<ReportQuery>& loaded = tab->loadedQuery();
    // If the tab has moved to points while loadedQuery() still holds a balance query, this gives
    // 0, so the balance rows keep balance titles and cells.
    return loaded ? loaded->segment() : tab->segment();
}

// Decides whether the wide table gets a remark column at all: one row with a remark is enough, and
// an empty list gives false.
bool anyRemark(ReportTab* tab)
{
    for (const ReportRow& row : tab->rows())
        if (reportsBHas(*row, u"REMARK"_s))
            return true;
    return false;
}

// Filled by position in texts(). All fields are QString, so two entries in the wrong order still
// compile and merely swap labels on screen; add or move a field in both places together.
struct Texts
{
    QString member, oldBalance, balanceAdj, newBalance, oldPoints, pointsAdj, newPoints, oldCount, countAdj, newCount,
        oldPrice, newPrice, oldExpiry, newExpiry, store, op, time, note, remark;
};

// Reads the current language on each call, so nothing is kept that could go stale after a language
// change.
Texts texts()
{
    const S& s = L10n::current();
    return {s.pick(u"会员"_s, u"會員"_s, u"Member"_s),
            s.pick(u"原有余额"_s, u"原有餘額"_s, u"Previous balance"_s),
            s.pick(u"调整余额"_s, u"調整餘額"_s, u"Balance adjustment"_s),
            s.pick(u"调后余额"_s, u"調後餘額"_s, u"New balance"_s),
            s.pick(u"原有积分"_s, u"原有積分"_s, u"Previous points"_s),
            s.pick(u"调整积分"_s, u"調整積分"_s, u"Points adjustment"_s),
            s.pick(u"调后积分"_s, u"調後積分"_s, u"New points"_s),
            s.pick(u"原有次数"_s, u"原有次數"_s, u"Previous count"_s),
            s.pick(u"调整次数"_s, u"調整次數"_s, u"Count adjustment"_s),
            s.pick(u"调后次数"_s, u"調後次數"_s, u"New count"_s),
            s.pick(u"原计次价"_s, u"原計次價"_s, u"Previous count price"_s),
            s.pick(u"调后计次价"_s, u"調後計次價"_s, u"New count price"_s),
            s.pick(u"原失效日期"_s, u"原失效日期"_s, u"Previous expiry date"_s),
            s.pick(u"调后失效日期"_s, u"調後失效日期"_s, u"New expiry date"_s),
            s.pick(u"门店"_s, u"門店"_s, u"Store"_s),
            s.pick(u"操作员"_s, u"操作員"_s, u"Operator"_s),
            s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s),
            s.pick(u"调整说明"_s, u"調整說明"_s, u"Adjustment description"_s),
            s.pick(u"备注说明"_s, u"備註說明"_s, u"Remark"_s)};
}

// The bar marks tab->segment(), the chosen kind, while the table beside it uses shownKind(); the
// two can differ until the rows of a new choice are loaded.
QWidget* amountChangeKindBar(ReportTab* tab)
{
    // The bar's callback holds a QPointer because it may run after the tab is destroyed; the
    // pointer is then null and the choice is dropped.
    QPointer<ReportTab> guard = tab;
    auto* bar =
        new ReportSegmentBar({.titles = AmountChangeReportPage::kindTitles(),
                              .index = tab->segment(),
                              .onChanged =
                                  [guard](int i) {
                                      if (guard)
                                          guard->selectSegment(i);
                                  },
                              .width = ReportPageKit::segmentWidth(AmountChangeReportPage::kindTitles(),
                                                                   ReportSegmentBar::controlWidth(280, UiText::scale()),
                                                                   ReportPageKit::pageOf(tab))});
    bar->setObjectName(u"amount-change-kinds"_s);
    return bar;
}

// Builds the card from the top down: picture with member and amounts, then price, expiry, operator
// with time, note and remark. The kind comes from ctx.segment(), and lines that don't apply to it
// are left out rather than shown empty.
QWidget* adjustmentCell(const ReportRowCtx& ctx)
{
    const AmountChangeReportModel r = ctx.rowAs<AmountChangeReportModel>();
    const int s = ctx.segment();
    const Texts t = texts();
    const S& lang = L10n::current();
    using ReportPageKit::pair;
    auto* member = new ReportsHiText({.text = reportsANameCode(r.VIPNAME(), r.VIPCODE()),
                                      .highlight = r.VIPCODE(),
                                      .style = ReportToneStyle::of(14, ReportTone::dark, 700),
                                      .tone = ReportTone::money});
    // These stay null unless the kind fills them. A time card has no old, changed and new amount,
    // so it sets only start2, to the shop name, and both right-hand ends are passed on as null.
    QWidget* end1 = nullptr;
    QWidget* start2 = nullptr;
    QWidget* end2 = nullptr;
    switch (s) {
    case balance:
        end1 = pair(t.oldBalance + u":¥"_s, m(r.raw(u"OLDMONEY"_s)));
        start2 = pair(t.balanceAdj + u":¥"_s, m(r.raw(u"MONEY"_s)), true);
        end2 = pair(t.newBalance + u":"_s, m(r.raw(u"NOWMONEY"_s)));
        break;
    case points:
        end1 = pair(t.oldPoints + u":"_s, Fmt::zi(r.raw(u"OLDINTEGRAL"_s)));
        start2 = pair(t.pointsAdj + u":"_s, Fmt::zi(r.raw(u"INTEGRAL"_s)), true);
        end2 = pair(t.newPoints + u":"_s, Fmt::zi(r.raw(u"NOWINTEGRAL"_s)));
        break;
    case count:
        end1 = pair(t.oldCount + u":"_s, Fmt::zi(r.raw(u"OLDCOUNT"_s)));
        start2 = pair(t.countAdj + u":"_s, Fmt::zi(r.raw(u"COUNT"_s)), true);
        end2 = pair(t.newCount + u":"_s, Fmt::zi(r.raw(u"NOWCOUNT"_s)));
        break;
    default:
        start2 = new ReportsAText(r.SHOPNAME(), ReportToneStyle::of(14, ReportTone::light, 700));
        break;
    }
    auto* lines = new ReportsAImageLines({.image = ReportImage::url(r.IMAGEURL(), u"g头像"_s, 50),
                                          .imageSize = 50,
                                          .top = new CardLine({.start = member, .end = end1}),
                                          .bottom = new CardLine({.start = start2, .end = end2})});
    auto* cell = new QWidget;
    // The layout is kept in col because the optional lines below are appended to it one by one;
    // the order of the addWidget calls is the order on screen.
    auto* col = PageLayout::columnLayout({lines}, PageLayout::Gap::tight, PageLayout::Inset::card);
    cell->setLayout(col);
    // The price line needs both the count kind and the company switch, the same condition that
    // amountChangeWideBody uses for its two price columns.
    if (s == count && AmountChangeReportPage::countPrice()) {
        auto* price = new CardLine({.start = pair(t.oldPrice + u":¥"_s, m(r.raw(u"OLDPRICE"_s)), true),
                                    .end = pair(t.newPrice + u":¥"_s, m(r.raw(u"PRICE"_s)), true)});
        price->setObjectName(u"amount-change-price"_s);
        col->addWidget(price);
    }
    // Only count and time cards carry expiry dates. The old date passes "-" as an extra argument
    // and the new one doesn't; tableCells makes the same two calls, so card and table show the
    // same dates.
    if (s == count || s == timeCard) {
        auto* expiry = new CardLine({.start = pair(t.oldExpiry + u":"_s, reportsADateStr(r.OLDINVALIDDATE(), u"-"_s)),
                                     .end = pair(t.newExpiry + u":"_s, reportsADateStr(r.INVALIDDATE()))});
        expiry->setObjectName(u"amount-change-expiry"_s);
        col->addWidget(expiry);
    }
    col->addWidget(new CardLine(
        {.start = new ReportsAText(r.USERNAME(), ReportToneStyle::of(14, ReportTone::dark, 700)),
         .end = new ReportsAText(lang.pick(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + r.DATESTR(),
                                 ReportToneStyle::of(14, ReportTone::light))}));
    // An empty note takes no line on the card. The table can't do this per row, so there the note
    // column stays for both kinds and the cell is blank.
    if (s >= count && !r.SM().isEmpty())
        col->addWidget(new ReportsAText(r.SM(), ReportToneStyle::of(14, ReportTone::light)));
    col->addWidget(new RemarkLine(r.REMARK()));
    cell->setObjectName(u"amount-change-row"_s);
    return cell;
}

// Fixes the kind and both flags once and uses the same values for the titles and for each cell.
// Reading them again inside the column functions could give a row a different number of cells than
// there are titles.
QWidget* amountChangeWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const int s = shownKind(tab);
    const bool price = s == count && AmountChangeReportPage::countPrice();
    const bool remark = anyRemark(tab);
    const QStringList titles = AmountChangeReportPage::columnTitles(s, price, remark);
    ReportPageKit::WideTable spec;
    // Each column captures its index and builds the whole row of cells to pick one. value(c) gives
    // an empty string instead of failing if the index is out of range.
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c, s, price, remark](const JsonMap& r) {
                return AmountChangeReportPage::tableCells(r, s, price, remark).value(c);
            }};
    // Rows take no tap.
    spec.tappable = [](const JsonMap&) { return false; };
    // Only the member column gets a widget of its own, with the picture before the name; the other
    // columns return null. The text for column 0 is still supplied by tableCells.
    spec.cellWidget = [](const JsonMap& row, int column) -> QWidget* {
        if (column != 0)
            return nullptr;
        const AmountChangeReportModel r(row);
        auto* name =
            new ReportsAText(reportsANameCode(r.VIPNAME(), r.VIPCODE()), ReportToneStyle::of(14, ReportTone::dark));
        QWidget* cell = PageLayout::row(
            {ReportImage::url(r.IMAGEURL(), u"g头像"_s, 40), PageLayout::part(name, 1, Qt::AlignVCenter)},
            PageLayout::Gap::item);
        // Lets mouse events pass through the picture and name to the table underneath.
        cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        return cell;
    };
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    // The kind bar keeps its own height at the left, and the table, with stretch 1, takes the
    // remaining height.
    return PageLayout::column(
        {PageLayout::part(amountChangeKindBar(tab), 0, Qt::AlignLeft), PageLayout::part(table, 1)},
        PageLayout::Gap::card, PageLayout::Inset::page);
}

} // namespace

// options() runs before the base class is constructed, which works because it is static and
// touches no member of the page.
AmountChangeReportPage::AmountChangeReportPage() : ReportChartPage(options())
{
    setObjectName(u"AmountChangeReportPage"_s);
}

// The position of a title is its Kind value: index 2 must stay the count adjustments.
QStringList AmountChangeReportPage::kindTitles()
{
    const S& s = L10n::current();
    return {s.pick(u"余额调整"_s, u"餘額調整"_s, u"Balance adjustment"_s),
            s.pick(u"积分调整"_s, u"積分調整"_s, u"Adjust points"_s),
            s.pick(u"计次调整"_s, u"計次調整"_s, u"Count adjustment"_s),
            s.pick(u"时段调整"_s, u"時段調整"_s, u"Time-based card adjustment"_s)};
}

bool AmountChangeReportPage::countPrice()
{
    return Session::instance().loginModelOrEmpty().CompanyConfig().ISCALCCOUNTPRICE();
}

// The length depends on all three arguments. Balance without remarks has 1 + 3 + 2 = 6 columns;
// count with price and remark has 1 + 3 + 2 + 2 + 2 + 1 + 1 = 12; a time card without remarks has
// 1 + 1 + 2 + 2 + 1 = 7.
QStringList AmountChangeReportPage::columnTitles(int kind, bool price, bool remark)
{
    const Texts t = texts();
    QStringList c{t.member};
    switch (kind) {
    case balance:
        c << t.oldBalance << t.balanceAdj << t.newBalance;
        break;
    case points:
        c << t.oldPoints << t.pointsAdj << t.newPoints;
        break;
    case count:
        c << t.oldCount << t.countAdj << t.newCount;
        if (price)
            c << t.oldPrice << t.newPrice;
        break;
    default:
        c << t.store;
        break;
    }
    if (kind == count || kind == timeCard)
        c << t.oldExpiry << t.newExpiry;
    c << t.op << t.time;
    if (kind >= count)
        c << t.note;
    if (remark)
        c << t.remark;
    return c;
}

// Must yield one cell for each title that columnTitles gives for the same kind, price and remark,
// since the table joins them by index alone. An empty value still needs its cell, or the later
// ones would move one column to the left.
QStringList AmountChangeReportPage::tableCells(const JsonMap& row, int kind, bool price, bool remark)
{
    const AmountChangeReportModel r(row);
    QStringList c{reportsANameCode(r.VIPNAME(), r.VIPCODE())};
    switch (kind) {
    case balance:
        c << u"¥"_s + m(r.raw(u"OLDMONEY"_s)) << u"¥"_s + m(r.raw(u"MONEY"_s)) << m(r.raw(u"NOWMONEY"_s));
        break;
    case points:
        c << Fmt::zi(r.raw(u"OLDINTEGRAL"_s)) << Fmt::zi(r.raw(u"INTEGRAL"_s)) << Fmt::zi(r.raw(u"NOWINTEGRAL"_s));
        break;
    case count:
        c << Fmt::zi(r.raw(u"OLDCOUNT"_s)) << Fmt::zi(r.raw(u"COUNT"_s)) << Fmt::zi(r.raw(u"NOWCOUNT"_s));
        if (price)
            c << u"¥"_s + m(r.raw(u"OLDPRICE"_s)) << u"¥"_s + m(r.raw(u"PRICE"_s));
        break;
    default:
        c << r.SHOPNAME();
        break;
    }
    if (kind == count || kind == timeCard)
        c << reportsADateStr(r.OLDINVALIDDATE(), u"-"_s) << reportsADateStr(r.INVALIDDATE());
    c << r.USERNAME() << r.DATESTR();
    if (kind >= count)
        c << r.SM();
    if (remark)
        c << J::str(r.REMARK());
    return c;
}

// The Chinese texts put a measure word after the number and English leaves it empty: a figure of
// 12 reads "Total bills: 12" in English.
QString AmountChangeReportPage::billCountText(const std::optional<JsonMap>& data)
{
    const S& s = L10n::current();
    const QString n = ReportFigure::of(data, u"billcount"_s, &Fmt::zi);
    return s.pick(u"合计单据数:"_s, u"合計單據數:"_s, u"Total bills: "_s) + n + s.pick(u"笔"_s, u"筆"_s, u""_s);
}

ReportChartOptions AmountChangeReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"余额调整"_s, u"餘額調整"_s, u"Balance adjustment"_s);
    o.request = &ReportsRequests::adjustments;
    // adjustmentCell reads its row back with rowAs for this same model, so the two types must be
    // changed together.
    o.parseRow = ReportChartOptions::rowsAs<AmountChangeReportModel>();
    o.rowBuilder = &adjustmentCell;
    o.paged = true;
    // These titles are read once, when the page is constructed, whereas the wide layout's bar
    // calls kindTitles() each time it is built.
    o.segments = ReportSegments{.titles = kindTitles(), .width = 280};
    o.headerInList = false;
    o.topGap = 5;
    // Builds the bar from the tab's current response, which may be empty; billCountText takes it
    // as an optional for that reason.
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        auto* bar = new ReportSummaryBar({.text = billCountText(tab->response())});
        bar->setObjectName(u"amount-change-summary"_s);
        return bar;
    };
    o.reloadOnAppear = false;
    o.wideBuilder = &amountChangeWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
