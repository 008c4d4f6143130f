/*
 * Builds the employee revenue report by filling a set of options with free functions that the base
 * page calls. On narrow widths a header of key figures and a bar chart stands above one cell per
 * employee; the wide body sets the chart beside a table instead. The builders read the tab's
 * response and rows when they are called, and the arithmetic and formatting sit in static page
 * methods that take plain data. A tapped employee goes through openDetail to a dialog of
 * commission details, and a tapped detail goes on to its bill.
 */
#include "features/reports/ygyjtj_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_simple_page.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/retire_widget.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/ui/theme/ui_style_probe.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

QString chartTitle()
{
    return L10n::text(u"员工营业额"_s, u"員工營業額"_s, u"Employee revenue"_s);
}

// One key figure with its value already formatted as text. The glyph is used by the modern tiles
// alone; the classic grid takes the other three fields.
struct Figure
{
    QString label;
    QString value;
    bool money;
    Glyph glyph;
};

// The order of headerValues is fixed here by index: turnover, commission, rate. It must return at
// least three entries, also before the first answer, because at() does not accept an index past
// the end.
QList<Figure> figuresOf(ReportTab* tab)
{
    const S& s = L10n::current();
    const QStringList values = YGYJTJReportPage::headerValues(tab->response());
    return {
        {s.pick(u"营业额合计"_s, u"營業額合計"_s, u"Total turnover"_s), values.at(0), true, Glyph::barChart},
        {s.pick(u"提成额合计"_s, u"提成額合計"_s, u"Total commission"_s), values.at(1), true, Glyph::paymentNote},
        {s.pick(u"提成占比(%)"_s, u"提成佔比(%)"_s, u"Commission rate (%)"_s), values.at(2), false, Glyph::pieChart}};
}

// The modern key figures: statistic tiles 12 apart, three to a row with the icon at the end on wide
// widths, else two (one at a large text scale) with the icon in front. The tiles are made again
// when a resize crosses from one arrangement to another.
class ModernFigures : public QWidget
{
public:
    static constexpr int kSpacing = 12;

    explicit ModernFigures(QList<Figure> figures) : figures_(std::move(figures))
    {
        setObjectName(u"ygyjtj-figures"_s);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag a layout would not ask heightForWidth, and the tiles would get a
        // height that ignores how they wrap.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Tiles must exist before the first resize, since the size hint measures them and arrange
        // divides by perRow_, which is 0 until build has run.
        build(3);
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures the tiles as they are built now, with the current perRow_. QRect::bottom() is the
    // last row inside the rectangle, so 1 is added to get a height: top 0 and height 80 give
    // bottom 79 and a result of 80.
    int heightForWidth(int width) const override
    {
        int bottom = 0;
        for (const QRect& r : arrange(width))
            bottom = std::max(bottom, r.bottom() + 1);
        return bottom;
    }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int perRow = YGYJTJReportPage::figuresPerRow(width(), UiText::scale());
        // The tiles are replaced only when the count per row changes, so an ordinary resize just
        // moves them. A new count also changes the height for the same width, so the layout has to
        // be told to ask again.
        if (perRow != perRow_) {
            build(perRow);
            updateGeometry();
        }
        // The margins of an enclosing card scope are taken off each tile's rectangle; outside such
        // a scope nothing is taken off.
        const QMargins m = DashboardCardScope::of(this).value_or(QMargins());
        const QList<QRect> rects = arrange(width());
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setGeometry(rects[i].marginsRemoved(m));
    }

private:
    void build(int perRow)
    {
        perRow_ = perRow;
        // A resize may come while the application walks its widgets (a new text scale restyles all).
        for (StatTile* old : tiles_)
            retireWidget(old);
        // The retired tiles must leave the list before new ones join it, or arrange and
        // resizeEvent would go on placing them and the indexes would no longer match the figures.
        tiles_.clear();
        const QColor ink = AppTheme::of(this).scheme.primary;
        for (const Figure& f : figures_) {
            StatTile::Options o{.label = f.label, .value = f.value, .money = f.money};
            const QIcon icon = UiGlyphs::icon(f.glyph, ink, 24);
            if (perRow == 3) {
                o.largeIcon = icon;
            } else {
                o.icon = icon;
                o.leading = true;
            }
            auto* tile = new StatTile(o, this);
            tile->setObjectName(u"ygyjtj-figure"_s);
            // A child created after its parent is visible stays hidden until it is shown, which is
            // the case for each rebuild during a resize.
            tile->show();
            tiles_ << tile;
        }
    }
    // Shares the width among the columns after taking out the gaps: 900 wide with three columns
    // gives (900 - 24) / 3 = 292 each, and 400 with two gives 194. A width smaller than the gaps
    // gives 0 rather than a negative tile width.
    QList<QRect> arrange(int width) const
    {
        const int n = perRow_;
        const int w = std::max(0, (width - (n - 1) * kSpacing) / n);
        return ReportsBSummaryGrid::placeTiles(QList<QWidget*>(tiles_.begin(), tiles_.end()), n, w, this);
    }

