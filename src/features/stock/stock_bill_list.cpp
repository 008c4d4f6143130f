// The two stock bill lists over the report page: cards, the wide table and the editors they open.

#include "features/stock/stock_bill_list.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/reports/widgets/report_table_fit.h"
#include "features/reports/widgets/report_texts.h"
#include "features/reports/widgets/report_top_button.h"
#include "features/stock/purchase/pur_stock_list.h"
#include "features/stock/stock_bill_cells.h"
#include "features/stock/stock_check_bill_view.h"
#include "features/stock/stock_requests.h"
#include "features/stock/stock_transfer_bill_view.h"
#include "features/vip/vip_list_cell.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

QString colon(const QString& label)
{
    return label + u':';
}

// The row number is shown with its word, as in "Row 3", both on the cards and in the table.
QString stockRowLabel(const Json& rn)
{
    return L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + QString::number(J::integer(rn));
}

QString stockLastTimeLabel()
{
    return colon(L10n::text(u"最后操作时间"_s, u"最後操作時間"_s, u"Last operation time"_s));
}

QString stockOperatorLabel()
{
    return colon(L10n::text(u"操作员"_s, u"操作員"_s, u"Operator"_s));
}

QString billDateLabel()
{
    return colon(L10n::text(u"单据日期"_s, u"單據日期"_s, u"Bill date"_s));
}

QString checkShopLabel()
{
    return colon(L10n::text(u"盘点仓库"_s, u"盤點倉庫"_s, u"Stock check warehouse"_s));
}

QString outShopLabel()
{
    return colon(L10n::text(u"调出仓库"_s, u"調出倉庫"_s, u"Source warehouse"_s));
}

QString inShopLabel()
{
    return colon(L10n::text(u"调入仓库"_s, u"調入倉庫"_s, u"Destination warehouse"_s));
}

// This label also serves as a key: stockBillQtyText compares its own label with it to recognise
// the amount difference, so callers should pass this function's result and not a text of their
// own.
QString diffMoneyLabel()
{
    return colon(L10n::text(u"差异金额"_s, u"差異金額"_s, u"Amount difference"_s));
}

TextStyle bodyLarge(const QColor& color, int weight = 400)
{
    TextStyle s;
    s.size = 16;
    s.color = color;
    s.weight = weight;
    return s;
}

// Holds the text to a single line, so a long bill number or cancellation note cannot make the card
// taller.
HiText* oneLine(const QString& text, const TextStyle& style, const QString& name)
{
    auto* t = new HiText({.text = text, .style = style, .maxLines = 1});
    t->setObjectName(name);
    return t;
}

} // namespace

// ---- parameters and texts ----

JsonMap StockBillListParams::of(const ReportQuery& query)
{
    // The purchase lists send the same keys in the same order.
    return StockRequests::purStockListParams(query);
}

ReportSegments stockBillSegments(const QString& done, const QString& held, const QString& voided)
{
    // The arguments come as done, held, voided, but the segments are laid out as done, voided,
    // held. optionsFor allows for this by passing titles 0, 2 and 1, so the segments end up in the
    // order of segmentTitles.
    return ReportSegments{{done, voided, held}, std::nullopt, 2.0 / 3.0};
}

QString StockBillTexts::title(bool transfer)
{
    return transfer ? L10n::text(u"库存调拨"_s, u"庫存調撥"_s, u"Stock Transfer"_s)
                    : L10n::text(u"库存盘点"_s, u"庫存盤點"_s, u"Stock check"_s);
}

QStringList StockBillTexts::segmentTitles(bool transfer)
{
    // The position is the segment's number: 0 done, 1 voided, 2 on hold. The wide table's bar
    // passes the clicked position straight to selectSegment, so a change of order here has to be
    // matched in stockBillSegments.
    return {transfer ? L10n::text(u"已调拨"_s, u"已調撥"_s, u"Transferred"_s)
                     : L10n::text(u"已盘点"_s, u"已盤點"_s, u"Counted"_s),
            L10n::text(u"已作废"_s, u"已作廢"_s, u"Voided"_s), L10n::text(u"挂单中"_s, u"掛單中"_s, u"On hold"_s)};
}

QString StockBillTexts::shop(const Json& id, const Json& name)
{
    // The identifier decides whether a warehouse was entered, not the name; an identifier with a
    // null name gives an empty text.
    if (id.isNull())
        return L10n::text(u"尚未录入"_s, u"尚未錄入"_s, u"Not entered"_s);
    return stockStr(name);
}

