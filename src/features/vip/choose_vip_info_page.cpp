/*
 * Shows a paged member list and returns the member or members picked from it. Page requests go
 * through fetch(), which asks the mixin, reads the answer and, for multiple choice, stamps each
 * row with its tick. Ticks live in the rows' own values, so tapping, select-all, counting and
 * confirming work on the same data. A change to the ticks ends in list_->notify(), and the list's
 * changed signal brings the header up to date. Answers overtaken by a newer reload leave the
 * page's total and ticks alone.
 */
#include "features/vip/choose_vip_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/vip/add_vip_page.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_page_mixin.h"
#include "features/vip/vip_list_view.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {
// Key of the tick inside a member's values. It is local to the picker, yet goes out with the
// members that confirm() returns.
const QString kChooseKey = u"isChoose"_s;
} // namespace

ChooseVipInfoPage::ChooseVipInfoPage(bool multiple, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), multiple_(multiple)
{
    setObjectName(u"ChooseVipInfoPage"_s);
    // The list comes before the mixin, which is built on it, and both come before setupContent(),
    // which takes widgets from the mixin and rows from the list.
    list_ = VipListPageMixin::memberList(this, [this](int page) { return fetch(page); });
    mixin_ = new VipListPageMixin(this, list_);
    setupContent();
}

ChooseVipInfoPage::~ChooseVipInfoPage()
{
    list_->dispose();
    mixin_->dispose();
}

QString ChooseVipInfoPage::headerText(qint64 total, qint64 matching, int ticked)
{
    const QString t = QString::number(total), m = QString::number(matching), k = QString::number(ticked);
    return L10n::text(u"会员总数"_s + t + u"，共筛选"_s + m + u"，已选"_s + k,
                      u"會員總數"_s + t + u"，篩選結果"_s + m + u"，已選"_s + k,
                      u"Total members: "_s + t + u"; matches: "_s + m + u"; selected: "_s + k);
}

void ChooseVipInfoPage::setupContent()
{
    QWidget* quickBar = mixin_->buildQuickBar(false, true);
    // Null in single choice; header_ then stays null and updateHeader() has nothing to do.
    QWidget* header = multiple_ ? buildHeader() : nullptr;
    QWidget* empty = mixin_->buildEmpty([this] { addMember(); });
    view_ = new VipListView(
        list_, [this](int index) { return cell(index); }, empty);
    QWidget* body = PageLayout::column({quickBar, header, PageLayout::part(view_, 1)});

    NavScaffoldOptions o;
    o.title = L10n::text(u"会员管理"_s, u"會員管理"_s, u"Member management"_s);
    o.titleView = mixin_->buildSearchTitle(false, false);
    o.body = body;
    o.actions = {mixin_->buildScanAction()};
    if (multiple_) {
        o.bottomBar = BottomButtonBar::single(
            L10n::text(u"确认选择"_s, u"確認選擇"_s, u"Confirm selection"_s),
            [this]() -> QCoro::Task<void> {
                confirm();
                co_return;
            },
            QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
        o.bottomBar->setObjectName(u"vip-choose-confirm"_s);
        static_cast<BottomButtonBar*>(o.bottomBar)->button(0)->setObjectName(u"vip-choose-confirm-button"_s);
    }
    NavScaffold::mount(this, o);
}

// The count of the members shown and ticked over the tick for all of them; shown once a page is in.
QWidget* ChooseVipInfoPage::buildHeader()
{
    header_ = new QWidget;
    header_->setObjectName(u"vip-choose-header"_s);
    headerLine_ = new QLabel(header_);
    headerLine_->setObjectName(u"vip-choose-count"_s);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(headerLine_, t, UiText::withWeight(t.textTheme.titleSmall, 600), t.scheme.onSurface);
    auto* allLabel = new QLabel(L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s), header_);
    allLabel->setObjectName(u"vip-choose-all-label"_s);
    all_ = new QCheckBox(header_);
    all_->setObjectName(u"vip-choose-all"_s);
    all_->setAccessibleName(allLabel->text());
    // Listens to clicked and not to toggled: updateHeader() calls setChecked(), which emits
    // toggled but not clicked, so refreshing the box cannot flip the selection again.
    connect(all_, &QCheckBox::clicked, this, [this] { toggleAll(); });
    PageLayout::column({headerLine_, PageLayout::rowLayout({PageLayout::part(allLabel, 1), all_}, Gap::snug)},
                       Gap::snug, Inset::none, header_);
    header_->layout()->setContentsMargins(PageLayout::inset(Gap::section, Gap::tight));
    header_->hide();
    connect(list_, &PagedListNotifier::changed, this, &ChooseVipInfoPage::updateHeader);
    return header_;
}

