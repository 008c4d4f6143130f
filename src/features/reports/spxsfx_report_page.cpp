/*
 * Configures a paged sales report by handing free functions to the ReportChartPage base through
 * options(). A row becomes either a narrow card from itemCell or a line in a SalesWide table that
 * is kept per tab. The narrow band and the wide overview take their four figures from
 * headerValues, and both layouts share nameLine, profitText and itemImage, so they show an item
 * alike. A row tap opens the item's bills for the query that row came from. Photos and pages open
 * in detached tasks, so callbacks that can run later hold tabs and context widgets through
 * QPointer.
 */
#include "features/reports/spxsfx_report_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/photo_browser.h"
#include "core/report/report_simple_page.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/dashboard_card_scope.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/reports/report_filter_pages.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/reports_requests.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_panels.h"
#include "shared/models/report_models.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

using ReportPageKit::money;

// The order is a contract with headerValues: summaryBand and overviewCard pair the two lists by
// index and read four entries from each.
QStringList headerLabels()
{
    const S& s = L10n::current();
    return {s.pick(u"销售数量"_s, u"銷售數量"_s, u"Quantity sold"_s),
            s.pick(u"销售金额"_s, u"銷售金額"_s, u"Sales amount"_s),
            s.pick(u"毛利金额"_s, u"毛利金額"_s, u"Gross profit amount"_s),
            s.pick(u"毛利率"_s, u"毛利率"_s, u"Gross profit rate"_s)};
}

// The goods code is part of this line, which is why the widget builders pass GOODSCODE again as
// the highlight.
QString nameLine(const SPXSFXReportModel& r)
{
    return reportsANameCode(r.GOODSNAME(), r.GOODSCODE());
}

// Nobody awaits this task, so the context is held in a QPointer and reads as null once the widget
// has been destroyed.
void openPhotos(QWidget* context, const QStringList& urls)
{
    launchDetached([context = QPointer<QWidget>(context), urls]() -> QCoro::Task<void> {
        co_await PhotoBrowser::show(context, urls);
    });
}

// The tap closure owns copies of the photo list and a guarded context, so it needs neither the row
// model nor a living page. GOODSMODE is reduced to a flag: 0 gives false and any other integer
// gives true.
QWidget* itemImage(const SPXSFXReportModel& r, int size, QWidget* context)
{
    const QStringList urls = SPXSFXReportPage::imageUrls(r);
    QPointer<QWidget> guard = context;
    QWidget* image = ReportImage::goods(
        r.GOODSID(), [guard, urls] { openPhotos(guard, urls); }, J::integer(r.raw(u"GOODSMODE"_s)) != 0, size);
    image->setObjectName(u"spxsfx-image"_s);
    image->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + r.GOODSNAME());
    return image;
}

// One item's sale bills; a void there reloads the tab the item came from.
void openDetails(QWidget* context, const ReportRowCtx& ctx)
{
    // Everything the callbacks below need is copied out of ctx first, because they run after this
    // function has returned.
    const SPXSFXReportModel r = ctx.rowAs<SPXSFXReportModel>();
    // A row without GOODSID passes nullopt to itemSales, which keeps a missing id distinct from an
    // empty one.
    const std::optional<QString> goodsId =
        reportsBHas(r, u"GOODSID"_s) ? std::optional<QString>(r.GOODSID()) : std::nullopt;
    // The query is fixed at the moment of the tap, so the sales list keeps the range and shops of
    // the tapped row even if the tab is filtered again later.
    const ReportQuery query = ctx.query();
    QPointer<ReportTab> tab = ctx.tab;
    auto* page = new ReportSimplePage(
        L10n::text(u"商品销售详情"_s, u"商品銷售詳情"_s, u"Product sales detail"_s),
        [query, goodsId] { return ReportsRequests::itemSales(query, goodsId); },
        [tab](ReportSimplePage* from, const ReportModel& bill) {
            ReportPageKit::openBill(from, tab, bill.BILLID(), BillEntry::sale);
        });
    launchDetached([page, context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
        co_await AppNavigator::push(page, context);
    });
}

