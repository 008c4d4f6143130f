/*
 * Lists the goods without stock for the signed-in shop and deletes them, one by a tap on its row
 * or all through the bar action. StockGoodsList loads and shows the rows, and each answer's total
 * sets the count in the bottom bar. Both ways of deleting meet in confirmDelete, which asks, sends
 * the request and reloads the list. Rows are also reloaded whenever the page appears.
 */
#include "features/stock/no_stock_goods_page.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/report/report_query.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_bottom_label.h"
#include "features/stock/stock_goods_list.h"
#include "features/stock/stock_requests.h"
#include "shared/widgets/goods_cells.h"

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

std::function<QCoro::Task<std::optional<QString>>(QWidget*)> NoStockGoodsPage::scanner = &Scanner::scanBarCode;

namespace {

// Takes an exception_ptr so that the catch block can pass on any exception type.
void showError(std::exception_ptr error)
{
    Hud::message(PagedListNotifier::errorText(error));
}

QString deletedText()
{
    return L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s);
}

} // namespace

NoStockGoodsPage::NoStockGoodsPage(QWidget* parent)
    : AppPage(parent), PageLifecycle(this), shops_(ReportQuery::loginShopIds())
{
    setObjectName(u"NoStockGoodsPage"_s);
    setupContent();
}

void NoStockGoodsPage::setupContent()
{
    goods_ = new StockGoodsList(
        this,
        {.key = u"no-stock"_s,
         .emptyTitle = L10n::text(u"查看无库存商品"_s, u"查看無庫存商品"_s, u"View zero-stock products"_s),
         .emptyMessage =
             L10n::text(u"找不到没有库存的商品"_s, u"找不到沒有庫存的商品"_s, u"No zero-stock products found"_s),
         .emptyLoading = L10n::text(u"正在加载无库存商品，请等待..."_s, u"正在載入無庫存商品，請等待..."_s,
                                    u"Loading zero-stock products..."_s),
         .sidebar = true,
         .load =
             [this](const StockGoodsList::Query& q) {
                 // Uses the same parameters as the current stock list; only the request they are
                 // sent with differs.
                 return StockRequests::noStockGoodsList(
                     StockRequests::goodsStockParams(q.page, q.filter, shops_, q.typeId));
             },
         .onAnswer =
             [this](const StockRequests::GoodsStockAnswer& answer) {
                 // The count is the total sent with the answer, not the number of rows loaded so
                 // far.
                 count_->setText(StockRequests::noStockCountText(J::integer(answer.data.value(u"totalQty"_s))));
             },
         .cell = [this](const GoodsModel& goods) { return cell(goods); },
         .scanner = &scanner});

    // Made after goods_, although the answer handler above uses it; it must exist before the first
    // answer.
    count_ = new StockOtherBottomLabel(u"加载中..."_s, 50, StockOtherBarTone::primary);
    count_->setObjectName(u"no-stock-count"_s);

    auto* deleteAll =
        new NavAction({.label = L10n::text(u"全部删除"_s, u"全部刪除"_s, u"Delete all"_s), .onPressed = [this] {
                           // The button handler cannot await, so the deletion runs detached and
                           // starts only if the page still exists.
                           launchDetached([self = QPointer<NoStockGoodsPage>(this)]() -> QCoro::Task<void> {
                               if (self)
                                   co_await self->deleteAll();
                           });
                       }});
    deleteAll->setObjectName(u"no-stock-delete-all"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"零库存商品"_s, u"零庫存商品"_s, u"Zero-stock products"_s);
    o.header = goods_->searchStrip();
    o.body = new PageBody(goods_->body(), 960, false);
    o.bottomBar = count_;
    o.actions = {deleteAll};
    NavScaffold::mount(this, o);
}

void NoStockGoodsPage::viewWillAppear()
{
    goods_->reload();
}

QCoro::Task<void> NoStockGoodsPage::deleteOne(GoodsModel goods)
{
    // The ID is copied into the request, which runs only after the question is answered, when the
    // row may be gone.
    const Json id = goods.raw(u"ID"_s);
    return confirmDelete(L10n::text(u"是否要删除["_s + goods.NAME() + u"]？"_s,
                                    u"是否要刪除["_s + goods.NAME() + u"]？"_s, u"Delete ["_s + goods.NAME() + u"]?"_s),
                         [id] { return StockRequests::deleteGoods(id); });
}

QCoro::Task<void> NoStockGoodsPage::deleteAll()
{
    // The request takes no arguments: the search text, the goods type and the rows loaded so far
    // do not limit what is deleted.
    return confirmDelete(L10n::text(u"是否要删除所有零库存的商品？"_s, u"是否要刪除所有零庫存的商品？"_s,
                                    u"Delete all zero-stock products?"_s),
                         [] { return StockRequests::deleteAllNoStockGoods(); });
}

// Both parameters are taken by value because the coroutine keeps its own copies across the awaits;
// references to the callers' temporaries would dangle.
QCoro::Task<void> NoStockGoodsPage::confirmDelete(QString question, std::function<QCoro::Task<void>()> request)
{
    QPointer<NoStockGoodsPage> self = this;
    const bool yes = co_await Dialogs::ask(question);
    // A refusal and a page closed during the question both end here, before anything is sent.
    if (!yes || !self)
        co_return;
    try {
        co_await request();
    } catch (...) {
        // A failed request leaves the list as it was, without a reload. The error is shown only
        // while the page exists.
        if (self)
            showError(std::current_exception());
        co_return;
    }
    // The page may have closed during the request; the deletion is done, but there is no list left
    // to refresh.
    if (!self)
        co_return;
    Hud::loading(deletedText());
    // Fetches the rows again, and the answer also brings the count up to date.
    self->goods_->reload();
}

QWidget* NoStockGoodsPage::cell(const GoodsModel& goods)
{
    QPointer<NoStockGoodsPage> self = this;
    // A tap leads to the question, not straight to the deletion. The goods are copied, since the
    // reference ends with this call.
    auto* cell = new GoodsStockCell(goods, {.onTap = [self, goods] {
                                        launchDetached([self, goods]() -> QCoro::Task<void> {
                                            if (self)
                                                co_await self->deleteOne(goods);
                                        });
                                    }});
    cell->setObjectName(u"no-stock-row-"_s + goods.ID());
    return cell;
}
