/*
 * Shows one item's stock movements by filling a ReportChartOptions and letting ReportChartPage run
 * the tabs, requests and paging. Each answer row becomes a GoodsStockInputModel; its bill type
 * picks a kind, and the kind decides which lines of text items are drawn. compactRow and
 * journalTable both draw those lines through detailBlock, so the two layouts show the same
 * details. The shop list and the controller sit in a shared State, which has to exist before the
 * base class is constructed, because the options passed to the base already refer to it.
 */
#include "features/stock/goods_stock_input_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_tab.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// Made before the page's base class and held by state_. `shops` starts as the page's own list and
// is replaced by a confirmed filter's choice. The controller is a plain pointer that State does
// not delete; the page becomes its parent in the constructor body.
struct GoodsStockInputPage::State
{
    QString shops;
    ReportChartController* controller = new ReportChartController;
};

namespace {

using Item = GoodsStockInputText::Item;
using Role = GoodsStockInputText::Role;

Item label(const QString& text)
{
    return {text, Role::label, {}};
}

// The value is formatted by StockOtherFmt::f2, unlike an amount, which is shown as it was sent.
Item quantity(const QString& labelText, const Json& value)
{
    return {labelText + StockOtherFmt::f2(value), Role::quantity, {}};
}

// "label ¥amount" with the part from "¥" on highlighted.
Item amount(const QString& labelText, const Json& value)
{
    // No number formatting is applied. The callers' labels already end in "¥", so a sent "12.50"
    // gives the text "Stock cost: ¥12.50" with the highlight "¥12.50". A label without the sign
    // would leave the highlight matching nothing in the text.
    const QString sent = J::str(value);
    return {labelText + sent, Role::amount, u"¥"_s + sent};
}

QLabel* plainLabel(const QString& text, bool bold, bool muted = false)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    // A palette role instead of a fixed colour, so muted text follows the palette in use.
    if (muted)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

QWidget* itemWidget(const Item& item)
{
    switch (item.role) {
    case Role::label:
        return plainLabel(item.text, false);
    case Role::quantity:
        return plainLabel(item.text, true);
    case Role::amount:
        return new HiText({.text = item.text, .highlight = item.highlight});
    }
    // Each Role has returned above; only a value outside the enum gets here.
    return nullptr;
}

// One line of items that wrap when the width runs out.
QWidget* lineWidget(const QList<QWidget*>& items, const QString& name)
{
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* flow = new FlowLayout(line, PageLayout::spacingOf(Gap::card, line), PageLayout::spacingOf(Gap::tight, line));
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : items)
        flow->addWidget(w);
    return line;
}

// `spacing` is a parameter because the compact row and the table cell set different gaps between
// lines. For a kind without lines the result is an empty widget, not null, so both callers can add
// it unchecked.
QWidget* detailBlock(const GoodsStockInputModel& row, const S& s, int spacing)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (const GoodsStockInputText::Line& line : GoodsStockInputText::detailLines(row, s)) {
        QList<QWidget*> items;
        for (const Item& item : line)
            items << itemWidget(item);
        column->addWidget(lineWidget(items, u"stock-input-detail-line"_s));
    }
    return block;
}

QString rowNumberLabel(const S& s)
{
    // The trailing space separates the words from the number in the compact row; the table header
    // trims it off.
    return s.pick(u"行号 "_s, u"行號 "_s, u"Row "_s);
}

QString operatorLabel(const S& s)
{
    return s.pick(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s);
}