// Runs the side panel with the current range and turns its result into the framework's form. The
// goods text travels in the extra map under "code", beside the range and shops.
QCoro::Task<std::optional<ReportOtherResult>> openSpxsfxFilter(QWidget*, const ReportQuery& query)
{
    auto* page = new SPXSFXFilterDateShopPage(query.begin(), query.end());
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(page, PresentKind::side);
    // Closing the panel with anything other than a filter result ends here, and nullopt reports
    // that nothing was picked.
    if (!picked.canConvert<SPXSFXFilterResult>())
        co_return std::nullopt;
    const SPXSFXFilterResult r = picked.value<SPXSFXFilterResult>();
    ReportOtherResult result{r.begin, r.end, r.shops, JsonMap{{u"code"_s, r.goods}}};
    co_return result;
}

// Two rows of four centred columns: the labels in bold, the figures in the money colour.
QWidget* summaryBand(ReportTab* tab)
{
    const QStringList labels = headerLabels();
    const QStringList values = SPXSFXReportPage::headerValues(tab->response());
    auto* band = new QWidget;
    band->setObjectName(u"spxsfx-band"_s);
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, band));
    grid->setVerticalSpacing(PageLayout::spacingOf(PageLayout::Gap::tight, band));
    // Grid column c pairs label c in row 0 with value c in row 1. Equal stretch keeps the four
    // columns evenly spread when one figure is longer than the others.
    for (int c = 0; c < 4; ++c) {
        auto* label = new ReportsAText(labels.at(c), ReportToneStyle::of(14, ReportTone::dark, 700));
        auto* value = new ReportsAText(values.at(c), ReportToneStyle::of(14, ReportTone::money));
        value->setObjectName(u"spxsfx-band-value"_s);
        grid->addWidget(label, 0, c, Qt::AlignHCenter);
        grid->addWidget(value, 1, c, Qt::AlignHCenter);
        grid->setColumnStretch(c, 1);
    }
    return band;
}

// The narrow card of one item: the picture at the left and, beside it, the name over three lines
// of paired figures.
QWidget* itemCell(const ReportRowCtx& ctx)
{
    const SPXSFXReportModel r = ctx.rowAs<SPXSFXReportModel>();
    const S& s = L10n::current();
    // English puts a space after the colon; the Chinese texts do not.
    const QString sep = s.kind() == S::Kind::En ? u": "_s : u":"_s;
    using ReportPageKit::pair;
    auto* name = new ReportsHiText({.text = nameLine(r),
                                    .highlight = r.GOODSCODE(),
                                    .style = ReportToneStyle::of(14, ReportTone::dark, 700),
                                    .tone = ReportTone::money});
    auto* l1 = new CardLine(
        {.start = pair(s.pick(u"金额"_s, u"金額"_s, u"Amount"_s) + sep, money(r.raw(u"SALEMONEY"_s))),
         .end = pair(s.pick(u"均价"_s, u"均價"_s, u"Average price"_s) + sep, money(r.raw(u"DETAILPRICE"_s)))});
    // PURPRICE is joined to the currency sign as the text it arrives as, while the retail price
    // goes through money().
    auto* l2 = new CardLine(
        {.start = pair(s.pick(u"零售价"_s, u"零售價"_s, u"Retail price"_s) + sep, money(r.raw(u"PRICE"_s))),
         .end = pair(s.pick(u"进货价"_s, u"進貨價"_s, u"Purchase price"_s) + sep, u"¥"_s + r.PURPRICE())});
    auto* l3 = new CardLine(
        {.start = pair(s.pick(u"毛利"_s, u"毛利"_s, u"Gross profit"_s) + sep,
                       SPXSFXReportPage::profitText(r.GROSSPROFITMONEY())),
         .end = pair(s.pick(u"销售数量"_s, u"銷售數量"_s, u"Quantity sold"_s) + sep, Fmt::zi(r.raw(u"DETAILQTY"_s)))});
    // The stretch sits before the last line, so spare height collects above the profit line and
    // pushes it to the bottom of the card.
    auto* lines = PageLayout::column({name, l1, l2, PageLayout::stretch(), l3}, PageLayout::Gap::tight);
    // Equal to the picture size of 90 used below, so a card with a short name still fills the
    // height of its picture.
    lines->setMinimumHeight(90);
    QWidget* cell =
        PageLayout::row({PageLayout::part(itemImage(r, 90, ReportPageKit::pageOf(ctx.tab)), 0, Qt::AlignTop),
                         PageLayout::part(lines, 1)},
                        PageLayout::Gap::item, PageLayout::Inset::card);
    cell->setObjectName(u"spxsfx-row"_s);
    return cell;
}

