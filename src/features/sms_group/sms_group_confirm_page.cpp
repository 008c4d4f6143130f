/*
 * Shows a checked message for a last confirmation and sends it once the consent box is ticked. The
 * widgets are rebuilt from the fields after each change, so the tick, the error and the retry
 * count live in the page and not in the controls. confirm drives the flow: it locks the page,
 * calls the gateway with automatic retries, and then either closes the page with an outcome or
 * unlocks it and shows what went wrong.
 */
#include "features/sms_group/sms_group_confirm_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;
using SmsGroupWidgets::ButtonKind;

namespace {

QString consentText()
{
    return L10n::text(
        u"已确认会员同意接收营销短信，内容由本商户负责"_s, u"已確認會員同意接收行銷簡訊，內容由本商戶負責"_s,
        u"I confirm the members have agreed to receive marketing SMS, and this merchant is responsible for the content"_s);
}

// The service code of a refusal; empty for every other failure.
QString codeOf(const std::exception_ptr& error, bool* isSign = nullptr)
{
    // isSign separates a service refusal that carries an empty code from a failure of another
    // type, since both return an empty string.
    if (isSign)
        *isSign = false;
    try {
        // An exception_ptr can only be examined by throwing it again, so error must not be null.
        std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        if (isSign)
            *isSign = true;
        return e.code();
    } catch (...) {
        return QString();
    }
}

QWidget* presubmitNote()
{
    return UiText::label(
        L10n::text(u"预提交：模板审核通过后自动发送，期间可撤销。"_s, u"預提交：範本審核通過後自動發送，期間可撤銷。"_s,
                   u"Pre-submit: sent automatically once the template is approved. You can cancel it before then."_s),
        UiText::kSmall, u"sms-group-confirm-presubmit"_s, {.wrap = true, .selectable = true});
}

QWidget* urgencyWarning(const QString& words)
{
    return UiText::label(
        L10n::text(
            u"短信里有“"_s + words + u"”等字样，明天收到的会员可能会误解，建议改到明天发送或修改内容。"_s,
            u"簡訊裡有「"_s + words + u"」等字樣，明天收到的會員可能會誤解，建議改到明天發送或修改內容。"_s,
            u"The message contains words like \""_s + words
                + u"\". Members who receive it tomorrow may be misled; consider sending tomorrow or editing the text."_s),
        UiText::kTertiary, u"sms-group-urgency-warn"_s, {.wrap = true, .selectable = true});
}

// The promise of the same token holds because confirm takes the token from precheck_ on each call.
QWidget* noResultHint()
{
    return UiText::label(
        L10n::text(
            u"没有收到结果，可以直接再次点击确认重试；使用的是同一个令牌，不会重复扣费。"_s,
            u"沒有收到結果，可以直接再次點擊確認重試；使用的是同一個令牌，不會重複扣費。"_s,
            u"No result was received. Tap confirm again to retry; the same token is used, so you will not be charged twice."_s),
        UiText::kSmall, u"sms-group-retry-hint"_s, {.wrap = true, .selectable = true});
}

} // namespace

SmsGroupConfirmPage::SmsGroupConfirmPage(SmsGroupTemplateList list, std::shared_ptr<SmsGroupGateway> gateway,
                                         SmsGroupMode mode, SmsGroupPrecheck precheck, QWidget* parent)
    : AppPage(parent), list_(std::move(list)), gateway_(std::move(gateway)), mode_(mode), precheck_(std::move(precheck))
{
    setObjectName(u"SmsGroupConfirmPage"_s);
    // Starts with the version that came with the list; confirm replaces it when the service asks
    // for a new consent.
    consentVer_ = list_.consentTextVer;
    setupContent();
}

