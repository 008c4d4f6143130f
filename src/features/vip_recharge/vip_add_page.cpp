/*
 * Lists the members and opens the top-up page of the chosen one in a list-detail layout. Rows come
 * page by page from fetch(), through a list controller that the search mixin works on as well.
 * Each change of that list is copied into the layout, and each change of selection redraws the
 * rows. Appearing again and coming back from a page inside the pane both reload the list.
 */
#include "features/vip_recharge/vip_add_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/vip/add_vip_page.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_page_mixin.h"
#include "features/vip/vip_list_view.h"
#include "features/vip_recharge/vip_add_info_page.h"
#include "features/vip_recharge/vip_add_money_page.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

AppPage* VipAddPage::memberPage(const VipInfoModel& member)
{
    // The trade type is read at each call, and anything but "1" leads to the stored-value page.
    // The caller owns the new page.
    if (Session::instance().loginModelOrEmpty().TradeType() == u"1"_s)
        return new VipAddInfoPage(member);
    return new VipAddMoneyPage(member);
}

VipAddPage::VipAddPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"VipAddPage"_s);
    // The order matters: the mixin is given the list, and buildList() uses both. The fetch
    // callback reads mixin_, so the list must not be asked for page 1 before the next line has
    // run.
    list_ = VipListPageMixin::memberList(this, [this](int page) { return fetch(page); });
    mixin_ = new VipListPageMixin(this, list_);
    mixin_->setParent(this);
    setupContent();
}

VipAddPage::~VipAddPage()
{
    // The mixin works on the list, so it is disposed of while the list is still usable.
    mixin_->dispose();
    list_->dispose();
}

void VipAddPage::setupContent()
{
    ListDetailLayout::Options o;
    o.paneMode = true;
    o.listBuilder = [this](ListDetailLayout* layout) { return buildList(layout); };
    o.detailPageBuilder = [](const QVariant& item) { return memberPage(item.value<VipInfoModel>()); };
    // Members are matched by ID, so a reloaded model with a new balance still counts as the same
    // item.
    o.itemIdentity = [](const QVariant& item) { return QVariant(item.value<VipInfoModel>().ID()); };
    // Back from a top-up opened in the pane: balances and cards may have changed.
    o.onDetailSubpageReturn = [this] { refresh(); };
    auto* layout = new ListDetailLayout(o, this);
    layout_ = layout;
    // The row of the member shown beside the list is marked.
    connect(layout, &ListDetailLayout::selectionChanged, this, [this] {
        if (view_)
            view_->rebuildAll();
    });
    // The list view reads list_ directly, but the layout needs its own QVariant copies. With the
    // layout as context object, the connection ends when the layout does.
    connect(list_, &PagedListNotifier::changed, layout, [this] {
        QVariantList items;
        for (const VipInfoModel& m : list_->items)
            items.append(QVariant::fromValue(m));
        if (layout_)
            layout_->setItems(items);
    });

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(layout);
}

QWidget* VipAddPage::buildList(ListDetailLayout*)
{
    QWidget* empty = mixin_->buildEmpty([this] {
        launchDetached([self = QPointer<VipAddPage>(this)]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            QCoro::Task<PageResultValue> shown = AppNavigator::push(new AddVipPage, self);
            co_await std::move(shown);
        });
    });
    auto* view = new VipListView(
        list_, [this](int index) { return row(index); }, empty);
    view->setObjectName(u"vipAdd.list"_s);
    view_ = view;
    bindPagedListRefresh(this, list_);
    // The bar and the search belong to the list's strip: on wide windows the member's top-up
    // stands beside them, not over them.
    NavScaffoldOptions s;
    s.title = L10n::text(u"会员充值"_s, u"會員充值"_s, u"Member recharge"_s);
    s.header = mixin_->buildSearchTitle(false, true);
    s.header->setObjectName(u"vipAdd.search"_s);
    s.body = view;
    return new NavScaffold(s);
}

VipListCell* VipAddPage::row(int index)
{
    // The index has to lie within the items loaded so far. The member is copied, so the row does
    // not depend on the list's storage.
    const VipInfoModel member = list_->items.at(index);
    VipListCellOptions o;
    vipRowInListDetail(o, this, layout_, member);
    auto* cell = new VipListCell(member, o);
    cell->setObjectName(u"vipAdd.row."_s + member.ID());
    return cell;
}

QCoro::Task<PageResult<VipInfoModel>> VipAddPage::fetch(int page)
{
    // The search text is taken over with page 1 only. If "li" was searched and the field now reads
    // "lin", page 2 still asks for "li"; otherwise one list would mix the results of two searches.
    if (page == 1) {
        lastName_ = mixin_->searchText();
        // The search field's clear only reloads when a search is in force.
        mixin_->filter().keyword = lastName_;
    }
    QCoro::Task<PageResult<VipInfoModel>> call = VipRechargeRequests::memberPage(lastName_, page);
    PageResult<VipInfoModel> result = co_await std::move(call);
    co_return result;
}

void VipAddPage::refresh()
{
    mixin_->refresh();
}

void VipAddPage::viewWillAppear()
{
    refresh();
}