    QList<Figure> figures_;
    QList<StatTile*> tiles_;
    int perRow_ = 0;
};

// Both styles show the same three figures under the same object name, so code that looks them up
// by name finds either one.
QWidget* summaryGrid(ReportTab* tab)
{
    const QList<Figure> figures = figuresOf(tab);
    if (!UiStyleProbe::isClassic(ReportPageKit::pageOf(tab)))
        return DashboardCardScope::wrap(new ModernFigures(figures), 4);
    QList<ReportsBSummaryValue> values;
    for (const Figure& f : figures)
        values << ReportsBSummaryValue{f.label, f.value, f.money};
    auto* grid = new ReportsBSummaryGrid(values);
    grid->setObjectName(u"ygyjtj-figures"_s);
    return grid;
}

// The paging label under the narrow list only: it follows the window's width as it is resized,
// not only when the tab builds its rows again.
class NarrowFooter : public QWidget
{
public:
    // Watches the page rather than itself, because a hidden label gets no resize of its own that
    // could bring it back. The first follow() sets the state before any event has come.
    NarrowFooter(QWidget* page, QWidget* label) : page_(page)
    {
        setObjectName(u"ygyjtj-footer"_s);
        PageLayout::column({label}, PageLayout::Gap::none, PageLayout::Inset::row, this);
        if (page)
            page->installEventFilter(this);
        follow();
    }

protected:
    // Show is watched as well as Resize, since the page may have gained its real window by then.
    // The event is passed on and not consumed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == page_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            follow();
        return QWidget::eventFilter(watched, event);
    }

private:
    void follow()
    {
        // Before the page stands in its window the navigator's window decides.
        const QWidget* host = page_ && page_->window() != page_ ? page_->window() : nullptr;
        if (!host && AppNavigator::state())
            host = AppNavigator::state()->window();
        // With no window to measure, the layout counts as narrow.
        const bool narrow = !host || host->width() < ReportChartPage::kWideWidth;
        // Shown without a parent it would stand as a window of its own; the page's layout shows it.
        if (parentWidget() || !narrow)
            setVisible(narrow);
    }
    // Becomes null if the page is destroyed first, so follow() can test it before use.
    QPointer<QWidget> page_;
};

// One bar per loaded employee; five placeholder bars before the tab's first answer.
ReportBarChart* revenueChart(ReportTab* tab)
{
    ReportBarChart::Options o{.height = 200, .barWidth = 40};
    if (!tab->response()) {
        // The five labels go with the five values below; both lists must stay the same length.
        o.labels = QStringList(5, u"NA"_s);
        o.values = {2, 4, 1, 10, 9};
    } else {
        // Labels and values are added in pairs, in row order. A tab that has answered with no rows
        // gives an empty chart, not the placeholders.
        for (const ReportRow& row : tab->rows()) {
            const YGYJTJReportModel r(row->values());
            o.labels << r.EMPNAME();
            o.values << r.TOTALMONEY();
        }
    }
    auto* chart = new ReportBarChart(o);
    chart->setObjectName(u"ygyjtj-chart"_s);
    return chart;
}

QWidget* header(ReportTab* tab)
{
    auto* card = new ReportsBChartCard(chartTitle(), revenueChart(tab));
    return PageLayout::column({summaryGrid(tab), card}, PageLayout::Gap::item, PageLayout::Inset::row);
}

// The commission details as a dialog: it takes its height when it opens, before the first page of
// rows has come, so it asks for all the height a dialog may have.
class CommissionDetailPage : public ReportSimplePage
{
public:
    using ReportSimplePage::ReportSimplePage;
    QSize sizeHint() const override { return {ReportSimplePage::sizeHint().width(), tallest(0)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return tallest(width); }

private:
    // Takes the larger of the page's own height and that of the window around it: a base of 480 in
    // a window 900 high gives 900. A width of 0 means no width is known, and the base then comes
    // from the size hint.
    int tallest(int width) const
    {
        // The base class is named in each call because the plain names would reach the overrides
        // above, which call this method again without end.
        const int base = width > 0 && ReportSimplePage::hasHeightForWidth() ? ReportSimplePage::heightForWidth(width)
                                                                            : ReportSimplePage::sizeHint().height();
        const QWidget* top = window();
        // Until the page is placed in another window, window() returns the page itself; its own
        // height says nothing about the space to be had, so the base is used.
        return std::max(base, top && top != this ? top->height() : base);
    }
};

// The row context is used only during this call. What the callbacks need later, the query, the
// employee id and a guarded tab pointer, is copied out first.
void openDetail(QWidget* context, const ReportRowCtx& ctx)
{
    const YGYJTJReportModel r = ctx.rowAs<YGYJTJReportModel>();
    // A row without an EMPID passes no id at all, which keeps it apart from an id that is present
    // but empty.
    const std::optional<QString> empId = reportsBHas(r, u"EMPID"_s) ? std::optional<QString>(r.EMPID()) : std::nullopt;
    const ReportQuery query = ctx.query();
    QPointer<ReportTab> tab = ctx.tab;
    auto* page = new CommissionDetailPage(
        L10n::text(u"提成详情 ["_s, u"提成詳情 ["_s, u"Commission details ["_s) + r.EMPNAME() + u"]"_s,
        [query, empId] { return ReportsRequests::commissionDetail(query, empId); },
        [tab](ReportSimplePage* from, const ReportModel& bill) {
            // A bill type that detailEntry cannot read opens nothing; the tap is ignored.
            if (const std::optional<int> entry = YGYJTJReportPage::detailEntry(bill.BILLTYPE()))
                ReportPageKit::openBill(from, tab, bill.BILLID(), *entry);
        });
    launchDetached([page, context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
        co_await AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, context);
    });
}

