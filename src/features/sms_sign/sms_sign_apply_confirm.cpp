// The signature application wizard's last step: the summary, the phone code with its cooldown and
// the terms to accept.
#include "features/sms_sign/sms_sign_apply_page.h"

#include "core/l10n/l10n.h"
#include "core/platform/platform_channels.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_apply_parts.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "features/sms_sign/sms_validators.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

// Builds the widgets without their changing state: summary texts, the send button's caption,
// visibility and error texts are all written by refreshConfirm(), which has to run before the step
// reads correctly.
QWidget* SmsSignApplyPage::confirmStep()
{
    auto* step = new QWidget;
    step->setObjectName(u"sms-sign-step-confirm"_s);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::card, this));
    column->addWidget(summaryCard());
    column->addWidget(codeCard());
    column->addWidget(termsStaleLine());
    column->addWidget(termsCheckLine());
    // Decided when the step is built; refreshConfirm() neither adds nor removes this link.
    if (flow_->contract().termsUrl)
        column->addWidget(termsOpenLine());
    return step;
}

QWidget* SmsSignApplyPage::summaryCard()
{
    auto* summary = new SectionCard(
        {.title = L10n::text(u"申请内容"_s, u"申請內容"_s, u"Application summary"_s), .dividers = true});
    summary->setObjectName(u"sms-sign-summary"_s);
    const QString titles[] = {L10n::text(u"签名名称"_s, u"簽名名稱"_s, u"Signature name"_s),
                              L10n::text(u"企业名称（与营业执照一致）"_s, u"企業名稱（與營業執照一致）"_s,
                                         u"Company name (as on the business license)"_s),
                              L10n::text(u"用途说明"_s, u"用途說明"_s, u"Purpose"_s)};
    // The index ties a title to its summary_ slot and object name, and refreshConfirm() fills the
    // slots in the same order: 0 signature, 1 company, 2 purpose. A fourth row needs a change in
    // both places and in the size of summary_.
    for (int i = 0; i < 3; ++i) {
        summary_[i] = UiText::label(QString(), UiText::kBody, {}, {.wrap = true, .plain = true}, this);
        summary_[i]->setObjectName(u"sms-sign-summary-"_s + QString::number(i));
        summary->addChild(SmsSignApplyParts::inRow(
            PageLayout::column(
                {UiText::label(titles[i], UiText::kSmall, {}, {.wrap = true, .plain = true}, this), summary_[i]},
                Gap::hair),
            this));
    }
    return summary;
}

// The phone code card: why no code can be asked yet or none is needed, the code with its send button, and
// where it was sent.
QWidget* SmsSignApplyPage::codeCard()
{
    auto* code = new SectionCard(
        {.title = L10n::text(u"管理员手机验证码"_s, u"管理員手機驗證碼"_s, u"Administrator phone code"_s)});
    code->setObjectName(u"sms-sign-code-card"_s);
    auto* box = new QWidget;
    auto* codeColumn = new QVBoxLayout(box);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(PageLayout::spacingOf(Gap::tight, this));
    codeMissing_ =
        UiText::label(L10n::text(u"请先上传齐全 6 项材料再获取验证码。"_s, u"請先上傳齊全 6 項材料再取得驗證碼。"_s,
                                 u"Upload all 6 materials before requesting a code."_s),
                      UiText::kSmall, u"sms-sign-code-missing"_s, {.wrap = true, .plain = true}, this);
    codeNotRequired_ = UiText::label(
        L10n::text(u"无需验证码：本公司已有可复用的已通过资质。"_s, u"無需驗證碼：本公司已有可複用的已通過資質。"_s,
                   u"No code needed: the company already has a reusable approved qualification."_s),
        UiText::kBody, {}, {.wrap = true, .plain = true}, this);
    codeNotRequired_->setObjectName(u"sms-sign-code-not-required"_s);
    codeRow_ = codeEntryRow();
    codeSent_ =
        UiText::label(L10n::text(u"验证码已发送至公司账号登记的手机号，10 分钟内有效。"_s,
                                 u"驗證碼已發送至公司帳號登記的手機號，10 分鐘內有效。"_s,
                                 u"A code was sent to the phone number registered on the company account. It is valid "
                                 u"for 10 minutes."_s),
                      UiText::kSmall, u"sms-sign-code-sent"_s, {.wrap = true, .plain = true}, this);
    // All four go into the column at once, and refreshConfirm() shows the ones that fit the
    // current state.
    codeColumn->addWidget(codeMissing_);
    codeColumn->addWidget(codeNotRequired_);
    codeColumn->addWidget(codeRow_);
    codeColumn->addWidget(codeSent_);
    code->addChild(SmsSignApplyParts::inRow(box, this));
    return code;
}

