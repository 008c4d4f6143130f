/*
 * Supplies the localised texts for the member forms, checks their required fields and runs the
 * pickers behind their rows. The texts are looked up on each call, so nothing is cached across a
 * language change. Each picker is a coroutine that opens its dialog, waits for the answer and
 * delivers it only if the widget it guards still exists. The forms keep the values; no state is
 * held here.
 */
#include "features/vip/vip_form_fields.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/ui/dialogs/date_pickers.h"
#include "features/pickers/choose_discount_type_page.h"
#include "features/vip/vip_flag_page.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// The switch has no default, so compilers that check enum switches can point out a new VipField
// without a case. The fallback after it has empty texts and the plain text keyboard.
VipFormFields::Text VipFormFields::text(VipField field)
{
    switch (field) {
    case VipField::code:
        return {L10n::text(u"会员卡号"_s, u"會員卡號"_s, u"Member card number"_s),
                L10n::text(u"请输入会员卡号"_s, u"請輸入會員卡號"_s, u"Enter member card number"_s),
                KeyboardType::number};
    case VipField::name:
        return {L10n::text(u"会员姓名"_s, u"會員姓名"_s, u"Member name"_s),
                L10n::text(u"请输入会员姓名"_s, u"請輸入會員姓名"_s, u"Enter member name"_s), KeyboardType::text};
    case VipField::phone:
        return {L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Phone number"_s),
                L10n::text(u"请输入手机号码"_s, u"請輸入手機號碼"_s, u"Enter phone number"_s), KeyboardType::phone};
    case VipField::password:
        return {L10n::text(u"消费密码"_s, u"消費密碼"_s, u"Payment password"_s),
                L10n::text(u"请输入消费密码"_s, u"請輸入消費密碼"_s, u"Enter payment password"_s),
                KeyboardType::number};
    case VipField::tag:
        return {L10n::text(u"会员标签"_s, u"會員標籤"_s, u"Member tag"_s),
                L10n::text(u"请输入会员标签(选填)"_s, u"請輸入會員標籤（選填）"_s, u"Enter member tag (optional)"_s),
                KeyboardType::text};
    case VipField::qq:
        return {L10n::text(u"QQ号码"_s, u"QQ號碼"_s, u"QQ number"_s),
                L10n::text(u"请输入QQ号码(选填)"_s, u"請輸入QQ號碼（選填）"_s, u"Enter QQ number (optional)"_s),
                KeyboardType::number};
    case VipField::wechat:
        return {L10n::text(u"微信号码"_s, u"微信號碼"_s, u"WeChat ID"_s),
                L10n::text(u"请输入微信号码(选填)"_s, u"請輸入微信號碼（選填）"_s, u"Enter WeChat ID (optional)"_s),
                KeyboardType::text};
    case VipField::email:
        return {L10n::text(u"电子信箱"_s, u"電子信箱"_s, u"Email address"_s),
                L10n::text(u"请输入电子邮箱(选填)"_s, u"請輸入電子郵箱（選填）"_s, u"Enter email address (optional)"_s),
                KeyboardType::email};
    case VipField::address:
        return {L10n::text(u"联系地址"_s, u"聯絡地址"_s, u"Address"_s),
                L10n::text(u"请输入联系地址(选填)"_s, u"請輸入聯絡地址（選填）"_s, u"Enter address (optional)"_s),
                KeyboardType::text};
    case VipField::remark:
        return {L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                L10n::text(u"备注说明(选填)"_s, u"備註說明（選填）"_s, u"Remark (optional)"_s), KeyboardType::text};
    }
    return {};
}

QString VipFormFields::sectionTitle(Section section)
{
    switch (section) {
    case Section::basic:
        return L10n::text(u"基本信息"_s, u"基本資料"_s, u"Basic information"_s);
    case Section::membership:
        return L10n::text(u"会员权益"_s, u"會員權益"_s, u"Membership"_s);
    case Section::contact:
        return L10n::text(u"联系方式"_s, u"聯絡方式"_s, u"Contact details"_s);
    case Section::other:
        return L10n::text(u"其它信息"_s, u"其他資料"_s, u"Other information"_s);
    }
    return {};
}