// Lays out one employee: photo at the left, then name, count and amount on one line, the note
// under it, and the share strip last.
QWidget* employeeCell(const ReportRowCtx& ctx)
{
    const YGYJTJReportModel r = ctx.rowAs<YGYJTJReportModel>();
    const S& s = L10n::current();
    const bool classic = UiStyleProbe::isClassic(ReportPageKit::pageOf(ctx.tab));
    // The strips in a tab are all measured against this one base, so their lengths can be compared
    // between rows.
    const double total = YGYJTJReportPage::totalOf(ctx.tab->response());
    auto* name = new ReportsAText(r.EMPNAME(), ReportToneStyle::of(14, ReportTone::dark, 700));
    auto* count = new ReportsAText(s.pick(u"提成数"_s, u"提成數"_s, u"Commission count"_s) + u" x"_s
                                       + Fmt::zi(r.raw(u"CALCCOUNT"_s)),
                                   ReportToneStyle::of(14, ReportTone::light));
    count->setObjectName(u"ygyjtj-count"_s);
    auto* note = new ReportsAText(r.SM(), ReportToneStyle::of(14, ReportTone::light));
    auto* amount = new ReportsAText(money(r.raw(u"TOTALMONEY"_s)), ReportToneStyle::of(14, ReportTone::money, 600));
    amount->setObjectName(u"ygyjtj-amount"_s);
    QWidget* strip = reportsBShareStrip(YGYJTJReportPage::stripLength(r.TOTALMONEY(), total));
    strip->setObjectName(u"ygyjtj-share"_s);
    auto* top = new CardLine(
        {.start = PageLayout::row({name, count, PageLayout::stretch()}, PageLayout::Gap::item), .end = amount});
    // The stretch after the strip takes up the rest of the line, leaving the strip at its own
    // length.
    auto* lines =
        PageLayout::column({top, note, PageLayout::row({strip, PageLayout::stretch()})}, PageLayout::Gap::tight);
    const int photo = classic ? 50 : 44;
    QWidget* cell = PageLayout::row(
        {PageLayout::part(ReportImage::emp(r.EMPID(), photo), 0, Qt::AlignTop), PageLayout::part(lines, 1)},
        PageLayout::Gap::item, PageLayout::Inset::card);
    cell->setObjectName(u"ygyjtj-row"_s);
    return cell;
}

// The wide layout, with figures on top and chart and table side by side below. It makes its own
// chart from the same revenueChart as the narrow header.
QWidget* ygyjtjWideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
{
    const S& s = L10n::current();
    const QStringList titles{s.pick(u"员工"_s, u"員工"_s, u"Employee"_s),
                             s.pick(u"提成数"_s, u"提成數"_s, u"Commission count"_s),
                             s.pick(u"业务说明"_s, u"業務說明"_s, u"Details"_s),
                             s.pick(u"业绩金额"_s, u"業績金額"_s, u"Performance amount"_s)};
    ReportPageKit::WideTable spec;
    // The column number is the index into tableCells, so the titles above must keep the order of
    // that list. It is captured by value because the loop variable is gone when the cells are
    // read; value() gives an empty text for a missing index.
    for (int c = 0; c < titles.size(); ++c)
        spec.columns << ReportPageKit::WideColumn{
            titles.at(c), [c](const JsonMap& r) { return YGYJTJReportPage::tableCells(r).value(c); }, c == 1 || c == 3};
    spec.onRow = tap;
    QWidget* table = ReportPageKit::wideTable(tab, spec);
    // The table fills the height beside the chart and scrolls itself, so its end loads the next page.
    auto* chart = new ReportsBChartCard(chartTitle(), revenueChart(tab));
    // The table alone has a stretch, so it takes the spare height and the paging label stays
    // beneath it.
    QWidget* details =
        PageLayout::column({PageLayout::part(table, 1), ReportPageKit::pageLabel(tab)}, PageLayout::Gap::item);
    // Chart and table share the width 2 to 3, so 1000 left after the gap is split into 400 and
    // 600.
    QWidget* panes = PageLayout::row({PageLayout::part(chart, 2, Qt::AlignTop), PageLayout::part(details, 3)},
                                     PageLayout::Gap::section);
    return PageLayout::column({summaryGrid(tab), PageLayout::part(panes, 1)}, PageLayout::Gap::section,
                              PageLayout::Inset::page);
}

} // namespace