QString StockBillTexts::voided(const JsonMap& row)
{
    // An empty text means the bill is not voided. The card then leaves the line out, while the
    // table shows an empty cell.
    if (!J::boolean(row.value(u"ISCANCEL"_s)))
        return {};
    const QString who = J::str(row.value(u"CANCELERNAME"_s));
    const QString when = reportsADateTimeStr(row.value(u"CANCELTIME"_s));
    // The whole sentence is built for each language because the word order differs: English puts
    // the time last, Chinese puts it before the verb.
    return L10n::text(u"作废信息:["_s + who + u"]于"_s + when + u"作废了单据"_s,
                      u"作廢資訊:["_s + who + u"]於"_s + when + u"作廢了單據"_s,
                      u"Cancellation details: ["_s + who + u"] voided the document at "_s + when);
}

QStringList StockBillTexts::tableHeaders(bool transfer)
{
    // The headers must keep the order and number of the cells in tableRow: 4 shared columns, then
    // 2 for a transfer or 5 for a count, then 3 shared ones, which makes 9 or 12.
    // stockBillWideTable also picks its right-aligned and its wide columns by position, so a
    // column inserted here moves those too.
    const S& s = L10n::current();
    QStringList h = {s.pick(u"行号"_s, u"行號"_s, u"Row"_s),
                     s.pick(u"最后操作时间"_s, u"最後操作時間"_s, u"Last operation time"_s),
                     s.pick(u"单号"_s, u"單號"_s, u"Bill number"_s),
                     s.pick(u"操作员 / 单号"_s, u"操作員 / 單號"_s, u"Operator / bill"_s)};
    if (transfer)
        h << s.pick(u"调出仓库"_s, u"調出倉庫"_s, u"Source warehouse"_s)
          << s.pick(u"调入仓库"_s, u"調入倉庫"_s, u"Destination warehouse"_s);
    else
        h << s.pick(u"盘点仓库"_s, u"盤點倉庫"_s, u"Stock check warehouse"_s)
          << s.pick(u"原有数量"_s, u"原有數量"_s, u"Previous quantity"_s)
          << s.pick(u"盘点数量"_s, u"盤點數量"_s, u"Counted quantity"_s)
          << s.pick(u"差异数量"_s, u"差異數量"_s, u"Quantity difference"_s)
          << s.pick(u"差异金额"_s, u"差異金額"_s, u"Amount difference"_s);
    h << s.pick(u"单据日期"_s, u"單據日期"_s, u"Bill date"_s)
      << s.pick(u"作废信息"_s, u"作廢資訊"_s, u"Cancellation details"_s) << s.pick(u"备注"_s, u"備註"_s, u"Remark"_s);
    return h;
}

QStringList StockBillTexts::tableRow(const JsonMap& row, bool transfer)
{
    // Looks a field up by a UTF-16 literal to keep the cell list short.
    auto v = [&](const char16_t* key) { return row.value(QString::fromUtf16(key)); };
    QStringList r = {stockRowLabel(v(u"RN")), reportsADateTimeStr(v(u"LASTTIME")), stockStr(v(u"BILLNO")),
                     stockStr(v(u"USERNAME"))};
    if (transfer)
        r << shop(v(u"OUTSHOPID"), v(u"OUTSHOPNAME")) << shop(v(u"INSHOPID"), v(u"INSHOPNAME"));
    else
        r << shop(v(u"SHOPID"), v(u"SHOPNAME")) << stockStr(v(u"OLDQTY")) << stockStr(v(u"NEWQTY"))
          << stockStr(v(u"DIFFQTY")) << stockStr(v(u"DIFFMONEY"));
    // The cancellation text and the remark have to stay last, since the table treats its final two
    // columns as notes.
    r << vipDateStr(v(u"BILLDATE")) << voided(row) << stockStr(v(u"REMARK"));
    return r;
}

// ---- card lines ----

QWidget* stockBillQtyText(const QString& label, const Json& value)
{
    // The colours work the other way round from the names: the label is the highlighted part, in
    // the normal text colour, while the figure keeps the base style's bold error colour.
    const AppTheme& t = AppTheme::of(nullptr);
    const QString shown = value.isNull() ? QString() : stockStr(value);
    auto* text = new HiText({.text = label + shown,
                             .highlight = label,
                             .style = bodyLarge(t.scheme.error, 600),
                             .highlightColor = t.scheme.onSurface});
    text->setObjectName(u"stockBill.qty"_s);
    // Only the amount difference gets a spoken form as money; the quantities are left to their
    // visible text. A null amount shows the label alone and gets no spoken name.
    if (!value.isNull() && label == diffMoneyLabel()) {
        text->setAccessibleName(label + u' ' + A11yFormat::money(value, L10n::current()));
        text->setProperty("spokenAsOne", true);
    }
    return text;
}

