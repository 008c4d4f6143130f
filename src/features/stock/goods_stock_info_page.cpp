/*
 * Shows the stock of one goods item: a header card with its picture, prices and total stock, and
 * below it a paged list with a card for each shop. The header is filled from the goods map handed
 * to the constructor, while the shop rows come from the service through list_. The constructor
 * creates the list controller before the content, because the view, the refresh binding and the
 * cells all use it. Loading starts when the page is about to appear. An action in the title bar
 * opens the stock journal for the same item and shops.
 */
#include "features/stock/goods_stock_info_page.h"

#include "features/stock/goods_stock_input_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/stock/stock_fmt.h"
#include "features/stock/stock_requests.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The goods detail opens this page by name, on the goods item's map, for every shop.
[[maybe_unused]] const bool kGoodsStockInfoRoute = PageRoutes::add(
    u"GoodsStockInfoPage"_s, [](const JsonMap& goods) { return new GoodsStockInfoPage(GoodsModel(goods), QString()); });

// A theme may come without semantic colours; the error colour of its scheme then stands in.
QColor moneyColor(const QWidget* w)
{
    const AppTheme& t = AppTheme::of(w);
    return t.semanticColors ? t.semanticColors->money : t.scheme.error;
}

// The figures under a card's headline or title sit in from the card's sides by a section gap.
QWidget* indented(QWidget* column)
{
    // The column must already have its layout, since layout() is used without a test; the results
    // of PageLayout::column are passed here.
    column->layout()->setContentsMargins(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::card, column));
    return column;
}

// The picture beside the name and the code.
QWidget* headline(const GoodsModel& goods, QWidget* context)
{
    auto* thumb = new GoodsThumb(goods, 72, 8, true);
    thumb->setToolTip(L10n::text(u"查看商品图片"_s, u"查看商品圖片"_s, u"View product image"_s));
    const AppTheme& t = AppTheme::of(context);
    auto* name = UiText::label(goods.NAME(), UiText::kBody, u"goodsStockInfo.name"_s, {.wrap = true}, context);
    // Replaces the body style the label was created with by the larger title style of the theme.
    UiText::apply(name, t, t.textTheme.titleMedium, t.scheme.onSurface);
    auto* code = UiText::label(goods.str(u"CODE"_s), UiText::kMuted, u"goodsStockInfo.code"_s, {.wrap = true}, context);
    // Only the code itself is visible, so the accessible name adds what it is, for example
    // "Product code: A100".
    code->setAccessibleName(L10n::text(u"商品编码"_s, u"商品編碼"_s, u"Product code"_s) + u": "_s
                            + goods.str(u"CODE"_s));
    return PageLayout::row({thumb, PageLayout::part(PageLayout::columnLayout({name, code}, Gap::snug), 1)}, Gap::snug,
                           Inset::card);
}

// The two prices (stacked on compact windows), the total stock and the specification.
QWidget* figures(const GoodsModel& goods, QWidget* context)
{
    const AppTheme& t = AppTheme::of(context);
    // PRICE is a raw value and is formatted here, whereas PURPRICETEXT below is shown just as the
    // map gives it.
    auto* price = UiText::label(
        L10n::text(u"零售价￥"_s, u"零售價￥"_s, u"Retail price ¥"_s) + StockOtherFmt::f2(goods.raw(u"PRICE"_s)), t,
        t.textTheme.bodyMedium, moneyColor(context), u"goodsStockInfo.price"_s, {.wrap = true});
    auto* purchase =
        UiText::label(L10n::text(u"进货价￥"_s, u"進貨價￥"_s, u"Purchase price ¥"_s) + goods.str(u"PURPRICETEXT"_s), t,
                      t.textTheme.bodyMedium, moneyColor(context), u"goodsStockInfo.purPrice"_s, {.wrap = true});
    // The arrangement is chosen while the header is being built, from the window class of the
    // context widget at that moment.
    QBoxLayout* prices = WindowClass::of(context) == WindowClass::compact
        ? PageLayout::columnLayout({price, purchase}, Gap::snug)
        : PageLayout::rowLayout({price, purchase}, Gap::snug);
    auto* stock =
        UiText::label(L10n::text(u"总库存:"_s, u"總庫存:"_s, u"Total stock: "_s) + Fmt::zi(goods.raw(u"STOCKQTY"_s)), t,
                      t.textTheme.bodyMedium, moneyColor(context), u"goodsStockInfo.stock"_s, {.wrap = true});
    // Only a null specification becomes "-"; an empty text stays empty.
    const QString specsText = goods.raw(u"SPECS"_s).isNull() ? u"-"_s : goods.str(u"SPECS"_s);
    auto* specs = UiText::label(L10n::text(u"规格:"_s, u"規格:"_s, u"Specification: "_s) + specsText, UiText::kMuted,
                                u"goodsStockInfo.specs"_s, {.wrap = true}, context);
    return indented(PageLayout::column({prices, stock, specs}, Gap::snug));
}