QWidget* overviewCard(ReportTab* tab)
{
    const QStringList labels = headerLabels();
    const QStringList values = SPXSFXReportPage::headerValues(tab->response());
    auto* grid = new AdaptiveGrid({.minTileWidth = 178, .spacing = 0, .runSpacing = 0});
    // Tiles 1 and 2, sales amount and gross profit, are marked as money; quantity and rate are
    // not. Changing the order of headerLabels means changing these indexes as well.
    for (int i = 0; i < 4; ++i) {
        auto* tile = new StatTile({.label = labels.at(i), .value = values.at(i), .money = i == 1 || i == 2});
        tile->setObjectName(u"spxsfx-tile"_s);
        grid->addTile(tile);
    }
    QWidget* scoped = DashboardCardScope::wrap(grid, 0);
    auto* card = new ReportsBChartCard(L10n::text(u"销售概览"_s, u"銷售概覽"_s, u"Sales overview"_s), scoped);
    card->setObjectName(u"spxsfx-overview"_s);
    return card;
}

// The wide body of one tab, kept across the tab's answers: a further page adds its rows to the
// table instead of building every row again, which a thousand rows with pictures cannot afford.
class SalesWide : public QWidget
{
public:
    // Builds the fixed parts once: the table bound to the tab's list and an empty holder for the
    // overview. The figures and the tap callback arrive with refresh, which has to follow
    // construction.
    explicit SalesWide(ReportTab* tab) : tab_(tab)
    {
        setObjectName(u"spxsfx-wide"_s);
        const S& s = L10n::current();
        // Titles stand in the column order of tableCells; a column added to one must be added to
        // the other at the same place.
        const QStringList titles{s.pick(u"商品/服务"_s, u"商品／服務"_s, u"Product / service"_s),
                                 s.pick(u"金额"_s, u"金額"_s, u"Amount"_s),
                                 s.pick(u"均价"_s, u"均價"_s, u"Average price"_s),
                                 s.pick(u"零售价"_s, u"零售價"_s, u"Retail price"_s),
                                 s.pick(u"进货价"_s, u"進貨價"_s, u"Purchase price"_s),
                                 s.pick(u"毛利"_s, u"毛利"_s, u"Gross profit"_s),
                                 s.pick(u"销售数量"_s, u"銷售數量"_s, u"Quantity sold"_s)};
        QList<PagedTableColumn> columns;
        for (int c = 0; c < titles.size(); ++c)
            columns << PagedTableColumn{.title = titles.at(c),
                                        // The item column holds a 48 picture beside two lines of name.
                                        .width = c == 0 ? 180 : 0,
                                        .alignment = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter};
        QPointer<ReportTab> guard = tab;
        // The table asks for texts by row index. An index past the tab's present rows, or a tab
        // already destroyed, yields an empty list instead of reading out of range.
        table_ = new PagedDataTable(tab->list(), columns, [guard](int i) {
            return guard && i < guard->rows().size() ? SPXSFXReportPage::tableCells(guard->rows().at(i)->values())
                                                     : QStringList();
        });
        table_->setObjectName(u"spxsfx-table"_s);
        QPointer<SalesWide> self = this;
        // Only the rows near the view carry their picture and name: a thousand would be placed and
        // painted on every page added.
        table_->setCellWidgets(
            [guard, self](int i, int column) -> QWidget* {
                // Only column 0 gets a widget, and the other columns stay with their texts. The
                // index is checked against the rows of the moment, since the list can have changed
                // since the table was filled.
                if (column != 0 || !guard || !self || i >= guard->rows().size())
                    return nullptr;
                const SPXSFXReportModel r(guard->rows().at(i)->values());
                auto* name = new ReportsHiText({.text = nameLine(r),
                                                .highlight = r.GOODSCODE(),
                                                .style = ReportToneStyle::of(14, ReportTone::dark),
                                                .tone = ReportTone::money,
                                                .maxLines = 2});
                QWidget* cell = PageLayout::row(
                    {itemImage(r, 48, ReportPageKit::pageOf(guard)), PageLayout::part(name, 1, Qt::AlignVCenter)},
                    PageLayout::Gap::item);
                cell->setObjectName(u"spxsfx-item-cell"_s);
                return cell;
            },
            PagedDataTable::CellWidgetRows::nearView);
        // The table's row number is used directly as the index into the tab's rows, so the table
        // must keep their order. The tap is empty until the first refresh, and a click before that
        // does nothing.
        QObject::connect(table_->table(), &QTableWidget::cellClicked, this, [this](int r, int) {
            if (!tab_ || !tap_ || r < 0 || r >= tab_->rows().size())
                return;
            tap_(ReportRowCtx{tab_->rows().at(r), r, tab_});
        });
        // A holder of its own lets refresh swap the overview card without touching the table
        // beside it.
        overview_ = new QWidget;
        overviewBox_ = PageLayout::columnLayout({}, PageLayout::Gap::none);
        overview_->setLayout(overviewBox_);
        auto* details = new ReportsBChartCard(s.pick(u"销售明细"_s, u"銷售明細"_s, u"Sales details"_s), table_);
        details->setObjectName(u"spxsfx-details"_s);
        // Stretch 2 against 3 aims at two fifths of the width for the overview and three fifths
        // for the table.
        QWidget* row = PageLayout::row({PageLayout::part(overview_, 2, Qt::AlignTop), PageLayout::part(details, 3)},
                                       PageLayout::Gap::loose);
        PageLayout::column({PageLayout::part(row, 1)}, PageLayout::Gap::none, PageLayout::Inset::page, this);
    }

