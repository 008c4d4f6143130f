#include "features/goods/choose_goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_requests.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QPointer>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace {

// At this body width the types stand in a column beside the list, below it in a band above.
constexpr int kSideBySideWidth = 720;

// Its result is not read: the picker reloads when it shows again.
void openAddGoods(int mode, QWidget* context)
{
    AppNavigator::push(new AddGoodsPage(mode), context);
}

} // namespace

ChooseGoodsPage::ChooseGoodsPage(int mode, std::optional<ShopModel> shop, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), mode_(mode), shop_(std::move(shop)),
      list_(this, [this](int page) { return fetch(page); })
{
    setObjectName(u"ChooseGoodsPage"_s);
    setupContent();
}

ChooseGoodsPage::~ChooseGoodsPage() = default;

void ChooseGoodsPage::setupContent()
{
    const bool classic = UiStyleProbe::isClassic(this);
    // The page's own scan seam: other features' tests replace it.
    search_ = list_.searchBar(u"choose-goods-search"_s, [](QWidget* context) { return scanner(context); });

    const GoodsEmptyView empty = goodsEmptyView(L10n::text(u"找不到相关商品或服务信息"_s, u"找不到相關商品或服務資訊"_s,
                                                           u"No matching products or services found"_s),
                                                L10n::text(u"您可以尝试添加商品或服务"_s, u"您可以嘗試新增商品或服務"_s,
                                                           u"You can try adding a product or service"_s),
                                                u"choose-goods-empty"_s, [this] { openAddGoods(mode_, this); });
    view_ = new PagedListView(
        list_.controller(), [this](int index) { return cell(index); }, empty.view);
    // The view takes it into its rows when a load comes back empty; until then it waits hidden.
    empty.view->hide();
    empty.view->setParent(view_);
    view_->setObjectName(u"choose-goods-list"_s);
    bindPagedListRefresh(this, list_.controller());

    // The sidebar joins the list as placeSidebar() decides: above it, or beside it.
    body_ = PageLayout::columnLayout({PageLayout::part(view_, 1)});
    auto* body = new QWidget;
    body->setLayout(body_);
    placeSidebar();

    auto* add = NavAction::add([this] { openAddGoods(mode_, this); });
    add->setObjectName(u"choose-goods-add"_s);
    add->setToolTip(L10n::text(u"添加"_s, u"新增"_s, u"Add"_s));

    NavScaffoldOptions o;
    o.title = mode_ == 1 ? L10n::text(u"选择服务项目"_s, u"選擇服務項目"_s, u"Select service"_s)
                         : L10n::text(u"选择商品"_s, u"選擇商品"_s, u"Select product"_s);
    if (!classic)
        o.subtitle = L10n::text(u"管理商品信息，提升经营效率"_s, u"管理商品資訊，提升經營效率"_s,
                                u"Manage your products and business"_s);
    o.body = body;
    o.header = search_;
    o.actions = {add};
    NavScaffold::mount(this, o);
}

void ChooseGoodsPage::placeSidebar()
{
    // The body spans the page's width.
    const bool beside = width() >= kSideBySideWidth;
    const GoodsTypeSidebar::Axis axis = beside ? GoodsTypeSidebar::Axis::vertical : GoodsTypeSidebar::Axis::horizontal;
    if (sidebar_ && (sidebar_->property("axis").toInt() == int(axis)))
        return;
    // The sidebar lays its rows out for one axis; a new one loads its types again and reports
    // all types, which reloads the list.
    if (sidebar_) {
        sidebar_->hide();
        sidebar_->deleteLater();
    }
    const bool classic = UiStyleProbe::isClassic(this);
    sidebar_ = new GoodsTypeSidebar({.onChanged = [this](const QString& typeId) { list_.setTypeId(typeId); },
                                     .showManage = true,
                                     .showErrors = true,
                                     .width = beside && !classic ? 160.0 : 100.0,
                                     .axis = axis});
    sidebar_->setProperty("axis", int(axis));
    body_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    body_->insertWidget(0, sidebar_);
}

void ChooseGoodsPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    placeSidebar();
}

void ChooseGoodsPage::viewWillAppear()
{
    list_.reload();
}

QCoro::Task<PageResult<GoodsModel>> ChooseGoodsPage::fetch(int page)
{
    // A given shop without an ID asks for "" rather than falling back to the signed-in shop.
    const QString shopId = shop_ ? shop_->ID() : Session::instance().loginModelOrEmpty().ShopID();
    return GoodsCatalogRequests::chooseGoodsList(
        {.page = page, .filter = list_.filter(), .mode = mode_, .shopId = shopId, .typeId = list_.typeId()});
}

QWidget* ChooseGoodsPage::cell(int index)
{
    const GoodsModel goods = list_.items().at(index);
    QPointer<ChooseGoodsPage> self = this;
    auto pick = [self, goods] {
        QMetaObject::invokeMethod(
            self.data(), [self, goods] { AppNavigator::pop(self, QVariant::fromValue(goods)); }, Qt::QueuedConnection);
    };
    auto* row = new GoodsCell(goods,
                              {.layout = GoodsCellLayout::choose,
                               .selected = false,
                               .showDivider = true,
                               .useCard = !UiStyleProbe::isClassic(this),
                               .onTap = pick});
    row->setObjectName(u"choose-goods-row-"_s + goods.ID());
    return row;
}
