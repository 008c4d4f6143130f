/*
 * Shows a shop's balance as five headline figures above a list of payment methods with their
 * counts, amounts and shares. One unpaged answer feeds both parts: headerTexts reads the totals,
 * and the rows come from its PayList. Four of the figures open bill lists, and a payment method
 * with an id opens its details, from which a single bill can be opened. A change reported from
 * those pages reloads the tab if it still exists. The narrow and wide layouts share header(),
 * which also switches between the classic and the tiled look.
 */
#include "features/reports/szjytj_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_simple_page.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/controls/column_grid.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "core/utils/no_figure.h"
#include "features/reports/report_bill_lists.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/progress_strip.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// An empty kind marks a figure with no bill list behind it; header() then gives it no tap action.
struct Figure
{
    QString label;
    std::optional<ReportBillKind> kind;
    Glyph icon;
};

// The order must match the keys in headerTexts, because header() joins labels and texts by index.
// The balance comes first and is the only one without a kind.
QList<Figure> figures()
{
    const S& s = L10n::current();
    return {{s.pick(u"收支结余"_s, u"收支結餘"_s, u"Balance"_s), std::nullopt, Glyph::list},
            {s.pick(u"日营业额"_s, u"日營業額"_s, u"Daily sales"_s), ReportBillKind::daySale, Glyph::shop},
            {s.pick(u"店铺支出"_s, u"店鋪支出"_s, u"Shop expenses"_s), ReportBillKind::shopExpense, Glyph::wallet},
            {s.pick(u"会员消费"_s, u"會員消費"_s, u"Member sales"_s), ReportBillKind::vipSale, Glyph::star},
            {s.pick(u"会员充值"_s, u"會員充值"_s, u"Member recharge"_s), ReportBillKind::vipRecharge, Glyph::ticket}};
}

// The query of the tab's latest answer, else of its request in flight, else its preset.
ReportQuery queryOf(ReportTab* tab)
{
    // The context is made only to borrow its query(), so it has no row and an index of -1.
    return ReportRowCtx{nullptr, -1, tab}.query();
}

// The query is captured by value, so the list keeps the range it was opened with even if the tab
// is filtered again while the dialog is up.
void openBills(ReportTab* tab, ReportBillKind kind)
{
    const ReportQuery query = queryOf(tab);
    QPointer<ReportTab> guard = tab;
    ReportSimplePage* page = reportBillDetailPage(
        kind, [query] { return ReportsRequests::shopBalanceParams(query); },
        [guard] {
            if (guard)
                guard->loadData();
        });
    launchDetached(
        [page]() -> QCoro::Task<void> { co_await AppNavigator::pushAdaptive(page, PresentKind::largeDialog); });
}

void openPayType(QWidget*, const ReportRowCtx& ctx)
{
    const SZJYTJReport_PayListModel row = ctx.rowAs<SZJYTJReport_PayListModel>();
    // The same condition decides the disclosure mark and the wide table's tappable rows, so a row
    // that looks inactive does nothing here either.
    if (!reportsBHas(row, u"PAYTYPEID"_s))
        return;
    const ReportQuery query = ctx.query();
    const QString payTypeId = row.PAYTYPEID();
    QPointer<ReportTab> tab = ctx.tab;
    // Runs for a tap inside the detail page, long after ctx is gone, which is why only the guarded
    // tab is captured.
    auto onTap = [tab](ReportSimplePage* page, const ReportModel& detail) {
        // BILLTYPE arrives in a form that must be parsed. If that fails, or the number is not a
        // valid bill entry, the tap is ignored instead of opening the wrong kind of bill.
        const std::optional<qint64> type = parseBillType(detail.BILLTYPE());
        if (!type || !BillEntry::isValid(int(*type)))
            return;
        QPointer<ReportTab> reload = tab;
        launchDetached([page = QPointer<ReportSimplePage>(page), id = detail.BILLID(), t = int(*type),
                        reload]() -> QCoro::Task<void> {
            // Named first: an awaited call must build no closure of its own.
            std::function<void()> onChanged = [reload] {
                if (reload)
                    reload->loadData();
            };
            co_await openBillInfo(page, id, t, onChanged);
        });
    };
    auto* page = new ReportSimplePage(
        L10n::text(u"客户支付明细 "_s, u"客戶支付明細 "_s, u"Customer payment details: "_s) + row.PAYTYPENAME(),
        [query, payTypeId] { return ReportsRequests::payTypeDetail(query, payTypeId); }, onTap, false);
    launchDetached(
        [page]() -> QCoro::Task<void> { co_await AppNavigator::pushAdaptive(page, PresentKind::largeDialog); });
}