QWidget* stockBillShopLine(const QString& label, const Json& shopId, const Json& shopName)
{
    const AppTheme& t = AppTheme::of(nullptr);
    // The warehouse text goes through StockBillTexts::shop, so the card and the table use the same
    // words for a warehouse that was not entered.
    auto* line = PurStockCard::labelValue(label, StockBillTexts::shop(shopId, shopName),
                                          bodyLarge(ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface)),
                                          t.scheme.onSurface);
    line->setObjectName(u"stockBill.shop"_s);
    return line;
}

QWidget* stockBillPairLine(QWidget* first, QWidget* second)
{
    return new CardLine({.start = first, .end = second});
}

// ---- card ----

QList<QWidget*> StockBillCard::linesOf(const JsonMap& row, bool transfer)
{
    // The widgets are made without a parent. Passing them to the StockBillCard constructor hands
    // them over, as its column layout makes them children of the card.
    auto v = [&](const char16_t* key) { return row.value(QString::fromUtf16(key)); };
    if (transfer)
        return {stockBillShopLine(outShopLabel(), v(u"OUTSHOPID"), v(u"OUTSHOPNAME")),
                stockBillShopLine(inShopLabel(), v(u"INSHOPID"), v(u"INSHOPNAME"))};
    const S& s = L10n::current();
    // A count gives three lines: the warehouse, then the previous beside the counted quantity,
    // then the quantity difference beside the amount difference. A transfer gives just its two
    // warehouses.
    return {stockBillShopLine(checkShopLabel(), v(u"SHOPID"), v(u"SHOPNAME")),
            stockBillPairLine(
                stockBillQtyText(colon(s.pick(u"原有数量"_s, u"原有數量"_s, u"Previous quantity"_s)), v(u"OLDQTY")),
                stockBillQtyText(colon(s.pick(u"盘点数量"_s, u"盤點數量"_s, u"Counted quantity"_s)), v(u"NEWQTY"))),
            stockBillPairLine(
                stockBillQtyText(colon(s.pick(u"差异数量"_s, u"差異數量"_s, u"Quantity difference"_s)), v(u"DIFFQTY")),
                stockBillQtyText(diffMoneyLabel(), v(u"DIFFMONEY")))};
}

// Stacks the card from top to bottom: row number and last operation time, bill number and
// operator, the lines passed in, bill date, the cancellation note if there is one, and the remark.
// Only the passed lines differ between counts and transfers, so one card serves both.
StockBillCard::StockBillCard(const JsonMap& row, QList<QWidget*> lines, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"stockBillCard"_s);
    const AppTheme& t = AppTheme::of(this);
    const QColor onSurface = t.scheme.onSurface;
    const TextStyle muted = bodyLarge(ColorOps::orElse(t.scheme.onSurfaceVariant, onSurface));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, this));
    column->setSpacing(PageLayout::spacingOf(Gap::tight, this));

    column->addWidget(PurStockCard::firstLine(
        oneLine(stockRowLabel(row.value(u"RN"_s)), bodyLarge(onSurface, 600), u"stockBillCard.row"_s),
        PurStockCard::labelValue(stockLastTimeLabel(), reportsADateTimeStr(row.value(u"LASTTIME"_s)), muted,
                                 onSurface)));

    const QString user = stockStr(row.value(u"USERNAME"_s));
    auto* op = new HiText({.text = stockOperatorLabel() + user,
                           .highlight = user.isEmpty() ? std::nullopt : std::optional<QString>(user),
                           .style = bodyLarge(onSurface),
                           .highlightColor = t.scheme.primary,
                           .maxLines = 1});
    column->addWidget(stockBillPairLine(
        oneLine(stockStr(row.value(u"BILLNO"_s)), bodyLarge(onSurface, 600), u"stockBillCard.billNo"_s), op));
    for (QWidget* line : lines)
        column->addWidget(line);
    column->addWidget(
        PurStockCard::labelValue(billDateLabel(), vipDateStr(row.value(u"BILLDATE"_s)), muted, onSurface));
    const QString note = StockBillTexts::voided(row);
    // Adding the line only when there is a note avoids an empty, still spaced line on bills that
    // are not voided.
    if (!note.isEmpty())
        column->addWidget(oneLine(note, muted, u"stockBillCard.void"_s));
    column->addWidget(new RemarkLine(row.value(u"REMARK"_s), 5));
}

// ---- wide table ----

