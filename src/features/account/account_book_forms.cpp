/*
 * Builds two pages that write to the account book: one records an opening amount for a funding
 * account, the other moves an amount between two accounts. Rows open a shared account picker in a
 * detached coroutine, which stores the chosen ID in the page and shows the name in the row. Saving
 * runs a check on the stored IDs first; a problem is shown on the field concerned and nothing is
 * sent, otherwise the parameters go to RecordWrite::submit. The saving flag, switched through the
 * request's busy callback, turns away a second save while one is under way.
 */
#include "features/account/account_book_forms.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/known_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/amount_row.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/account/account_requests.h"
#include "features/pickers/choose_pay_type_page.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The checks answer in simplified Chinese; the page shows the current language's text.
QString localised(const QString& message)
{
    // Each entry lists the simplified, traditional and English text, in the argument order of
    // L10n::text. The two "select" entries repeat wording that MoveAccountPage::save compares with
    // as well, so a changed message has to change in both places.
    static const QList<QStringList> known = {
        {u"资金账户不能为空"_s, u"資金帳戶不能為空"_s, u"Funding account is required."_s},
        {u"请选择转出账户"_s, u"請選擇轉出帳戶"_s, u"Select an account to transfer from"_s},
        {u"请选择转入账户"_s, u"請選擇轉入帳戶"_s, u"Select an account to transfer to"_s},
        {u"转账金额不能为零"_s, u"轉帳金額不能為零"_s, u"Transfer amount cannot be zero."_s},
    };
    return l10nKnownText(known, message);
}

// Gives none when the page's result does not convert to a PayTypeModel. Both callers take that as
// no choice and leave the row and the stored ID as they were.
QCoro::Task<std::optional<PayTypeModel>> pickAccount(QWidget* context)
{
    auto* page = new ChoosePayTypePage(AccountBook::hiddenPayTypes());
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, context);
    const PageResultValue result = co_await std::move(shown);
    if (!result.canConvert<PayTypeModel>())
        co_return std::nullopt;
    co_return result.value<PayTypeModel>();
}

// After the next frame, when the page is still shown: bring the field into view, then focus it.
void revealLater(QWidget* page, QWidget* field)
{
    QPointer<QWidget> guard = page;
    QPointer<QWidget> target = field;
    // With the page as context, the call is dropped once the page is destroyed. The guarded
    // pointers also cover a field deleted on its own, and the visibility test keeps a hidden page
    // from taking the focus.
    QTimer::singleShot(0, page, [guard, target] {
        if (!guard || !target || !guard->isVisible())
            return;
        PageBody::reveal(target);
        target->setFocus(Qt::OtherFocusReason);
    });
}

