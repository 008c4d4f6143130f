/*
 * Edits, saves or deletes one stored recharge gift rule. The page opens with the values of the
 * list row in a locked form; load then fetches the full rule, refills the form and unlocks it.
 * loaded_ marks that moment: before it, save returns at once and a picked item is dropped, while
 * remove needs just the identifier. saving_ and deleting_ keep a second tap from starting the same
 * write again. Code that goes on after an await tests a QPointer first, since the page may have
 * closed meanwhile.
 */
#include "features/marketing/edit_add_gift_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/dialogs.h"
#include "core/ui/form/record_write.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/account/account_expense.h"
#include "features/marketing/widgets/mb_gift_forms.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;

// rule is moved into model_, so the identifier is read from model_ and not from the emptied
// parameter.
EditAddGiftPage::EditAddGiftPage(AddGiftModel rule, QWidget* parent)
    : AppPage(parent), model_(std::move(rule)), billId_(AccountExpense::rawStr(model_, u"BILLID"_s))
{
    setObjectName(u"EditAddGiftPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kRechargeGifts);
    QPointer<EditAddGiftPage> self = this;
    form_ = new MbAddGiftForm(u"editAddGift."_s, [self] {
        // self is tested here and again inside the coroutine, so the code does not depend on when
        // launchDetached starts it.
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->addGoods();
            });
    });
    form_->fill(model_);
    // The row holds no gift lines: nothing is typed over, nor saved, before the rule is in.
    form_->setEditable(false);
    bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
    bar_->setObjectName(u"editAddGift.actions"_s);
    // Button 0 is remove and button 1 is save, in the order given to pair. Removing needs the
    // identifier alone and is open at once; saving waits for load.
    bar_->setButtonEnabled(0, billId_.has_value());
    bar_->setButtonEnabled(1, false);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑充值好礼"_s, u"編輯充值好禮"_s, u"Edit recharge gift"_s);
    auto* body = PageBody::scrolling(column({form_}, Gap::section, Inset::page), 1080);
    body->setObjectName(u"editAddGift.scrollView"_s);
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

QCoro::Task<void> EditAddGiftPage::load()
{
    // Without an identifier the server would answer with some other rule, or none.
    if (!billId_)
        co_return;
    QPointer<EditAddGiftPage> self = this;
    try {
        QCoro::Task<AddGiftModel> loading = VipRechargeRequests::giftRule(*billId_);
        const AddGiftModel rule = co_await std::move(loading);
        if (!self)
            co_return;
        // The form is filled before it is unlocked, so nothing the user types can be overwritten
        // by the arriving rule.
        self->model_ = rule;
        self->form_->fill(rule);
        self->form_->setEditable(true);
        self->loaded_ = true;
        self->bar_->setButtonEnabled(1, !self->saving_);
    } catch (...) {
        // After a failure loaded_ stays false: the form remains locked and save stays off, but the
        // rule can still be deleted.
        if (self)
            Hud::error(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

QCoro::Task<void> EditAddGiftPage::addGoods()
{
    QPointer<EditAddGiftPage> self = this;
    QCoro::Task<std::optional<JsonMap>> picking = mbPickService(this);
    const std::optional<JsonMap> item = co_await std::move(picking);
    // The result is empty when nothing was picked. An item picked before the rule is in is dropped
    // too, as load refills the form.
    if (self && item && self->loaded_)
        self->form_->addGoods(*item);
}

QCoro::Task<void> EditAddGiftPage::save()
{
    if (saving_ || !loaded_ || !billId_)
        co_return;
    // Taking the focus away lets the field being typed in finish its edit before check and value
    // read the form.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (const std::optional<MbCheckError> failed = form_->check()) {
        const QString shown = mbAddGiftCheckText(failed->message);
        form_->showValidationError(*failed, shown);
        // The check itself decides through its toast flag how the text is shown; the same text
        // also marks the field.
        failed->toast ? Hud::toast(shown) : Hud::message(shown);
        co_return;
    }
    const JsonMap params = MarketingRequests::addGiftParams(form_->value(billId_));
    QPointer<EditAddGiftPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kSaveAddGiftCode,
        .params = params,
        .purview = PermissionCodes::kRechargeGifts,
        .busy =
            [this](bool on) {
                // The flag and the save button change together, and the button comes back on when
                // the write ends.
                saving_ = on;
                bar_->setButtonEnabled(1, !on);
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

QCoro::Task<void> EditAddGiftPage::remove()
{
    // loaded_ is not asked for here: a rule whose details failed to load can still be removed.
    if (deleting_ || !billId_)
        co_return;
    QPointer<EditAddGiftPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kDeleteAddGiftCode,
        .params = MarketingRequests::giftBillParams(*billId_),
        .purview = PermissionCodes::kRechargeGifts,
        .busy = RecordWrite::busyOn(deleting_, bar_),
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    try {
        const QString question =
            L10n::text(u"您是否要删除?"_s, u"您是否要刪除?"_s, u"Are you sure you want to delete?"_s);
        co_await RecordWrite::removeAsked(this, question, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}