void addStockBillSegmentBar(QVBoxLayout* column, ReportTab* tab, const QStringList& titles, double width,
                            const QString& name)
{
    // The callback holds the tab weakly, so a click after the tab has gone does nothing. The tab
    // must exist during this call, as its current segment is read at once.
    QPointer<ReportTab> tabRef = tab;
    auto* segments = new ReportSegmentBar({.titles = titles,
                                           .index = tab->segment(),
                                           .onChanged =
                                               [tabRef](int i) {
                                                   if (tabRef)
                                                       tabRef->selectSegment(i);
                                               },
                                           .width = width});
    segments->setObjectName(name);
    // Centring keeps the bar at its own width; without an alignment the layout could stretch it
    // over the whole column.
    column->addWidget(segments, 0, Qt::AlignHCenter);
}

// Builds a table whose cells are fetched on demand: it holds no copy of the rows but calls back
// with an index, and rowText turns that row's values into one text per column. rowText therefore
// has to return its cells in the order of columns.
QWidget* stockBillTable(ReportTab* tab, const QList<PagedTableColumn>& columns,
                        std::function<QStringList(const JsonMap&)> rowText, const QString& name,
                        ReportChartOptions::RowTap onTap)
{
    QPointer<ReportTab> tabRef = tab;
    auto* table = new PagedDataTable(tab->list(), columns, [tabRef, rowText](int index) {
        // The rows belong to the tab and can change while the table is alive, so the index is
        // checked on each call. An index past the end, or a tab that has gone, gives no cells.
        if (!tabRef || index >= tabRef->rows().size())
            return QStringList();
        const ReportRow& row = tabRef->rows().at(index);
        // A null row is read as an empty map, so rowText needs no null check of its own.
        return rowText(row ? row->values() : JsonMap());
    });
    table->setObjectName(name);
    // Names the last two columns by index, 10 and 11 for the 12 columns of a count, so the column
    // list must have at least two entries and end with the notes.
    fitReportTableColumns(table->table(), {int(columns.size()) - 2, int(columns.size()) - 1});
    // Without a tap handler nothing is connected. The table is the connection's context, so the
    // connection ends with it.
    if (onTap)
        QObject::connect(table->table(), &QTableWidget::cellClicked, table, [tabRef, onTap](int r, int) {
            // The clicked row may be gone from the tab's list by now, so it is checked again
            // before it is read.
            if (!tabRef || r >= tabRef->rows().size())
                return;
            onTap(ReportRowCtx{tabRef->rows().at(r), r, tabRef.data()});
        });
    return table;
}

QWidget* stockBillWideTable(ReportTab* tab, bool transfer, ReportChartOptions::RowTap onTap)
{
    auto* box = new QWidget;
    box->setObjectName(u"stockBillWide"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none, box));
    // The tab is expected to have a widget as its parent, and the width comes from that widget's
    // window. A window 1500 wide gives a bar of 1000; if no widget is found, the assumed 1200
    // gives 800.
    const QWidget* window = tab ? qobject_cast<QWidget*>(tab->parent()) : nullptr;
    const double width = (window && window->window() ? window->window()->width() : 1200) * 2.0 / 3.0;
    addStockBillSegmentBar(column, tab, StockBillTexts::segmentTitles(transfer), width, u"stockBillWide.segments"_s);

    const QStringList headers = StockBillTexts::tableHeaders(transfer);
    QList<PagedTableColumn> columns;
    for (int i = 0; i < headers.size(); ++i) {
        // For a count, columns 5 to 8 are the three quantities and the amount difference. In a
        // transfer the same positions hold text, so nothing is right-aligned there.
        const bool numeric = !transfer && i >= 5 && i <= 8;
        // The last two columns, cancellation details and remark, get 220 because they hold the
        // longest texts: indexes 10 and 11 for a count, 7 and 8 for a transfer.
        const bool note = i >= headers.size() - 2;
        columns.append({headers[i], note ? 220 : 0,
                        numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter});
    }
    // The stretch of 1 gives the table all the height left under the segment bar.
    column->addWidget(stockBillTable(
                          tab, columns,
                          [transfer](const JsonMap& row) { return StockBillTexts::tableRow(row, transfer); },
                          u"stockBillWide.table"_s, onTap),
                      1);
    return box;
}

// ---- the pages ----