// Puts the parts in reading order: message and figures, warnings, consent, outcome of the last
// try, button. The old scaffold is handed to remount, and the result is kept for the next rebuild.
void SmsGroupConfirmPage::setupContent()
{
    QList<QWidget*> parts{summaryCard()};
    addSendWarnings(parts);
    parts << consentRow();
    addOutcome(parts);
    parts << confirmRow();

    QWidget* content = SmsGroupWidgets::pageColumn(parts, u"sms-group-confirm"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"确认群发"_s, u"確認群發"_s, u"Confirm broadcast"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    scaffold_ = SmsGroupWidgets::remount(this, scaffold_, o);
}

// The message as it will be sent, its figures and the hints for this mode.
QWidget* SmsGroupConfirmPage::summaryCard()
{
    const SmsGroupPrecheck& p = precheck_;
    QList<QWidget*> lines;
    lines << UiText::label(p.preview, UiText::kBody, u"sms-group-confirm-preview"_s,
                           {.wrap = true, .selectable = true});
    lines << SmsGroupWidgets::figureLines(
        p, {u"sms-group-confirm-recipients"_s, u"sms-group-confirm-total"_s, u"sms-group-confirm-balance"_s});
    lines << UiText::label(SmsGroupTexts::hint(L10n::current(), mode_, list_), UiText::kMuted, u"sms-group-hints"_s,
                           {.wrap = true, .selectable = true});
    if (mode_ == SmsGroupMode::presubmit)
        lines << presubmitNote();
    auto* card = new SectionCard({});
    auto* cardBody = new QWidget;
    auto* c = new QVBoxLayout(cardBody);
    c->setContentsMargins(marginsOf(Inset::row, cardBody));
    c->setSpacing(spacingOf(Gap::tight, cardBody));
    for (QWidget* w : lines)
        c->addWidget(w);
    card->addChild(cardBody);
    return card;
}

// Sending close to the day's cut-off, or words that read wrong tomorrow.
void SmsGroupConfirmPage::addSendWarnings(QList<QWidget*>& parts) const
{
    const SmsGroupPrecheck& p = precheck_;
    const QString& start = list_.submitStart;
    const QString& end = list_.submitEnd;
    // Closeness to the cut-off matters only for sending now, while the warning about urgent words
    // below appears in both modes.
    if (mode_ == SmsGroupMode::now && p.nearDeadline())
        parts << UiText::label(
            L10n::text(u"现在已接近 "_s + end + u" 截止时间，可能有部分会员明天 "_s + start + u" 后才收到。"_s,
                       u"現在已接近 "_s + end + u" 截止時間，可能有部分會員明天 "_s + start + u" 後才收到。"_s,
                       u"It is close to the "_s + end + u" cut-off. Some members may only receive it after "_s + start
                           + u" tomorrow."_s),
            UiText::kTertiary, u"sms-group-near-deadline"_s, {.wrap = true, .selectable = true});
    if (!p.urgencyWordHits.isEmpty())
        parts << urgencyWarning(p.urgencyWordHits.join(u'/'));
}

// The declaration: its box and text turn to the error colour while the tick is asked for.
QWidget* SmsGroupConfirmPage::consentRow()
{
    QPointer<SmsGroupConfirmPage> self = this;
    auto* box = new QCheckBox;
    box->setObjectName(u"sms-group-consent"_s);
    box->setAccessibleName(consentText());
    // The box is new after each rebuild, so its tick has to be restored from the field.
    box->setChecked(consentTicked_);
    box->setEnabled(!busy_);
    // clicked is not emitted by setChecked, so restoring the tick cannot trigger another rebuild.
    connect(box, &QCheckBox::clicked, this, [self](bool on) {
        if (self)
            self->setConsentTicked(on);
    });
    QLabel* label = UiText::label(consentText(), consentError_ ? UiText::kError : UiText::kBody,
                                  u"sms-group-consent-text"_s, {.wrap = true, .selectable = true});
    label->setBuddy(box);
    label->setEnabled(!busy_);
    box->setProperty("tessaroError", consentError_);
    return row({part(box, 0, Qt::AlignTop), part(label, 1)}, Gap::tight);
}

// How the last confirmation went: retrying, refused, or no answer.
void SmsGroupConfirmPage::addOutcome(QList<QWidget*>& parts) const
{
    // The count is shown only while a confirmation is running. It is 0 during the first attempt,
    // so the line appears with the first retry.
    if (busy_ && retryAttempt_ > 0) {
        const QString a = QString::number(retryAttempt_);
        parts << UiText::label(L10n::text(u"系统繁忙，正在自动重试（"_s + a + u"/3）…"_s,
                                          u"系統繁忙，正在自動重試（"_s + a + u"/3）…"_s,
                                          u"The system is busy. Retrying automatically ("_s + a + u"/3)…"_s),
                               UiText::kSmall, u"sms-group-confirm-retrying"_s, {.wrap = true, .selectable = true});
    }
    // The error text and the hint about a missing result are separate, and both can be shown after
    // the same failure.
    if (!errorText_.isEmpty())
        parts << UiText::label(errorText_, UiText::kError, u"sms-group-confirm-error"_s,
                               {.wrap = true, .selectable = true});
    if (noResult_)
        parts << noResultHint();
}

QWidget* SmsGroupConfirmPage::confirmRow()
{
    QPointer<SmsGroupConfirmPage> self = this;
    auto* confirmButton = SmsGroupWidgets::button(
        mode_ == SmsGroupMode::now ? L10n::text(u"确认立即发送"_s, u"確認立即發送"_s, u"Confirm and send now"_s)
                                   : L10n::text(u"确认预提交"_s, u"確認預提交"_s, u"Confirm pre-submit"_s),
        u"sms-group-confirm-button"_s, ButtonKind::filled, [self] {
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->confirm();
            });
        });
    // The button is disabled while busy, and confirm tests busy_ again for calls that come another
    // way.
    confirmButton->setEnabled(!busy_);
    return row({stretch(), confirmButton});
}

// Ticking removes the error display, while unticking leaves the messages as they are. Either way
// the page is rebuilt, which replaces the box that was just clicked.
void SmsGroupConfirmPage::setConsentTicked(bool on)
{
    consentTicked_ = on;
    if (on) {
        consentError_ = false;
        errorText_.clear();
    }
    setupContent();
}

