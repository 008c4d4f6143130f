/*
 * Shows a member's header above tiles that each open a different top-up page for that member. The
 * body is built from member_ in one go and thrown away when something it depends on changes: a
 * successful reload, a theme change and a language change all lead to rebuild(). The tiles hold
 * their own copy of the member, so replacing member_ alone would leave them opening pages with old
 * data. A tap pushes the new page from the tile and waits for it in a detached task.
 */
#include "features/vip_recharge/vip_add_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/vip_recharge/recharge_widgets.h"
#include "features/vip_recharge/vip_add_count_page.h"
#include "features/vip_recharge/vip_add_money_page.h"
#include "features/vip_recharge/vip_add_time_page.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

VipAddInfoPage::VipAddInfoPage(VipInfoModel member, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), member_(std::move(member))
{
    setObjectName(u"VipAddInfoPage"_s);
    // This outer layout outlives the rebuilds: rebuild() deletes only the scaffold, and
    // setupContent() puts the next one into the same layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

QWidget* VipAddInfoPage::tile(const QString& icon, const QString& title, const QString& name,
                              std::function<AppPage*()> open)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(PageLayout::spacingOf(Gap::card));
    line->addWidget(AppImages::image(icon, ImageOptions{.width = 32, .height = 32}));
    auto* label = new QLabel(title);
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(label, t, UiText::withSize(t.textTheme.bodyLarge, 16), t.scheme.onSurface);
    line->addWidget(label, 1);
    line->addWidget(new FormArrow);
    // The page is pushed from the tile, so that inside the detail pane it opens there.
    auto holder = std::make_shared<QPointer<QWidget>>();
    // The handler needs the row, yet the row is being constructed with that handler. The shared
    // holder breaks the circle: the lambda copies the shared pointer now, and the row is stored in
    // it below. Capturing row itself would copy the pointer before it has a value.
    auto* row = new FormRow(content,
                            {.onTap =
                                 [holder, open] {
                                     // The QPointer reads null once the row has been deleted, and
                                     // nothing is opened then. open() runs at the tap, so each tap
                                     // gets a page of its own and no page is made in advance.
                                     if (QWidget* from = *holder)
                                         launchDetached([page = open(), from]() -> QCoro::Task<void> {
                                             QCoro::Task<PageResultValue> shown = AppNavigator::push(page, from);
                                             co_await std::move(shown);
                                         });
                                 },
                             .minHeight = 64,
                             .divider = true,
                             .padding = PageLayout::marginsOf(Inset::row)});
    *holder = row;
    row->setObjectName(name);
    row->setAccessibleName(title);
    return row;
}

void VipAddInfoPage::setupContent()
{
    auto* header = new QWidget;
    header->setObjectName(u"vipAddInfo.topContent"_s);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->addWidget(RechargeWidgets::memberHeader(member_));

    auto* tiles = new SectionCard({});
    tiles->setObjectName(u"vipAddInfo.bodyContent"_s);
    // The lambdas below capture this copy by value. They keep the member as it was at build time,
    // which is why reload() has to rebuild after changing member_.
    const VipInfoModel member = member_;
    struct Entry
    {
        QString icon, title, name;
        std::function<AppPage*()> open;
    };
    const Entry entries[] = {
        {u"CZ储值卡"_s, L10n::text(u"储值卡充值"_s, u"儲值卡充值"_s, u"Stored-value card recharge"_s),
         u"vipAddInfo.entry.money"_s, [member] { return static_cast<AppPage*>(new VipAddMoneyPage(member)); }},
        {u"CZ计次卡"_s, L10n::text(u"计次卡充值"_s, u"計次卡充值"_s, u"Count-based card recharge"_s),
         u"vipAddInfo.entry.count"_s, [member] { return static_cast<AppPage*>(new VipAddCountPage(member)); }},
        {u"CZ时段卡"_s, L10n::text(u"时段卡充值"_s, u"時段卡充值"_s, u"Time-based card recharge"_s),
         u"vipAddInfo.entry.time"_s, [member] { return static_cast<AppPage*>(new VipAddTimePage(member)); }},
    };
    // The array is local, but tile() copies each open function into its row's handler, so nothing
    // refers to the entries after this loop.
    for (const Entry& e : entries)
        tiles->addChild(tile(e.icon, e.title, e.name, e.open));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->setSpacing(PageLayout::spacingOf(Gap::section));
    column->addWidget(header);
    column->addWidget(tiles);
    column->addStretch(1);

    NavScaffoldOptions o;
    o.title = L10n::text(u"会员信息"_s, u"會員資訊"_s, u"Member information"_s);
    o.actions = {RechargeWidgets::homeAction()};
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
}

void VipAddInfoPage::rebuild()
{
    // Deleted at once, not with deleteLater(), so the old scaffold has left the layout before the
    // new one enters it. The tiles die with it, hence rebuild() must not be called directly from a
    // handler of one of those widgets.
    delete scaffold_;
    setupContent();
}

void VipAddInfoPage::viewWillAppear()
{
    launchDetached([this] { return reload(); });
}

QCoro::Task<void> VipAddInfoPage::reload()
{
    QPointer<VipAddInfoPage> self = this;
    QCoro::Task<std::optional<VipInfoModel>> call = freshRechargeMember(member_.ID());
    const std::optional<VipInfoModel> fresh = co_await std::move(call);
    // The page may have been closed during the wait. Without a fresh member it stays as it is,
    // with the data it was opened with or last loaded.
    if (!self || !fresh)
        co_return;
    // The card and the tiles' pages carry the fresh balance, points and cards.
    member_ = *fresh;
    rebuild();
}

bool VipAddInfoPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Texts and colours are fixed in the labels when they are built, so a change of either needs
    // new widgets. The base class has handled the event by now, and the scaffold_ test skips an
    // event that comes before the first build.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}
