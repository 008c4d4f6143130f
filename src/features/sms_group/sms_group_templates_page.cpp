/*
 * Shows the saved templates as cards under a header and runs the actions on them. Everything is
 * drawn from data_ and busy_, so an action changes those and calls rebuild instead of touching
 * widgets. Deleting and retrying go through guarded, which keeps other guarded actions out while
 * the service call runs. Editing and sending push a page and may reload the list when it closes.
 * After construction, load is the one place that replaces data_.
 */
#include "features/sms_group/sms_group_templates_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_batch_detail_page.h"
#include "features/sms_group/sms_group_batches_page.h"
#include "features/sms_group/sms_group_send_page.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_unsub_page.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

// Handed to the send page as its cap: 1000 hand-picked members pass, 1001 are refused before the
// pre-check.
constexpr int kPickLimit = 1000;

// The signature overview belongs to the signature area; it opens by its name.
const QString kSignOverviewPage = u"SmsSignOverviewPage"_s;

// Looked up at each call, so a rebuild after a language change gets the new wording. A constant
// would keep the language it was first made in.
QString noSignText()
{
    return L10n::text(u"需先开通自有签名，才能群发营销短信"_s, u"需先開通自有簽名，才能群發行銷簡訊"_s,
                      u"You need your own approved signature before sending marketing SMS"_s);
}

void openByName(const QString& name, QWidget* context)
{
    // With the guarded pointer, a page destroyed before the coroutine starts turns the call into
    // nothing.
    launchDetached([name, context = QPointer<QWidget>(context)]() -> QCoro::Task<void> {
        if (context)
            co_await PageRoutes::open(name, context);
    });
}

// Pushes a page built when the button is pressed, from a context that may be gone by then.
void openPage(QWidget* context, std::function<AppPage*()> build)
{
    // build runs only after the context check. The builders passed in hold a raw pointer to the
    // page, and that page is also the context, so this one check covers them too.
    launchDetached([context = QPointer<QWidget>(context), build]() -> QCoro::Task<void> {
        if (context)
            co_await AppNavigator::push(build(), context);
    });
}

} // namespace

