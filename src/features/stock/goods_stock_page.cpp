/*
 * Shows the stock of the chosen shops as a list, and opens a tapped item's stock per shop in the
 * detail side of a ListDetailLayout. StockGoodsList supplies the search strip, the body and the
 * rows; its answers set the sum bar, and its change signal hands the rows to the layout. `shops_`
 * goes into both the list requests and the detail page, so a new choice is followed by a reload.
 * goods_ has to be created before layout_, whose list builder takes its parts from it.
 */
#include "features/stock/goods_stock_page.h"

#include "features/goods/add_goods_page.h"
#include "features/stock/goods_stock_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/scanner.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/common/filter_date_shop_page.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/stock/stock_bottom_label.h"
#include "features/stock/stock_goods_list.h"
#include "features/stock/stock_requests.h"
#include "shared/models/shop_model.h"
#include "shared/widgets/goods_cells.h"

#include <QBoxLayout>
#include <QPointer>

using namespace Qt::StringLiterals;

// StockGoodsList is given the address of this variable, not a copy of the function.
std::function<QCoro::Task<std::optional<QString>>(QWidget*)> GoodsStockPage::scanner = &Scanner::scanBarCode;

namespace {

QString pickShopText()
{
    return L10n::text(u"选择门店"_s, u"選擇門店"_s, u"Select a store"_s);
}

} // namespace

// Starts with the signed-in shop's IDs; chooseShops replaces them later.
GoodsStockPage::GoodsStockPage(QWidget* parent)
    : AppPage(parent), PageLifecycle(this), shops_(ReportQuery::loginShopIds())
{
    setObjectName(u"GoodsStockPage"_s);
    setupContent();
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
    goods_ = new StockGoodsList(
        this,
        {.key = u"goods-stock"_s,
         .emptyTitle = L10n::text(u"查看商品库存"_s, u"查看商品庫存"_s, u"View product stock"_s),
         .emptyMessage = L10n::text(u"找不到商品库存，您可以尝试添加商品"_s, u"找不到商品庫存，您可以嘗試新增商品"_s,
                                    u"No product stock found. Try adding a product."_s),
         .emptyLoading = L10n::text(u"正在加载商品库存，请等待..."_s, u"正在載入商品庫存，請等待..."_s,
                                    u"Loading product stock, please wait..."_s),
         .sidebar = true,
         .load =
             [this](const StockGoodsList::Query& q) {
                 // `shops_` is read when a load runs, so a reload after a new choice uses the new
                 // shops without rebuilding the list.
                 return StockRequests::goodsStockList(params(q.page, q.filter, shops_, q.typeId));
             },
         // Every accepted page carries the sums of the whole query.
         .onAnswer =
             [this](const StockRequests::GoodsStockAnswer& answer) {
                 // sum_ is made in buildList, so that has to have run before the first answer
                 // arrives.
                 sum_->setText(sumText(answer.data.value(u"SumTotalInfo"_s)));
             },
         .cell = [this](const GoodsModel& goods) { return cell(goods); },
         .scanner = &scanner});

    ListDetailLayout::Options o;
    o.paneMode = true;
    o.expandedListWidth = 440;
    o.largeListWidth = 500;
    // Goods are compared by ID, so the open item can be recognised among reloaded rows whose other
    // values have changed.
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<GoodsModel>().ID()); };
    o.detailPageBuilder = [this](const QVariant& item) -> AppPage* {
        // The detail gets the shops as they are at this moment; a page already open keeps its own
        // list.
        return new GoodsStockInfoPage(item.value<GoodsModel>(), shops_);
    };
    o.listBuilder = [this](ListDetailLayout*) { return buildList(); };
    layout_ = new ListDetailLayout(o, this);
    PagedListController<GoodsModel>* list = goods_->controller();
    connect(list, &PagedListNotifier::changed, layout_, [this] {
        QVariantList items;
        for (const GoodsModel& g : goods_->items())
            items << QVariant::fromValue(g);
        // Covers the setItems call: a selectionChanged sent from inside it would otherwise call
        // list->notify() while the rows are still being handed over.
        syncing_ = true;
        layout_->setItems(items);
        syncing_ = false;
    });
    // The selected mark follows the open detail.
    connect(layout_, &ListDetailLayout::selectionChanged, list, [this, list] {
        // A row learns whether it is selected only when cell() builds it, so a real change of
        // selection has to make the list draw again.
        if (!syncing_)
            list->notify();
    });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);
    placeShopAction();
}