// The compact row: row number and date, bill number and operator, bill type, then the details.
QWidget* compactRow(const GoodsStockInputModel& row)
{
    const S& s = L10n::current();
    auto* cell = new QWidget;
    cell->setObjectName(u"stock-input-row"_s);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(PageLayout::marginsOf(Inset::row, cell));
    column->setSpacing(PageLayout::spacingOf(Gap::snug, cell));
    // Empty when the bill has no date; the label is still added, so the head line keeps its two
    // items.
    const QString date = GoodsStockInputText::dateTime(row.raw(u"BILLDATE"_s), s);
    QLabel* dateLabel = plainLabel(date, false, true);
    // The visible text is a bare date, so the accessible name adds what it stands for. The bill
    // number and the type below get the same treatment.
    dateLabel->setAccessibleName(s.pick(u"日期"_s, u"日期"_s, u"Date"_s) + u": "_s + date);
    column->addWidget(lineWidget({plainLabel(rowNumberLabel(s) + Fmt::zi(row.raw(u"RN"_s)), true), dateLabel},
                                 u"stock-input-head-line"_s));
    QLabel* bill = plainLabel(row.BILLNO(), true);
    bill->setAccessibleName(s.pick(u"单据编号"_s, u"單據編號"_s, u"Bill number"_s) + u": "_s + row.BILLNO());
    column->addWidget(
        lineWidget({bill, plainLabel(operatorLabel(s) + row.USERNAME(), false)}, u"stock-input-head-line"_s));
    QLabel* type = plainLabel(row.BILLTYPENAME(), true);
    type->setAccessibleName(s.pick(u"类型"_s, u"類型"_s, u"Type"_s) + u": "_s + row.BILLTYPENAME());
    column->addWidget(lineWidget({type}, u"stock-input-head-line"_s));
    column->addWidget(detailBlock(row, s, PageLayout::spacingOf(Gap::snug, cell)));
    return cell;
}

QLabel* noDataLine()
{
    auto* l = new QLabel(L10n::text(u"暂无数据"_s, u"暫無數據"_s, u"No data available"_s));
    l->setObjectName(u"stock-input-no-data"_s);
    l->setAlignment(Qt::AlignCenter);
    l->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, l));
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

bool loadedEmpty(const ReportTab* tab)
{
    // Rows are also empty before the first answer, so without the loaded() test a tab still
    // loading would claim to have no data.
    return tab->loaded() && tab->rows().isEmpty();
}

// The wide layout: one table row per movement with the details in the last column.
QWidget* journalTable(ReportTab* tab)
{
    // An empty tab gets the plain line instead of a table with only a header.
    if (loadedEmpty(tab))
        return noDataLine();
    const S& s = L10n::current();
    auto* box = new QWidget;
    box->setObjectName(u"stock-input-table"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(PageLayout::marginsOf(Inset::row, box));
    // Five text columns and, at index 5, a widget with the details. The table is a snapshot of the
    // rows held now: it does not follow the tab, so newly loaded rows need a new table.
    auto* table = new QTableWidget(int(tab->rows().size()), 6);
    table->setHorizontalHeaderLabels({rowNumberLabel(s).trimmed(), s.pick(u"日期"_s, u"日期"_s, u"Date"_s),
                                      s.pick(u"单据编号"_s, u"單據編號"_s, u"Bill number"_s),
                                      s.pick(u"类型"_s, u"類型"_s, u"Type"_s), operatorLabel(s).chopped(1).trimmed(),
                                      s.pick(u"说明 / 金额"_s, u"說明 / 金額"_s, u"Details / amount"_s)});
    table->verticalHeader()->hide();
    // resizeRowsToContents below respects this minimum, so a movement with a single short line
    // still gets a row 48 high.
    table->verticalHeader()->setMinimumSectionSize(48);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // The details column can be much wider than the others, and scrolling by item would jump
    // across it in one step.
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < tab->rows().size(); ++i) {
        const GoodsStockInputModel row(tab->rows().at(i)->values());
        const QString date = GoodsStockInputText::dateTime(row.raw(u"BILLDATE"_s), s);
        // The order must match the first five header labels, since the loop below uses the list
        // index as the column.
        const QStringList texts{Fmt::zi(row.raw(u"RN"_s)), date, row.BILLNO(), row.BILLTYPENAME(), row.USERNAME()};
        for (int c = 0; c < texts.size(); ++c)
            table->setItem(i, c, new QTableWidgetItem(texts.at(c)));
        QWidget* details = detailBlock(row, s, PageLayout::spacingOf(Gap::item, box));
        // These are the widget's own margins, set for the table cell only; the layout inside keeps
        // its zero margins.
        details->setContentsMargins(PageLayout::inset(Gap::tight, Gap::snug, box));
        table->setCellWidget(i, 5, details);
    }
    // Sizes are measured from the content, so this has to follow the filling loop. Columns go
    // before rows because the height of wrapped text depends on the column width.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The stretch of 1 gives spare height to the table, and the paging line below keeps its own
    // height.
    column->addWidget(table, 1);
    auto* paging = new QLabel(tab->pageLabelFor(s));
    paging->setObjectName(u"stock-input-table-paging"_s);
    paging->setAlignment(Qt::AlignRight);
    column->addWidget(paging);
    return box;
}

} // namespace

