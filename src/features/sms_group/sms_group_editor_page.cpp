/*
 * Edits the text and proofs of one template and sends them through the gateway. The text lives in
 * content_ and the ticked proofs in materials_; the widgets only mirror them, so a theme or
 * language change can discard the widget tree and build it again. Each edit passes through
 * onEdited into content_, and refresh then derives the preview, count, issue lines and enabled
 * states. save and submit only put together a list of requests; run sends them in order, holds
 * busy_ meanwhile, and closes the page or shows the error.
 */
#include "features/sms_group/sms_group_editor_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_materials_section.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

// Matches one character at a time, so a CR LF pair counts as two. onEdited relies on this: the
// number of matches equals the number of characters removed.
const QRegularExpression& lineBreaks()
{
    static const QRegularExpression re(u"[\\r\\n]"_s);
    return re;
}

// An empty name yields the error text instead. canSubmit refuses an empty name too, so this line
// tells the user why the buttons stay disabled.
QLabel* signLabel(const QString& signName)
{
    if (!signName.isEmpty())
        return UiText::label(L10n::text(u"签名：【"_s + signName + u"】"_s, u"簽名：【"_s + signName + u"】"_s,
                                        u"Signature：【"_s + signName + u"】"_s),
                             UiText::kBody, u"sms-group-sign"_s, {.wrap = true, .selectable = true});
    return UiText::label(L10n::text(u"还没有可用的自有签名，请先申请签名"_s, u"還沒有可用的自有簽名，請先申請簽名"_s,
                                    u"No approved own signature yet. Apply for one first."_s),
                         UiText::kError, u"sms-group-sign"_s, {.wrap = true, .selectable = true});
}

// The ending is display only. It is passed to the preview and the count separately and never
// becomes part of content_.
QWidget* endingRow(const QString& suffix)
{
    FormInputRow::Options endingOptions;
    endingOptions.enabled = false;
    auto* ending = new FormInputRow(
        L10n::text(u"固定结尾（不可修改）"_s, u"固定結尾（不可修改）"_s, u"Fixed ending (not editable)"_s),
        endingOptions);
    ending->field()->setText(suffix);
    ending->field()->setObjectName(u"sms-group-suffix"_s);
    return ending;
}

// Without rules the title is left out as well. The rule labels are numbered from 0 in their object
// names.
void addRules(QVBoxLayout* p, const QStringList& rules)
{
    if (rules.isEmpty())
        return;
    p->addWidget(UiText::label(L10n::text(u"正文规则"_s, u"正文規則"_s, u"Content rules"_s), UiText::kTitle,
                               u"sms-group-rules-title"_s, {.wrap = true, .selectable = true}));
    for (qsizetype i = 0; i < rules.size(); ++i)
        p->addWidget(UiText::label(u"· "_s + rules.at(i), UiText::kMuted, u"sms-group-rule-"_s + QString::number(i),
                                   {.wrap = true, .selectable = true}));
}

// The default branch serves create and edit, which both submit a draft.
QString submitLabelOf(SmsGroupEditorMode mode)
{
    switch (mode) {
    case SmsGroupEditorMode::retry:
        return L10n::text(u"重试提交"_s, u"重試提交"_s, u"Retry submission"_s);
    case SmsGroupEditorMode::resubmit:
        return L10n::text(u"重新提交"_s, u"重新提交"_s, u"Resubmit"_s);
    default:
        return L10n::text(u"提交审核"_s, u"提交審核"_s, u"Submit for review"_s);
    }
}

} // namespace