// Returns at once while another confirmation runs. Without the tick it only marks the consent row
// and sends nothing.
QCoro::Task<void> SmsGroupConfirmPage::confirm()
{
    if (busy_)
        co_return;
    if (!consentTicked_) {
        consentError_ = true;
        errorText_ = L10n::text(
            u"请先勾选“已确认会员同意接收营销短信，内容由本商户负责”"_s,
            u"請先勾選「已確認會員同意接收行銷簡訊，內容由本商戶負責」"_s,
            u"Please tick the confirmation that members have agreed to receive marketing SMS and this merchant is responsible for the content."_s);
        setupContent();
        co_return;
    }
    QPointer<SmsGroupConfirmPage> self = this;
    // Set before the first wait, so a second tap cannot start a parallel confirmation. The results
    // of the last try are cleared together with it, and the rebuild disables the controls.
    busy_ = true;
    errorText_.clear();
    noResult_ = false;
    retryAttempt_ = 0;
    setupContent();

    const std::shared_ptr<SmsGroupGateway> gateway = gateway_;
    const SmsGroupPrecheck p = precheck_;
    const SmsGroupMode mode = mode_;
    const QString version = consentVer_;
    // The action holds copies of all it sends, so it can run repeatedly and does not depend on the
    // page still existing. Each retry carries the same batch, segment total, consent version and
    // token.
    const std::function<QCoro::Task<SmsGroupConfirmResult>()> action = [gateway, p, mode, version] {
        return gateway->confirm(p.batchId, version, p.totalSegments, mode, p.token);
    };
    // Lets the retry helper ask whether the page still exists.
    const std::function<bool()> stillShown = [self] { return !self.isNull(); };
    const std::function<void(int)> onRetry = [self](int attempt) {
        if (!self)
            return;
        self->retryAttempt_ = attempt;
        self->setupContent();
    };
    std::optional<SmsGroupConfirmResult> result;
    // The failure is stored and handled after the catch block, because C++ does not allow co_await
    // inside a handler and the consent case below has to wait for another request.
    std::exception_ptr failure;
    try {
        QCoro::Task<SmsGroupConfirmResult> attempt = retryOnDatabaseError(action, stillShown, onRetry);
        result = co_await std::move(attempt);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page was closed during the call, the answer is dropped, because there is no page left
    // to update or pop.
    if (!self)
        co_return;
    if (result) {
        SmsGroupConfirmOutcome outcome;
        outcome.result = result;
        AppNavigator::pop(this, QVariant::fromValue(outcome));
        co_return;
    }
    bool isSign = false;
    const QString code = codeOf(failure, &isSign);
    // With these two codes the precheck this page was opened with no longer serves, and the page
    // has no means to make a new one. It therefore closes and hands the error to whoever opened
    // it.
    if (code == u"SMS_GROUP_PRECHECK_INVALID" || code == u"SMS_GROUP_PRECHECK_CHANGED") {
        SmsGroupConfirmOutcome outcome;
        // Throwing the failure again recovers the typed exception for the outcome. codeOf gives a
        // code only for SmsSignException, so no other type arrives here.
        try {
            std::rethrow_exception(failure);
        } catch (const SmsSignException& e) {
            outcome.error = e;
        }
        AppNavigator::pop(this, QVariant::fromValue(outcome));
        co_return;
    }
    // The service wants consent again, so the current version of the text is fetched for the next
    // try. The page stays busy during this request.
    const bool consent = code == u"SMS_GROUP_CONSENT_REQUIRED";
    if (consent) {
        try {
            const SmsGroupTemplateList fresh = co_await gateway->listTemplates();
            // An empty version in the answer is ignored, so a usable one is not overwritten.
            if (self && !fresh.consentTextVer.isEmpty())
                consentVer_ = fresh.consentTextVer;
        } catch (...) {
            // The old version stays; the next confirmation sends it again.
        }
        if (!self)
            co_return;
        // The earlier tick was for the refused consent, so the user has to tick again before the
        // next try.
        consentTicked_ = false;
    }
    busy_ = false;
    retryAttempt_ = 0;
    consentError_ = consent;
    // True when the outcome is unknown: an exception of another type, a service error without a
    // code, or a database error that remained after the retries. A refusal with any other code is
    // a clear answer and shows only its text.
    noResult_ = !isSign || code.isEmpty() || code == u"SMS_DATABASE_ERROR";
    const SmsGroupErrorContext context{10, list_.submitStart, list_.submitEnd};
    errorText_ = SmsGroupTexts::error(L10n::current(), failure, context);
    setupContent();
}

bool SmsGroupConfirmPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // The labels take their language and colours when they are built, so both changes need a
    // rebuild; the tick and the messages come back from the fields. An error text already on show
    // keeps the language it was made in.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        setupContent();
    return handled;
}