GoodsStockInputKind GoodsStockInputText::kindOf(const Json& billType)
{
    // Several bill types share one layout of lines: 0, 1 and 5 name one shop, 2 and 3 name two,
    // and 4 compares two quantities. A type of 3 gives transfer; a type of 9 gives other, for
    // which detailLines returns nothing.
    switch (J::integer(billType)) {
    case 0:
    case 1:
    case 5:
        return GoodsStockInputKind::normal;
    case 2:
    case 3:
        return GoodsStockInputKind::transfer;
    case 4:
        return GoodsStockInputKind::check;
    default:
        return GoodsStockInputKind::other;
    }
}

QList<GoodsStockInputText::Line> GoodsStockInputText::detailLines(const GoodsStockInputModel& row, const S& s)
{
    const QString store = s.pick(u"门店:"_s, u"門店:"_s, u"Store: "_s);
    const QString qty = s.pick(u"数量:"_s, u"數量:"_s, u"Quantity: "_s);
    const QString cost = s.pick(u"库存成本:¥"_s, u"庫存成本:¥"_s, u"Stock cost: ¥"_s);
    auto str = [&](const char16_t* key) { return J::str(row.raw(QString::fromUtf16(key))); };
    // The inner lists are lines and their entries are items on that line. With BILLTYPE 4 the
    // result has three lines: the shop, then OLDQTY with OLDCOSTPRICETEXT, then NEWQTY with
    // NEWCOSTPRICETEXT.
    switch (kindOf(row.raw(u"BILLTYPE"_s))) {
    case GoodsStockInputKind::normal:
        return {{label(store + str(u"SHOPNAME"))},
                {quantity(qty, row.raw(u"QTY"_s)), amount(cost, row.raw(u"PRICETEXT"_s))}};
    case GoodsStockInputKind::transfer:
        // A transfer reads OUTSHOPNAME and INSHOPNAME in place of SHOPNAME, and puts both on one
        // line that may wrap.
        return {{label(s.pick(u"调出:"_s, u"調出:"_s, u"Transfer out: "_s) + str(u"OUTSHOPNAME")),
                 label(s.pick(u"调入:"_s, u"調入:"_s, u"Transfer in: "_s) + str(u"INSHOPNAME"))},
                {quantity(qty, row.raw(u"QTY"_s)), amount(cost, row.raw(u"PRICETEXT"_s))}};
    case GoodsStockInputKind::check:
        return {
            {label(store + str(u"SHOPNAME"))},
            {quantity(s.pick(u"库存数量:"_s, u"庫存數量:"_s, u"Stock quantity: "_s), row.raw(u"OLDQTY"_s)),
             amount(cost, row.raw(u"OLDCOSTPRICETEXT"_s))},
            {quantity(s.pick(u"盘点数量:"_s, u"盤點數量:"_s, u"Counted quantity: "_s), row.raw(u"NEWQTY"_s)),
             amount(s.pick(u"盘点成本:¥"_s, u"盤點成本:¥"_s, u"Counted cost: ¥"_s), row.raw(u"NEWCOSTPRICETEXT"_s))}};
    // Listed by name without a default label, so a compiler can warn when a new kind is added but
    // not handled here.
    case GoodsStockInputKind::other:
        break;
    }
    return {};
}

