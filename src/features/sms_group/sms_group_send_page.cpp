/*
 * Draws the whole page from a few fields (the way of selecting, one optional store, the picks) and
 * draws it again after each change, so no widget holds a choice of its own. A tap starts a
 * detached coroutine that pushes another page, waits for its result, stores it and calls
 * setupContent. The store and the picks are kept side by side and survive a switch between the two
 * modes. precheck turns them into one request, and a confirm result coming back closes this page
 * with the same value.
 */
#include "features/sms_group/sms_group_send_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/sms_group/sms_group_precheck_page.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

// An empty optional means the picker closed without a store, which chooseShop takes as no change.
QCoro::Task<std::optional<ShopModel>> pickShop(QWidget* context)
{
    // An unset std::function tests false, so the real picker page opens unless another picker was
    // put in place.
    if (SmsGroupSendPage::shopPicker) {
        QCoro::Task<std::optional<ShopModel>> answer = SmsGroupSendPage::shopPicker(context);
        co_return co_await std::move(answer);
    }
    auto* picker = new ChooseShopInfoPage(QList<ShopModel>(), false);
    const PageResultValue picked = co_await AppNavigator::push(picker, context);
    if (!picked.canConvert<ShopModel>())
        co_return std::nullopt;
    co_return picked.value<ShopModel>();
}

} // namespace

SmsGroupSendPage::SmsGroupSendPage(SmsGroupTemplate templ, SmsGroupMode mode, SmsGroupTemplateList list,
                                   std::shared_ptr<SmsGroupGateway> gateway, int cap, QWidget* parent)
    : AppPage(parent), templ_(std::move(templ)), mode_(mode), list_(std::move(list)), gateway_(std::move(gateway)),
      cap_(cap)
{
    setObjectName(u"SmsGroupSendPage"_s);
    setupContent();
}

