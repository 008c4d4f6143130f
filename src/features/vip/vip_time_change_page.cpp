// The time-card adjustment: a new end date for one service, on the page's own copy of the card.

#include "features/vip/vip_time_change_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/fmt.h"
#include "features/account/account_requests.h"
#include "features/account/account_service_choice.h"
#include "features/account/account_submit.h"

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
QString shown(const std::optional<QDateTime>& date)
{
    return date ? Fmt::displayDate(*date, L10n::current()) : QString();
}
} // namespace

// The card is deep-copied because model values may be shared; the caller's record stays as it was
// whatever this page does with service_. Without a card service_ starts as an empty record.
VipTimeChanagePage::VipTimeChanagePage(VipInfoModel member, std::optional<VipInfoServiceModel> card, QWidget* parent)
    : VipAccountChanagePage(std::move(member), u"vipTime"_s, parent)
{
    setObjectName(u"VipTimeChanagePage"_s);
    service_ = card ? VipInfoServiceModel(card->values().deepCopy()) : VipInfoServiceModel();
    // With a card the adjustment date starts at the card's own end date. Without one it stays
    // unset, and confirm() refuses until a date is there.
    if (card)
        date_ = vipbCardDate(service_.INVALIDDATE_DATE());
    // The rows have to exist before redraw(), which uses their pointers without a check.
    setupContent();
    redraw();
}

void VipTimeChanagePage::setupContent()
{
    item_ = new FormSelectRow(
        L10n::text(u"调整项目"_s, u"調整項目"_s, u"Item to adjust"_s), {},
        {.placeholder = L10n::text(u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Select a service item"_s),
         .onTap = [this] { chooseItem(); }});
    item_->setObjectName(u"vipTimeItem"_s);
    item_->setFocusPolicy(Qt::StrongFocus);
    end_ = new FormTextRow(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), {});
    end_->setObjectName(u"vipTimeEnd"_s);
    dateRow_ = new FormSelectRow(L10n::text(u"调整日期"_s, u"調整日期"_s, u"Adjustment date"_s), {},
                                 {.onTap = [this] { chooseDate(); }});
    dateRow_->setObjectName(u"vipTimeDate"_s);
    dateRow_->setFocusPolicy(Qt::StrongFocus);
    QWidget* column = PageLayout::column({PageLayout::space(Gap::card), new FormSection({item_, end_}),
                                          new FormSection({dateRow_, remarkLineRow()}), new FormSection({smsRow()}),
                                          PageLayout::stretch(), PageLayout::space(Gap::card)},
                                         Gap::snug);
    install(L10n::text(u"时段卡调整"_s, u"時段卡調整"_s, u"Time-based card adjustment"_s), column, confirmBar());
}

void VipTimeChanagePage::redraw()
{
    // GOODSID decides whether an item counts as chosen, the same test confirm() makes, so a record
    // without it leaves the row blank.
    item_->setValue(service_.has(u"GOODSID"_s) ? service_.GOODSNAME() : QString());
    // This row shows the end date in the record, the row below the date to be sent. Picking a day
    // moves only the second.
    end_->setValue(shown(vipbCardDate(service_.INVALIDDATE_DATE())));
    dateRow_->setValue(shown(date_));
}

void VipTimeChanagePage::chooseItem()
{
    pickService([this](const GoodsModel& goods) {
        // The choice replaces record and date together, so a date picked earlier for another item
        // does not linger beside the new one.
        const VipbTimeChoice choice = vipbChooseTimeService(service_, goods, member_.timeServicList());
        service_ = choice.record;
        date_ = choice.date;
        item_->setErrorText({});
        redraw();
    });
}

void VipTimeChanagePage::chooseDate()
{
    pickDate(date_, [this](const QDateTime& day) {
        date_ = day;
        dateRow_->setErrorText({});
        redraw();
    });
}

// Checks run from the top row down and stop at the first failure, so one press marks one row.
QCoro::Task<void> VipTimeChanagePage::confirm()
{
    if (saving())
        co_return;
    if (!service_.has(u"GOODSID"_s)) {
        refuse(item_,
               L10n::text(u"调整项目不能为空。"_s, u"調整項目不能為空。"_s, u"Please select an item to adjust."_s));
        co_return;
    }
    if (!date_) {
        refuse(dateRow_, L10n::text(u"请选择调整日期"_s, u"請選擇調整日期"_s, u"Please select an adjustment date."_s));
        co_return;
    }
    // Dereferencing date_ relies on the check above. The new date travels in params; service_ is
    // handed on as the page's result.
    const JsonMap params = AccountRequests::timeChangeParams(member_, service_, change(), *date_);
    QCoro::Task<void> sending = submit(AccountRequests::kTimeChangeCode, params, AccountSubmit::adjustedNotice(),
                                       QVariant::fromValue(service_));
    co_await std::move(sending);
}