SmsGroupEditorPage::SmsGroupEditorPage(Options options, QWidget* parent) : AppPage(parent), options_(std::move(options))
{
    setObjectName(u"SmsGroupEditorPage"_s);
    // The stored text and proofs must be in place before setupContent, because the cards read them
    // while being built.
    if (options_.templ) {
        content_ = options_.templ->content;
        materials_ = options_.templ->materialIds;
    }
    // setupContent adds the scaffold to layout(), so the layout has to exist first.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

QString SmsGroupEditorPage::titleOf(SmsGroupEditorMode mode)
{
    switch (mode) {
    case SmsGroupEditorMode::create:
        return L10n::text(u"新建模板"_s, u"新增範本"_s, u"New template"_s);
    case SmsGroupEditorMode::edit:
        return L10n::text(u"编辑模板"_s, u"編輯範本"_s, u"Edit template"_s);
    case SmsGroupEditorMode::resubmit:
        return L10n::text(u"重新提交模板"_s, u"重新提交範本"_s, u"Resubmit template"_s);
    case SmsGroupEditorMode::retry:
        return L10n::text(u"更换材料后重试"_s, u"更換材料後重試"_s, u"Change proofs and retry"_s);
    }
    return QString();
}

// A retry sends the stored body unchanged and the field is locked, so the user could not mend an
// issue here; none is reported and the text cannot block the retry.
QList<SmsGroupContentIssue> SmsGroupEditorPage::issues() const
{
    if (options_.mode == SmsGroupEditorMode::retry)
        return {};
    return SmsGroupCalc::issues(content_, options_.rules);
}

// The one condition for both buttons and for run, so a direct call to save or submit meets the
// same checks as a click.
bool SmsGroupEditorPage::canSubmit() const
{
    return !busy_ && !options_.signName.isEmpty() && issues().isEmpty();
}

// Runs from the constructor and again after each theme or language change. It builds everything
// from options_, content_, materials_ and busy_, so what the user has entered survives a rebuild.
void SmsGroupEditorPage::setupContent()
{
    // On a rebuild these still point into the old tree, which is about to be deleted. Cleared,
    // they make onEdited and refresh return early until the new widgets are in place.
    field_ = nullptr;
    preview_ = count_ = nullptr;
    issuesColumn_ = nullptr;
    section_ = nullptr;
    saveButton_ = submitButton_ = nullptr;

    QWidget* writing = writingCard();
    QWidget* previewCard = previewSection();
    section_ = materialsSection();
    QWidget* actions = actionsRow();

    auto* content = column({writing, previewCard, section_, actions, stretch()}, Gap::card);
    content->layout()->setContentsMargins(inset(Gap::none, Gap::card, content));
    content->setObjectName(u"sms-group-editor"_s);
    NavScaffoldOptions o;
    o.title = titleOf(options_.mode);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
    // On a rebuild the page is already on screen, and Qt does not show a child at the moment it
    // joins a visible parent. During construction the page is still hidden and the scaffold
    // appears along with it.
    if (isVisible())
        scaffold_->show();
    // Qt links tab order only between widgets of the same window, so this has to follow adding the
    // scaffold to the layout.
    setTabOrder(field_->editor(), section_);
    // The labels were created empty and the buttons in their default state; this first pass fills
    // and sets them.
    refresh();
}

// The writing card: the signature, the body field and the fixed ending.
QWidget* SmsGroupEditorPage::writingCard()
{
    auto* writing = new SectionCard({});
    auto* writingBody = new QWidget;
    auto* w = new QVBoxLayout(writingBody);
    w->setContentsMargins(marginsOf(Inset::row, writingBody));
    w->setSpacing(spacingOf(Gap::item, writingBody));
    w->addWidget(signLabel(options_.signName));
    const QString label = L10n::text(u"短信正文"_s, u"簡訊正文"_s, u"Message body"_s);
    w->addWidget(
        UiText::label(label, UiText::kMuted, u"sms-group-content-label"_s, {.wrap = true, .selectable = true}));
    field_ = contentField(label);
    w->addWidget(field_);
    w->addWidget(endingRow(options_.rules.suffixText));
    writing->addChild(writingBody);
    return writing;
}

// The field is locked for a retry, where submit sends the template's stored body rather than
// content_.
AppTextField* SmsGroupEditorPage::contentField(const QString& label)
{
    const bool locked = options_.mode == SmsGroupEditorMode::retry;
    AppTextFieldOptions f;
    f.hint = L10n::text(u"请输入正文，不含签名和结尾，不支持变量"_s, u"請輸入正文，不含簽名和結尾，不支援變數"_s,
                        u"Enter the body without signature or ending. Variables are not supported."_s);
    f.keyboardType = KeyboardType::multiline;
    f.minLines = 3;
    f.maxLines = 8;
    f.semanticLabel = label;
    f.onChanged = [this](const QString& text) { onEdited(text); };
    auto* field = new AppTextField(f);
    field->setObjectName(u"sms-group-content"_s);
    // field_ is still null at this point. Should setting the text report a change, onEdited
    // returns at once and content_ stays as it is.
    field->setText(content_);
    field->setEnabledField(!locked && !busy_);
    return field;
}

// The preview card: the message as sent, its count, the issues found and the rules to keep.
QWidget* SmsGroupEditorPage::previewSection()
{
    auto* previewCard = new SectionCard({.title = L10n::text(u"短信预览"_s, u"簡訊預覽"_s, u"Preview"_s)});
    auto* previewBody = new QWidget;
    auto* p = new QVBoxLayout(previewBody);
    p->setContentsMargins(marginsOf(Inset::row, previewBody));
    p->setSpacing(spacingOf(Gap::tight, previewBody));
    // Both labels start empty; refresh writes their text.
    preview_ = UiText::label(QString(), UiText::kBody, u"sms-group-preview"_s, {.wrap = true, .selectable = true});
    count_ = UiText::label(QString(), UiText::kMuted, u"sms-group-count"_s, {.wrap = true, .selectable = true});
    p->addWidget(preview_);
    p->addWidget(count_);
    // The issue lines get a layout of their own, so refresh can empty it without touching the hint
    // and rules below.
    issuesColumn_ = new QVBoxLayout;
    issuesColumn_->setContentsMargins(0, 0, 0, 0);
    issuesColumn_->setSpacing(spacingOf(Gap::hair, previewBody));
    p->addLayout(issuesColumn_);
    p->addWidget(UiText::label(L10n::text(u"推广短信 20:00\u20138:00 会被运营商拦截。"_s,
                                          u"推廣簡訊 20:00\u20138:00 會被電信商攔截。"_s,
                                          u"Promotional SMS sent between 20:00 and 08:00 is blocked by carriers."_s),
                               UiText::kMuted, u"sms-group-window-hint"_s, {.wrap = true, .selectable = true}));
    addRules(p, options_.rules.forbiddenRules);
    previewCard->addChild(previewBody);
    return previewCard;
}

// The page owns the selection. The section reports a change, the page stores it in materials_ and
// hands the stored list back for display.
SmsGroupMaterialsSection* SmsGroupEditorPage::materialsSection()
{
    SmsGroupMaterialsSection::Options m;
    m.gateway = options_.gateway;
    m.maximum = options_.materialMax;
    m.selection = materials_;
    m.enabled = !busy_;
    m.uploader = options_.uploader;
    // The guarded pointer makes a callback that arrives after the page is gone do nothing.
    m.onChange = [self = QPointer<SmsGroupEditorPage>(this)](QStringList ids) {
        if (!self)
            return;
        self->materials_ = std::move(ids);
        // Goes through section_ rather than the section that reported, so after a rebuild a late
        // callback still updates the section on screen.
        if (self->section_)
            self->section_->setSelection(self->materials_);
    };
    return new SmsGroupMaterialsSection(m);
}

// Save (only while the template is a draft) and submit, at the trailing edge.
QWidget* SmsGroupEditorPage::actionsRow()
{
    saveButton_ = nullptr;
    // Only these two modes offer a draft save; for resubmit and retry saveButton_ stays null,
    // which refresh allows for.
    const bool draftModes = options_.mode == SmsGroupEditorMode::create || options_.mode == SmsGroupEditorMode::edit;
    if (draftModes) {
        // A click handler cannot await, so the coroutine is launched detached.
        saveButton_ =
            SmsGroupWidgets::button(L10n::text(u"保存草稿"_s, u"儲存草稿"_s, u"Save template"_s), u"sms-group-save"_s,
                                    ButtonKind::outlined, [this] { launchDetached([this] { return save(); }); });
    }
    submitButton_ = SmsGroupWidgets::button(submitLabelOf(options_.mode), u"sms-group-submit"_s, ButtonKind::filled,
                                            [this] { launchDetached([this] { return submit(); }); });
    return saveButton_ ? row({stretch(), saveButton_, submitButton_}, Gap::item)
                       : row({stretch(), submitButton_}, Gap::item);
}

// Keeps content_ a single line whatever is typed or pasted, then brings the rest of the page up to
// date.
void SmsGroupEditorPage::onEdited(const QString& text)
{
    if (!field_)
        return;
    if (text.contains(lineBreaks())) {
        // Typed or pasted line breaks never reach the body; the cursor stays where it was.
        QString clean = text;
        int cursor = -1;
        if (QPlainTextEdit* area = field_->textEdit())
            cursor = area->textCursor().position();
        // Only breaks before the cursor shift it. With "ab\ncd" and the cursor at 4, between c and
        // d, one break lies before it; the text becomes "abcd" and the cursor goes to 3, again
        // between c and d.
        const int before = cursor < 0 ? 0 : int(text.left(cursor).count(lineBreaks()));
        clean.remove(lineBreaks());
        // Replacing the text resets the cursor, hence the restore below. If it reports a change,
        // the nested call finds no breaks left and takes the other branch, so there is no loop.
        field_->setText(clean);
        if (QPlainTextEdit* area = field_->textEdit(); area && cursor >= 0) {
            QTextCursor c = area->textCursor();
            c.setPosition(std::clamp(cursor - before, 0, int(clean.size())));
            area->setTextCursor(c);
        }
        content_ = clean;
    } else {
        content_ = text;
    }
    refresh();
}

// Derives everything shown from content_, options_ and busy_, and may be called at any time.
// saveButton_ is missing from the check because two modes have none.
void SmsGroupEditorPage::refresh()
{
    if (!field_ || !preview_ || !count_ || !issuesColumn_ || !section_ || !submitButton_)
        return;
    const QString suffix = options_.rules.suffixText;
    preview_->setText(SmsGroupCalc::preview(options_.signName, content_, suffix));
    // Takes the same three inputs as the preview, so the figures belong to the text on display.
    const SmsGroupCount c = SmsGroupCalc::count(options_.signName, content_, suffix);
    const QList<SmsGroupContentIssue> found = issues();
    const QString chars = QString::number(c.charCount), segments = QString::number(c.segments);
    count_->setText(L10n::text(u"共 "_s + chars + u" 字，每人 "_s + segments + u" 条"_s,
                               u"共 "_s + chars + u" 字，每人 "_s + segments + u" 則"_s,
                               chars + u" characters, "_s + segments + u" segment(s) per person"_s));
    // Set on every pass, so the count returns to the muted style once the text is short enough
    // again.
    UiText::apply(count_, found.contains(SmsGroupContentIssue::tooLong) ? UiText::kError : UiText::kMuted);
    // takeAt hands over the layout item, and deleting that item does not delete its label; the two
    // are released separately.
    while (QLayoutItem* item = issuesColumn_->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    for (SmsGroupContentIssue issue : found) {
        // An untouched, completely empty body is not told off yet; only blanks are.
        if (issue == SmsGroupContentIssue::empty && content_.isEmpty())
            continue;
        QLabel* line =
            UiText::label(SmsGroupTexts::issue(L10n::current(), issue, options_.rules), UiText::kError,
                          u"sms-group-issue-"_s + smsGroupIssueName(issue), {.wrap = true, .selectable = true});
        issuesColumn_->addWidget(line);
        // A label added while the page is visible needs an explicit show. Before the first display
        // it appears with the page.
        if (preview_->isVisible())
            line->show();
    }
    const bool ok = canSubmit();
    if (saveButton_)
        saveButton_->setEnabled(ok);
    submitButton_->setEnabled(ok);
    field_->setEnabledField(options_.mode != SmsGroupEditorMode::retry && !busy_);
    section_->setSectionEnabled(!busy_);
}

// Going through refresh lets the buttons, the field and the proofs section follow the flag
// together.
void SmsGroupEditorPage::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

// A single SAVE request; run drops it when canSubmit says no.
QCoro::Task<void> SmsGroupEditorPage::save()
{
    SmsGroupTemplateChange change{content_, options_.signId, materials_};
    QList<std::pair<QString, SmsGroupTemplateChange>> requests;
    requests.append({u"SAVE"_s, change});
    co_await run(requests, L10n::text(u"已保存"_s, u"已儲存"_s, u"Saved"_s));
}

QCoro::Task<void> SmsGroupEditorPage::submit()
{
    QList<std::pair<QString, SmsGroupTemplateChange>> requests;
    switch (options_.mode) {
    case SmsGroupEditorMode::create:
    case SmsGroupEditorMode::edit:
        // The one SUBMIT request carries the text and proofs itself, with no SAVE ahead of it.
        requests.append({u"SUBMIT"_s, SmsGroupTemplateChange{content_, options_.signId, materials_}});
        break;
    case SmsGroupEditorMode::resubmit:
        requests.append({u"RESUBMIT"_s, SmsGroupTemplateChange{content_, options_.signId, materials_}});
        break;
    case SmsGroupEditorMode::retry: {
        // The stored body goes with the new proofs; then the failed submission is retried.
        const QString stored = options_.templ ? options_.templ->content : QString();
        requests.append({u"SAVE"_s, SmsGroupTemplateChange{stored, options_.signId, materials_}});
        // Carries an empty change, since the SAVE before it has already delivered the body and
        // proofs. The order of the two matters.
        requests.append({u"RETRY"_s, SmsGroupTemplateChange{}});
        break;
    }
    }
    co_await run(requests, L10n::text(u"已提交审核"_s, u"已提交審核"_s, u"Submitted for review"_s));
}

QCoro::Task<void> SmsGroupEditorPage::run(QList<std::pair<QString, SmsGroupTemplateChange>> requests,
                                          QString successText)
{
    // Also stops a second click: busy_ is set before the first suspension, so a call made during a
    // running one ends here.
    if (!canSubmit())
        co_return;
    // The page may be deleted during any await. What the loop needs is therefore copied into
    // locals, and members are touched only after self has been checked.
    QPointer<SmsGroupEditorPage> self = this;
    const std::shared_ptr<SmsGroupGateway> gateway = options_.gateway;
    const QString templateId = options_.templ ? options_.templ->id : QString();
    const SmsGroupErrorContext context{options_.maxCount};
    setBusy(true);
    std::exception_ptr failure;
    try {
        // Requests go one after another, and an exception leaves the loop, so a failed SAVE keeps
        // RETRY from being sent.
        for (const auto& [action, change] : requests) {
            co_await gateway->maintainTemplate(action, templateId, change);
            if (!self)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // Launched detached, so closing the page does not wait for the message.
        launchDetached([successText] { return Hud::success(successText); });
        // Set directly, without refresh, as the page is closing and its controls no longer matter.
        self->busy_ = false;
        AppNavigator::pop(self, QVariant(true));
        co_return;
    }
    // The page stays open with its text and proofs, and setBusy(false) lets the user try again.
    launchDetached([text = SmsGroupTexts::error(L10n::current(), failure, context)] { return Hud::error(text); });
    self->setBusy(false);
}

// Labels, margins and spacing are fixed when the widgets are built, so a new theme or language
// calls for a rebuild. Before the first build scaffold_ is null and such events pass through.
bool SmsGroupEditorPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_) {
        // deleteLater takes effect only back in the event loop; hiding first keeps the old tree
        // from showing beside the new one.
        scaffold_->hide();
        scaffold_->deleteLater();
        scaffold_ = nullptr;
        setupContent();
    }
    return handled;
}