    PagedDataTable* table() const { return table_; }

    // The figures of the tab's last answer and the tap of the framework's latest build.
    void refresh(ReportChartOptions::RowTap tap)
    {
        // Stored before the early return below, so a click uses the newest callback even when the
        // card is left alone.
        tap_ = std::move(tap);
        // A further page mostly brings the same totals: the card that shows them stays.
        const QStringList shown = headerLabels() + SPXSFXReportPage::headerValues(tab_->response());
        if (shown == overviewShows_ && overviewBox_->count() > 0)
            return;
        overviewShows_ = shown;
        // takeAt hands over only the layout item, so the old card has to be disposed of
        // separately. deleteLater leaves it alive until control returns to the event loop, in case
        // one of its own events is still being handled.
        while (QLayoutItem* item = overviewBox_->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        overviewBox_->addWidget(overviewCard(tab_));
    }

private:
    QPointer<ReportTab> tab_;
    ReportChartOptions::RowTap tap_;
    PagedDataTable* table_ = nullptr;
    QWidget* overview_ = nullptr;
    QBoxLayout* overviewBox_ = nullptr;
    // The four labels followed by the four values of the card on screen, kept as the key that
    // refresh compares against.
    QStringList overviewShows_;
};

// Returns the same view for the same tab on every call and builds one only when none is alive.
QWidget* spxsfxWideBody(ReportTab* tab, const ReportChartOptions::RowTap& tap)
{
    // The key is a bare address, so an entry must go when its tab does, or a later tab at that
    // address would find it. The QPointer value covers the other case, a view destroyed while its
    // tab lives on: it reads as null and a new view is built.
    static QHash<const ReportTab*, QPointer<SalesWide>> kept;
    // A reference into the hash: nothing called below may add an entry to kept, since growing the
    // table could move this one.
    QPointer<SalesWide>& view = kept[tab];
    if (!view) {
        view = new SalesWide(tab);
        // The tab pointer serves only as a key here and is not dereferenced. Removing a key that
        // is already gone does nothing, so a second connection made after a rebuild is harmless.
        QObject::connect(tab, &QObject::destroyed, [tab] { kept.remove(tab); });
    }
    view->refresh(tap);
    // The framework keeps a view it is handed again in its place.
    return view;
}

} // namespace

