/*
 * Collects a new registration gift rule in a form and sends it as one guarded write. Coupons come
 * in through addCoupon(), which waits for the picker and hands its result to the form; save()
 * checks the form, turns its value into request parameters and submits them. Both coroutines can
 * outlive the page, so they hold a QPointer and test it before touching the page after an await.
 */
#include "features/marketing/add_reg_gift_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/form/record_write.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/marketing/widgets/mb_gift_forms.h"
#include "shared/widgets/coupon_cards.h"

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;

AddRegGiftPage::AddRegGiftPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddRegGiftPage"_s);
    // The same permission code goes with the write in save().
    RecordWrite::guardOpen(this, PermissionCodes::kRegistrationGifts);
    QPointer<AddRegGiftPage> self = this;
    form_ = new MbRegGiftForm(
        u"addRegGift."_s,
        [self] {
            // Tested at the tap and again when the task body runs, as the page may be gone at
            // either point.
            if (self)
                launchDetached([self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->addCoupon();
                });
        },
        [](const JsonMap& coupon) -> QWidget* { return GiftCouponCard::coupon(CouponModel(coupon)); }, u"BILLID"_s);
    // The period starts from the clock function when one is set, otherwise from the current time.
    form_->startAt(clock ? clock() : QDateTime::currentDateTime());
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定发布"_s, u"確定發布"_s, u"Publish"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"addRegGift.publish"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加注册好礼"_s, u"新增註冊好禮"_s, u"Add registration gift"_s);
    auto* body = PageBody::scrolling(column({form_}, Gap::section, Inset::page), 1080);
    body->setObjectName(u"addRegGift.scrollView"_s);
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> AddRegGiftPage::addCoupon()
{
    QPointer<AddRegGiftPage> self = this;
    QCoro::Task<std::optional<JsonMap>> picking = mbPickCoupon(this);
    const std::optional<JsonMap> coupon = co_await std::move(picking);
    // Without a picked coupon the form stays as it was.
    if (self && coupon)
        self->form_->addCoupon(*coupon);
}

QCoro::Task<void> AddRegGiftPage::save()
{
    // Drops a second press while a write is running; saving_ is handed to busyOn() below.
    if (saving_)
        co_return;
    // Taking the focus away lets handlers tied to losing it, such as editingFinished of a
    // QLineEdit, run before the form is checked and read. A focused widget outside this page is
    // left alone.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The first failed check ends the save before anything is sent. It is marked in the form and
    // also shown, as a toast or as a message depending on the error.
    if (const std::optional<MbCheckError> failed = form_->check()) {
        const QString shown = mbRegGiftCheckText(*failed, form_->text(MbGiftFormBase::Field::title));
        form_->showValidationError(*failed, shown);
        failed->toast ? Hud::toast(shown) : Hud::message(shown);
        co_return;
    }
    const JsonMap params = MarketingRequests::regGiftParams(form_->value(QString()));
    QPointer<AddRegGiftPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kSaveRegGiftCode,
        .params = params,
        .purview = PermissionCodes::kRegistrationGifts,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"发布成功"_s, u"發布成功"_s, u"Published successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        // The failure is shown only while the page still exists.
        if (self)
            Hud::message(
                errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"Operation failed"_s)));
    }
}
