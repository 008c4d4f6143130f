#include "features/stock/goods_stock_page.h"

#include "features/goods/add_goods_page.h"
#include "features/stock/goods_stock_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/painted_button.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/common/filter_date_shop_page.h"
#include "features/settings/choose_shop_info_page.h"
#include "features/stock/stock_other_bottom_label.h"
#include "features/stock/stock_other_report_search_strip.h"
#include "features/stock/stock_requests.h"
#include "shared/models/shop_model.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

std::function<QCoro::Task<std::optional<QString>>(QWidget*)> GoodsStockPage::scanner = &Scanner::scanBarCode;

// The stock detail page is not in this build yet: its row opens the notice until it lands.
std::function<void(QWidget*, const GoodsModel&, const QString&)> GoodsStockPage::openDetail =
    [](QWidget* context, const GoodsModel& goods, const QString& shops) {
        [[maybe_unused]] auto shown = AppNavigator::pushFrom(new GoodsStockInfoPage(goods, shops), context);
    };

GoodsStockPage::GoodsStockPage(QWidget* parent)
    : AppPage(parent), PageLifecycle(this), shops_(ReportQuery::loginShopIds())
{
    setObjectName(u"GoodsStockPage"_s);
    QPointer<GoodsStockPage> self = this;
    list_ = new PagedListController<GoodsModel>([this](int page) { return fetch(page); },
                                                [self](std::exception_ptr error) {
                                                    try {
                                                        std::rethrow_exception(error);
                                                    } catch (const StockOtherStale&) {
                                                        return; // a newer load is on its way
                                                    } catch (...) {
                                                    }
                                                    if (self)
                                                        Hud::message(PagedListNotifier::errorText(error));
                                                });
    list_->setParent(this);
    setupContent();
}

GoodsStockPage::~GoodsStockPage()
{
    list_->dispose();
}

JsonMap GoodsStockPage::params(int page, const std::optional<QString>& filter, const QString& shops,
                               const std::optional<QString>& typeId)
{
    return StockRequests::goodsStockParams(page, filter, shops, typeId);
}

QString GoodsStockPage::sumText(const Json& sumInfo)
{
    return StockRequests::goodsStockSumText(sumInfo);
}

