/*
 * Builds the purchase bill list for both directions, receipt and return, from one
 * PurStockListConfig. The page classes at the end supply the callbacks that create the add and
 * edit pages, and optionsFor translates the config and packs it into ReportChartOptions, which the
 * ReportChartPage base receives. Each bill is drawn either as a PurStockCard or as a table row,
 * and both take their wording from PurStockTexts so that the two layouts agree. The column order
 * is shared knowledge between the header, row and alignment code of the table.
 */
#include "features/stock/purchase/pur_stock_list.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/fmt.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/remark_line.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/reports/widgets/report_table_fit.h"
#include "features/reports/widgets/report_top_button.h"
#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/purchase/pur_stock_filter_page.h"
#include "features/stock/stock_bill_list.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"

#include <QBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

QString rowLabel(const Json& rn)
{
    return L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + QString::number(J::integer(rn));
}

// The blank after the colon differs by language, because label and value are joined without a
// separator. The table header strips both again through withoutColon.
QString lastTimeLabel()
{
    return L10n::text(u"最后操作时间:"_s, u"最後操作時間："_s, u"Last operation: "_s);
}

QString operatorLabel()
{
    return L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s);
}

// A null date stays an empty text and never reaches the formatter.
QString dateText(const Json& v)
{
    return v.isNull() ? QString() : Fmt::longToDateStr(v);
}

QString timeText(const Json& v)
{
    return v.isNull() ? QString() : Fmt::longToDateTimeStr(v);
}

// Sets the size only; callers add colour and weight to their own copy.
TextStyle baseStyle()
{
    TextStyle s;
    s.size = 16;
    return s;
}

} // namespace

// ---- configuration ----

PurStockListConfig PurStockListConfig::inStock(std::function<AppPage*()> addPage,
                                               std::function<AppPage*(const PurStockModel&)> openPage)
{
    // The values are positional and must follow the field order of PurStockListConfig. The texts
    // are the untranslated defaults that localized() replaces; the list code is what isReturn()
    // goes by.
    return {u"采购入库"_s,
            StockRequests::kPurInListCode,
            {u"已入库"_s, u"已作废"_s, u"挂单中"_s},
            u"支付金额:"_s,
            u"支付账户:"_s,
            u"入库门店:"_s,
            std::move(addPage),
            std::move(openPage)};
}

PurStockListConfig PurStockListConfig::outStock(std::function<AppPage*()> addPage,
                                                std::function<AppPage*(const PurStockModel&)> openPage)
{
    return {u"采购退货"_s,
            StockRequests::kPurOutListCode,
            {u"已退货"_s, u"已作废"_s, u"挂单中"_s},
            u"收款金额:"_s,
            u"收款账户:"_s,
            u"出库门店:"_s,
            std::move(addPage),
            std::move(openPage)};
}

// Decided by the list code rather than by a text, so the answer stays the same after localized()
// has replaced the title.
bool PurStockListConfig::isReturn() const
{
    return listCode == StockRequests::kPurOutListCode;
}

// Works on a copy, so the list code and both page callbacks carry over while every text field is
// replaced. The config it is called on stays as it was.
PurStockListConfig PurStockListConfig::localized() const
{
    const S& s = L10n::current();
    PurStockListConfig c = *this;
    const QString voided = s.pick(u"已作废"_s, u"已作廢"_s, u"Voided"_s);
    const QString held = s.pick(u"挂单中"_s, u"掛單中"_s, u"On hold"_s);
    if (isReturn()) {
        c.title = s.pick(u"采购退货"_s, u"採購退貨"_s, u"Purchase return"_s);
        // The position is the status: 0 returned, 1 voided, 2 on hold. Reordering the titles would
        // put them on the wrong bills.
        c.states = {s.pick(u"已退货"_s, u"已退貨"_s, u"Returned"_s), voided, held};
        // The two payment labels get an ASCII colon in all languages, while the shop label brings
        // its own, which is full-width in Traditional Chinese. withoutColon therefore has to know
        // both forms.
        c.payMoneyLabel = s.pick(u"收款金额"_s, u"收款金額"_s, u"Amount received"_s) + u':';
        c.payAccountLabel = s.pick(u"收款账户"_s, u"收款帳戶"_s, u"Collection account"_s) + u':';
        c.shopLabel = s.pick(u"出库门店:"_s, u"出庫門市："_s, u"Return store:"_s);
    } else {
        c.title = s.pick(u"采购入库"_s, u"採購入庫"_s, u"Purchase receipt"_s);
        c.states = {s.pick(u"已入库"_s, u"已入庫"_s, u"Received"_s), voided, held};
        c.payMoneyLabel = s.pick(u"支付金额"_s, u"支付金額"_s, u"Amount paid"_s) + u':';
        c.payAccountLabel = s.pick(u"支付账户"_s, u"支付帳戶"_s, u"Payment account"_s) + u':';
        c.shopLabel = s.pick(u"入库门店:"_s, u"入庫門市："_s, u"Receiving store:"_s);
    }
    return c;
}

