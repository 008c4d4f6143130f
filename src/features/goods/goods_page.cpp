#include "features/goods/goods_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/search_bar.h"
#include "core/ui/segmented_control.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_style_probe.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "features/goods/add_goods_page.h"
#include "features/goods/goods_b_views.h"
#include "features/goods/goods_detail_page.h"
#include "features/goods/goods_requests.h"
#include "features/goods/tag_goods_page.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

// ---- GoodsSortState --------------------------------------------------------------------------

namespace {

const QString kSortColumns[] = {QString(), u"a.name"_s, u"a.price"_s, u"e.qty"_s};

QStringList sortLabels()
{
    return {L10n::text(u"默认"_s, u"預設"_s, u"Default"_s), L10n::text(u"名称"_s, u"名稱"_s, u"Name"_s),
            L10n::text(u"售价"_s, u"售價"_s, u"Price"_s), L10n::text(u"库存"_s, u"庫存"_s, u"Stock"_s)};
}

} // namespace

GoodsSortState GoodsSortState::tap(int option) const
{
    if (option <= 0)
        return {};
    GoodsSortState next;
    next.directions = {0, 0, 0, 0};
    const int now = directions.value(option) == 1 ? -1 : 1;
    next.directions[option] = now;
    next.sortText = kSortColumns[option] + (now == -1 ? u" asc"_s : u" desc"_s);
    return next;
}

int GoodsSortState::active() const
{
    for (int i = 0; i < directions.size(); ++i)
        if (directions.at(i) != 0)
            return i;
    return 0;
}

QString GoodsSortState::image(int option) const
{
    const int d = directions.value(option);
    if (option == 0)
        return d == 1 ? u"g默认排序"_s : QString();
    // Descending is drawn with the rising arrow, as the shop staff know it.
    return d == 1 ? u"g升序"_s : d == -1 ? u"g降序"_s : QString();
}

// ---- GoodsPage -------------------------------------------------------------------------------

GoodsPage::GoodsPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"GoodsPage"_s);
    QPointer<GoodsPage> self = this;
    list_ = new PagedListController<GoodsModel>([this](int page) { return fetch(page); },
                                                [self](std::exception_ptr error) {
                                                    if (self)
                                                        Hud::message(PagedListNotifier::errorText(error));
                                                });
    list_->setParent(this);
    setupContent();
}

GoodsPage::~GoodsPage()
{
    list_->dispose();
}

void GoodsPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.expandedListWidth = 440;
    o.largeListWidth = 500;
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<GoodsModel>().ID()); };
    o.detailPageBuilder = [](const QVariant& item) -> AppPage* { return new GoodsDetailPage(item.value<GoodsModel>()); };
    o.listBuilder = [this](ListDetailLayout*) -> QWidget* {
        const bool classic = UiStyleProbe::isClassic(this);
        search_ = new LegacySearchBar({.hint = L10n::text(u"请输入商品编码或名称"_s, u"請輸入商品編碼或名稱"_s,
                                                          u"Enter product code or name"_s),
                                       .onSearch =
                                           [this](const QString& text) {
                                               filter_ = text;
                                               reload();
                                           },
                                       .onScan =
                                           [this] {
                                               launchDetached([self = QPointer<GoodsPage>(this)]() -> QCoro::Task<void> {
                                                   const std::optional<QString> code = co_await goodsCodeScanner(self);
                                                   if (!self || !code)
                                                       co_return;
                                                   self->filter_ = *code;
                                                   self->reload();
                                               });
                                           }});
        search_->setObjectName(u"goods-management-search"_s);
        sort_ = new SegmentedControl({.labels = sortLabels(), .selected = 0, .onSelected = [this](int i) { tapSort(i); }});
        sort_->setObjectName(u"goods-management-sort"_s);
        auto* header = new QWidget;
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->addWidget(search_);
        auto* sortRow = new QHBoxLayout;
        sortRow->setContentsMargins(16, 4, 16, 8);
        sortRow->addWidget(sort_);
        headerColumn->addLayout(sortRow);

        auto* empty = new EmptyView(L10n::text(u"商品/服务管理"_s, u"商品/服務管理"_s, u"Product/service management"_s),
                                    L10n::text(u"找不到相关信息，您可以尝试添加商品或服务"_s,
                                               u"找不到相關資訊，您可以嘗試新增商品或服務"_s,
                                               u"No matching information found. Try adding a product or service."_s));
        auto* view = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
        empty->hide();
        empty->setParent(view);
        view->setObjectName(u"goods-management-list"_s);
        bindPagedListRefresh(this, list_);

        const bool compact = WindowClass::of(this) == WindowClass::compact;
        auto* sidebar = new GoodsTypeSidebar({.onChanged =
                                                  [this](const QString& typeId) {
                                                      typeId_ = typeId;
                                                      reload();
                                                  },
                                              .showManage = true,
                                              .showErrors = true,
                                              .width = 100,
                                              .axis = compact ? GoodsTypeSidebar::Axis::horizontal
                                                              : GoodsTypeSidebar::Axis::vertical});
        sidebar->setObjectName(u"goods-management-category-sidebar"_s);
        auto* body = new QWidget;
        auto* bodyRow = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, body);
        bodyRow->setContentsMargins(0, 0, 0, 0);
        bodyRow->setSpacing(0);
        bodyRow->addWidget(sidebar);
        bodyRow->addWidget(view, 1);

        summary_ = new QLabel;
        summary_->setObjectName(u"goods-management-summary"_s);
        summary_->setWordWrap(true);
        auto* print = BottomButtonBar::single(L10n::text(u"打印标签"_s, u"列印標籤"_s, u"Print labels"_s),
                                              [this]() -> QCoro::Task<void> {
                                                  AppNavigator::push(new TagGoodsPage, this);
                                                  co_return;
                                              });
        print->setObjectName(u"goods-management-print"_s);
        auto* bottom = new QWidget;
        auto* bottomColumn = new QVBoxLayout(bottom);
        bottomColumn->setContentsMargins(0, 0, 0, 0);
        bottomColumn->setSpacing(0);
        auto* summaryRow = new QHBoxLayout;
        summaryRow->setContentsMargins(16, 8, 16, 0);
        summaryRow->addWidget(summary_);
        bottomColumn->addLayout(summaryRow);
        bottomColumn->addWidget(print);

        auto* add = NavAction::add([this] { openAdd(); });
        add->setObjectName(u"goods-management-add"_s);
        NavScaffoldOptions s;
        s.title = L10n::text(u"商品管理"_s, u"商品管理"_s, u"Products"_s);
        if (!classic)
            s.subtitle = L10n::text(u"管理商品信息，提升经营效率"_s, u"管理商品資訊，提升經營效率"_s,
                                    u"Manage your products and business"_s);
        s.header = header;
        s.body = body;
        s.bottomBar = bottom;
        s.actions = {add};
        return new NavScaffold(s);
    };
    layout_ = new ListDetailLayout(o, this);
    connect(list_, &PagedListNotifier::changed, layout_, [this] {
        QVariantList items;
        for (const GoodsModel& g : list_->items)
            items << QVariant::fromValue(g);
        syncing_ = true;
        layout_->setItems(items);
        syncing_ = false;
        refreshSummary();
    });
    // The mark follows the selection; a selection found again while the rows are handed over is
    // drawn by the rebuild already under way.
    connect(layout_, &ListDetailLayout::selectionChanged, list_, [this] {
        if (!syncing_)
            list_->notify();
    });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout_);
    refreshSummary();
}

