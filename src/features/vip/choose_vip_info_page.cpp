#include "features/vip/choose_vip_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/search_bar.h"
#include "core/ui/theme/app_images.h"
#include "core/utils/detached_task.h"
#include "features/vip/vip_requests.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString sourceText(const VipInfoModel& vip)
{
    // A member who came in through WeChat carries an OPENID, even an empty one.
    return vip.has(u"OPENID"_s) ? L10n::text(u"微信会员"_s, u"微信會員"_s, u"WeChat member"_s)
                                : L10n::text(u"手工添加"_s, u"手動新增"_s, u"Manually added"_s);
}

// Whole units only: a balance of 0.5 is no balance worth a badge.
QStringList badgeTexts(const VipInfoModel& vip)
{
    QStringList badges;
    if (J::integer(vip.raw(u"INTEGRAL"_s)) != 0)
        badges << L10n::text(u"积分"_s, u"積分"_s, u"Points"_s);
    if (J::integer(vip.raw(u"MONEY"_s)) != 0)
        badges << L10n::text(u"余额"_s, u"餘額"_s, u"Balance"_s);
    if (J::integer(vip.raw(u"STATUS"_s)) == 2)
        badges << L10n::text(u"挂失"_s, u"掛失"_s, u"Blocked"_s);
    return badges;
}

// The lines under the name: phone and card number, then where the member came from and what
// the account holds.
QString detailText(const VipInfoModel& vip)
{
    QStringList contact;
    for (const QString& part : {vip.MOBILENODISPLAY(), vip.CODE()})
        if (!part.isEmpty())
            contact << part;
    QStringList lines;
    if (!contact.isEmpty())
        lines << contact.join(u" · "_s);
    lines << (QStringList{sourceText(vip)} + badgeTexts(vip)).join(u" · "_s);
    return lines.join(u'\n');
}

} // namespace

ChooseVipInfoPage::ChooseVipInfoPage(QWidget* parent) : AppPage(parent), PageLifecycle(this)
{
    setObjectName(u"ChooseVipInfoPage"_s);
    list_ = new PagedListController<VipInfoModel>(
        [this](int page) { return VipRequests::vipList(keyword_, page); },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

ChooseVipInfoPage::~ChooseVipInfoPage()
{
    list_->dispose();
}

void ChooseVipInfoPage::setupContent()
{
    search_ = new LegacySearchBar(
        {.hint = L10n::text(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Name, phone or card #"_s),
         .onSearch = [this](const QString& text) { search(text); }});
    search_->setObjectName(u"vip-list-search"_s);

    auto* empty = new EmptyView(
        L10n::text(u"找不到相关会员信息"_s, u"找不到相關會員資料"_s, u"No matching members found"_s),
        L10n::text(u"您可以选择添加会员。或者尝试其它的过滤条件"_s, u"您可以新增會員，或嘗試其他篩選條件。"_s,
                   u"Add a member or try different filters."_s));
    empty->setObjectName(u"vip-list-empty"_s);
    view_ = new PagedListView(list_, [this](int index) { return cell(index); }, empty);
    // The view takes it into its rows when a load comes back empty; until then it waits hidden.
    empty->hide();
    empty->setParent(view_);
    view_->setObjectName(u"vip-info-list"_s);
    bindPagedListRefresh(this, list_);

    NavScaffoldOptions o;
    o.title = L10n::text(u"会员管理"_s, u"會員管理"_s, u"Member management"_s);
    o.body = view_;
    o.header = search_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void ChooseVipInfoPage::viewWillAppear()
{
    reload();
}

void ChooseVipInfoPage::search(const QString& text)
{
    keyword_ = text;
    reload();
}

void ChooseVipInfoPage::reload()
{
    launchDetached([list = QPointer<PagedListController<VipInfoModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

QWidget* ChooseVipInfoPage::cell(int index)
{
    const VipInfoModel vip = list_->items.at(index);
    QPointer<ChooseVipInfoPage> self = this;
    // The pop waits for the tap to finish: the row goes with the page.
    auto pick = [self, vip] {
        QMetaObject::invokeMethod(
            self.data(), [self, vip] { AppNavigator::pop(self, QVariant::fromValue(vip)); }, Qt::QueuedConnection);
    };
    auto* avatar = AppImages::image(u"g头像"_s, ImageOptions{.width = 40, .height = 40});
    avatar->setAccessibleName(L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s));
    auto* row = new FormSelectRow(vip.NAME(), detailText(vip), {.onTap = pick, .valueMaxLines = 2, .leading = avatar});
    row->setObjectName(u"vip-list-row-"_s + vip.ID());
    return row;
}