// Builds the figures and the formula line. With wide set the outer margins are dropped, because
// szjytjWideBody already puts its page inset around the whole column.
QWidget* header(ReportTab* tab, bool wide)
{
    const QStringList texts = SZJYTJReportPage::headerTexts(tab->response());
    const QList<Figure> figs = figures();
    QPointer<ReportTab> guard = tab;
    // Returns an empty function for a figure without a kind, so the widget receives no action at
    // all rather than one that does nothing.
    auto tapOf = [guard](const Figure& f) -> std::function<void()> {
        if (!f.kind)
            return {};
        // Copied because f refers to an entry of the local list, which is gone by the time a tap
        // arrives.
        const ReportBillKind kind = *f.kind;
        return [guard, kind] {
            if (guard)
                openBills(guard, kind);
        };
    };
    const S& s = L10n::current();
    // An explanation only: the balance shown is the answer's GainMoney and is not computed here.
    // By the formula, sales of 1000, member sales of 200, recharges of 500 and expenses of 100
    // give 1000 - 200 + 500 - 100 = 1200.
    auto* formula = new QLabel(s.pick(
        u"说明:收支结余=日营业额-会员消费+会员充值-店铺支出"_s, u"說明：收支結餘=日營業額-會員消費+會員充值-店鋪支出"_s,
        u"Formula: Balance = daily sales - member sales + member recharge - shop expenses"_s));
    formula->setObjectName(u"szjytj-formula"_s);
    formula->setWordWrap(true);
    const AppTheme& t = AppTheme::of(formula);
    UiText::apply(formula, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
    QWidget* grid = nullptr;
    // The classic style leaves the function inside this branch, so the tiles below belong to the
    // other style alone.
    if (UiStyleProbe::isClassic(nullptr)) {
        QList<ReportsBSummaryValue> values;
        for (int i = 0; i < figs.size(); ++i)
            values << ReportsBSummaryValue{figs.at(i).label, texts.at(i), true, tapOf(figs.at(i))};
        grid = new ReportsBSummaryGrid(values);
        return PageLayout::column({grid, formula}, PageLayout::Gap::snug,
                                  wide ? PageLayout::Inset::none : PageLayout::Inset::row);
    }
    // Five figures fill rows of three and two when wide, and of two, two and one when narrow.
    auto* tiles = new ColumnGrid(wide ? 3 : 2, PageLayout::spacingOf(PageLayout::Gap::card),
                                 wide ? QMargins()
                                      : PageLayout::inset(PageLayout::Gap::card, PageLayout::Gap::card,
                                                          PageLayout::Gap::card, PageLayout::Gap::none));
    const QColor primary = t.scheme.primary;
    for (int i = 0; i < figs.size(); ++i) {
        auto* tile = new StatTile({.label = figs.at(i).label,
                                   .value = texts.at(i),
                                   .onTap = tapOf(figs.at(i)),
                                   .money = true,
                                   .icon = UiGlyphs::icon(figs.at(i).icon, primary, 24)});
        tile->setObjectName(u"szjytj-figure"_s);
        tiles->addTile(tile);
    }
    formula->setContentsMargins(wide ? QMargins()
                                     : PageLayout::inset(PageLayout::Gap::card, PageLayout::Gap::none, tiles));
    return PageLayout::column({tiles, formula}, PageLayout::Gap::section);
}

// One payment method as a card. Its share strip needs the amounts of the whole list, so each card
// gathers them again from the tab's rows.
QWidget* payRow(const ReportRowCtx& ctx)
{
    const SZJYTJReport_PayListModel row = ctx.rowAs<SZJYTJReport_PayListModel>();
    QList<double> amounts;
    int at = 0;
    // Without a tab the list stays empty, and the strip falls back to the default length of 1
    // below.
    if (ctx.tab)
        for (const ReportRow& r : ctx.tab->rows())
            // A share of Infinity or 9223372036854775807 is no share: it counts as none in the sum.
            amounts << J::amount(SZJYTJReport_PayListModel(r->values()).raw(u"MONEY"_s)).value_or(0);
    // A context made without a row carries index -1; it is lifted to 0 so that the lookup starts
    // inside the list.
    at = std::max(0, ctx.index);
    const QList<double> shares = SZJYTJReportPage::shareLengths(amounts);
    const auto bold = ReportToneStyle::of(14, ReportTone::dark, 700);
    const auto light = ReportToneStyle::of(14, ReportTone::light);
    const auto moneyTone = ReportToneStyle::of(14, ReportTone::money);
    auto* first = new CardLine({.start = new ReportsAText(row.PAYTYPENAME(), bold),
                                .end = new ReportsAText(SZJYTJReportPage::countText(row.raw(u"FCOUNT"_s)), light)});
    // A position beyond the list takes 1, the same figure shareLengths starts from when there is
    // nothing to divide.
    auto* strip = new ProgressStrip({.value = shares.value(at, 1), .height = 5, .maxWidth = 100});
    strip->setObjectName(u"szjytj-share"_s);
    auto* second =
        new CardLine({.start = strip, .end = new ReportsAText(money(row.raw(u"MONEY"_s)), moneyTone), .top = 5});
    QWidget* lines = PageLayout::column({first, second});
    QWidget* cell = PageLayout::row({ReportImage::payType(row.PAYTYPENAME()), PageLayout::part(lines, 1)},
                                    PageLayout::Gap::item, PageLayout::Inset::card);
    cell->setObjectName(u"szjytj-pay-row"_s);
    return cell;
}

// Puts the header above a three-column table and passes both as one body, so the bar and page
// label places of ReportsBAdaptiveBody stay empty.
QWidget* szjytjWideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
{
    const S& s = L10n::current();
    ReportPageKit::WideTable spec;
    spec.columns = {
        {s.pick(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
         [](const JsonMap& r) { return SZJYTJReport_PayListModel(r).PAYTYPENAME(); }, false},
        {s.pick(u"笔数"_s, u"筆數"_s, u"Transactions"_s),
         [](const JsonMap& r) { return Fmt::zi(r.value(u"FCOUNT"_s)); }, true},
        {s.pick(u"金额"_s, u"金額"_s, u"Amount"_s), [](const JsonMap& r) { return money(r.value(u"MONEY"_s)); }, true}};
    // Rows without a payment type id are not tappable, in line with the check at the start of
    // openPayType.
    spec.tappable = [](const JsonMap& r) { return reportsBHas(SZJYTJReport_PayListModel(r), u"PAYTYPEID"_s); };
    spec.onRow = tap;
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    table->setObjectName(u"szjytj-table"_s);
    // The header keeps its natural height and the table, with stretch 1, takes what is left.
    QWidget* body = PageLayout::column({header(tab, true), PageLayout::part(reportsBTableColumn(table), 1)},
                                       PageLayout::Gap::loose, PageLayout::Inset::page);
    if (!UiStyleProbe::isClassic(nullptr))
        body->setProperty("tessaroCard", true);
    return new ReportsBAdaptiveBody(nullptr, QString(), nullptr, {}, body, nullptr);
}

} // namespace

SZJYTJReportPage::SZJYTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"SZJYTJReportPage"_s);
}