ReportRequest purStockListRequest(const QString& listCode, const ReportQuery& query)
{
    return {listCode, StockRequests::purStockListParams(query)};
}

// The query is taken by value, so the coroutine owns it while it is suspended. The context is used
// only before the wait, so it need not outlive the side page.
QCoro::Task<std::optional<ReportOtherResult>> purStockOpenOther(QWidget* context, ReportQuery query)
{
    auto* page = new PurStockFilterPage(query.begin(), query.end());
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::side, true, context);
    const PageResultValue picked = co_await std::move(shown);
    // Leaving the page without confirming gives no result. The type check matters as well: value()
    // on a variant that can't be converted would yield a default PurStockFilterResult with invalid
    // dates.
    if (!picked.isValid() || !picked.canConvert<PurStockFilterResult>())
        co_return std::nullopt;
    const auto r = picked.value<PurStockFilterResult>();
    // Dates and shops have fields of their own; the supplier text travels in the extra map under
    // "filter", even when it is empty.
    co_return ReportOtherResult{r.beginDate, r.endDate, r.shopIds, JsonMap{{u"filter"_s, r.filter}}};
}

// ---- texts ----

QString PurStockTexts::supplier(const PurStockModel& bill)
{
    if (!bill.has(u"SUPPLIERID"_s))
        return L10n::text(u"未录入供应商"_s, u"未錄入供應商"_s, u"No supplier entered"_s);
    const QString name = bill.str(u"SUPPLIERNAME"_s);
    const QString code = bill.str(u"SUPPLIERCODE"_s);
    // Chinese sets the bracket directly after the name, other languages put a blank before it:
    // name "Acme" with code "07" gives "Acme[07]" or "Acme [07]".
    return L10n::current().isChinese() ? name + u"["_s + code + u"]"_s : name + u" ["_s + code + u"]"_s;
}

// Returns an empty text for a bill that isn't voided, so the table can call it for every row. A
// null CANCELTIME leaves just the time blank and keeps the rest of the sentence.
QString PurStockTexts::voided(const PurStockModel& bill)
{
    if (!bill.ISCANCEL())
        return {};
    const QString who = bill.str(u"CANCELERNAME"_s);
    const QString when = timeText(bill.raw(u"CANCELTIME"_s));
    return L10n::text(u"作废信息:["_s + who + u"]于"_s + when + u"作废了单据"_s,
                      u"作廢資訊：["_s + who + u"]於"_s + when + u"作廢了單據"_s,
                      u"Voided by ["_s + who + u"] on "_s + when);
}

QString PurStockTexts::payType(const PurStockModel& bill)
{
    if (!bill.has(u"PAYTYPENAME"_s))
        return L10n::text(u"尚未录入"_s, u"尚未錄入"_s, u"Not entered"_s);
    return bill.str(u"PAYTYPENAME"_s);
}

QString PurStockTexts::money(const Json& value)
{
    return u"¥"_s + StockOtherFmt::f2(value);
}

QString PurStockTexts::withoutColon(const QString& label)
{
    // Matches one colon, ASCII or full-width, at the very end together with the blanks behind it.
    // "Operator: " becomes "Operator", a label without a colon is unchanged, and a colon in the
    // middle is kept. Being static, the pattern is built once.
    static const QRegularExpression trailing(u"[:：]\\s*$"_s);
    QString out = label;
    return out.remove(trailing);
}

// ---- card ----