// Creates phoneCode_ and sendButton_, which codeValid() and refreshConfirm() use without a null
// check, so this has to run before either of them needs the widgets.
QWidget* SmsSignApplyPage::codeEntryRow()
{
    QPointer<SmsSignApplyPage> self = this;
    phoneCode_ = new AppTextField(
        {.hint = L10n::text(u"验证码（4 到 8 位数字）"_s, u"驗證碼（4 到 8 位數字）"_s, u"Code (4 to 8 digits)"_s),
         .keyboardType = KeyboardType::number,
         .textInputAction = InputAction::done,
         .semanticLabel =
             L10n::text(u"验证码（4 到 8 位数字）"_s, u"驗證碼（4 到 8 位數字）"_s, u"Code (4 to 8 digits)"_s)});
    phoneCode_->setObjectName(u"sms-sign-code-input"_s);
    if (QLineEdit* edit = phoneCode_->lineEdit()) {
        // Keeps anything but digits out while typing and allows 0 to 8 of them, so a partly typed
        // "12" is accepted here. The lower bound of 4 is left to codeValid().
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,8}"_s), edit));
        edit->setMaxLength(8);
    }
    // The text only affects the error line, which stays blank until showErrors_ is set, so earlier
    // keystrokes need no refresh.
    connect(phoneCode_, &AppTextField::textChanged, this, [self] {
        if (self && self->showErrors_)
            self->refreshConfirm();
    });
    // The caption is empty here because it depends on the cooldown; refreshConfirm() writes it.
    sendButton_ = SmsSignApplyParts::button(QString(), u"sms-sign-code-send"_s, false);
    connect(sendButton_, &QPushButton::clicked, this, [self] {
        // The click handler cannot await, so the coroutine is started detached. It may outlive the
        // page, hence the QPointer check instead of a plain this.
        launchDetached([self]() -> QCoro::Task<void> {
            if (self)
                co_await self->sendCode();
        });
    });
    auto* row = new QWidget;
    auto* codeLine = new QHBoxLayout(row);
    codeLine->setContentsMargins(0, 0, 0, 0);
    codeLine->setSpacing(PageLayout::spacingOf(Gap::item, this));
    codeLine->addWidget(phoneCode_, 1);
    codeLine->addWidget(sendButton_, 0, Qt::AlignTop);
    return row;
}

QWidget* SmsSignApplyPage::termsStaleLine()
{
    termsStale_ = UiText::label(
        L10n::text(u"代理授权条款已更新，请返回刷新后重新确认。"_s, u"代理授權條款已更新，請返回重新整理後重新確認。"_s,
                   u"The agency authorization terms were updated. Go back and refresh to confirm again."_s),
        UiText::Role{&TextTheme::bodySmall, UiText::Ink::error}, u"sms-sign-terms-stale"_s,
        {.wrap = true, .plain = true}, this);
    // refreshConfirm() hides this notice through the label's parent widget, so the label has to
    // stay a direct child of the line placed in the column.
    return new SmsSignApplyParts::LooseLine(termsStale_);
}

QWidget* SmsSignApplyPage::termsCheckLine()
{
    QPointer<SmsSignApplyPage> self = this;
    // Read once, when the step is built; refreshConfirm() updates the tick and the enabled state
    // but not the version in the caption.
    const QString v = flow_->contract().termsVersion;
    terms_ =
        new QCheckBox(L10n::text(u"我已阅读并同意代理授权条款（版本 %1）"_s, u"我已閱讀並同意代理授權條款（版本 %1）"_s,
                                 u"I have read and agree to the agency authorization terms (version %1)"_s)
                          .arg(v));
    terms_->setObjectName(u"sms-sign-terms-check"_s);
    // Each toggle goes through setTermsAccepted(), which may turn it down; the refresh that
    // follows then puts the tick back to the stored value.
    connect(terms_, &QCheckBox::toggled, this, [self](bool on) {
        if (self)
            self->setTermsAccepted(on);
    });
    return new SmsSignApplyParts::LooseLine(terms_);
}

QWidget* SmsSignApplyPage::termsOpenLine()
{
    QPointer<SmsSignApplyPage> self = this;
    auto* open = SmsSignApplyParts::textButton(L10n::text(u"查看条款"_s, u"查看條款"_s, u"View terms"_s),
                                               u"sms-sign-terms-open"_s);
    // Copied into the handler, so a click opens the address known when the link was built, even if
    // the contract changes later.
    const std::optional<QString> address = flow_->contract().termsUrl;
    connect(open, &QPushButton::clicked, this, [self, address] {
        if (self)
            self->openAddress(address);
    });
    return new SmsSignApplyParts::LooseLine(open, Qt::AlignLeft);
}

// With no code required the field is hidden, so its content must not block the step and the answer
// is true at once. Otherwise the trimmed text needs 4 to 8 digits: "0123" passes, "123" does not.
bool SmsSignApplyPage::codeValid() const
{
    if (flow_->phoneCodeNotRequired())
        return true;
    static const QRegularExpression digits(u"^[0-9]{4,8}$"_s);
    return digits.match(phoneCode_->text().trimmed()).hasMatch();
}

