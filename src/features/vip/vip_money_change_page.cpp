// The balance adjustment: the preview follows the committed amount, the request the typed one.

#include "features/vip/vip_money_change_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/wide_actions_frame.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include "features/account/account_figures.h"
#include "features/account/account_negative_button.h"
#include "features/account/account_requests.h"
#include "features/account/account_submit.h"

#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// The wording covers both an empty field and a zero, since confirm() refuses them with one
// message.
QString moneyZeroText()
{
    return L10n::text(u"调整余额不能为空或为零"_s, u"調整餘額不能為空或為零"_s, u"Enter a non-zero amount"_s);
}
} // namespace

// The base takes the member first; setupContent() then reads it back through member_ to fill the
// balance rows, so it has to run in this body and not earlier.
VipMoneyChanagePage::VipMoneyChanagePage(VipInfoModel member, QWidget* parent)
    : VipAccountChanagePage(std::move(member), u"vipMoney"_s, parent)
{
    setObjectName(u"VipMoneyChanagePage"_s);
    setupContent();
}

void VipMoneyChanagePage::setupContent()
{
    const QString heading = L10n::text(u"调整余额"_s, u"調整餘額"_s, u"Balance adjustment"_s);
    auto* current = new FormTextRow(L10n::text(u"当前余额"_s, u"當前餘額"_s, u"Current balance"_s),
                                    vipbF2(member_.raw(u"MONEY"_s)), FormTextStyles::amount());
    current->setObjectName(u"vipMoneyCurrent"_s);

    // Built before the amount row because that row takes it as its trailing widget.
    negative_ = new VipbNegativeButton([this] { negate(); });
    // Typing does not touch the preview. The change handler only clears an error, and the balance
    // below waits for commit(), so a half-typed amount such as "-" or "1" is never previewed.
    auto* amountRow =
        new FormInputRow(heading,
                         {.hint = L10n::text(u"请输入调整余额"_s, u"請輸入調整餘額"_s, u"Enter an amount"_s),
                          .keyboardType = KeyboardType::decimal,
                          .inputFormat = InputFormats::money,
                          .onChanged =
                              [this](const QString&) {
                                  // Typing only takes a shown error away.
                                  if (!amount_->errorLabel()->isHidden())
                                      amount_->setErrorText({});
                              },
                          .textAlign = Qt::AlignRight,
                          .prefixText = u"¥"_s,
                          .trailing = negative_,
                          // Signed: the Negative button writes a minus, and one typed is kept as shown.
                          .numberRule = NumberRule{9, 2, true}});
    amount_ = amountRow->field();
    amount_->setObjectName(u"vipMoneyAmount"_s);
    amount_->lineEdit()->setAccessibleName(heading);
    // Leaving the field and pressing Enter are the two ways a typed amount reaches the preview;
    // negate() is the third caller of commit().
    commitOnFocusOut(amount_->lineEdit(), [this] { commit(); });
    connect(amount_->lineEdit(), &QLineEdit::returnPressed, this, [this] { commit(); });

    // committed_ is still empty here, so the first preview is worked out from the stored balance
    // and no amount.
    after_ = new FormTextRow(L10n::text(u"调后余额"_s, u"調整後餘額"_s, u"Balance after adjustment"_s),
                             vipbAfterMoney(member_.raw(u"MONEY"_s), committed_), FormTextStyles::amount());
    after_->setObjectName(u"vipMoneyAfter"_s);

    auto* title = new GradientSectionHeader(L10n::text(u"余额调整"_s, u"餘額調整"_s, u"Adjust balance"_s));
    auto* section = new FormSection({current, amountRow, after_, remarkAreaRow(), smsRow()}, false, title);

    // The button's action may run when the page is already gone. It then hands back a coroutine
    // that ends at once, so the caller still gets a task to await.
    QPointer<VipMoneyChanagePage> self(this);
    actions_ = new AdaptiveActions({.label = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), .action = [self] {
                                        return self ? self->confirm() : []() -> QCoro::Task<void> { co_return; }();
                                    }});
    actions_->primaryButton()->setObjectName(u"vipMoneyConfirm"_s);
    auto* frame = new WideActionsFrame(actions_, AppTheme::of(this).components.bodyWidth);

    install(L10n::text(u"余额调整"_s, u"餘額調整"_s, u"Adjust balance"_s),
            PageLayout::column({section, PageLayout::stretch()}), frame);
}

// Each preview starts again from the member's stored MONEY, not from the last preview. Committing
// 20 and then 30 previews an adjustment of 30, not 50.
void VipMoneyChanagePage::commit()
{
    committed_ = amount_->text();
    after_->setValue(vipbAfterMoney(member_.raw(u"MONEY"_s), committed_));
}

// Rewriting the text is neither a focus loss nor Enter, so the commit is made here; otherwise the
// preview would keep the old sign.
void VipMoneyChanagePage::negate()
{
    amount_->setText(vipbNegateText(amount_->text()));
    commit();
}

void VipMoneyChanagePage::setSaving(bool on)
{
    VipAccountChanagePage::setSaving(on);
    // The classic button stays live and the flag turns presses away; the modern one greys out.
    const bool classic = isClassicUi(AppTheme::of(this));
    // In the classic look this is true whatever the flag says; in the modern one it is the
    // opposite of the flag.
    actions_->primaryButton()->setEnabled(classic || !on);
    // Disabled in both looks, since a press would rewrite the amount and the preview while a
    // request is on its way.
    negative_->setEnabled(!on);
}

// Reads the field itself and not committed_, so an amount that was typed but never committed is
// still the one sent.
QCoro::Task<void> VipMoneyChanagePage::confirm()
{
    // In the classic look the button can still be pressed while saving, and this check is what
    // stops a second request.
    if (saving())
        co_return;
    const double amount = J::dbl(Json(amount_->text()));
    // Only zero is refused. The sign is kept, so -20 goes on to the request as an amount taken
    // off.
    if (amount == 0) {
        refuse(amount_, amount_, moneyZeroText());
        co_return;
    }
    const JsonMap params = AccountRequests::moneyChangeParams(member_, amount, change());
    amount_->setErrorText({});
    QCoro::Task<void> sending = submit(AccountRequests::kMoneyChangeCode, params,
                                       L10n::text(u"调整成功"_s, u"調整成功"_s, u"Balance adjusted"_s));
    co_await std::move(sending);
}