// The list arrives already loaded, so the first build needs no request. The layout has to exist
// before setupContent, which adds the scaffold to it.
SmsGroupTemplatesPage::SmsGroupTemplatesPage(SmsGroupTemplateList list, std::shared_ptr<SmsGroupGateway> gateway,
                                             QWidget* parent)
    : AppPage(parent), data_(std::move(list)), gateway_(std::move(gateway))
{
    setObjectName(u"SmsGroupTemplatesPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

// Adds a new scaffold to the layout without removing an earlier one. Once a scaffold exists, a
// refresh must therefore go through rebuild, or two bodies would share the page.
void SmsGroupTemplatesPage::setupContent()
{
    QList<QWidget*> parts{header()};
    // The text stands in for the cards only. The header is always built, so a first template can
    // still be created from an empty list.
    if (data_.templates.isEmpty()) {
        QLabel* empty = UiText::label(L10n::text(u"还没有群发模板"_s, u"還沒有群發範本"_s, u"No templates yet"_s),
                                      UiText::kMuted, u"sms-group-empty"_s, {.wrap = true, .selectable = true});
        empty->setAlignment(Qt::AlignCenter);
        parts << empty;
    }
    for (const SmsGroupTemplate& t : data_.templates)
        parts << card(t);
    auto* content = new QWidget;
    content->setObjectName(u"sms-group-list"_s);
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(inset(Gap::none, Gap::card, content));
    v->setSpacing(spacingOf(Gap::card, content));
    for (QWidget* w : parts)
        v->addWidget(w);
    // Takes up the spare height, so a few cards stay together at the top instead of spreading out.
    v->addStretch(1);
    NavScaffoldOptions o;
    o.title = L10n::text(u"群发模板"_s, u"群發範本"_s, u"Campaign templates"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
    // A rebuilt body shows now, not a turn later.
    if (isVisible())
        scaffold_->show();
}

// Swaps the scaffold for a new one and gives the focus back by object name, since the widget that
// had it is thrown away. Card buttons carry the template's id in their name: for id 7, the edit
// button is "sms-group-edit-7" before and after. If the template is gone or its button is
// disabled, the focus is not given back.
void SmsGroupTemplatesPage::rebuild()
{
    // The button that asked for this may still be on the stack of its own click.
    QWidget* focused = focusWidget();
    // Read before the old scaffold is hidden, because hiding a focused widget moves the focus
    // away.
    const QString focusName = focused ? focused->objectName() : QString();
    if (scaffold_) {
        // A hidden widget takes no room in the layout, so the new body gets the whole page at
        // once, although the old one lives until the event loop deletes it.
        scaffold_->hide();
        scaffold_->deleteLater();
        scaffold_ = nullptr;
    }
    setupContent();
    if (!focusName.isEmpty())
        if (auto* again = scaffold_->findChild<QWidget*>(focusName); again && again->isEnabled())
            again->setFocus();
}

QWidget* SmsGroupTemplatesPage::header()
{
    auto* card = new SectionCard({});
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(marginsOf(Inset::row, body));
    v->setSpacing(spacingOf(Gap::tight, body));
    const QString saved = QString::number(data_.savedCount), max = QString::number(data_.maxCount);
    v->addWidget(UiText::label(L10n::text(u"已保存 "_s + saved + u" / "_s + max + u" 条"_s,
                                          u"已儲存 "_s + saved + u" / "_s + max + u" 則"_s,
                                          u"Saved "_s + saved + u" / "_s + max),
                               UiText::kTitle, u"sms-group-saved-count"_s, {.wrap = true, .selectable = true}));
    v->addWidget(UiText::label(L10n::text(u"推广短信 20:00\u20138:00 会被运营商拦截。"_s,
                                          u"推廣簡訊 20:00\u20138:00 會被電信商攔截。"_s,
                                          u"Promotional SMS sent between 20:00 and 08:00 is blocked by carriers."_s),
                               UiText::kMuted, u"sms-group-window-hint"_s, {.wrap = true, .selectable = true}));
    // Reaching the maximum is enough: with a maximum of 10, 9 saved templates leave creation open
    // and 10 close it. A count above the maximum closes it as well.
    const bool full = data_.savedCount >= data_.maxCount;
    if (full)
        v->addWidget(
            UiText::label(L10n::text(u"最多保存 "_s + max + u" 条模板，请先删除不用的模板"_s,
                                     u"最多儲存 "_s + max + u" 則範本，請先刪除不用的範本"_s,
                                     u"At most "_s + max + u" templates can be saved. Delete unused ones first."_s),
                          UiText::kError, u"sms-group-full-hint"_s, {.wrap = true, .selectable = true}));
    if (!data_.hasActiveSign()) {
        v->addWidget(
            UiText::label(noSignText(), UiText::kError, u"sms-group-no-sign"_s, {.wrap = true, .selectable = true}));
        v->addWidget(SmsGroupWidgets::button(L10n::text(u"去申请签名"_s, u"前往申請簽名"_s, u"Apply for a signature"_s),
                                             u"sms-group-go-sign"_s, ButtonKind::text,
                                             [this] { openByName(kSignOverviewPage, this); }),
                     0, Qt::AlignLeft);
    }
    auto* batches =
        SmsGroupWidgets::button(L10n::text(u"批次记录"_s, u"批次記錄"_s, u"Batch history"_s), u"sms-group-batches"_s,
                                ButtonKind::outlined, [this] {
                                    openPage(this, [this]() -> AppPage* {
                                        return new SmsGroupBatchesPage(gateway_, data_.submitStart, data_.submitEnd);
                                    });
                                });
    // The colour is fixed into the icon here, so a theme change reaches it only through a rebuild.
    batches->setIcon(UiGlyphs::icon(Glyph::history, AppTheme::of(this).scheme.primary, 18));
    auto* unsub = SmsGroupWidgets::button(
        L10n::text(u"退订名单"_s, u"退訂名單"_s, u"Unsubscribe list"_s), u"sms-group-unsub"_s, ButtonKind::outlined,
        [this] { openPage(this, [this]() -> AppPage* { return new SmsGroupUnsubListPage(gateway_); }); });
    unsub->setIcon(UiGlyphs::icon(Glyph::close, AppTheme::of(this).scheme.primary, 18));
    auto* create = SmsGroupWidgets::button(
        L10n::text(u"新建模板"_s, u"新增範本"_s, u"New template"_s), u"sms-group-create"_s, ButtonKind::filled, [this] {
            launchDetached([self = QPointer<SmsGroupTemplatesPage>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await self->openEditor(SmsGroupEditorMode::create, std::nullopt);
            });
        });
    // The header explains two of these conditions, a full list and a missing signature. The third,
    // busy_, passes by itself when the running action ends.
    create->setEnabled(!full && !busy_ && data_.hasActiveSign());
    v->addWidget(row({batches, unsub, stretch(), create}, Gap::item));
    card->addChild(body);
    return card;
}

// The buttons follow from the status plus two independent flags, canSend and canDelete. DRAFT
// gives Pre-submit and Edit, REJECTED gives Resubmit, and SUBMIT_FAILED gives Pre-submit, Retry
// submission and Change proofs. With another status the card has only what the flags grant,
// possibly no button at all.
QWidget* SmsGroupTemplatesPage::card(const SmsGroupTemplate& t)
{
    auto* card = new SectionCard({});
    card->setObjectName(u"sms-group-template-"_s + t.id);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(marginsOf(Inset::row, body));
    v->setSpacing(spacingOf(Gap::tight, body));
    // Decides the colour of the status alone. The reason line further down depends on auditReason,
    // whatever the status.
    const bool failed = t.status == u"REJECTED" || t.status == u"SUBMIT_FAILED";
    QLabel* status = UiText::label(SmsGroupTexts::status(L10n::current(), t.status, t.statusText),
                                   failed ? UiText::kError : UiText::kMuted, u"sms-group-status-"_s + t.id,
                                   {.wrap = true, .selectable = true});
    // The label was made with wrapping on. Without it the status stays on one line, and the
    // signature beside it, which has the stretch, does the wrapping.
    status->setWordWrap(false);
    v->addWidget(
        row({part(UiText::label(
                      L10n::text(u"签名："_s + t.signName, u"簽名："_s + t.signName, u"Signature: "_s + t.signName),
                      UiText::kTitle, u"sms-group-sign-"_s + t.id, {.wrap = true, .selectable = true}),
                  1),
             status},
            Gap::item));
    v->addWidget(UiText::label(t.preview.isEmpty() ? t.content : t.preview, UiText::kBody,
                               u"sms-group-preview-"_s + t.id, {.wrap = true, .selectable = true}));
    const QString chars = QString::number(t.charCount), segments = QString::number(t.segments);
    v->addWidget(UiText::label(L10n::text(chars + u" 字，每人 "_s + segments + u" 条"_s,
                                          chars + u" 字，每人 "_s + segments + u" 則"_s,
                                          chars + u" characters, "_s + segments + u" segment(s) per person"_s),
                               UiText::kMuted, u"sms-group-count-"_s + t.id, {.wrap = true, .selectable = true}));
    if (t.auditReason)
        v->addWidget(UiText::label(
            L10n::text(u"原因："_s + *t.auditReason, u"原因："_s + *t.auditReason, u"Reason: "_s + *t.auditReason),
            UiText::kError, u"sms-group-reason-"_s + t.id, {.wrap = true, .selectable = true}));

    QPointer<SmsGroupTemplatesPage> self = this;
    // The action receives the page as an argument instead of capturing it, so the plain pointer is
    // taken only after the check, when the button is pressed.
    auto later = [self](std::function<QCoro::Task<void>(SmsGroupTemplatesPage*)> action) {
        return [self, action] {
            launchDetached([self, action]() -> QCoro::Task<void> {
                if (self)
                    co_await action(self.data());
            });
        };
    };
    QList<QWidget*> buttons;
    auto add = [&](const QString& label, const QString& key, ButtonKind kind, std::function<void()> onPress) {
        auto* b = SmsGroupWidgets::button(label, key + t.id, kind, std::move(onPress));
        // busy_ belongs to the page, not to one template, so a running action disables the buttons
        // of every card.
        b->setEnabled(!busy_);
        buttons << b;
    };
    // A copy is needed because t refers into data_.templates, which load replaces while a handler
    // or a running action may still use the template.
    const SmsGroupTemplate templ = t;
    if (t.canSend)
        add(L10n::text(u"用它群发"_s, u"用它群發"_s, u"Send with it"_s), u"sms-group-send-"_s, ButtonKind::filled,
            later([templ](SmsGroupTemplatesPage* p) { return p->send(templ, SmsGroupMode::now); }));
    if (t.status == u"DRAFT" || t.status == u"SUBMIT_FAILED")
        add(L10n::text(u"预提交"_s, u"預提交"_s, u"Pre-submit"_s), u"sms-group-presubmit-"_s, ButtonKind::outlined,
            later([templ](SmsGroupTemplatesPage* p) { return p->send(templ, SmsGroupMode::presubmit); }));
    if (t.status == u"DRAFT")
        add(L10n::text(u"编辑"_s, u"編輯"_s, u"Edit"_s), u"sms-group-edit-"_s, ButtonKind::outlined,
            later([templ](SmsGroupTemplatesPage* p) { return p->openEditor(SmsGroupEditorMode::edit, templ); }));
    if (t.status == u"REJECTED")
        add(L10n::text(u"重新提交"_s, u"重新提交"_s, u"Resubmit"_s), u"sms-group-resubmit-"_s, ButtonKind::filled,
            later([templ](SmsGroupTemplatesPage* p) { return p->openEditor(SmsGroupEditorMode::resubmit, templ); }));
    // Two ways out of a failed submission: retry sends the template again with nothing changed,
    // while the other button opens the editor in retry mode, which keeps the template's own
    // signature.
    if (t.status == u"SUBMIT_FAILED") {
        add(L10n::text(u"重试提交"_s, u"重試提交"_s, u"Retry submission"_s), u"sms-group-retry-"_s, ButtonKind::filled,
            later([templ](SmsGroupTemplatesPage* p) { return p->retry(templ); }));
        add(L10n::text(u"更换材料"_s, u"更換材料"_s, u"Change proofs"_s), u"sms-group-materials-"_s,
            ButtonKind::outlined,
            later([templ](SmsGroupTemplatesPage* p) { return p->openEditor(SmsGroupEditorMode::retry, templ); }));
    }
    if (t.canDelete)
        add(L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s), u"sms-group-delete-"_s, ButtonKind::danger,
            later([templ](SmsGroupTemplatesPage* p) { return p->remove(templ); }));
    // Without this test a card with no actions would still get an empty row and the spacing above
    // it.
    if (!buttons.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(spacingOf(Gap::item, body));
        for (QWidget* b : buttons)
            line->addWidget(b);
        line->addStretch(1);
        v->addLayout(line);
    }
    card->addChild(body);
    return card;
}

// Does not look at busy_, because guarded actions call it while the flag is set. The list then
// appears fresh but with its buttons still disabled.
QCoro::Task<void> SmsGroupTemplatesPage::load()
{
    QPointer<SmsGroupTemplatesPage> self = this;
    // A shared pointer of its own keeps the gateway alive if the page is destroyed during the
    // request.
    const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
    try {
        const SmsGroupTemplateList fresh = co_await gateway->listTemplates();
        if (!self)
            co_return;
        data_ = fresh;
        rebuild();
    } catch (...) {
        // A failed reload keeps what the page shows.
    }
}

// Runs one action at a time and drops, rather than queues, a call that comes while another is
// running. The action is taken by value, so the closure and its captures live in this coroutine's
// frame for as long as the action runs. The rebuild before it disables the buttons, the one after
// it enables them.
QCoro::Task<void> SmsGroupTemplatesPage::guarded(std::function<QCoro::Task<void>()> action)
{
    if (busy_)
        co_return;
    QPointer<SmsGroupTemplatesPage> self = this;
    busy_ = true;
    rebuild();
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        // Stored for later because C++ does not allow co_await inside a catch block, and the
        // failure path below has to wait for a reload.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const SmsGroupErrorContext context{data_.maxCount};
        launchDetached([text = SmsGroupTexts::error(L10n::current(), failure, context)] { return Hud::error(text); });
        // Cleared before the reload, so the buttons work again even if that request is slow or
        // fails. The list is fetched because a failed call does not prove that the service changed
        // nothing.
        busy_ = false;
        rebuild();
        co_await load();
        co_return;
    }
    // The action has already reloaded the list with busy_ set, so this build is what turns the
    // buttons back on.
    busy_ = false;
    rebuild();
}

QCoro::Task<void> SmsGroupTemplatesPage::remove(SmsGroupTemplate templ)
{
    // Tested before the question, so nobody confirms a deletion that would then be dropped.
    // guarded tests again, because another action can start while the dialog is open.
    if (busy_)
        co_return;
    QPointer<SmsGroupTemplatesPage> self = this;
    const bool confirmed = co_await Dialogs::ask(
        L10n::text(u"确定删除这条模板吗？"_s, u"確定刪除這則範本嗎？"_s, u"Delete this template?"_s),
        L10n::text(u"删除"_s, u"刪除"_s, u"Delete"_s), true);
    if (!confirmed || !self)
        co_return;
    const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
    // Holds the gateway itself, not through the page, so the request can finish after the page is
    // gone. In that case only the message and the reload are skipped.
    const std::function<QCoro::Task<void>()> action = [self, gateway, templ]() -> QCoro::Task<void> {
        const SmsGroupTemplateChange nothing;
        co_await gateway->maintainTemplate(u"DELETE"_s, templ.id, nothing);
        if (!self)
            co_return;
        launchDetached([] { return Hud::success(L10n::text(u"已删除"_s, u"已刪除"_s, u"Deleted"_s)); });
        co_await self->load();
    };
    co_await guarded(action);
}

// Needs no busy_ test of its own: nothing is shown or asked before guarded makes that test.
QCoro::Task<void> SmsGroupTemplatesPage::retry(SmsGroupTemplate templ)
{
    QPointer<SmsGroupTemplatesPage> self = this;
    const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
    const std::function<QCoro::Task<void>()> action = [self, gateway, templ]() -> QCoro::Task<void> {
        const SmsGroupTemplateChange nothing;
        co_await gateway->maintainTemplate(u"RETRY"_s, templ.id, nothing);
        if (!self)
            co_return;
        launchDetached([] {
            return Hud::success(L10n::text(u"已重新提交审核"_s, u"已重新提交審核"_s, u"Resubmitted for review"_s));
        });
        // load swallows its own failures, so a failed refresh does not reach guarded and a
        // successful retry is not reported as an error.
        co_await self->load();
    };
    co_await guarded(action);
}

// Everything the editor needs is taken from the last loaded list, including the rules and the
// limits, so opening it costs no request here.
QCoro::Task<void> SmsGroupTemplatesPage::openEditor(SmsGroupEditorMode mode, std::optional<SmsGroupTemplate> templ)
{
    QPointer<SmsGroupTemplatesPage> self = this;
    SmsGroupEditorPage::Options o;
    o.mode = mode;
    o.templ = templ;
    // A retry keeps the signature the template was written with.
    if (mode == SmsGroupEditorMode::retry && templ) {
        o.signName = templ->signName;
        o.signId = templ->signId;
    } else {
        // Creating, editing and resubmitting use the signature that is active now. A rejected
        // template can therefore go out under another signature than the one it was written with.
        o.signName = data_.activeSignName.value_or(QString());
        o.signId = data_.activeSignId;
    }
    o.rules = data_.rules;
    o.materialMax = int(data_.materialMax);
    o.maxCount = data_.maxCount;
    o.gateway = gateway_;
    o.uploader = uploader_;
    const PageResultValue result = co_await AppNavigator::push(new SmsGroupEditorPage(o), this);
    // Only a valid result that reads as true fetches the list again. Any other way of closing the
    // editor leaves the page as it is.
    if (self && result.isValid() && result.toBool())
        co_await self->load();
}

// Runs outside guarded, so busy_ is not set while the pushed pages are open. The list is reloaded
// whether or not a batch was confirmed, as long as this page still exists.
QCoro::Task<void> SmsGroupTemplatesPage::send(SmsGroupTemplate templ, SmsGroupMode mode)
{
    QPointer<SmsGroupTemplatesPage> self = this;
    auto* page = new SmsGroupSendPage(templ, mode, data_, gateway_, kPickLimit);
    const PageResultValue result = co_await AppNavigator::push(page, this);
    if (!self)
        co_return;
    // The send page passes the confirm result up unchanged, so the exact type is the sign of a
    // confirmed batch. An empty result skips straight to the reload.
    if (result.metaType() == QMetaType::fromType<SmsGroupConfirmResult>()) {
        const SmsGroupConfirmResult confirmed = result.value<SmsGroupConfirmResult>();
        // Only a replayed confirmation gets a message here; otherwise the detail page opening is
        // the only response.
        if (confirmed.replayed)
            launchDetached(
                [text = SmsGroupTexts::confirmed(L10n::current(), confirmed)] { return Hud::success(text); });
        auto* detail = new SmsGroupBatchDetailPage(confirmed.batchId, gateway_, data_.submitStart, data_.submitEnd);
        co_await AppNavigator::push(detail, this);
        // The detail page was a second wait, so the check made after the first one no longer
        // holds.
        if (!self)
            co_return;
    }
    co_await self->load();
}

bool SmsGroupTemplatesPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Calls rebuild, not setupContent, because the old scaffold has to leave the layout. A null
    // scaffold_ means the first build is still to come.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}
