/*
 * Lists coupons by tab in a grid whose column count follows the width of the list. The constructor
 * hands ManagedListPage the callbacks that fetch, draw, identify and open coupons, and side()
 * builds the scaffold around the list with its tabs, add action and usage button. tab_ is the
 * state they share: changeSegment() writes it and reloads, and the fetch callback reads it.
 * Resizes of the list arrive through the event filter, and fitColumns() then passes a new column
 * count to rows_.
 */
#include "features/marketing/coupon_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/list/paged_grid_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/add_coupon_page.h"
#include "features/marketing/coupon_info_page.h"
#include "features/marketing/coupon_use_info_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_tabs.h"
#include "shared/widgets/coupon_cards.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

CouponPage::CouponPage(QWidget* parent) : ManagedListPage(parent)
{
    // The fetch callback goes through a guarded pointer and falls back to tab 0 once the page is
    // gone. It reads tab_ at each call, so every request is made for the tab selected at that
    // moment.
    QPointer<CouponPage> self = this;
    setup({.route = u"CouponPage"_s,
           .title = L10n::text(u"优惠卡券"_s, u"優惠卡券"_s, u"Coupons"_s),
           .keyPrefix = u"coupon"_s,
           .fetch = [self](int page) { return MarketingRequests::couponList(page, self ? self->tab_ : 0); },
           .row = [](const CouponModel& coupon, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* card = CouponCard::coupon(coupon, CouponCard::kDefaultMargin, std::move(tap));
               card->setObjectName(u"coupon-row-"_s + coupon.BILLID());
               card->setProperty("selected", chosen);
               return card;
           },
           .identity = [](const CouponModel& coupon) { return QVariant(coupon.BILLID()); },
           .edit = [](const CouponModel& coupon) -> AppPage* { return new CouponInfoPage(coupon); },
           .add = []() -> AppPage* { return new AddCouponPage; },
           .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
           .choose = Choose::inPlace,
           .addInPane = false,
           .listName = u"coupon.list"_s,
           // Several coupons a row on wide windows.
           .rows = [this](PagedListController<CouponModel>*, std::function<QWidget*(int)> cell) -> QWidget* {
               // rows_ has to exist before the view, which is built over it and whose row builder
               // calls rowWidget() on it. The view itself is watched, because its width can change
               // while the page keeps its own.
               rows_ = new PagedGridRows(list(), this);
               auto* view = new PagedListView(rows_, [this, cell](int row) { return rows_->rowWidget(row, cell, 0); });
               view->installEventFilter(this);
               listView_ = view;
               return view;
           },
           .editorReload = EditorReload::onSubpageReturn});
}

int CouponPage::columnsFor(bool wide, double listWidth)
{
    if (!wide)
        return 1;
    // Counts the whole 320-wide columns that fit, held within 1 to 12: a width of 1000 gives
    // int(3.125) = 3, 300 gives 0 and is raised to 1, and 4000 gives 12.5, cut to 12.
    return std::clamp(int(listWidth / 320), 1, 12);
}

QWidget* CouponPage::side(ManagedListSide side)
{
    // Beside a detail the list side is at most 400 wide.
    auto* tabs = MarketingTabs::bar(
        this, {L10n::text(u"发行中"_s, u"發行中"_s, u"Active"_s), L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s)},
        tab_, [this](int i) { changeSegment(i); }, 368, u"coupon.segments"_s);

    auto* usage = BottomButtonBar::single(
        L10n::text(u"使用情况"_s, u"使用情況"_s, u"Usage"_s),
        [this]() -> QCoro::Task<void> {
            openUsageInfo();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    usage->setObjectName(u"coupon.usage"_s);

    auto* add = NavAction::add(side.onAdd);
    add->setObjectName(u"coupon.add"_s);

    NavScaffoldOptions s;
    s.title = side.title;
    s.header = MarketingTabs::header(tabs);
    s.body = side.list;
    s.bottomBar = usage;
    s.actions = {add};
    return new NavScaffold(s);
}

bool CouponPage::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the list sends events while it is destroyed, when reading the pointer as a
    // list view would be a cast to a type the object no longer has.
    if (event->type() == QEvent::Resize && watched == listView_)
        fitColumns();
    return AppPage::eventFilter(watched, event);
}

void CouponPage::fitColumns()
{
    // listView_ turns null when the view is deleted. It is assigned after rows_, so a view that is
    // still there means rows_ has been set.
    if (listView_)
        rows_->setColumns(columnsFor(WindowClass::of(this).isWide(), listView_->width()));
}

void CouponPage::changeSegment(int index)
{
    // The selected segment tapped again asks nothing.
    if (index == tab_)
        return;
    // The tab is stored before the reload because the fetch callback reads tab_; in the other
    // order the old tab could be asked for again.
    tab_ = index;
    reload();
}

void CouponPage::openUsageInfo()
{
    // Beside the list on wide windows, unless a pane already stands over this page.
    if (WindowClass::of(this) >= WindowClass::expanded && !AppNavigator::hostRouteCoveredByPane(this)) {
        AdaptivePaneOptions options;
        // The callback is kept in the pane's options and may be called after this page is deleted,
        // hence the guarded pointer instead of this.
        options.onDetailSubpageReturn = [self = QPointer<CouponPage>(this)] {
            if (self)
                self->reload();
        };
        AppNavigator::pushAdaptivePane(new CouponUseInfoPage, std::move(options));
        return;
    }
    [[maybe_unused]] auto shown = AppNavigator::push(new CouponUseInfoPage, this);
}
