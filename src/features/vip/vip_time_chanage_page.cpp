// The time-card adjustment: a new end date for one service, on the page's own copy of the card.

#include "features/vip/vip_time_chanage_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/date_pickers.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/switches.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/account/account_submit.h"
#include "features/account/vipb_choose_service.h"
#include "features/goods/choose_goods_page.h"
#include "features/vip/vip_requests.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Gives empty text without a date, which leaves the row blank. The language is read on each call,
// so a later redraw formats in the language then in use.
QString shown(const std::optional<QDateTime>& date)
{
    return date ? Fmt::displayDate(*date, L10n::current()) : QString();
}
} // namespace

VipTimeChanagePage::VipTimeChanagePage(VipInfoModel member, std::optional<VipInfoServiceModel> card, QWidget* parent)
    : AppPage(parent), member_(std::move(member))
{
    setObjectName(u"VipTimeChanagePage"_s);
    // The deep copy keeps changes made on this page out of the caller's card. Without a card the
    // record is empty and has no GOODSID, which is how redraw and confirm tell that no service is
    // chosen yet.
    service_ = card ? VipInfoServiceModel(card->values().deepCopy()) : VipInfoServiceModel();
    // The new date starts as the card's present end date, so both date rows show the same day at
    // first. Without a card it stays unset and confirm asks for one.
    if (card)
        date_ = vipbCardDate(service_.INVALIDDATE_DATE());
    // Must come before redraw, which writes to the rows created here without testing their
    // pointers.
    setupContent();
    redraw();
}

void VipTimeChanagePage::setupContent()
{
    item_ = new FormSelectRow(L10n::text(u"调整项目"_s, u"調整項目"_s, u"Item to adjust"_s), {},
                              {.placeholder = L10n::text(u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Select a service item"_s),
                               .onTap = [this] { chooseItem(); }});
    item_->setObjectName(u"vipTimeItem"_s);
    // Lets the row be reached by Tab as well as by click; fail() also moves the focus here.
    item_->setFocusPolicy(Qt::StrongFocus);
    end_ = new FormTextRow(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), {});
    end_->setObjectName(u"vipTimeEnd"_s);
    dateRow_ = new FormSelectRow(L10n::text(u"调整日期"_s, u"調整日期"_s, u"Adjustment date"_s), {},
                                 {.onTap = [this] { chooseDate(); }});
    dateRow_->setObjectName(u"vipTimeDate"_s);
    dateRow_->setFocusPolicy(Qt::StrongFocus);
    auto* remarkRow = new FormInputRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                                       {.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a remark"_s)});
    remark_ = remarkRow->field();
    remark_->setObjectName(u"vipTimeRemark"_s);
    // Starts from the company's setting, read once while the page is built. After that the switch
    // belongs to the user and is read again only in confirm.
    auto* smsRow = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s),
                                     Session::instance().loginModelOrEmpty().CompanyConfig().AUTOSENDCHANAGESMS(), {});
    sms_ = smsRow->switchView();
    sms_->setObjectName(u"vipTimeSms"_s);

    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 12, 0, 12);
    v->addWidget(new FormSection({item_, end_}));
    v->addWidget(new FormSection({dateRow_, remarkRow}));
    v->addWidget(new FormSection({smsRow}));
    v->addStretch(1);

    // The button's callback can run when the page is already gone, so it holds a guarded pointer
    // and does nothing once that is null.
    QPointer<VipTimeChanagePage> self(this);
    bar_ = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->confirm();
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->button(0)->setObjectName(u"vipTimeConfirm"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"时段卡调整"_s, u"時段卡調整"_s, u"Time-based card adjustment"_s);
    o.body = PageBody::scrolling(column, 720);
    o.bottomBar = bar_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void VipTimeChanagePage::redraw()
{
    // The end row shows what the record holds, the date row what the user wants. With a card
    // ending 1 May and 1 June picked, they read 1 May and 1 June, because picking a date leaves
    // service_ untouched.
    item_->setValue(service_.has(u"GOODSID"_s) ? service_.GOODSNAME() : QString());
    end_->setValue(shown(vipbCardDate(service_.INVALIDDATE_DATE())));
    dateRow_->setValue(shown(date_));
}