// Returns five texts in the order of figures(), with or without an answer, since header() indexes
// them unchecked.
QStringList SZJYTJReportPage::headerTexts(const std::optional<JsonMap>& data)
{
    // Before the answer, or for a value no amount can be, a dash: a zero would read as a figure.
    if (!data)
        return QStringList(5, kNoFigure);
    const SZJYTJReportModel m(*data);
    QStringList out;
    // Each key is tested on its own, so one unusable value shows a dash while the other figures
    // still appear. A real 0 is an amount and is formatted as money.
    for (const QString& key : {u"GainMoney"_s, u"SaleMoney"_s, u"ExpMoney"_s, u"SaleVipMoney"_s, u"AddMoney"_s})
        out << (J::amount(m.raw(key)) ? Fmt::money(m.raw(key)) : kNoFigure);
    return out;
}

// Turns amounts into percentages of their sum and passes each through lengthOf with 100. Amounts
// of 60 and 20 add up to 80, which gives 75 and 25. The result has one entry per amount in the
// same order, so payRow can look up its own index.
QList<double> SZJYTJReportPage::shareLengths(const QList<double>& amounts)
{
    double sum = 0;
    for (double a : amounts)
        sum += a;
    QList<double> out;
    for (double a : amounts)
        out << ProgressStrip::lengthOf(sum == 0 ? 1 : a / sum * 100, 100);
    return out;
}

// The unit is attached without a separator, so the English text brings its own leading space: 12
// becomes "12 transactions".
QString SZJYTJReportPage::countText(const Json& count)
{
    return Fmt::zi(count) + L10n::text(u"笔"_s, u"筆"_s, u" transactions"_s);
}

ReportChartOptions SZJYTJReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"店铺收支结余"_s, u"店鋪收支結餘"_s, u"Shop balance"_s);
    o.motto = L10n::text(u"让每一次经营都更简单"_s, u"讓每一次經營都更簡單"_s, u"Make every day of business simpler"_s);
    o.request = &ReportsRequests::shopBalance;
    o.parseRow = ReportChartOptions::rowsAs<SZJYTJReport_PayListModel>();
    // The shares in payRow are measured against the rows the tab holds, so with paging they would
    // change as further rows arrived.
    o.paged = false;
    // The rows sit inside the same answer as the totals, so one request fills the list and the
    // header.
    o.rowsOf = [](const JsonMap& data) { return data.value(u"PayList"_s); };
    o.reloadOnAppear = false;
    o.headerBuilder = [](ReportTab* tab) { return header(tab, false); };
    o.headerInList = true;
    o.topGap = 0;
    o.rowBuilder = &payRow;
    // Follows the id check in openPayType, so the mark appears only on rows whose tap leads
    // somewhere.
    o.showDisclosure = [](const ReportRowCtx& ctx) {
        return reportsBHas(ctx.rowAs<SZJYTJReport_PayListModel>(), u"PAYTYPEID"_s);
    };
    o.onRowTap = &openPayType;
    o.wideBuilder = &szjytjWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