QString GoodsStockInputText::dateTime(const Json& billDate, const S& s)
{
    if (billDate.isNull())
        return {};
    const QDateTime at = Fmt::longToDate(billDate);
    // The language is passed on for the date part only; the time is 24-hour in each language.
    return Fmt::displayDate(at, s) + u" "_s + at.toString(u"HH:mm:ss"_s);
}

// Delegates so that a single State reaches both the options and state_. The temporary State is
// moved into the shared one with its controller pointer, so just one controller is created.
GoodsStockInputPage::GoodsStockInputPage(GoodsModel goods, QString shopList)
    : GoodsStockInputPage(std::move(goods), std::make_shared<State>(State{.shops = std::move(shopList)}))
{}

// The base is initialised before state_, so optionsFor reads `state` while it is still filled.
// After the move the parameter is empty, which is why the body goes through state_.
GoodsStockInputPage::GoodsStockInputPage(GoodsModel goods, std::shared_ptr<State> state)
    : ReportChartPage(optionsFor(goods, state)), state_(std::move(state))
{
    setObjectName(u"GoodsStockInputPage"_s);
    // The page owns the controller, so it outlives the tabbed page's own destructor.
    state_->controller->setParent(this);
}

GoodsStockInputPage::~GoodsStockInputPage() = default;

// The period and the shops come from the tab's query; only the item's ID comes from the page's
// goods.
ReportRequest GoodsStockInputPage::request(const ReportQuery& query, const GoodsModel& goods)
{
    return {StockRequests::kGoodsStockInputCode,
            StockRequests::goodsStockInputParams(query.beginMs(), query.endMs(), goods.raw(u"ID"_s), query.shops())};
}

ReportChartOptions GoodsStockInputPage::optionsFor(const GoodsModel& goods, const std::shared_ptr<State>& state)
{
    // The callbacks hold the state weakly, so keeping the options does not keep the state alive.
    std::weak_ptr<State> weak = state;
    ReportChartOptions o;
    o.title = L10n::text(u"商品入出存"_s, u"商品入出存"_s, u"Stock movement history"_s);
    // The goods are captured by value, since the callback is used after the reference passed in
    // here has ended.
    o.request = [goods](const ReportQuery& q) { return request(q, goods); };
    // The row type made here has to match the one rowBuilder asks for below and the one
    // journalTable builds from the values.
    o.parseRow = ReportChartOptions::rowsAs<GoodsStockInputModel>();
    o.rowBuilder = [](const ReportRowCtx& ctx) { return compactRow(ctx.rowAs<GoodsStockInputModel>()); };
    // A confirmed filter's shops become the preset tabs' shops; a cancelled one reloads the shown tab.
    o.openOther = [weak](QWidget* context, const ReportQuery& q) -> QCoro::Task<std::optional<ReportOtherResult>> {
        std::optional<ReportOtherResult> result = co_await ReportOther::dateShop(context, q);
        if (result) {
            if (auto st = weak.lock())
                st->shops = result->shops;
        }
        co_return result;
    };
    o.paged = true;
    // Null while rows exist or are loading, so the header only appears to say that there is no
    // data.
    o.headerBuilder = [](ReportTab* tab) -> QWidget* { return loadedEmpty(tab) ? noDataLine() : nullptr; };
    o.headerInList = false;
    o.topGap = 0;
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        return new ReportSummaryBar({.text = tab->pageLabelFor(L10n::current())});
    };
    // Reads `shops` at the time of the call, so a choice made in the filter reaches later queries.
    // Without a state it answers nullopt, which differs from an empty shop list.
    o.presetShops = [weak]() -> std::optional<QString> {
        if (auto st = weak.lock())
            return st->shops;
        return std::nullopt;
    };
    // The tabbed page reloads the shown tab on each return but the first, and after a cancelled
    // filter, and never while the filter is open.
    o.reloadOnAppear = true;
    o.controller = state->controller;
    // The row tap handed in is dropped: table rows have no tap action.
    o.wideBuilder = [](ReportTab* tab, ReportChartOptions::RowTap) { return journalTable(tab); };
    o.brandHeader = true;
    o.cardRows = false;
    return o;
}