// Both parts go into one card, which is why the figures bring their own insets from indented.
QWidget* header(const GoodsModel& goods, QWidget* context)
{
    auto* card = new SectionCard({});
    card->setObjectName(u"goodsStockInfo.header"_s);
    card->addChild(headline(goods, context));
    card->addChild(figures(goods, context));
    return card;
}

// A shop row uses the goods model too, but its STOCKQTY is the stock of that shop, while the same
// key in the header's map is the total.
QWidget* shopCard(const GoodsModel& shop, QWidget* context)
{
    auto* card = new SectionCard({.title = shop.str(u"SHOPNAME"_s)});
    auto* stock =
        UiText::label(L10n::text(u"店铺库存:"_s, u"店鋪庫存:"_s, u"Shop stock: "_s) + Fmt::zi(shop.raw(u"STOCKQTY"_s)),
                      UiText::kBody, u"goodsStockInfo.shopStock"_s, {.wrap = true}, context);
    const AppTheme& t = AppTheme::of(context);
    auto* cost =
        UiText::label(L10n::text(u"库存成本￥"_s, u"庫存成本￥"_s, u"Stock cost ¥"_s) + shop.str(u"COSTPRICETEXT"_s), t,
                      t.textTheme.bodyMedium, moneyColor(context), u"goodsStockInfo.shopCost"_s, {.wrap = true});
    card->addChild(indented(PageLayout::column({stock, cost}, Gap::snug)));
    return card;
}

} // namespace

// The members are set before the loader is created, because it reads the goods item and the shop
// list through the page each time a page of rows is fetched.
GoodsStockInfoPage::GoodsStockInfoPage(GoodsModel goods, QString shopList, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), goods_(std::move(goods)), shopList_(std::move(shopList))
{
    setObjectName(u"GoodsStockInfoPage"_s);
    // The lambda is not a coroutine itself; it returns the task of goodsStockShops, so no
    // coroutine frame depends on its captures.
    list_ = new PagedListController<GoodsModel>([this](int page) -> QCoro::Task<PageResult<GoodsModel>> {
        return StockRequests::goodsStockShops(StockRequests::goodsStockShopsParams(goods_, shopList_, page));
    });
    // As a child of the page, the controller is deleted by the QObject base and needs no delete
    // here.
    list_->setParent(this);
    setupContent();
}

GoodsStockInfoPage::~GoodsStockInfoPage()
{
    // Runs while goods_ and shopList_, which the loader reads, still exist; the controller object
    // itself goes later, with the page's other children.
    list_->dispose();
}

void GoodsStockInfoPage::setupContent()
{
    // The header stands first; every shop row follows it.
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"goodsStockInfo.list"_s);
    bindPagedListRefresh(this, list_);
    // The journal gets the same goods item and shop list as this page, and the result of the push
    // is not used.
    auto* journal =
        new NavAction({.label = L10n::text(u"进出存"_s, u"進出存"_s, u"Stock in/out"_s), .onPressed = [this] {
                           // On the root navigator: the journal is a page of its own.
                           [[maybe_unused]] auto shown = AppNavigator::push(new GoodsStockInputPage(goods_, shopList_));
                       }});
    journal->setObjectName(u"goodsStockInfo.journal"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"库存详情"_s, u"庫存詳情"_s, u"Stock details"_s);
    o.actions = {journal};
    // The header stands outside the list view, so it is built once and is not one of the rows that
    // cell makes.
    o.body = PageLayout::column({header(goods_, this), PageLayout::part(view, 1)}, Gap::snug);
    NavScaffold::mount(this, o);
}

// The index is a position in the loaded items, so it has to be below their count. It also ends the
// object name: the first shop is "goodsStockInfo.shop.0".
QWidget* GoodsStockInfoPage::cell(int index)
{
    auto* card = shopCard(list_->items.at(index), this);
    card->setObjectName(u"goodsStockInfo.shop."_s + QString::number(index));
    return card;
}

// Fetches the shops anew each time the page is about to appear. The header is not rebuilt here and
// keeps the figures of the map the page was opened with.
void GoodsStockInfoPage::viewWillAppear()
{
    list_->reload();
}
