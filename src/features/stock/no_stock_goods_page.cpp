#include "features/stock/no_stock_goods_page.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scanner.h"
#include "core/report/report_query.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/dialogs.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_other_bottom_label.h"
#include "features/stock/stock_other_report_search_strip.h"
#include "features/stock/stock_requests.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

std::function<QCoro::Task<std::optional<QString>>(QWidget*)> NoStockGoodsPage::scanner = &Scanner::scanBarCode;

namespace {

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
    QPointer<NoStockGoodsPage> self = this;
    list_ = new PagedListController<GoodsModel>([this](int page) { return fetch(page); },
                                                [self](std::exception_ptr error) {
                                                    try {
                                                        std::rethrow_exception(error);
                                                    } catch (const StockOtherStale&) {
                                                        return; // a newer load is on its way
                                                    } catch (...) {
                                                    }
                                                    if (self)
                                                        showError(error);
                                                });
    list_->setParent(this);
    setupContent();
}

NoStockGoodsPage::~NoStockGoodsPage()
{
    list_->dispose();
}

void NoStockGoodsPage::setupContent()
{
    auto* search = new StockOtherReportSearchStrip({.onSearch =
                                                        [this](const QString& text) {
                                                            filter_ = text;
                                                            reload();
                                                        },
                                                    .onScan = [this] { scan(); },
                                                    .hint = u"请输入商品编码或名称"_s});
    search->setObjectName(u"no-stock-search"_s);

    auto* empty = new EmptyView(L10n::text(u"查看无库存商品"_s, u"查看無庫存商品"_s, u"View zero-stock products"_s),
                                L10n::text(u"找不到没有库存的商品"_s, u"找不到沒有庫存的商品"_s,
                                           u"No zero-stock products found"_s));
    empty->setObjectName(u"no-stock-empty"_s);
    static_cast<QVBoxLayout*>(empty->layout())
        ->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0, Qt::AlignHCenter);

    auto* view = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view);
    view->setObjectName(u"no-stock-list"_s);
    bindPagedListRefresh(this, list_);

    // One row of sidebar and list for the page's life: the sidebar keeps its types and choice
    // when the window class turns it from a column into a strip.
    auto* inner = new QWidget;
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addWidget(view, 1);
    sidebar_ = new GoodsTypeSidebar({.onChanged =
                                         [this](const QString& typeId) {
                                             typeId_ = typeId;
                                             reload();
                                         },
                                     .width = 100});
    sidebar_->setObjectName(u"no-stock-category-sidebar"_s);
    body_->insertWidget(0, sidebar_);
    placeSidebar();

    count_ = new StockOtherBottomLabel(u"加载中..."_s, 50, StockOtherBarTone::primary);
    count_->setObjectName(u"no-stock-count"_s);

    auto* deleteAll = new NavAction({.label = L10n::text(u"全部删除"_s, u"全部刪除"_s, u"Delete all"_s),
                                     .onPressed = [this] {
                                         launchDetached([self = QPointer<NoStockGoodsPage>(this)]() -> QCoro::Task<void> {
                                             if (self)
                                                 co_await self->deleteAll();
                                         });
                                     }});
    deleteAll->setObjectName(u"no-stock-delete-all"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"零库存商品"_s, u"零庫存商品"_s, u"Zero-stock products"_s);
    o.header = search;
    o.body = new PageBody(inner, 960, false);
    o.bottomBar = count_;
    o.actions = {deleteAll};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void NoStockGoodsPage::placeSidebar()
{
    // The same sidebar turns: a strip above the list on compact windows, a column beside it
    // otherwise.
    const bool strip = WindowClass::of(this) == WindowClass::compact;
    body_->setDirection(strip ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void NoStockGoodsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeSidebar();
}

void NoStockGoodsPage::viewWillAppear()
{
    reload();
}

QCoro::Task<PageResult<GoodsModel>> NoStockGoodsPage::fetch(int page)
{
    QPointer<NoStockGoodsPage> self = this;
    const int token = gen_.begin(page);
    const StockRequests::GoodsStockAnswer answer = co_await StockRequests::noStockGoodsList(
        StockRequests::goodsStockParams(page, filter_, shops_, typeId_));
    if (!self)
        throw StockOtherStale();
    self->gen_.accept(page, token);
    self->count_->setText(StockRequests::noStockCountText(J::integer(answer.data.value(u"totalQty"_s))));
    co_return answer.page;
}

void NoStockGoodsPage::reload()
{
    launchDetached([list = QPointer<PagedListController<GoodsModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void NoStockGoodsPage::scan()
{
    launchDetached([self = QPointer<NoStockGoodsPage>(this)]() -> QCoro::Task<void> {
        const std::optional<QString> code = co_await scanner(self);
        if (!self || !code)
            co_return;
        self->filter_ = *code;
        self->reload();
    });
}

QCoro::Task<void> NoStockGoodsPage::deleteOne(GoodsModel goods)
{
    QPointer<NoStockGoodsPage> self = this;
    const bool yes = co_await Dialogs::ask(
        L10n::text(u"是否要删除["_s + goods.NAME() + u"]？"_s, u"是否要刪除["_s + goods.NAME() + u"]？"_s,
                   u"Delete ["_s + goods.NAME() + u"]?"_s));
    if (!yes || !self)
        co_return;
    try {
        co_await StockRequests::deleteGoods(goods.raw(u"ID"_s));
    } catch (...) {
        if (self)
            showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    Hud::loading(deletedText());
    self->reload();
}

QCoro::Task<void> NoStockGoodsPage::deleteAll()
{
    QPointer<NoStockGoodsPage> self = this;
    const bool yes = co_await Dialogs::ask(L10n::text(u"是否要删除所有零库存的商品？"_s, u"是否要刪除所有零庫存的商品？"_s,
                                                      u"Delete all zero-stock products?"_s));
    if (!yes || !self)
        co_return;
    try {
        co_await StockRequests::deleteAllNoStockGoods();
    } catch (...) {
        if (self)
            showError(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    Hud::loading(deletedText());
    self->reload();
}

QWidget* NoStockGoodsPage::cell(int index)
{
    const GoodsModel goods = list_->items.at(index);
    QPointer<NoStockGoodsPage> self = this;
    auto* cell = new GoodsStockCell(goods, {.onTap = [self, goods] {
                                        launchDetached([self, goods]() -> QCoro::Task<void> {
                                            if (self)
                                                co_await self->deleteOne(goods);
                                        });
                                    }});
    cell->setObjectName(u"no-stock-row-"_s + goods.ID());
    return cell;
}