QWidget* GoodsPage::cell(int index)
{
    const GoodsModel goods = list_->items.at(index);
    const QVariant chosen = layout_ ? layout_->selectedItem() : QVariant();
    const bool selected = chosen.isValid() && chosen.value<GoodsModel>().ID() == goods.ID();
    QPointer<GoodsPage> self = this;
    auto* row = new GoodsCell(goods, {.layout = GoodsCellLayout::manage,
                                      .selected = selected,
                                      .showDivider = true,
                                      .useCard = !UiStyleProbe::isClassic(this),
                                      .onTap = [self, goods] {
                                          if (self)
                                              self->layout_->select(QVariant::fromValue(goods));
                                      }});
    row->setObjectName(u"goods-row-"_s + goods.ID());
    return row;
}

QCoro::Task<PageResult<GoodsModel>> GoodsPage::fetch(int page)
{
    QPointer<GoodsPage> self = this;
    const R::GoodsListQuery query{.page = page,
                                  .filter = filter_,
                                  .shopId = Session::instance().loginModelOrEmpty().ShopID(),
                                  .typeId = typeId_,
                                  .sortText = sortState_.sortText};
    R::GoodsListPage answer = co_await R::goodsList(query);
    if (self)
        self->totals_ = answer.totals;
    co_return answer.rows;
}

void GoodsPage::refreshSummary()
{
    if (!summary_)
        return;
    summary_->setVisible(totals_.has_value());
    if (!totals_)
        return;
    const QString n = QString::number(list_->items.size());
    const QString stock = QString::number(J::integer(totals_->value(u"STOCKQTY"_s)));
    summary_->setText(L10n::text(u"有"_s + n + u"个商品，本店库存数量："_s + stock,
                                 u"有"_s + n + u"個商品，本店庫存數量："_s + stock,
                                 u"Loaded products: "_s + n + u"; stock at this store: "_s + stock));
    const AppTheme& t = AppTheme::of(summary_);
    UiText::apply(summary_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
}

void GoodsPage::viewWillAppear()
{
    // The type sidebar's first report loads the list; returns reload only when the shop asks so.
    if (Session::instance().loginModelOrEmpty().CompanyConfig().ISREFRESHGOODS())
        reload();
}

void GoodsPage::reload()
{
    launchDetached([list = QPointer<PagedListController<GoodsModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void GoodsPage::tapSort(int option)
{
    // A tap on the selected segment flips that column.
    sortState_ = sortState_.tap(option);
    sort_->setSelected(sortState_.active());
    reload();
}

void GoodsPage::openAdd()
{
    AppNavigator::push(new AddGoodsPage, this);
}
