/*
 * Edits, saves or deletes one stored registration gift rule and the coupons it gives. The form
 * first shows the list row and stays locked until load has brought the stored rule with its
 * CouponList. Coupons reach the form in two ways, from the stored rule and from the picker, and
 * detailFromCoupon brings picked ones into the stored shape so that both are keyed by
 * CONPONBILLID. loaded_ holds back save and addCoupon until the rule is in, and saving_ and
 * deleting_ stop a repeated tap.
 */
#include "features/marketing/edit_reg_gift_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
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
#include "shared/widgets/coupon_cards.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;

// The identifier is taken from model_, because rule has already been moved from when billId_ is
// set. It stays empty if the row has no BILLID, and then load, save and remove all return at once.
EditRegGiftPage::EditRegGiftPage(RegGiftModel rule, QWidget* parent)
    : AppPage(parent), model_(std::move(rule)), billId_(AccountExpense::rawStr(model_, u"BILLID"_s))
{
    setObjectName(u"EditRegGiftPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kRegistrationGifts);
    QPointer<EditRegGiftPage> self = this;
    // The form is given its add action, a builder for the coupon cards and the key under which a
    // coupon's identifier is found. Builder and key belong together: both expect the coupon of a
    // stored rule, not one fresh from the picker.
    form_ = new MbRegGiftForm(
        u"editRegGift."_s,
        [self] {
            if (self)
                launchDetached([self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->addCoupon();
                });
        },
        [](const JsonMap& coupon) -> QWidget* { return GiftCouponCard::regGift(RegGiftDetailModel(coupon)); },
        u"CONPONBILLID"_s);
    // The coupons are passed apart from the rule, as a list of maps read from its raw CouponList.
    form_->fill(model_, J::mapList(model_.raw(u"CouponList"_s)));
    // The row holds no gift lines: nothing is typed over, nor saved, before the rule is in.
    form_->setEditable(false);
    bar_ = BottomButtonBar::pair([this] { return remove(); }, [this] { return save(); });
    bar_->setObjectName(u"editRegGift.actions"_s);
    // Remove depends on the identifier alone, while save stays off until load succeeds.
    bar_->setButtonEnabled(0, billId_.has_value());
    bar_->setButtonEnabled(1, false);
    NavScaffoldOptions o;
    o.title = L10n::text(u"编辑注册好礼"_s, u"編輯註冊好禮"_s, u"Edit registration gift"_s);
    auto* body = PageBody::scrolling(column({form_}, Gap::section, Inset::page), 1080);
    body->setObjectName(u"editRegGift.scrollView"_s);
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
    launchDetached([self]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

QCoro::Task<void> EditRegGiftPage::load()
{
    // Without an identifier the server would answer with some other rule, or none.
    if (!billId_)
        co_return;
    QPointer<EditRegGiftPage> self = this;
    try {
        QCoro::Task<RegGiftModel> loading = MarketingRequests::regGift(*billId_);
        const RegGiftModel rule = co_await std::move(loading);
        if (!self)
            co_return;
        // The steps run in this order so that the form holds the stored rule before the user can
        // type, and save opens last.
        self->model_ = rule;
        self->form_->fill(rule, J::mapList(rule.raw(u"CouponList"_s)));
        self->form_->setEditable(true);
        self->loaded_ = true;
        self->bar_->setButtonEnabled(1, !self->saving_);
    } catch (...) {
        // The form stays locked after a failed load, so the incomplete row cannot be saved over
        // the stored rule.
        if (self)
            Hud::error(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

// Copies five fields under their own names and moves BILLID to CONPONBILLID; other fields of the
// coupon are left behind. A coupon with BILLID 7 and MONEY 10 becomes one with CONPONBILLID 7 and
// MONEY 10.
RegGiftDetailModel EditRegGiftPage::detailFromCoupon(const CouponModel& coupon)
{
    JsonMap m;
    m.insert(u"BEGINDATE"_s, coupon.raw(u"BEGINDATE"_s));
    m.insert(u"ENDDATE"_s, coupon.raw(u"ENDDATE"_s));
    m.insert(u"CONPONBILLID"_s, coupon.raw(u"BILLID"_s));
    m.insert(u"LIMITMONEY"_s, coupon.raw(u"LIMITMONEY"_s));
    m.insert(u"MONEY"_s, coupon.raw(u"MONEY"_s));
    m.insert(u"REMARK"_s, coupon.raw(u"REMARK"_s));
    return RegGiftDetailModel(m);
}

QCoro::Task<void> EditRegGiftPage::addCoupon()
{
    QPointer<EditRegGiftPage> self = this;
    QCoro::Task<std::optional<JsonMap>> picking = mbPickCoupon(this);
    const std::optional<JsonMap> coupon = co_await std::move(picking);
    // A picked coupon is converted first, because the form looks for CONPONBILLID and would not
    // find the picker's BILLID. It is dropped if the page has closed or the rule is not loaded
    // yet.
    if (self && coupon && self->loaded_)
        self->form_->addCoupon(detailFromCoupon(CouponModel(*coupon)).values());
}

QCoro::Task<void> EditRegGiftPage::save()
{
    // Without an identifier or before loading there is no stored rule to write to, and a save
    // already running is not started twice.
    if (saving_ || !loaded_ || !billId_)
        co_return;
    // An edit still open in a field is ended first, so the check sees the last text typed.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (const std::optional<MbCheckError> failed = form_->check()) {
        // The title now in the form goes into the text too, since the wording of a failed check
        // may need it.
        const QString shown = mbRegGiftCheckText(*failed, form_->text(MbGiftFormBase::Field::title));
        form_->showValidationError(*failed, shown);
        failed->toast ? Hud::toast(shown) : Hud::message(shown);
        co_return;
    }
    const JsonMap params = MarketingRequests::regGiftParams(form_->value(billId_));
    QPointer<EditRegGiftPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kSaveRegGiftCode,
        .params = params,
        .purview = PermissionCodes::kRegistrationGifts,
        .busy =
            [this](bool on) {
                // Only the save button follows this write; the remove button keeps its state.
                saving_ = on;
                bar_->setButtonEnabled(1, !on);
            },
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Registration gift saved"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

QCoro::Task<void> EditRegGiftPage::remove()
{
    if (deleting_ || !billId_)
        co_return;
    QPointer<EditRegGiftPage> self = this;
    // The request is built in full before the question is put to the user, so a yes needs nothing
    // more from the page.
    RecordWrite::Request write{
        .code = MarketingRequests::kDeleteRegGiftCode,
        .params = MarketingRequests::giftBillParams(*billId_),
        .purview = PermissionCodes::kRegistrationGifts,
        .busy = RecordWrite::busyOn(deleting_, bar_),
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Registration gift deleted"_s),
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