// An event filter that makes Return, Enter and Space act like a tap on the widget it is installed
// on. Other keys and events pass through to that widget.
class KeyTap : public QObject
{
public:
    KeyTap(QObject* parent, std::function<void()> onTap) : QObject(parent), onTap_(std::move(onTap)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                onTap_();
                // Returning true ends the key press here, so the row does not handle the same key
                // a second time.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// Handed to ChoosePayTypePage by pickAccount. The names stay in simplified Chinese whatever the
// page's language, as they do not go through L10n.
QStringList AccountBook::hiddenPayTypes()
{
    return {u"余额支付"_s, u"欠款"_s, u"扫码支付"_s};
}

void AccountBook::makeKeyboardRow(FormSelectRow* row, std::function<void()> onTap)
{
    // Key presses reach only a focused widget, so the row must accept focus, by Tab or click, for
    // the filter below to see any. The filter is the row's child and is deleted with it.
    row->setFocusPolicy(Qt::StrongFocus);
    row->installEventFilter(new KeyTap(row, std::move(onTap)));
}

// ---- FirstAccountPage ---------------------------------------------------------------------------

FirstAccountPage::FirstAccountPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"FirstAccountPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kAccounts);
    setupContent();
}

void FirstAccountPage::setupContent()
{
    QPointer<FirstAccountPage> self = this;
    // The same callable serves the row's tap and its key filter. It holds a guarded pointer, so a
    // call after the page is gone starts nothing.
    const auto choose = [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->chooseAccount();
            });
    };
    account_ = new FormSelectRow(
        L10n::text(u"资金账户"_s, u"資金帳戶"_s, u"Funding account"_s), QString(),
        {.placeholder = L10n::text(u"请选择资金账户"_s, u"請選擇資金帳戶"_s, u"Select a funding account"_s),
         .onTap = choose,
         .required = true});
    account_->setObjectName(u"first-account-account"_s);
    AccountBook::makeKeyboardRow(account_, choose);
    auto* amountRow =
        new FormInputRow(L10n::text(u"期初金额"_s, u"期初金額"_s, u"Opening amount"_s),
                         {.hint = L10n::text(u"请输入期初金额"_s, u"請輸入期初金額"_s, u"Enter the opening amount"_s),
                          .keyboardType = KeyboardType::number,
                          .inputFormat = InputFormats::decimal});
    amountRow->setObjectName(u"first-account-amount"_s);
    // Kept so that save can read the typed text at the moment of submission.
    amount_ = amountRow->field();

    auto* card = new SectionCard({});
    card->addChild(account_);
    card->addChild(amountRow);
    auto* content = PageLayout::column({card, PageLayout::stretch()});

    bar_ = BottomButtonBar::single(
        CommonTexts::save(), [this] { return save(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"first-account-save"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"期初调整"_s, u"期初調整"_s, u"Opening balance adjustment"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, true);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

// Waits for the picker, then stores the choice. The page can be destroyed while the picker is
// open, so the guarded pointer is tested before any member is touched.
QCoro::Task<void> FirstAccountPage::chooseAccount()
{
    QPointer<FirstAccountPage> self = this;
    QCoro::Task<std::optional<PayTypeModel>> picking = pickAccount(this);
    const std::optional<PayTypeModel> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    // The ID is what save checks and sends; the name is only shown in the row.
    accountId_ = chosen->str(u"ID"_s);
    account_->setValue(chosen->NAME());
    // Removes the error a refused save may have left on the row, now that an account is chosen.
    account_->setErrorText(QString());
}

// Refuses while a write is running, then checks the account, and only then builds and submits the
// request.
QCoro::Task<void> FirstAccountPage::save()
{
    if (saving_)
        co_return;
    // The check sees only the account ID, so the amount goes on to firstMoneyParams as typed,
    // empty text included.
    if (const auto problem = AccountRequests::firstMoneyCheck(accountId_)) {
        const QString text = localised(*problem);
        account_->setErrorText(text);
        account_->setFocus(Qt::OtherFocusReason);
        // Focus is set at once and again from the event loop, where the row is also scrolled into
        // view with its error text already in place.
        revealLater(this, account_);
        Hud::toast(text);
        co_return;
    }
    const JsonMap params =
        AccountRequests::firstMoneyParams(amount_->text(), accountId_, AccountRequests::loginShopId());
    // Saving stays set on success: the page is on its way out.
    RecordWrite::Request write{
        .code = AccountRequests::kFirstMoneyCode,
        .params = params,
        .purview = PermissionCodes::kAccounts,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"设置成功"_s, u"設定成功"_s, u"Set successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}

// ---- MoveAccountPage ----------------------------------------------------------------------------

MoveAccountPage::MoveAccountPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"MoveAccountPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kAccounts);
    setupContent();
}

void MoveAccountPage::setupContent()
{
    QPointer<MoveAccountPage> self = this;
    // Makes the tap handler for one side: true for the account paid from, false for the one paid
    // into. The returned lambda copies its captures because it outlives this function's locals.
    const auto chooser = [self](bool out) {
        return [self, out] {
            if (self)
                launchDetached([self, out]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->chooseAccount(out);
                });
        };
    };
    out_ = new FormSelectRow(L10n::text(u"转出账户"_s, u"轉出帳戶"_s, u"From account"_s), QString(),
                             {.placeholder = L10n::text(u"请选择转出资金账户"_s, u"請選擇轉出資金帳戶"_s,
                                                        u"Select the account to transfer from"_s),
                              .onTap = chooser(true),
                              .required = true});
    out_->setObjectName(u"move-account-out"_s);
    AccountBook::makeKeyboardRow(out_, chooser(true));
    in_ = new FormSelectRow(L10n::text(u"转入账户"_s, u"轉入帳戶"_s, u"To account"_s), QString(),
                            {.placeholder = L10n::text(u"请选择转入资金账户"_s, u"請選擇轉入資金帳戶"_s,
                                                       u"Select the account to transfer to"_s),
                             .onTap = chooser(false),
                             .required = true});
    in_->setObjectName(u"move-account-in"_s);
    AccountBook::makeKeyboardRow(in_, chooser(false));
    // Any number of decimals: the amount is sent as the real number typed.
    auto* amountRow = amountInputRow(
        L10n::text(u"转账金额"_s, u"轉帳金額"_s, u"Transfer amount"_s),
        L10n::text(u"请输入转账金额"_s, u"請輸入轉帳金額"_s, u"Enter the transfer amount"_s), NumberInput::real());
    amountRow->setObjectName(u"move-account-amount"_s);
    amount_ = amountRow->field();

    auto* card = new SectionCard({});
    card->addChild(out_);
    card->addChild(in_);
    card->addChild(amountRow);
    auto* content = PageLayout::column({card, PageLayout::stretch()});

    auto* actions =
        new AdaptiveActions({.label = CommonTexts::save(), .action = [this] { return save(); }, .prominent = true});
    // setSaving finds the bar by this name, so the two strings must stay equal.
    actions->setObjectName(u"move-account-save"_s);
    saveButton_ = actions->primaryButton();
    NavScaffoldOptions o;
    o.title = L10n::text(u"资金互转"_s, u"資金互轉"_s, u"Funds transfer"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, true);
    o.bottomBar = actions;
    NavScaffold::mount(this, o);
}

// Passed to RecordWrite as the busy callback. The flag changes even when no bar or button is
// found, so save still refuses a second run in that case.
void MoveAccountPage::setSaving(bool on)
{
    saving_ = on;
    if (auto* bar = findChild<AdaptiveActions*>(u"move-account-save"_s))
        if (QPushButton* b = bar->primaryButton())
            b->setEnabled(!on);
}

// The side is fixed when the row is tapped and kept across the wait, so the result lands in the
// matching ID and row. As on the other page, the guarded pointer is tested after the wait, and a
// cancelled pick changes nothing.
QCoro::Task<void> MoveAccountPage::chooseAccount(bool out)
{
    QPointer<MoveAccountPage> self = this;
    QCoro::Task<std::optional<PayTypeModel>> picking = pickAccount(this);
    const std::optional<PayTypeModel> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    (out ? outId_ : inId_) = chosen->str(u"ID"_s);
    FormSelectRow* row = out ? out_ : in_;
    row->setValue(chosen->NAME());
    row->setErrorText(QString());
}

QCoro::Task<void> MoveAccountPage::save()
{
    if (saving_)
        co_return;
    // Read once, so the check and the request work on the same text.
    const QString amount = amount_->text();
    if (const auto problem = AccountRequests::moveMoneyCheck(inId_, amount, outId_)) {
        const QString text = localised(*problem);
        QWidget* field = nullptr;
        // The comparison uses the check's own simplified text, not the translated one, so it works
        // in every language. In English, for this message, the row shows "Select an account to
        // transfer from" while the branch is still chosen by the Chinese wording.
        if (*problem == u"请选择转出账户"_s) {
            out_->setErrorText(text);
            field = out_;
        } else if (*problem == u"请选择转入账户"_s) {
            in_->setErrorText(text);
            field = in_;
        } else {
            // Any message other than the two account ones, such as the one for a zero amount, is
            // shown on the amount field.
            amount_->setErrorText(text);
            // The error belongs to the field, but focus goes to its inner editor, where typing
            // takes place.
            field = amount_->editor();
        }
        field->setFocus(Qt::OtherFocusReason);
        revealLater(this, field);
        Hud::toast(text);
        co_return;
    }
    // Reached only when the check found no problem. The argument order is into, amount, out of, as
    // in the check above; both IDs are passed side by side with the amount, so a swap would
    // reverse the transfer.
    const JsonMap params = AccountRequests::moveMoneyParams(inId_, amount, outId_, AccountRequests::loginShopId());
    RecordWrite::Request write{
        .code = AccountRequests::kMoveMoneyCode,
        .params = params,
        .purview = PermissionCodes::kAccounts,
        .busy = [this](bool on) { setSaving(on); },
        .doneText = L10n::text(u"转账成功"_s, u"轉帳成功"_s, u"Transfer successful"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
