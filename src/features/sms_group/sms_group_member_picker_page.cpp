/*
 * Lets the user tick members in a paged, searchable list and hands the picks back when the done
 * button closes the page. Pages come through fetch(), which asks the list mixin, and cell() turns
 * a loaded member into a row. The picks live in picked_ and not in the check boxes, so they
 * outlast paging and searching, and a row that is built again reads its state from there. A click
 * goes through toggle(), which may refuse it. Code that changes the number of picks calls
 * updateDone(), so that the button shows the current count.
 */
#include "features/sms_group/sms_group_member_picker_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/json_model.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/divider.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_widgets.h"
#include "features/vip/vip_list_page_mixin.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using namespace PageLayout;

// An id is in order_ exactly when it is in names_, and only once. Setting A, then B, then A with a
// new name leaves the order A, B and changes only the name.
void SmsGroupPicks::set(const QString& id, const QString& name)
{
    if (!names_.contains(id))
        order_.append(id);
    names_.insert(id, name);
}

// QHash::remove() tells whether the id was held, so an unknown id leaves the order alone. One
// removal is enough, as set() never appends an id twice.
void SmsGroupPicks::remove(const QString& id)
{
    if (names_.remove(id))
        order_.removeOne(id);
}

void SmsGroupPicks::clear()
{
    order_.clear();
    names_.clear();
}

SmsGroupMemberPickerPage::SmsGroupMemberPickerPage(SmsGroupPicks initial, int cap, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), picked_(std::move(initial)), cap_(cap)
{
    setObjectName(u"SmsGroupMemberPickerPage"_s);
    // The callback reads mixin_ only when a page is fetched, so the list can be made first and
    // then be given to the mixin. setupContent() needs both.
    list_ = VipListPageMixin::memberList(this, [this](int page) { return fetch(page); });
    mixin_ = new VipListPageMixin(this, list_);
    setupContent();
}

SmsGroupMemberPickerPage::~SmsGroupMemberPickerPage()
{
    // Both are disposed of while the page is still whole; its members and base classes are
    // destroyed only after this body has run.
    list_->dispose();
    mixin_->dispose();
}

QString SmsGroupMemberPickerPage::capText()
{
    return L10n::text(
        u"最多选择 1000 位会员；人数更多请改用“全部会员”，可按门店筛选。"_s,
        u"最多選擇 1000 位會員；人數更多請改用「全部會員」，可按門店篩選。"_s,
        u"You can select up to 1000 members. For more, use \"All members\" with an optional store filter."_s);
}