QWidget* PurStockCard::firstLine(QWidget* title, QWidget* highlight)
{
    // The row has no parent yet and belongs to the caller until it is put into a layout; adding
    // the two widgets makes them its children. The stretch between them takes the spare width and
    // pushes them to opposite ends.
    auto* row = new QWidget;
    row->setObjectName(u"purStockCard.first"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PageLayout::spacingOf(Gap::tight, row));
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(highlight);
    return row;
}

// Label and value form a single one-line text in which the label is the highlighted part, so each
// can have its own colour. Nothing is inserted between them: the label has to end with its own
// colon or blank.
QWidget* PurStockCard::labelValue(const QString& label, const QString& value, const TextStyle& style,
                                  const QColor& labelColor)
{
    auto* text = new HiText(
        {.text = label + value, .highlight = label, .style = style, .highlightColor = labelColor, .maxLines = 1});
    return text;
}

// Fills one column from top to bottom, so the order of the addWidget calls is the order on screen.
// Theme colours are read here once and copied into the styles.
PurStockCard::PurStockCard(const PurStockModel& bill, const PurStockListConfig& config, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"purStockCard"_s);
    const AppTheme& t = AppTheme::of(this);
    const QColor onSurface = t.scheme.onSurface;
    const QColor moneyColor = semanticColorsOf(t).money;
    TextStyle base = baseStyle();
    base.color = ColorOps::orElse(t.scheme.onSurfaceVariant, onSurface);
    TextStyle strong = baseStyle();
    strong.color = onSurface;
    strong.weight = 600;
    TextStyle money = baseStyle();
    money.color = moneyColor;

    // Captures by reference, which is fine only because the lambda is not used beyond this
    // constructor.
    auto strongText = [&](const QString& text, const QString& name) {
        auto* l = new HiText({.text = text, .style = strong, .maxLines = 1});
        l->setObjectName(name);
        return l;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(PageLayout::marginsOf(Inset::card, this));
    column->setSpacing(PageLayout::spacingOf(Gap::hair, this));

    auto* title = strongText(rowLabel(bill.raw(u"RN"_s)), u"purStockCard.row"_s);
    auto* last = labelValue(lastTimeLabel(), timeText(bill.raw(u"LASTTIME"_s)), base, onSurface);
    column->addWidget(firstLine(title, last));

    // Here the value is highlighted and not the label, the reverse of labelValue, so the text is
    // put together by hand.
    auto* user = new HiText({.text = operatorLabel() + bill.str(u"USERNAME"_s),
                             .highlight = bill.str(u"USERNAME"_s),
                             .style = base,
                             .highlightColor = moneyColor,
                             .maxLines = 1});
    column->addWidget(
        new CardLine({.start = strongText(bill.str(u"BILLNO"_s), u"purStockCard.billNo"_s), .end = user}));
    auto* supplier = strongText(PurStockTexts::supplier(bill), u"purStockCard.supplier"_s);
    column->addWidget(
        new CardLine({.start = supplier,
                      .end = labelValue(L10n::text(u"单据日期"_s, u"單據日期"_s, u"Document date"_s) + u':',
                                        dateText(bill.raw(u"BILLDATE"_s)), base, onSurface)}));
    // Puts two amounts on one line, with the labels in the normal text colour and the amounts in
    // the money colour.
    auto moneyLine = [&](const QString& leftLabel, const Json& left, const QString& rightLabel, const Json& right) {
        column->addWidget(new CardLine({.start = labelValue(leftLabel, PurStockTexts::money(left), money, onSurface),
                                        .end = labelValue(rightLabel, PurStockTexts::money(right), money, onSurface)}));
    };
    moneyLine(L10n::text(u"商品金额:"_s, u"商品金額："_s, u"Product amount:"_s), bill.raw(u"GOODSMONEY"_s),
              L10n::text(u"单据金额:"_s, u"單據金額："_s, u"Bill amount:"_s), bill.raw(u"TOTALMONEY"_s));
    // The right label comes from the config, because PAYMONEY is money paid on a receipt but money
    // received on a return.
    moneyLine(L10n::text(u"优惠金额:"_s, u"優惠金額："_s, u"Discount:"_s), bill.raw(u"FAVORMONEY"_s),
              config.payMoneyLabel, bill.raw(u"PAYMONEY"_s));
    auto* payType = labelValue(config.payAccountLabel, PurStockTexts::payType(bill), base, onSurface);
    payType->setObjectName(u"purStockCard.payType"_s);
    column->addWidget(
        new CardLine({.start = labelValue(L10n::text(u"其它金额:"_s, u"其他金額："_s, u"Other amount:"_s),
                                          PurStockTexts::money(bill.raw(u"OTHERMONEY"_s)), money, onSurface),
                      .end = payType}));
    column->addSpacing(PageLayout::spacingOf(Gap::tight, this));
    column->addWidget(labelValue(config.shopLabel, bill.str(u"SHOPNAME"_s), base, onSurface));
    // Tested here although voided() copes with any bill: otherwise a valid bill would show an
    // extra gap and an empty line.
    if (bill.ISCANCEL()) {
        column->addSpacing(PageLayout::spacingOf(Gap::tight, this));
        auto* v = new HiText({.text = PurStockTexts::voided(bill), .style = base, .maxLines = 1});
        v->setObjectName(u"purStockCard.void"_s);
        column->addWidget(v);
    }
    column->addWidget(new RemarkLine(bill.raw(u"REMARK"_s), 5));
}