ReportChartOptions StockBillListPage::optionsFor(const StockBillListKind& kind, ReportChartController* controller)
{
    // Copied into locals because the callbacks below capture them by value and run long after this
    // function has returned.
    const bool transfer = kind.transfer;
    const QStringList titles = StockBillTexts::segmentTitles(transfer);
    ReportChartOptions o;
    o.title = StockBillTexts::title(transfer);
    const QString code = transfer ? StockRequests::kTransferBillListCode : StockRequests::kCheckBillListCode;
    o.request = [code](const ReportQuery& q) { return ReportRequest{code, StockBillListParams::of(q)}; };
    // The model has to fit the request code chosen above, as both depend on the same flag.
    o.parseRow =
        transfer ? ReportChartOptions::rowsAs<StockTransferModel>() : ReportChartOptions::rowsAs<StockCheckModel>();
    o.rowBuilder = [transfer](const ReportRowCtx& ctx) -> QWidget* {
        // A row that could not be read still gets a card, filled from an empty map.
        const JsonMap row = ctx.row ? ctx.row->values() : JsonMap();
        return new StockBillCard(row, StockBillCard::linesOf(row, transfer));
    };
    o.openOther = &purStockOpenOther;
    // Titles 1 and 2 are swapped on purpose: they hold voided and held, while the function takes
    // held before voided.
    o.segments = stockBillSegments(titles[0], titles[2], titles[1]);
    o.topGap = 5;
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        return new ReportSummaryBar({.text = tab->pageLabelFor(L10n::current()), .inset = 10});
    };
    QPointer<ReportChartController> reload = controller;
    // A bill page closes with true once it saved or voided the bill: the list shows it at once.
    auto openAndReload = [kind, reload](AppPage* page, QWidget* context) {
        // The task outlives the click that started it, so the widget it came from is held weakly
        // and may be null by the time it is used.
        launchDetached([kind, reload, page, context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
            // Waits here until the page has closed. The type is tested before the value, because a
            // result of another type, such as a non-empty text, could also convert to true.
            const PageResultValue result = co_await kind.push(page, context);
            // The controller goes with its page: a closed list reloads nothing.
            if (reload && result.typeId() == QMetaType::Bool && result.toBool())
                reload->reload();
        });
    };
    o.onRowTap = [kind, openAndReload](QWidget* context, const ReportRowCtx& ctx) {
        openAndReload(kind.openPage(ctx.row ? ctx.row->values() : JsonMap()), context);
    };
    // The add button has no row widget to start from, so it passes a null context.
    auto* top = new ReportTopButton([kind, openAndReload] { openAndReload(kind.addPage(), nullptr); },
                                    L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
    top->setObjectName(u"stockBill.add"_s);
    o.topButton = top;
    // Coming back from a bill page does not reload by itself; openAndReload does so when the page
    // reports a change.
    o.reloadOnAppear = false;
    o.controller = controller;
    o.wideBuilder = [transfer](ReportTab* tab, ReportChartOptions::RowTap tap) {
        return stockBillWideTable(tab, transfer, std::move(tap));
    };
    o.brandHeader = true;
    return o;
}

// Delegating gives the new controller a name, so the same object can go both into the options and
// to the page that will own it.
StockBillListPage::StockBillListPage(StockBillListKind kind) : StockBillListPage(kind, new ReportChartController) {}

StockBillListPage::StockBillListPage(const StockBillListKind& kind, ReportChartController* controller)
    : ReportChartPage(optionsFor(kind, controller))
{
    // This has to wait until the base is built, because the page cannot be a parent before that.
    // From here on the controller is deleted with the page, which is what empties the weak pointer
    // in optionsFor.
    controller->setParent(this);
}

StockBillListKind StockCheckPage::defaultKind()
{
    // The two page entries are factories, so each tap gets a fresh page. A kind with other
    // functions, passed to the constructor, changes what the list opens and how.
    return {.transfer = false,
            .addPage = []() -> AppPage* { return new AddStockCheckPage; },
            .openPage = [](const JsonMap& row) -> AppPage* { return new EditStockCheckPage(StockCheckModel(row)); },
            .push = &AppNavigator::push};
}

StockCheckPage::StockCheckPage(StockBillListKind kind) : StockBillListPage(std::move(kind))
{
    setObjectName(u"StockCheckPage"_s);
}

StockBillListKind StockTransferPage::defaultKind()
{
    // Differs from the count list in the flag and the two pages; the flag alone selects the
    // request code, row model, texts, card lines and columns.
    return {
        .transfer = true,
        .addPage = []() -> AppPage* { return new AddStockTransferPage; },
        .openPage = [](const JsonMap& row) -> AppPage* { return new EditStockTransferPage(StockTransferModel(row)); },
        .push = &AppNavigator::push};
}

StockTransferPage::StockTransferPage(StockBillListKind kind) : StockBillListPage(std::move(kind))
{
    setObjectName(u"StockTransferPage"_s);
}