// Run by the layout through its list builder. It creates sum_, pickText_ and pickIcon_, which are
// null until then, and needs goods_ for the search strip, the body and the empty action.
QWidget* GoodsStockPage::buildList()
{
    // The message suggests adding goods, so the button opens the goods form.
    auto* emptyAdd = new PaintedButton(
        L10n::text(u"点击添加"_s, u"點擊新增"_s, u"Tap to add"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    emptyAdd->setObjectName(u"goods-stock-empty-add"_s);
    emptyAdd->setMinimumSize(64, 48);
    connect(emptyAdd, &QPushButton::clicked, this, [this] {
        // A slot cannot await, so the push runs as a detached task. The QPointer turns null if the
        // page is destroyed first.
        launchDetached([self = QPointer<GoodsStockPage>(this)]() -> QCoro::Task<void> {
            co_await AppNavigator::pushFrom(new AddGoodsPage, self);
        });
    });
    goods_->addEmptyAction(emptyAdd);

    // The loading text stays until the first answer replaces it with the sums.
    sum_ = new StockOtherBottomLabel(u"加载中..."_s, 50, StockOtherBarTone::primary);
    sum_->setObjectName(u"goods-stock-sum"_s);

    // Shared by the text and the icon action, so both open the same picker.
    const auto pick = [this] {
        launchDetached([self = QPointer<GoodsStockPage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await self->chooseShops();
        });
    };
    // Both forms stay in the bar; the window and the text scale decide which one shows.
    pickText_ = new NavAction({.label = pickShopText(), .onPressed = pick});
    pickText_->setObjectName(u"goods-stock-choose-shop"_s);
    pickIcon_ = new NavAction({.icon = Glyph::shop, .tooltip = pickShopText(), .onPressed = pick});
    pickIcon_->setObjectName(u"goods-stock-choose-shop-icon"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"当前库存"_s, u"當前庫存"_s, u"Current stock"_s);
    o.header = goods_->searchStrip();
    o.body = goods_->body();
    o.bottomBar = sum_;
    o.actions = {pickText_, pickIcon_};
    return new NavScaffold(o);
}

void GoodsStockPage::placeShopAction()
{
    // Resize and theme events can arrive before buildList has made the actions.
    if (!pickText_)
        return;
    // Large text on a narrow window leaves no room for the words beside the title.
    const bool icon = WindowClass::of(this) == WindowClass::compact && UiText::scale() >= 1.5;
    // Exactly one form is shown. On a compact window a scale of 1.5 gives the icon and 1.4 the
    // words; on a wider window even 2.0 keeps the words.
    pickText_->setVisible(!icon);
    pickIcon_->setVisible(icon);
}

bool GoodsStockPage::event(QEvent* event)
{
    // A text scale change reaches the page as a theme change.
    if (isThemeChange(event))
        placeShopAction();
    return AppPage::event(event);
}

void GoodsStockPage::resizeEvent(QResizeEvent* event)
{
    // The new size is already set when this event arrives, so the window class can be read again.
    AppPage::resizeEvent(event);
    placeShopAction();
}

void GoodsStockPage::viewWillAppear()
{
    // The picker's own result reloads instead.
    if (!picking_)
        goods_->reload();
}

QCoro::Task<void> GoodsStockPage::chooseShops()
{
    // The page can be destroyed while the picker is open; after the await no member may be touched
    // before this pointer is tested.
    QPointer<GoodsStockPage> self = this;
    // Set before the push, because closing the picker makes this page appear again, and
    // viewWillAppear would then reload with the old shops.
    picking_ = true;
    auto* picker = new ChooseShopInfoPage(Session::instance().chosenShops(), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    if (!self)
        co_return;
    picking_ = false;
    // An invalid result means nothing was picked, and the shops stay as they are.
    if (picked.isValid()) {
        // Stored first, because ensureChooseShops takes no argument and has to find the choice in
        // Session.
        Session::instance().setChosenShops(picked.value<QList<ShopModel>>());
        // An empty choice falls back to the signed-in shop, in Session too.
        shops_ = FilterDateShopPage::shopIdsOf(FilterDateShopPage::ensureChooseShops());
    }
    // Also runs without a new choice, since the reload on appearing is held back while picking_ is
    // set.
    goods_->reload();
}

QWidget* GoodsStockPage::cell(const GoodsModel& goods)
{
    // Rows may be asked for before layout_ is assigned; then none counts as selected.
    const QVariant open = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = open.isValid() && open.value<GoodsModel>().ID() == goods.ID();
    QPointer<GoodsStockPage> self = this;
    // The tap handler copies the goods, because the reference is only good during this call.
    auto* cell = new GoodsStockCell(goods, {.onTap = [self, goods] {
                                        if (self)
                                            self->layout_->select(QVariant::fromValue(goods));
                                    }});
    cell->setObjectName(u"goods-stock-row-"_s + goods.ID());
    // Fixed when the row is built, as is the description below, so a change of selection needs new
    // rows.
    cell->setProperty("selected", selected);
    if (selected)
        cell->setAccessibleDescription(L10n::text(u"已选中"_s, u"已選中"_s, u"Selected"_s));
    return cell;
}