// ---- wide table ----

QStringList purStockTableHeaders(const PurStockListConfig& config)
{
    // Fifteen titles, in the same order as the cells of purStockTableRow. A column added, removed
    // or moved here needs the same change there, and in the numeric range of purStockWideTable if
    // it shifts the amounts.
    const S& s = L10n::current();
    QStringList h = {s.pick(u"行号"_s, u"行號"_s, u"Row"_s),
                     lastTimeLabel(),
                     s.pick(u"单据编号:"_s, u"單據編號："_s, u"Bill number:"_s),
                     s.pick(u"供应商"_s, u"供應商"_s, u"Supplier"_s),
                     s.pick(u"单据日期"_s, u"單據日期"_s, u"Document date"_s),
                     s.pick(u"商品金额:"_s, u"商品金額："_s, u"Product amount:"_s),
                     s.pick(u"单据金额:"_s, u"單據金額："_s, u"Bill amount:"_s),
                     s.pick(u"优惠金额:"_s, u"優惠金額："_s, u"Discount:"_s),
                     config.payMoneyLabel,
                     s.pick(u"其它金额:"_s, u"其他金額："_s, u"Other amount:"_s),
                     config.payAccountLabel,
                     config.shopLabel,
                     operatorLabel(),
                     s.pick(u"作废信息"_s, u"作廢資訊"_s, u"Cancellation"_s),
                     s.pick(u"备注说明:"_s, u"備註說明:"_s, u"Remarks:"_s)};
    // Several titles are card labels that end in a colon, which a column heading doesn't want.
    // Titles without one pass through unchanged.
    for (QString& title : h)
        title = PurStockTexts::withoutColon(title).trimmed();
    return h;
}

QStringList purStockTableRow(const PurStockModel& bill, const PurStockListConfig& config)
{
    // Cells are the same for receipts and returns; only the headings depend on the config.
    Q_UNUSED(config);
    // One cell per heading, in the order of purStockTableHeaders. A bill without a remark still
    // yields an empty cell, so the later columns can't shift and the count stays at fifteen.
    return {rowLabel(bill.raw(u"RN"_s)),
            timeText(bill.raw(u"LASTTIME"_s)),
            bill.str(u"BILLNO"_s),
            PurStockTexts::supplier(bill),
            dateText(bill.raw(u"BILLDATE"_s)),
            PurStockTexts::money(bill.raw(u"GOODSMONEY"_s)),
            PurStockTexts::money(bill.raw(u"TOTALMONEY"_s)),
            PurStockTexts::money(bill.raw(u"FAVORMONEY"_s)),
            PurStockTexts::money(bill.raw(u"PAYMONEY"_s)),
            PurStockTexts::money(bill.raw(u"OTHERMONEY"_s)),
            PurStockTexts::payType(bill),
            bill.str(u"SHOPNAME"_s),
            bill.str(u"USERNAME"_s),
            PurStockTexts::voided(bill),
            bill.has(u"REMARK"_s) ? bill.str(u"REMARK"_s) : QString()};
}