// options() is static, so it can run for the base class before this object's own part exists.
YGYJTJReportPage::YGYJTJReportPage() : ReportChartPage(options())
{
    setObjectName(u"YGYJTJReportPage"_s);
}

// Before the first answer the same three places are filled with zero amounts, so the figures keep
// their number and form. The rate is formatted as a number with a percent sign added; it is not
// multiplied by 100 here.
QStringList YGYJTJReportPage::headerValues(const std::optional<JsonMap>& data)
{
    if (!data)
        return {u"¥0.00"_s, u"¥0.00"_s, u"0.00%"_s};
    const JsonMap info = J::map(data->value(u"Info"_s));
    return {money(info.value(u"TOTALPAYMONEY"_s)), money(info.value(u"TOTALCOMMISSMONEY"_s)),
            Fmt::money(info.value(u"TOTALCOMMISSRATE"_s)) + u"%"_s};
}

double YGYJTJReportPage::totalOf(const std::optional<JsonMap>& data)
{
    return data ? J::dbl(J::map(data->value(u"Info"_s)).value(u"TOTALCOMMISSMONEY"_s)) : 0;
}

// Turns an amount into a length of twice its percentage: 50 of 200 is 25 percent and gives 50,
// while 300 of 200 would give 300 and is cut to 200. A zero total or a zero share counts as 1
// percent and gives 2. A negative amount gets the length of its absolute value, and a result that
// is not finite becomes 1.
double YGYJTJReportPage::stripLength(double amount, double total)
{
    // The share is measured against the period's commission, as the product asks, not the turnover.
    double share = total == 0 ? 1 : amount / total * 100;
    if (share == 0)
        share = 1;
    const double length = std::abs(share * 2);
    return std::isfinite(length) ? std::clamp(length, 1.0, 200.0) : 1.0;
}

QStringList YGYJTJReportPage::tableCells(const JsonMap& row)
{
    const YGYJTJReportModel r(row);
    return {r.EMPNAME(), u"x"_s + Fmt::zi(r.raw(u"CALCCOUNT"_s)), r.SM(), money(r.raw(u"TOTALMONEY"_s))};
}

// Type 0 gives the recharge entry and type 5, for example, the sale entry. A value that does not
// parse gives no entry, and callers must then open nothing.
std::optional<int> YGYJTJReportPage::detailEntry(const Json& billType)
{
    const std::optional<qint64> type = parseBillType(billType);
    if (!type)
        return std::nullopt;
    return *type == 0 ? BillEntry::recharge : BillEntry::sale;
}

// The width is tested first, so a wide page keeps three tiles whatever the text scale. Below that,
// a scale of exactly 1.4 still gives two.
int YGYJTJReportPage::figuresPerRow(int width, double textScale)
{
    if (width >= ReportChartPage::kWideWidth)
        return 3;
    return textScale > 1.4 ? 1 : 2;
}

// Joins the functions above to the base page: request and row parser, narrow builders, wide
// builder and tap handler. A new builder takes effect only when it is set here.
ReportChartOptions YGYJTJReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"员工业绩统计"_s, u"員工業績統計"_s, u"Employee performance"_s);
    o.request = &ReportsRequests::performance;
    o.parseRow = ReportChartOptions::rowsAs<YGYJTJReportModel>();
    o.rowBuilder = &employeeCell;
    o.paged = true;
    o.headerBuilder = &header;
    o.headerInList = true;
    o.topGap = 5;
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        QWidget* label = ReportPageKit::pageLabel(tab);
        // The cast is not checked at run time, so it relies on pageLabel making a QLabel.
        static_cast<QLabel*>(label)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedHeight(48);
        return new NarrowFooter(ReportPageKit::pageOf(tab), label);
    };
    // Each row opens a detail dialog, so each one shows the mark for it.
    o.showDisclosure = [](const ReportRowCtx&) { return true; };
    o.onRowTap = &openDetail;
    o.reloadOnAppear = false;
    o.wideBuilder = &ygyjtjWideBody;
    o.brandHeader = true;
    o.brandHeaderHeight = 88;
    o.cardRows = true;
    return o;
}
