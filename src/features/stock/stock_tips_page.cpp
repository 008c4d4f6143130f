/*
 * Shows the goods whose stock has crossed a limit, with a search strip above and a count below.
 * One StockGoodsList supplies both strip and body; it calls back into the page for the request,
 * the answer and the row widgets. The content is built once in the constructor, and each
 * appearance reloads the list, whose answer updates the count.
 */
#include "features/stock/stock_tips_page.h"

#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/fmt.h"
#include "features/stock/stock_bottom_label.h"
#include "features/stock/stock_goods_list.h"
#include "features/stock/stock_pair_text.h"
#include "features/stock/stock_requests.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

// Shared by all instances of the page. The list receives its address, so a reader assigned here
// later is reachable through the same pointer.
std::function<QCoro::Task<std::optional<QString>>(QWidget*)> StockTipsPage::scanner = &Scanner::scanBarCode;

namespace {

// One limit: the label and its whole value in the money colour; a crossed limit's label in the
// primary colour.
QWidget* thresholdText(const QString& label, const Json& value, bool crossed, const QString& name)
{
    // The value is formatted from the raw JSON. Only the label's tone depends on crossed; the
    // number keeps the money tone.
    auto* text = new StockOtherPairText({.text = label + Fmt::zi(value),
                                         .highlight = label,
                                         .fontSize = 14,
                                         .tone = StockOtherTone::money,
                                         .highlightTone = crossed ? StockOtherTone::accent : StockOtherTone::money});
    text->setObjectName(name);
    // Mirrors the tone as a property, so the state can be read from the widget without comparing
    // colours.
    text->setProperty("crossed", crossed);
    text->setAccessibleName(label + Fmt::zi(value));
    return text;
}

} // namespace

StockTipsPage::StockTipsPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"StockTipsPage"_s);
    setupContent();
}

void StockTipsPage::setupContent()
{
    // The callbacks capture the page and not its labels, so they can use count_ although it is
    // created further down. It has to exist before the first answer arrives.
    goods_ = new StockGoodsList(
        this,
        {.key = u"stock-tips"_s,
         .emptyTitle = L10n::text(u"查看预警商品"_s, u"查看預警商品"_s, u"View stock alerts"_s),
         .emptyMessage = L10n::text(u"找不到预警的商品"_s, u"找不到預警的商品"_s, u"No stock alerts found"_s),
         .emptyLoading = L10n::text(u"正在加载库存预警商品，请等待..."_s, u"正在載入庫存預警商品，請等待..."_s,
                                    u"Loading stock alerts, please wait..."_s),
         .load =
             [](const StockGoodsList::Query& q) {
                 // The shop is read at every load, so a reload after a change of shop asks for the
                 // current one.
                 const QString shopId = Session::instance().loginModelOrEmpty().ShopID();
                 return StockRequests::stockTipsList(StockRequests::stockTipsParams(q.page, q.filter, shopId));
             },
         .onAnswer =
             [this](const StockRequests::GoodsStockAnswer& answer) {
                 // An answer without page data counts as 0, so the label does not keep an earlier
                 // total.
                 const qint64 total = answer.page.pageData ? answer.page.pageData->TotalNumber() : 0;
                 count_->setText(StockRequests::stockTipsCountText(total));
             },
         .cell = [this](const GoodsModel& goods) { return cell(goods); },
         .scanner = &scanner});

    // This text stands until the first answer replaces it with the count.
    count_ = new StockOtherBottomLabel(u"加载中..."_s, 50, StockOtherBarTone::primary);
    count_->setObjectName(u"stock-tips-count"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"库存预警"_s, u"庫存預警"_s, u"Stock alerts"_s);
    // Strip and body come from the same list object, so a search in the header acts on the rows
    // below.
    o.header = goods_->searchStrip();
    o.body = goods_->body();
    o.bottomBar = count_;
    NavScaffold::mount(this, o);
}

void StockTipsPage::viewWillAppear()
{
    // The constructor starts no load, so this also brings the first page, and coming back to the
    // page refreshes the alerts.
    goods_->reload();
}

QWidget* StockTipsPage::cell(const GoodsModel& goods)
{
    // Judged once per row; under marks the minimum and over the maximum, so the two labels change
    // colour independently.
    const StockRequests::StockWarn warn = StockRequests::stockWarn(goods);
    auto* stock = new StockOtherPairText(
        {.text = GoodsText::localizedStock(goods, L10n::current()), .fontSize = 14, .tone = StockOtherTone::muted});
    auto* cell = new GoodsStockCell(
        goods,
        {.priceExtra = stock,
         .stockLine = thresholdText(L10n::text(u"最低库存:"_s, u"最低庫存:"_s, u"Minimum stock:"_s),
                                    goods.raw(u"MINSTOCKNUMBER"_s), warn.under, u"stock-tips-min"_s),
         .stockExtra = thresholdText(L10n::text(u"最高库存:"_s, u"最高庫存:"_s, u"Maximum stock:"_s),
                                     goods.raw(u"MAXSTOCKNUMBER"_s), warn.over, u"stock-tips-max"_s)});
    // The goods ID keeps the row names apart, so a single row can be found by name.
    cell->setObjectName(u"stock-tips-row-"_s + goods.ID());
    // Rows stand apart by 8 and keep to the body's width.
    auto* row = new PageBody(cell, 960);
    row->setContentsMargins(PageLayout::inset(Gap::none, Gap::tight, row));
    return row;
}