void ChooseVipInfoPage::viewWillAppear()
{
    mixin_->refresh();
}

QCoro::Task<PageResult<VipInfoModel>> ChooseVipInfoPage::fetch(int page)
{
    QPointer<ChooseVipInfoPage> self = this;
    // A reload from page 1 started after this request makes its answer stale: the list drops it,
    // and the page keeps its total and ticks too.
    const int reload = page == 1 ? ++reloads_ : reloads_;
    const JsonMap answer = co_await mixin_->requestPage(page);
    PageResult<VipInfoModel> result = PageResult<VipInfoModel>::fromData(Json(answer));
    // Example: reloads_ is 3 when page 2 is asked for, and a reload of page 1 then raises it to 4.
    // The answer for page 2 still holds 3, so it leaves here before touching total_ or any tick.
    if (!self || reload != reloads_)
        co_return result;
    total_ = J::integer(answer.value(u"VipCount"_s));
    if (multiple_) {
        // The reset has to come before the loop below: rows of page 1 arrive unticked, while page
        // 2 takes over whatever select-all says by then.
        if (page == 1)
            selectAll_ = false;
        // While select-all is on, later pages arrive ticked.
        for (VipInfoModel& m : result.items)
            m.values().insert(kChooseKey, selectAll_);
        // Raised once and not lowered again, so the header stays through later reloads.
        headerFlag_ = true;
    }
    co_return result;
}

VipListCell* ChooseVipInfoPage::cell(int index)
{
    const VipInfoModel vip = list_->items.at(index);
    // The handler may outlive the page, so it holds a guarded pointer and its own copy of the
    // member.
    QPointer<ChooseVipInfoPage> self = this;
    VipListCellOptions o;
    o.quickIndex = mixin_->filter().quickIndex;
    o.chooseMode = multiple_;
    o.onTap = [self, vip] {
        if (self)
            self->tap(vip);
    };
    return new VipListCell(vip, o);
}

void ChooseVipInfoPage::tap(const VipInfoModel& member)
{
    if (!multiple_) {
        // The pop waits for the tap to finish: the row goes with the page.
        QPointer<ChooseVipInfoPage> self = this;
        QMetaObject::invokeMethod(
            this, [self, member] { AppNavigator::pop(self, QVariant::fromValue(member)); }, Qt::QueuedConnection);
        return;
    }
    // The row's handler holds a copy of the member, so this relies on copies of a model sharing
    // their values: the tick has to reach the entry in list_->items that tickedCount() and
    // confirm() read.
    member.values().insert(kChooseKey, !J::boolean(member.raw(kChooseKey)));
    headerFlag_ = true;
    list_->notify();
}

void ChooseVipInfoPage::toggleAll()
{
    // The flag is the user's, not the rows' sum: unticking one row leaves it on.
    selectAll_ = !selectAll_;
    // Example: with 20 rows ticked and one unticked the header counts 19 and the box stays
    // checked, so the next click clears all rows instead of ticking the last one.
    headerFlag_ = true;
    for (const VipInfoModel& m : list_->items)
        m.values().insert(kChooseKey, selectAll_);
    list_->notify();
}

int ChooseVipInfoPage::tickedCount() const
{
    int n = 0;
    for (const VipInfoModel& m : list_->items)
        n += J::boolean(m.raw(kChooseKey)) ? 1 : 0;
    return n;
}

void ChooseVipInfoPage::updateHeader()
{
    if (!header_)
        return;
    header_->setVisible(headerFlag_);
    // Before the first page there is no page data and the count of matches reads 0. It is separate
    // from total_, which comes from the answer's VipCount.
    const qint64 matching = list_->pageData() ? list_->pageData()->TotalNumber() : 0;
    headerLine_->setText(headerText(total_, matching, tickedCount()));
    headerLine_->setAccessibleName(headerLine_->text());
    all_->setChecked(selectAll_);
}

void ChooseVipInfoPage::confirm()
{
    QList<VipInfoModel> chosen;
    // Collects the loaded rows in list order. Matches on pages not loaded yet are left out, even
    // with select-all on.
    for (const VipInfoModel& m : list_->items)
        if (J::boolean(m.raw(kChooseKey)))
            chosen << m;
    AppNavigator::pop(this, QVariant::fromValue(chosen));
}

void ChooseVipInfoPage::addMember()
{
    if (!Purview::guard(PermissionCodes::kAddMember))
        return;
    // On the root navigator, over the picker's dialog.
    launchDetached([]() -> QCoro::Task<void> {
        // The lambda captures nothing, so the pushed page does not depend on the picker staying
        // open.
        QCoro::Task<PageResultValue> shown = AppNavigator::push(new AddVipPage);
        co_await std::move(shown);
    });
}