QString VipFormFields::sexLabel()
{
    return L10n::text(u"会员性别"_s, u"會員性別"_s, u"Member gender"_s);
}

QStringList VipFormFields::sexChoices()
{
    // The position is the stored meaning, so a new translation may change the words but not their
    // order.
    return {L10n::text(u"男"_s, u"男"_s, u"Male"_s), L10n::text(u"女"_s, u"女"_s, u"Female"_s),
            L10n::text(u"未知"_s, u"未知"_s, u"Unknown"_s)};
}

QString VipFormFields::birthdayLabel()
{
    return L10n::text(u"会员生日"_s, u"會員生日"_s, u"Birthday"_s);
}

QString VipFormFields::birthdayHint()
{
    return L10n::text(u"请选择会员生日"_s, u"請選擇會員生日"_s, u"Select birthday"_s);
}

QString VipFormFields::discountLabel()
{
    return L10n::text(u"消费折扣"_s, u"消費折扣"_s, u"Discount"_s);
}

QString VipFormFields::scanTooltip()
{
    return L10n::text(u"扫码"_s, u"掃描"_s, u"Scan"_s);
}

// Stops at the first failure and names its field along with the message. With all three inputs
// empty it reports the card number alone; once that is filled, the name comes next.
std::optional<VipFormFields::Failure> VipFormFields::check(const QString& code, const QString& name,
                                                           const QString& phone)
{
    // Trimmed only for the test, so blanks alone count as empty while the caller's text stays as
    // typed.
    if (code.trimmed().isEmpty())
        return Failure{VipField::code,
                       L10n::text(u"请输入会员卡号"_s, u"請輸入會員卡號"_s, u"Enter a member card number"_s)};
    if (name.trimmed().isEmpty())
        return Failure{VipField::name, L10n::text(u"请输入会员姓名"_s, u"請輸入會員姓名"_s, u"Enter a member name"_s)};
    // Untrimmed: blanks in a number make it too long.
    if (phone.size() != 11)
        return Failure{VipField::phone,
                       L10n::text(u"请输入有效手机号码"_s, u"請輸入有效手機號碼"_s, u"Enter a valid phone number"_s)};
    return std::nullopt;
}

QCoro::Task<void> VipFormFields::chooseFlag(QWidget* origin, AppTextField* tag)
{
    // The text field can go while the dialog is open, so it is held through a guarded pointer.
    // This one watches the field itself, not origin, because the field is what gets written.
    QPointer<AppTextField> target = tag;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(new VipFlagPage, PresentKind::dialog, true, origin);
    const PageResultValue picked = co_await std::move(shown);
    // Closing the dialog without a choice gives a value that does not convert, and the field keeps
    // its text. A pick replaces the whole text.
    if (target && picked.canConvert<VipFlagModel>())
        target->setText(picked.value<VipFlagModel>().VIPFLAG());
}

QCoro::Task<void> VipFormFields::chooseDiscount(QWidget* origin, std::function<void(const DiscountModel&)> picked)
{
    // origin stands for the form that owns the callback: if it is gone after the wait, whatever
    // picked has captured may be gone too, so the callback must not run.
    QPointer<QWidget> self = origin;
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new ChooseDiscountTypePage, PresentKind::dialog, true, origin);
    const PageResultValue result = co_await std::move(shown);
    // picked receives the complete model, and is not called at all when the dialog is closed
    // without a choice. Callers cannot rely on it as a sign that the dialog has ended; awaiting
    // the task gives that.
    if (self && result.canConvert<DiscountModel>())
        picked(result.value<DiscountModel>());
}

// current is where the sheet starts. Without a birthday it starts at the present moment, so the
// date handed on then carries the present time of day, and callers that compare or send dates
// should use the date part.
QCoro::Task<void> VipFormFields::chooseBirthday(QWidget* origin, std::optional<QDateTime> current,
                                                std::function<void(const QDateTime&)> picked)
{
    QPointer<QWidget> self = origin;
    // The sheet keeps the time of day of where it starts.
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(origin, current.value_or(QDateTime::currentDateTime()));
    const std::optional<QDateTime> date = co_await std::move(sheet);
    // An empty optional means that the sheet was closed without a date; the earlier birthday then
    // stays untouched.
    if (self && date)
        picked(*date);
}