QWidget* purStockWideTable(ReportTab* tab, const PurStockListConfig& config, ReportChartOptions::RowTap onTap)
{
    auto* box = new QWidget;
    box->setObjectName(u"purStockWide"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none, box));
    const double width = (box->window() ? box->window()->width() : 1200) * 2.0 / 3.0;
    addStockBillSegmentBar(column, tab, config.states, width, u"purStockWide.segments"_s);

    const QStringList headers = purStockTableHeaders(config);
    QList<PagedTableColumn> columns;
    for (int i = 0; i < headers.size(); ++i) {
        // Columns 5 to 9, counted from 0, are the five amounts from the product amount to the
        // other amount. They are aligned right so that the figures line up.
        const bool numeric = i >= 5 && i <= 9;
        columns.append({headers[i], 0, numeric ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter});
    }
    // The row function holds its own copy of the config, since it may be called after this
    // function has returned. The stretch of 1 gives the table the height that the segment bar
    // leaves.
    column->addWidget(stockBillTable(
                          tab, columns,
                          [config](const JsonMap& row) { return purStockTableRow(PurStockModel(row), config); },
                          u"purStockWide.table"_s, onTap),
                      1);
    return box;
}

// ---- the pages ----

ReportChartOptions PurStockListView::optionsFor(const PurStockListConfig& base)
{
    // Translated once, before anything is captured, so the callbacks below share the language that
    // was current when the page was built. They capture copies, because this local config is gone
    // when they run.
    const PurStockListConfig config = base.localized();
    ReportChartOptions o;
    o.title = config.title;
    const QString code = config.listCode;
    o.request = [code](const ReportQuery& q) { return purStockListRequest(code, q); };
    o.parseRow = ReportChartOptions::rowsAs<PurStockModel>();
    o.rowBuilder = [config](const ReportRowCtx& ctx) -> QWidget* {
        return new PurStockCard(ctx.rowAs<PurStockModel>(), config);
    };
    o.openOther = &purStockOpenOther;
    o.segments = ReportSegments{config.states, std::nullopt, 2.0 / 3.0};
    o.summaryBuilder = [](ReportTab* tab) -> QWidget* {
        return new ReportSummaryBar({.text = tab->pageLabelFor(L10n::current())});
    };
    // The factory is called on each tap, so every opened bill gets a fresh page made from the
    // row's model.
    auto open = config.openPage;
    o.onRowTap = [open](QWidget* context, const ReportRowCtx& ctx) {
        AppNavigator::push(open(ctx.rowAs<PurStockModel>()), context);
    };
    auto add = config.addPage;
    // Created before the page exists, as this static function runs while the base class is being
    // initialised; the button is therefore handed over through the options instead of being given
    // a parent.
    auto* top = new ReportTopButton([add] { AppNavigator::push(add()); }, L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));
    top->setObjectName(u"purStock.add"_s);
    o.topButton = top;
    // Bills can be added or changed on the pages opened from here, so rows loaded earlier may be
    // stale on return.
    o.reloadOnAppear = true;
    o.wideBuilder = [config](ReportTab* tab, ReportChartOptions::RowTap tap) {
        return purStockWideTable(tab, config, std::move(tap));
    };
    return o;
}

// The base gets options made from a translated copy, while config_ keeps the config as passed in.
// config() therefore returns the untranslated texts.
PurStockListView::PurStockListView(const PurStockListConfig& config, QWidget* parent)
    : ReportChartPage(optionsFor(config), parent), config_(config)
{
    setObjectName(u"PurStockListView"_s);
}

// The factories only create a page when called, so building the list creates no editor.
PurInStockPage::PurInStockPage()
    : PurStockListView(PurStockListConfig::inStock(
        [] { return static_cast<AppPage*>(new AddPurInStockPage); },
        [](const PurStockModel& bill) { return static_cast<AppPage*>(new EditPurInStockPage(bill)); }))
{
    // Replaces the object name that the PurStockListView constructor has just set.
    setObjectName(u"PurInStockPage"_s);
}

PurOutStockPage::PurOutStockPage()
    : PurStockListView(PurStockListConfig::outStock(
        [] { return static_cast<AppPage*>(new AddPurOutStockPage); },
        [](const PurStockModel& bill) { return static_cast<AppPage*>(new EditPurOutStockPage(bill)); }))
{
    // As on the receipt page, this has to follow the base constructor, which sets the general name
    // first.
    setObjectName(u"PurOutStockPage"_s);
}