// The one place that copies the flow's and the page's state into this step's widgets. It changes
// no state itself, so it can be called again after any change, as the cooldown does every second.
void SmsSignApplyPage::refreshConfirm()
{
    // A null first label means the step has not been built. That label is set before the other
    // widgets, so no refresh may run while confirmStep() is still building.
    if (!summary_[0])
        return;
    const SmsSignForm& f = flow_->form();
    summary_[0]->setText(f.signName.trimmed());
    summary_[1]->setText(f.enterpriseName.trimmed());
    summary_[2]->setText(f.usageScene.trimmed());
    const bool all = flow_->allMaterialsRegistered();
    const bool notRequired = flow_->phoneCodeNotRequired();
    // With materials missing only the upload hint shows. With all registered, either the "no code
    // needed" line shows or the entry row does, and the row is joined by the "sent" line once the
    // status is SENT.
    codeMissing_->setVisible(!all);
    codeNotRequired_->setVisible(all && notRequired);
    codeRow_->setVisible(all && !notRequired);
    codeSent_->setVisible(all && !notRequired && flow_->phoneCodeStatus() == u"SENT");
    // At cooldown_ 42 the button reads "Resend in 42s" and is disabled. At 0 it offers a code
    // again, provided the page is not busy and all materials are registered.
    sendButton_->setText(cooldown_ == 0
                             ? L10n::text(u"获取验证码"_s, u"取得驗證碼"_s, u"Get code"_s)
                             : L10n::text(u"%1 秒后重发"_s, u"%1 秒後重發"_s, u"Resend in %1s"_s).arg(cooldown_));
    sendButton_->setEnabled(!busy_ && cooldown_ == 0 && all);
    // Passing an empty text also clears an error left from an earlier refresh.
    phoneCode_->setErrorText(showErrors_ && !codeValid()
                                 ? L10n::text(u"验证码应为 4 到 8 位数字"_s, u"驗證碼應為 4 到 8 位數字"_s,
                                              u"The code must be 4 to 8 digits"_s)
                                 : QString());
    const bool termsOk = flow_->contract().termsVersionAccepted();
    // Its line goes with it, so a hidden notice leaves no gap.
    termsStale_->parentWidget()->setVisible(!termsOk);
    terms_->setEnabled(termsOk);
    // setChecked() emits toggled when the tick changes, which would call setTermsAccepted() and
    // re-enter this method. The blocker lasts until the method returns.
    const QSignalBlocker blocker(terms_);
    terms_->setChecked(termsAccepted_);
}

// A tick counts only while the contract's terms version is accepted; otherwise false is stored and
// refreshConfirm() unticks the box. The value is stored first because both refreshes follow from
// it.
void SmsSignApplyPage::setTermsAccepted(bool on)
{
    termsAccepted_ = on && flow_->contract().termsVersionAccepted();
    refreshConfirm();
    refreshNavigation();
}

// Asks the flow for a code through run() and starts the cooldown only when the status is SENT. If
// run() reports failure, no cooldown starts and the button is not held back by it.
QCoro::Task<void> SmsSignApplyPage::sendCode()
{
    QPointer<SmsSignApplyPage> self = this;
    // Carries the result out of the request, since run() only returns a bool. Shared ownership
    // keeps the flag valid for both coroutines.
    auto sent = std::make_shared<bool>(false);
    std::function<QCoro::Task<void>()> request = [self, sent]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString status = co_await self->flow_->requestPhoneCode();
        *sent = status == u"SENT";
    };
    const bool ok = co_await run(request, std::nullopt);
    // The page may have been deleted during the await, so self is checked again before any member
    // is used.
    if (!ok || !self)
        co_return;
    if (*sent) {
        Hud::success(
            L10n::text(u"验证码已发送至公司账号登记的手机号，10 分钟内有效。"_s,
                       u"驗證碼已發送至公司帳號登記的手機號，10 分鐘內有效。"_s,
                       u"A code was sent to the phone number registered on the company account. It is valid for "
                       u"10 minutes."_s));
        self->startCooldown();
    } else {
        // The call succeeded without sending a code, so the page is redrawn from the flow's state
        // and no waiting time applies.
        self->refresh();
    }
}

void SmsSignApplyPage::startCooldown()
{
    // The timer is created and connected once and then reused; a second connection would make each
    // tick count down twice.
    if (!cooldownTimer_) {
        cooldownTimer_ = new QTimer(this);
        cooldownTimer_->setInterval(1000);
        connect(cooldownTimer_, &QTimer::timeout, this, &SmsSignApplyPage::cooldownTick);
    }
    cooldownTimer_->stop();
    // Set and drawn before the timer starts, so the button shows 60 at once instead of after the
    // first second. Sixty ticks then bring it to 0.
    cooldown_ = 60;
    refreshConfirm();
    cooldownTimer_->start();
}

void SmsSignApplyPage::cooldownTick()
{
    if (cooldown_ > 0)
        cooldown_ -= 1;
    // On the step from 1 to 0 the timer stops first, and the refresh below then gives the button
    // its normal caption back.
    if (cooldown_ <= 0 && cooldownTimer_)
        cooldownTimer_->stop();
    refreshConfirm();
}