void GoodsStockPage::setupContent()
{
    auto* search = new StockOtherReportSearchStrip({.onSearch =
                                                        [this](const QString& text) {
                                                            filter_ = text;
                                                            reload();
                                                        },
                                                    .onScan = [this] { scan(); },
                                                    .hint = u"请输入商品编码或名称"_s});
    search->setObjectName(u"goods-stock-search"_s);

    auto* empty = new EmptyView(L10n::text(u"查看商品库存"_s, u"查看商品庫存"_s, u"View product stock"_s),
                                L10n::text(u"找不到商品库存，您可以尝试添加商品"_s, u"找不到商品庫存，您可以嘗試新增商品"_s,
                                           u"No product stock found. Try adding a product."_s));
    empty->setObjectName(u"goods-stock-empty"_s);
    auto* emptyColumn = static_cast<QVBoxLayout*>(empty->layout());
    emptyColumn->insertWidget(1, AppImages::image(u"g商品"_s, ImageOptions{.width = 120, .height = 120}), 0,
                              Qt::AlignHCenter);
    // The message suggests adding goods, so the button opens the goods form.
    auto* emptyAdd = new PaintedButton(L10n::text(u"点击添加"_s, u"點擊新增"_s, u"Tap to add"_s),
                                       PaintedButton::filledLook([](const QWidget* w) {
                                           return AppTheme::of(w).scheme.secondaryContainer;
                                       }),
                                       empty);
    emptyAdd->setObjectName(u"goods-stock-empty-add"_s);
    emptyAdd->setMinimumSize(64, 48);
    connect(emptyAdd, &QPushButton::clicked, this, [this] {
        launchDetached([self = QPointer<GoodsStockPage>(this)]() -> QCoro::Task<void> {
            co_await AppNavigator::pushFrom(new AddGoodsPage, self);
        });
    });
    emptyColumn->insertSpacing(emptyColumn->count() - 1, 16);
    emptyColumn->insertWidget(emptyColumn->count() - 1, emptyAdd, 0, Qt::AlignHCenter);

    auto* view = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
    empty->hide();
    empty->setParent(view);
    view->setObjectName(u"goods-stock-list"_s);
    bindPagedListRefresh(this, list_);

    auto* inner = new QWidget;
    body_ = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    auto* sidebar = new GoodsTypeSidebar({.onChanged =
                                              [this](const QString& typeId) {
                                                  typeId_ = typeId;
                                                  reload();
                                              },
                                          .width = 100});
    sidebar->setObjectName(u"goods-stock-category-sidebar"_s);
    body_->addWidget(sidebar);
    body_->addWidget(view, 1);
    placeSidebar();

    sum_ = new StockOtherBottomLabel(u"加载中..."_s, 50, StockOtherBarTone::primary);
    sum_->setObjectName(u"goods-stock-sum"_s);

    auto* pick = new NavAction({.label = L10n::text(u"选择门店"_s, u"選擇門店"_s, u"Select a store"_s),
                                .onPressed = [this] {
                                    launchDetached([self = QPointer<GoodsStockPage>(this)]() -> QCoro::Task<void> {
                                        if (self)
                                            co_await self->chooseShops();
                                    });
                                }});
    pick->setObjectName(u"goods-stock-choose-shop"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"当前库存"_s, u"當前庫存"_s, u"Current stock"_s);
    o.header = search;
    o.body = inner;
    o.bottomBar = sum_;
    o.actions = {pick};
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void GoodsStockPage::placeSidebar()
{
    const bool strip = WindowClass::of(this) == WindowClass::compact;
    body_->setDirection(strip ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void GoodsStockPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeSidebar();
}

void GoodsStockPage::viewWillAppear()
{
    // The picker's own result reloads instead.
    if (!picking_)
        reload();
}

QCoro::Task<PageResult<GoodsModel>> GoodsStockPage::fetch(int page)
{
    QPointer<GoodsStockPage> self = this;
    const int token = gen_.begin(page);
    const StockRequests::GoodsStockAnswer answer =
        co_await StockRequests::goodsStockList(params(page, filter_, shops_, typeId_));
    if (!self)
        throw StockOtherStale();
    self->gen_.accept(page, token);
    // Every accepted page carries the sums of the whole query.
    self->sum_->setText(sumText(answer.data.value(u"SumTotalInfo"_s)));
    co_return answer.page;
}

void GoodsStockPage::reload()
{
    launchDetached([list = QPointer<PagedListController<GoodsModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void GoodsStockPage::scan()
{
    launchDetached([self = QPointer<GoodsStockPage>(this)]() -> QCoro::Task<void> {
        const std::optional<QString> code = co_await scanner(self);
        if (!self || !code)
            co_return;
        self->filter_ = *code;
        self->reload();
    });
}

QCoro::Task<void> GoodsStockPage::chooseShops()
{
    QPointer<GoodsStockPage> self = this;
    picking_ = true;
    auto* picker = new ChooseShopInfoPage(Session::instance().chosenShops(), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    if (!self)
        co_return;
    picking_ = false;
    if (picked.isValid()) {
        Session::instance().setChosenShops(picked.value<QList<ShopModel>>());
        // An empty choice falls back to the signed-in shop, in Session too.
        shops_ = FilterDateShopPage::shopIdsOf(FilterDateShopPage::ensureChooseShops());
    }
    reload();
}

QWidget* GoodsStockPage::cell(int index)
{
    const GoodsModel goods = list_->items.at(index);
    QPointer<GoodsStockPage> self = this;
    auto* cell = new GoodsStockCell(goods, {.onTap = [self, goods] {
                                        if (self)
                                            openDetail(self, goods, self->shops_);
                                    }});
    cell->setObjectName(u"goods-stock-row-"_s + goods.ID());
    return cell;
}