// options() is static because it runs before the base class has been constructed.
SPXSFXReportPage::SPXSFXReportPage() : ReportChartPage(options())
{
    setObjectName(u"SPXSFXReportPage"_s);
}

// The sent text is kept as it is apart from the sign: "12.50" becomes "¥12.50", "-3.00" becomes
// "¥-3.00", and "***" stays "***".
QString SPXSFXReportPage::profitText(const QString& sent)
{
    return sent.contains(u'*') ? sent : u"¥"_s + sent;
}

QStringList SPXSFXReportPage::headerValues(const std::optional<JsonMap>& data)
{
    // Four entries are returned even before an answer, because the callers index positions 0 to 3
    // without checking the length.
    if (!data)
        return {u"0"_s, u"¥0.00"_s, u"¥0.00"_s, u"0.00%"_s};
    // The totals are the answer's own sums under GrossProfitData. Adding up the rows would cover
    // only the pages loaded so far.
    const JsonMap sums = J::map(data->value(u"GrossProfitData"_s));
    const Json profit = sums.value(u"GROSSPROFITMONEY"_s);
    const Json rate = sums.value(u"GROSSPROFITRATE"_s);
    const QString rateText = J::str(rate);
    // Null and masked figures are told apart: a null rate shows "0.00%", "35.2" shows "35.2%", and
    // a text holding an asterisk is shown without the percent sign.
    return {Fmt::shownG(sums.value(u"SALEQTY"_s)), money(sums.value(u"SALEMONEY"_s)),
            profit.isNull() ? u"¥0.00"_s : profitText(J::str(profit)),
            rate.isNull() ? u"0.00%"_s : (rateText.contains(u'*') ? rateText : rateText + u"%"_s)};
}

QStringList SPXSFXReportPage::imageUrls(const SPXSFXReportModel& row)
{
    return GoodsThumb::photoUrlsOf(row.GOODSID(), row.raw(u"IMAGECOUNT"_s));
}

// Seven texts, matching the seven titles in SalesWide. Near the view, the first one gives way to
// the cell with picture and name.
QStringList SPXSFXReportPage::tableCells(const JsonMap& row)
{
    const SPXSFXReportModel r(row);
    return {nameLine(r),
            money(r.raw(u"SALEMONEY"_s)),
            money(r.raw(u"DETAILPRICE"_s)),
            money(r.raw(u"PRICE"_s)),
            u"¥"_s + r.PURPRICE(),
            profitText(r.GROSSPROFITMONEY()),
            Fmt::zi(r.raw(u"DETAILQTY"_s))};
}

ReportChartOptions SPXSFXReportPage::options()
{
    ReportChartOptions o;
    o.title = L10n::text(u"销售分析"_s, u"銷售分析"_s, u"Sales analysis"_s);
    o.request = &ReportsRequests::salesAnalysis;
    // itemCell, openDetails and the wide table read each row as this same model, so a change of
    // row type has to reach all of them.
    o.parseRow = ReportChartOptions::rowsAs<SPXSFXReportModel>();
    o.rowBuilder = &itemCell;
    o.openOther = &openSpxsfxFilter;
    o.paged = true;
    o.headerBuilder = &summaryBand;
    o.headerInList = false;
    o.topGap = 0;
    o.showDisclosure = [](const ReportRowCtx&) { return true; };
    o.onRowTap = &openDetails;
    o.reloadOnAppear = false;
    o.wideBuilder = &spxsfxWideBody;
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