void SmsGroupMemberPickerPage::setupContent()
{
    auto* view = new PagedListView(list_, [this](int index) { return cell(index); });
    view->setObjectName(u"sms-group-picker-list"_s);

    auto* clear = new NavAction({.label = L10n::text(u"清空已选"_s, u"清空已選"_s, u"Clear selection"_s),
                                 .icon = Glyph::clear,
                                 .tooltip = L10n::text(u"清空已选"_s, u"清空已選"_s, u"Clear selection"_s),
                                 .onPressed = [self = QPointer<SmsGroupMemberPickerPage>(this)] {
                                     if (!self)
                                         return;
                                     self->picked_.clear();
                                     // Rows built later read picked_ in cell(), so only the boxes
                                     // that exist now need unticking. Their signals are blocked so
                                     // that nothing reacts to the change as if it were the user's.
                                     for (QCheckBox* box : self->findChildren<QCheckBox*>()) {
                                         const QSignalBlocker quiet(box);
                                         box->setChecked(false);
                                     }
                                     self->updateDone();
                                 }});
    clear->setObjectName(u"sms-group-picker-clear"_s);

    // The caption is left empty here, since updateDone() writes it with the count at the end of
    // this method. The picks are copied into the QVariant, so they reach the opener even when the
    // page is gone.
    auto* bar = BottomButtonBar::single(
        QString(),
        [self = QPointer<SmsGroupMemberPickerPage>(this)]() -> QCoro::Task<void> {
            if (self)
                AppNavigator::pop(self, QVariant::fromValue(self->picked_));
            co_return;
        },
        AppTheme::of(this).scheme.primary, true);
    done_ = bar->button(0);
    done_->setObjectName(u"sms-group-picker-done"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择会员"_s, u"選擇會員"_s, u"Choose members"_s);
    o.titleView = nullptr;
    o.header = mixin_->buildSearchTitle(true, false);
    o.body = view;
    o.bottomBar = bar;
    o.actions = {clear};
    NavScaffold::mount(this, o);
    updateDone();
}

void SmsGroupMemberPickerPage::updateDone()
{
    // Does nothing until setupContent() has stored the button.
    if (!done_)
        return;
    const QString n = QString::number(picked_.size());
    done_->setText(L10n::text(u"确定（"_s + n + u"）"_s, u"確定（"_s + n + u"）"_s, u"Done ("_s + n + u")"_s));
}

// Asks for the members again on each appearance. picked_ is left alone, so earlier ticks show up
// again in the new rows.
void SmsGroupMemberPickerPage::viewWillAppear()
{
    mixin_->refresh();
}

// Nothing is caught here, so a failed request is thrown on to the code that awaits the page.
QCoro::Task<PageResult<VipInfoModel>> SmsGroupMemberPickerPage::fetch(int page)
{
    const JsonMap answer = co_await mixin_->requestPage(page);
    co_return PageResult<VipInfoModel>::fromData(Json(answer));
}

// Changes picked_ only and never the check box; the click handler in cell() compares the two
// afterwards.
void SmsGroupMemberPickerPage::toggle(const VipInfoModel& member, bool on)
{
    const QString id = member.ID();
    if (id.isEmpty())
        return;
    // Unticking has no limit, and the cap is tested only for an id that is not held yet. With a
    // cap of 1000 and 1000 held, a new id is refused, while a held one just has its name set
    // again. A refusal leaves the count as it was, so the button text needs no update.
    if (!on) {
        picked_.remove(id);
    } else if (!picked_.contains(id) && picked_.size() >= cap_) {
        launchDetached([] { return Hud::error(capText()); });
        return;
    } else {
        picked_.set(id, member.NAME());
    }
    updateDone();
}

QWidget* SmsGroupMemberPickerPage::cell(int index)
{
    const VipInfoModel member = list_->items.value(index);
    const QString id = member.ID();
    auto* box = new QCheckBox;
    box->setObjectName(u"sms-group-picker-check-"_s + id);
    box->setAccessibleName(member.NAME());
    box->setChecked(!id.isEmpty() && picked_.contains(id));
    // A tap on the row clicks the box, so both ways run the same handler.
    auto* tile = new TapArea([box] { box->click(); });
    tile->setObjectName(u"sms-group-picker-row-"_s + id);
    QPointer<SmsGroupMemberPickerPage> self = this;
    // clicked is used and not toggled because setChecked() does not emit it; setting a box from
    // code therefore does not lead back into toggle().
    connect(box, &QCheckBox::clicked, tile, [self, box, member](bool on) {
        if (!self)
            return;
        self->toggle(member, on);
        // A refused tick, or a row without an identifier, shows what is held.
        const bool held = !member.ID().isEmpty() && self->picked_.contains(member.ID());
        // At the cap, the click has already ticked the box by the time toggle() refuses it; held
        // is then false and the box is unticked again.
        if (box->isChecked() != held) {
            const QSignalBlocker quiet(box);
            box->setChecked(held);
        }
    });
    const AppTheme& theme = AppTheme::of(this);
    auto* name = new QLabel(member.NAME());
    name->setObjectName(u"sms-group-picker-name-"_s + id);
    UiText::apply(name, theme, theme.textTheme.bodyLarge, theme.scheme.onSurface);
    QLabel* mobile = nullptr;
    if (!member.MOBILENODISPLAY().isEmpty()) {
        mobile = new QLabel(member.MOBILENODISPLAY());
        UiText::apply(mobile, theme, theme.textTheme.bodySmall, theme.scheme.onSurfaceVariant);
    }
    QWidget* text = column({name, mobile}, Gap::hair);
    // The name and the tick in the row's inset, over the rule that parts it from the next.
    column({rowLayout({part(text, 1), part(box, 0, Qt::AlignVCenter)}, Gap::none, Inset::row), divider()}, Gap::none,
           Inset::none, tile);
    return tile;
}