// Runs from the constructor and again after a changed choice, theme or language. Texts, colours
// and margins are fixed when a widget is made, so a new state shows only through a new build.
void SmsGroupSendPage::setupContent()
{
    // 1. The message.
    auto* message = new SectionCard({});
    auto* messageBody = new QWidget;
    auto* m = new QVBoxLayout(messageBody);
    m->setContentsMargins(marginsOf(Inset::row, messageBody));
    m->setSpacing(spacingOf(Gap::tight, messageBody));
    m->addWidget(UiText::label(templ_.preview.isEmpty() ? templ_.content : templ_.preview, UiText::kBody,
                               u"sms-group-send-preview"_s, {.wrap = true, .selectable = true}));
    m->addWidget(UiText::label(SmsGroupTexts::hint(L10n::current(), mode_, list_), UiText::kMuted, u"sms-group-hints"_s,
                               {.wrap = true, .selectable = true}));
    if (mode_ == SmsGroupMode::presubmit)
        m->addWidget(UiText::label(
            L10n::text(
                u"预提交：模板审核通过后自动发送，期间可撤销。"_s, u"預提交：範本審核通過後自動發送，期間可撤銷。"_s,
                u"Pre-submit: sent automatically once the template is approved. You can cancel it before then."_s),
            UiText::kSmall, u"sms-group-presubmit-note"_s, {.wrap = true, .selectable = true}));
    message->addChild(messageBody);

    // 2. The recipients.
    auto* recipients = new SectionCard({.title = L10n::text(u"发送对象"_s, u"發送對象"_s, u"Recipients"_s)});
    QPointer<SmsGroupSendPage> self = this;
    // Captures by reference because it is called only inside this build. The pick handler outlives
    // the build, so it takes its own guarded pointer and value.
    auto choice = [&](const QString& title, const QString& name, SmsGroupSelectMode value) {
        auto* r = new FormChoiceRow(title, {.selected = selectMode_ == value, .onPick = [self, value] {
                                                if (self)
                                                    self->setSelectMode(value);
                                            }});
        r->setObjectName(name);
        r->radio()->setObjectName(name + u"-radio"_s);
        r->radio()->setAccessibleName(title);
        recipients->addChild(r);
    };
    choice(L10n::text(u"全部会员"_s, u"全部會員"_s, u"All members"_s), u"sms-group-select-all"_s,
           SmsGroupSelectMode::all);
    choice(L10n::text(u"勾选部分会员"_s, u"勾選部分會員"_s, u"Selected members"_s), u"sms-group-select-picked"_s,
           SmsGroupSelectMode::picked);
    // The page is checked once, when the coroutine starts. From then on each action has to guard
    // itself, since the page can go away during its own co_await.
    auto later = [self](QCoro::Task<void> (SmsGroupSendPage::*action)()) {
        return [self, action] {
            launchDetached([self, action]() -> QCoro::Task<void> {
                if (self)
                    co_await (self.data()->*action)();
            });
        };
    };
    if (selectMode_ == SmsGroupSelectMode::all) {
        auto* shopRow =
            new FormSelectRow(L10n::text(u"门店筛选"_s, u"門店篩選"_s, u"Store filter"_s),
                              shop_ ? shop_->NAME() : L10n::text(u"不限门店"_s, u"不限門店"_s, u"All stores"_s),
                              {.onTap = later(&SmsGroupSendPage::chooseShop), .arrow = !shop_});
        shopRow->setObjectName(u"sms-group-shop-filter"_s);
        if (shop_) {
            auto* clear = SmsGroupWidgets::button(L10n::text(u"清除"_s, u"清除"_s, u"Clear"_s),
                                                  u"sms-group-shop-clear"_s, ButtonKind::text, [self] {
                                                      if (!self)
                                                          return;
                                                      // The store must be emptied before the rebuild,
                                                      // which reads shop_ to choose the label, the arrow
                                                      // and whether Clear appears.
                                                      self->shop_.reset();
                                                      self->setupContent();
                                                  });
            recipients->addChild(row({part(shopRow, 1), part(clear, 0, Qt::AlignVCenter)}, Gap::tight));
        } else {
            recipients->addChild(shopRow);
        }
    } else {
        const QString n = QString::number(picks_.size());
        auto* pickRow =
            new FormSelectRow(L10n::text(u"选择会员"_s, u"選擇會員"_s, u"Choose members"_s),
                              L10n::text(u"已选 "_s + n + u" 位"_s, u"已選 "_s + n + u" 位"_s, n + u" selected"_s),
                              {.onTap = later(&SmsGroupSendPage::chooseMembers)});
        pickRow->setObjectName(u"sms-group-pick-members"_s);
        if (pickRow->valueView())
            pickRow->valueView()->setObjectName(u"sms-group-picked-count"_s);
        recipients->addChild(pickRow);
        // The limit itself is allowed: with cap_ at 1000, 1000 picks show no warning and 1001 do.
        // precheck refuses on the same test, so the two must change together.
        if (picks_.size() > cap_) {
            auto* limit = UiText::label(SmsGroupMemberPickerPage::capText(), UiText::kError,
                                        u"sms-group-picked-limit"_s, {.wrap = true, .selectable = true});
            auto* holder = new QWidget;
            auto* h = new QVBoxLayout(holder);
            h->setContentsMargins(marginsOf(Inset::row, holder));
            h->addWidget(limit);
            recipients->addChild(holder);
        }
    }

    // 3. The pre-check.
    auto* start =
        SmsGroupWidgets::button(L10n::text(u"预检"_s, u"預檢"_s, u"Pre-check"_s), u"sms-group-start-precheck"_s,
                                ButtonKind::filled, later(&SmsGroupSendPage::precheck));

    auto* content =
        column({message, recipients, SmsGroupWidgets::loose(row({stretch(), start})), stretch()}, Gap::card);
    content->layout()->setContentsMargins(inset(Gap::none, Gap::card, content));
    content->setObjectName(u"sms-group-send"_s);
    NavScaffoldOptions o;
    o.title = mode_ == SmsGroupMode::now ? L10n::text(u"立即群发"_s, u"立即群發"_s, u"Send now"_s)
                                         : L10n::text(u"预提交群发"_s, u"預提交群發"_s, u"Pre-submit broadcast"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    // The previous scaffold is handed in and the returned one kept, so the next rebuild again
    // knows which one to replace.
    scaffold_ = SmsGroupWidgets::remount(this, scaffold_, o);
}

void SmsGroupSendPage::setSelectMode(SmsGroupSelectMode mode)
{
    if (mode == selectMode_)
        return;
    selectMode_ = mode;
    setupContent();
}

// A snapshot by value. The store and the picks are both copied whatever the mode, because
// switching clears neither: after picking members and going back to all, memberIds is still filled
// while selectMode says all.
SmsGroupPrecheckRequest SmsGroupSendPage::request() const
{
    SmsGroupPrecheckRequest r;
    r.templateId = templ_.id;
    r.mode = mode_;
    r.selectMode = selectMode_;
    if (shop_)
        r.shopId = shop_->ID();
    r.memberIds = picks_.ids();
    return r;
}

QCoro::Task<void> SmsGroupSendPage::chooseShop()
{
    QPointer<SmsGroupSendPage> self = this;
    const std::optional<ShopModel> picked = co_await pickShop(this);
    // The page may be destroyed while the picker is open, so self is tested before a member is
    // touched. Without a pick the earlier store stays; only Clear removes it.
    if (!self || !picked)
        co_return;
    shop_ = picked;
    setupContent();
}

QCoro::Task<void> SmsGroupSendPage::chooseMembers()
{
    QPointer<SmsGroupSendPage> self = this;
    auto* picker = new SmsGroupMemberPickerPage(picks_, cap_);
    const PageResultValue result = co_await AppNavigator::push(picker, this);
    if (!self || !result.canConvert<SmsGroupPicks>())
        co_return;
    // The result replaces the earlier picks as a whole instead of being merged into them. Closing
    // the picker without a result leaves them as they were.
    picks_ = result.value<SmsGroupPicks>();
    setupContent();
}

QCoro::Task<void> SmsGroupSendPage::precheck()
{
    // Stops a second press from pushing another pre-check page while the first is open.
    if (prechecking_)
        co_return;
    // Only hand-picked recipients need these checks. Both refusals return before prechecking_ is
    // set, so the button works again at once, and the message runs detached so that nothing waits
    // for it.
    if (selectMode_ == SmsGroupSelectMode::picked) {
        if (picks_.isEmpty()) {
            launchDetached([] {
                return Hud::error(L10n::text(u"请先选择会员"_s, u"請先選擇會員"_s, u"Please choose members first"_s));
            });
            co_return;
        }
        if (picks_.size() > cap_) {
            launchDetached([] { return Hud::error(SmsGroupMemberPickerPage::capText()); });
            co_return;
        }
    }
    QPointer<SmsGroupSendPage> self = this;
    // Set before the first suspension, so no other call can come in between the test above and
    // this line.
    prechecking_ = true;
    auto* page = new SmsGroupPrecheckPage(list_, gateway_, request());
    const PageResultValue result = co_await AppNavigator::push(page, this);
    if (!self)
        co_return;
    prechecking_ = false;
    // Compares the exact type, so an empty result, as after stepping back, keeps this page open
    // with its choices. The value goes on unchanged, because the page that pushed this one tests
    // for the same type.
    if (result.metaType() == QMetaType::fromType<SmsGroupConfirmResult>())
        AppNavigator::pop(this, result);
}

bool SmsGroupSendPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // A null scaffold_ means nothing has been built yet, and the constructor's own build will use
    // the current theme and language.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        setupContent();
    return handled;
}