void VipTimeChanagePage::chooseItem()
{
    QPointer<VipTimeChanagePage> self(this);
    launchDetached([self]() -> QCoro::Task<void> {
        const PageResultValue picked = co_await AppNavigator::pushAdaptive(new ChooseGoodsPage(1), PresentKind::largeDialog);
        // The page may have been destroyed while the picker was open, and leaving the picker
        // without a choice gives an invalid value. Either way nothing changes.
        if (!self || !picked.isValid())
            co_return;
        // The choice is made from the current record, the picked goods and the member's own time
        // cards. It replaces the record and the date together, so a date picked before the service
        // is overwritten.
        const VipbTimeChoice choice =
            vipbChooseTimeService(self->service_, picked.value<GoodsModel>(), self->member_.timeServicList());
        self->service_ = choice.record;
        self->date_ = choice.date;
        // Removes the message that confirm may have put on this row.
        self->item_->setErrorText({});
        self->redraw();
    });
}

void VipTimeChanagePage::chooseDate()
{
    QPointer<VipTimeChanagePage> self(this);
    // The sheet opens on the date already chosen, or on today when there is none.
    const QDateTime initial = date_.value_or(QDateTime::currentDateTime());
    launchDetached([self, initial]() -> QCoro::Task<void> {
        const std::optional<QDateTime> day = co_await showDateSheet(self, initial);
        if (!self || !day)
            co_return;
        // Only the pending date changes; the record keeps its old end date, which the end row goes
        // on showing.
        self->date_ = day;
        self->dateRow_->setErrorText({});
        self->redraw();
    });
}

void VipTimeChanagePage::fail(FormSelectRow* row, const QString& text)
{
    row->setErrorText(text);
    Hud::toast(text);
    QPointer<FormSelectRow> target(row);
    // Runs on a later turn of the event loop, once the current handler has returned. With the page
    // as context the timer does not fire after the page is destroyed, and the guarded pointer
    // covers a row that went away by itself.
    QTimer::singleShot(0, this, [target] {
        if (!target)
            return;
        PageBody::reveal(target);
        target->setFocus();
    });
}

QCoro::Task<void> VipTimeChanagePage::confirm()
{
    // A second tap while a change is being sent ends here. The checks below stop at the first
    // failure, so with neither service nor date only the service is reported.
    if (saving_)
        co_return;
    if (!service_.has(u"GOODSID"_s)) {
        fail(item_, L10n::text(u"调整项目不能为空。"_s, u"調整項目不能為空。"_s, u"Please select an item to adjust."_s));
        co_return;
    }
    if (!date_) {
        fail(dateRow_, L10n::text(u"请选择调整日期"_s, u"請選擇調整日期"_s, u"Please select an adjustment date."_s));
        co_return;
    }
    // Built before the first suspension, so edits made while the request is running do not alter
    // what is sent.
    const JsonMap params =
        VipRequests::timeChangeParams(member_, service_, {remark_->text(), sms_->value()}, *date_);
    // Set before the await: from there on the event loop runs again and another tap could enter
    // this method.
    saving_ = true;
    bar_->setButtonEnabled(0, false);
    // Past the await only this pointer may be used, since the page can be destroyed while the
    // request runs.
    QPointer<VipTimeChanagePage> self(this);
    const bool done = co_await AccountSubmit::send(self, VipRequests::kTimeChangeCode, params,
                                                   AccountSubmit::adjustedNotice(), QVariant::fromValue(service_));
    // Only a failed change unlocks the page for another try. After success the flag and the button
    // stay as they are, so the same change cannot be sent twice.
    if (!done && self) {
        self->saving_ = false;
        self->bar_->setButtonEnabled(0, true);
    }
}
