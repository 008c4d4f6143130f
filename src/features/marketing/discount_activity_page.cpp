/*
 * Fills in a generic managed list page for discount activities: setup gives the base class
 * callbacks that fetch a page, draw a row, identify an entry and build the pages for editing and
 * adding. tab_ is the state they share. The segment bar changes it through changeSegment, which
 * then reloads, and fetch reads it each time a page is requested. The row's state chip, its spoken
 * name and the label text all come from stateText, so they cannot disagree.
 */
#include "features/marketing/discount_activity_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_segment_bar.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/goods/goods_list_parts.h"
#include "features/marketing/discount_activity_forms.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_chip.h"
#include "features/marketing/widgets/marketing_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// One line of a row, cut to fit with the whole text as its tip.
QLabel* activityLine(const QString& text, const QString& name, UiText::Role role)
{
    // The label starts empty because its own font metrics, which depend on the role, are needed to
    // cut the text. The limit is a fixed 480, not the label's later width, so resizing the list
    // does not cut the text again.
    QLabel* label = UiText::label(QString(), role, name);
    label->setText(ShownText::elided(label->fontMetrics(), text, 480));
    label->setToolTip(text);
    return label;
}

} // namespace

DiscountActivityPage::DiscountActivityPage(QWidget* parent) : ManagedListPage(parent)
{
    // fetch reaches the page through this guarded pointer and asks for tab 0 if the page is gone.
    // It reads tab_ when called, not when setup runs, so a reload after a tab change requests the
    // new tab.
    QPointer<DiscountActivityPage> self = this;
    setup({.route = u"DiscountActivityPage"_s,
           .title = L10n::text(u"优惠活动"_s, u"優惠活動"_s, u"Discount activities"_s),
           .keyPrefix = u"discountActivity"_s,
           .fetch = [self](int page) { return MarketingRequests::activityList(page, self ? self->tab_ : 0); },
           .row = [](const DiscountActivityModel& a, int, bool chosen, std::function<void()> tap) -> QWidget* {
               auto* row = new TapArea(std::move(tap), {.keys = true});
               row->setObjectName(u"discountActivity.row."_s + a.BILLID());
               row->setProperty("selected", chosen);
               // Tab stops on each row, and the keys option above is set along with it so that a
               // focused row can also be used from the keyboard.
               row->setFocusPolicy(Qt::TabFocus);
               row->setCursor(Qt::PointingHandCursor);
               auto* h = new QHBoxLayout(row);
               h->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::row, row));
               h->addWidget(AppImages::image(u"da优惠"_s, ImageOptions{.width = 40, .height = 40}), 0, Qt::AlignTop);
               auto* column = new QVBoxLayout;
               column->addWidget(activityLine(a.CAPTION(), u"discountActivity.caption"_s, UiText::kTitle));
               column->addWidget(activityLine(a.REMARK1(), u"discountActivity.remark1"_s, UiText::kMuted));
               column->addWidget(activityLine(a.DATENAME(), u"discountActivity.period"_s, UiText::kMuted));
               // The primary tone needs both conditions, the same case in which stateText falls
               // through to its last label; a stopped or expired activity is muted.
               auto* tag = new MarketingChip(stateText(a),
                                             !a.ISSTOP() && a.ISVALID() ? MarketingChip::Tone::primary
                                                                        : MarketingChip::Tone::muted);
               tag->setObjectName(u"discountActivity.state"_s);
               column->addWidget(tag, 0, Qt::AlignLeft);
               h->addLayout(column, 1);
               h->addWidget(activityLine(u"›"_s, u"discountActivity.chevron"_s, UiText::kTitle));
               // Gives assistive tools one name for the whole row, for example "Spring sale,
               // Stopped", built from the full caption and not the cut one.
               row->setAccessibleName(a.CAPTION() + u", "_s + stateText(a));
               return row;
           },
           .identity = [](const DiscountActivityModel& a) { return QVariant(a.BILLID()); },
           .edit = [](const DiscountActivityModel& a) -> AppPage* { return new EditDiscountActivityPage(a); },
           .add = []() -> AppPage* { return new AddDiscountActivityPage; },
           .side = [this](ManagedListSide side) { return this->side(std::move(side)); },
           .choose = Choose::inPlace,
           .addInPane = false,
           .listName = u"discountActivity.list"_s,
           .empty = [this](const std::function<void()>&) { return emptyView(); },
           .editorReload = EditorReload::onSubpageReturn});
}

QString DiscountActivityPage::stateText(const DiscountActivityModel& a)
{
    // An activity that is both stopped and no longer valid returns here, so it never reads as
    // expired.
    if (a.ISSTOP())
        return L10n::text(u"已停止"_s, u"已停止"_s, u"Stopped"_s);
    if (!a.ISVALID())
        return L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s);
    return L10n::text(u"进行中"_s, u"進行中"_s, u"Active"_s);
}

QWidget* DiscountActivityPage::emptyView()
{
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(PageLayout::marginsOf(PageLayout::Inset::page, empty));
    column->addWidget(AppImages::image(u"da优惠"_s, ImageOptions{.width = 64, .height = 64}), 0, Qt::AlignHCenter);
    column->addWidget(activityLine(L10n::text(u"暂无优惠活动"_s, u"暫無優惠活動"_s, u"No discount activities yet"_s),
                                   u"discountActivity.emptyText"_s, UiText::kMuted),
                      0, Qt::AlignHCenter);
    auto* publish = new QPushButton(L10n::text(u"发布优惠活动"_s, u"發佈優惠活動"_s, u"Publish activity"_s));
    publish->setObjectName(u"discountActivity.emptyAdd"_s);
    // openAdd gives a task that a click handler cannot await, so it is launched detached. Passing
    // this as the context ends the connection with the page.
    connect(publish, &QPushButton::clicked, this, [this] { launchDetached([this] { return openAdd(); }); });
    column->addWidget(publish, 0, Qt::AlignHCenter);
    return empty;
}

// Wraps the list and the callbacks supplied by the base class in this page's own scaffold, with
// the segments above the list. The 312 given to the segment bar is the 360 minimum less 48 of
// padding, so a change to either number must be carried over to it.
QWidget* DiscountActivityPage::side(ManagedListSide side)
{
    // Beside a detail the list side is 360 wide at least, less the padding of its body.
    auto* segments = MarketingTabs::bar(
        this,
        {L10n::text(u"进行中"_s, u"進行中"_s, u"In progress"_s), L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s)},
        tab_, [this](int i) { changeSegment(i); }, 312, u"discountActivity.segments"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::item, Gap::none, Gap::none, body));
    column->addWidget(segments, 0, Qt::AlignHCenter);
    // The stretch of 1 gives the list all height left below the segments.
    column->addWidget(side.list, 1);

    auto* refresh = new NavAction({.icon = Glyph::refresh,
                                   .tooltip = L10n::text(u"刷新"_s, u"重新整理"_s, u"Refresh"_s),
                                   .onPressed = side.onRefresh});
    refresh->setObjectName(u"discountActivity.refresh"_s);
    auto* add = NavAction::add(side.onAdd);
    add->setObjectName(u"discountActivity.add"_s);
    NavScaffoldOptions s;
    s.title = side.title;
    s.body = new PageBody(body, 960);
    s.actions = {refresh, add};
    return new NavScaffold(s);
}

// Choosing the current segment again returns early and costs no request. Otherwise tab_ must
// change before reload, because fetch takes the tab from it: going from 0 to 1, the reload asks
// for page data with 1.
void DiscountActivityPage::changeSegment(int index)
{
    if (index == tab_)
        return;
    tab_ = index;
    reload();
}
