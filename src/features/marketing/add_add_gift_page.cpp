#include "features/marketing/add_add_gift_page.h"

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

#include <QApplication>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PageLayout;

AddAddGiftPage::AddAddGiftPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddAddGiftPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kRechargeGifts);
    QPointer<AddAddGiftPage> self = this;
    form_ = new MbAddGiftForm(u"addAddGift."_s, [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->addGoods();
            });
    });
    form_->startAt(clock ? clock() : QDateTime::currentDateTime());
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定发布"_s, u"確定發布"_s, u"Publish"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"addAddGift.publish"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加充值好礼"_s, u"新增充值好禮"_s, u"Add recharge gift"_s);
    auto* body = PageBody::scrolling(column({form_}, Gap::section, Inset::page), 1080);
    body->setObjectName(u"addAddGift.scrollView"_s);
    o.body = body;
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> AddAddGiftPage::addGoods()
{
    QPointer<AddAddGiftPage> self = this;
    QCoro::Task<std::optional<JsonMap>> picking = mbPickService(this);
    const std::optional<JsonMap> item = co_await std::move(picking);
    if (self && item)
        self->form_->addGoods(*item);
}

QCoro::Task<void> AddAddGiftPage::save()
{
    if (saving_)
        co_return;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (const std::optional<MbCheckError> failed = form_->check()) {
        const QString shown = mbAddGiftCheckText(failed->message);
        form_->showValidationError(*failed, shown);
        failed->toast ? Hud::toast(shown) : Hud::message(shown);
        co_return;
    }
    const JsonMap params = MarketingRequests::addGiftParams(form_->value(QString()));
    QPointer<AddAddGiftPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kSaveAddGiftCode,
        .params = params,
        .purview = PermissionCodes::kRechargeGifts,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"发布成功"_s, u"發布成功"_s, u"Published successfully"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(
                errorText(std::current_exception(), L10n::text(u"操作失败"_s, u"操作失敗"_s, u"Operation failed"_s)));
    }
}
