/*
 * Sets up three member lists that share one base widget and differ in their configuration. Each
 * constructor hands the base a configuration that is built once, starting from common() and then
 * given its own title, interface code, date labels, range function and row builder. The base gets
 * a DynamicModel per row and the row builder turns it into a headline, details, an optional icon
 * and one spoken sentence. Texts sit in functions rather than in stored strings, so a
 * configuration that lives as long as the program can still follow the current language.
 */
#include "features/service/member_care_pages.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/flow_layout.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_logic.h"

#include <QLabel>
#include <QLocale>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// L10n::text picks one of three texts by language, so passing language codes as the texts reveals
// which one is active. Both Chinese variants give "zh" and so count as not English.
bool english()
{
    return L10n::text(u"zh"_s, u"zh"_s, u"en"_s) == u"en";
}

// A row of small pieces that wraps, `spacing` apart.
QWidget* flow(const QList<QWidget*>& parts, int spacing)
{
    auto* w = new QWidget;
    auto* f = new FlowLayout(w, spacing, 4);
    f->setContentsMargins(0, 0, 0, 0);
    for (QWidget* p : parts)
        f->addWidget(p);
    return w;
}

// A chip used as a plain tag: disabled and out of the focus chain, so the keyboard does not stop
// on something that cannot be operated.
QWidget* chip(const QString& text)
{
    auto* c = new FilterChip(text);
    c->setEnabled(false);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// Labels for periods that look back. The configuration pairs them with
// ServiceLogic::monthAddRange, so a change to their order or meaning has to match that function.
QStringList backLabels()
{
    return {L10n::text(u"今天"_s, u"今天"_s, u"Today"_s), L10n::text(u"前七天"_s, u"前七天"_s, u"Past 7 days"_s),
            L10n::text(u"本月"_s, u"本月"_s, u"This month"_s),
            L10n::text(u"前三十天"_s, u"前三十天"_s, u"Past 30 days"_s), L10n::text(u"其它"_s, u"其他"_s, u"Custom"_s)};
}

// The forward-looking counterpart, paired with ServiceLogic::futureRange by the birthday and
// expiry lists.
QStringList aheadLabels()
{
    return {L10n::text(u"今天"_s, u"今天"_s, u"Today"_s), L10n::text(u"后七天"_s, u"後七天"_s, u"Next 7 days"_s),
            L10n::text(u"本月"_s, u"本月"_s, u"This month"_s),
            L10n::text(u"后三十天"_s, u"後三十天"_s, u"Next 30 days"_s), L10n::text(u"其它"_s, u"其他"_s, u"Custom"_s)};
}

// Numbers are written without digit grouping: a total of 1200 with 3 selected reads "Total
// members: 1200; selected: 3".
QString membersSummary(qint64 total, qint64 selected)
{
    const QString x = QString::number(total), y = QString::number(selected);
    return L10n::text(u"会员总数"_s + x + u"，已选"_s + y, u"會員總數"_s + x + u"，已選"_s + y,
                      u"Total members: "_s + x + u"; selected: "_s + y);
}

QString recordsSummary(qint64 total, qint64 selected)
{
    const QString x = QString::number(total), y = QString::number(selected);
    return L10n::text(u"记录总数"_s + x + u"，已选"_s + y, u"記錄總數"_s + x + u"，已選"_s + y,
                      u"Total records: "_s + x + u"; selected: "_s + y);
}

// The starting point of the three configurations. It leaves the title, interface code, ranges and
// row builder unset, so a page must fill those in itself; what is set here can be overwritten
// afterwards.
ServiceVipListConfig common()
{
    ServiceVipListConfig c;
    c.summaryText = membersSummary;
    c.selectAllLabel = [] { return L10n::text(u"全选"_s, u"全選"_s, u"Select all"_s); };
    c.couponLabel = [] { return L10n::text(u"发优惠券"_s, u"發優惠券"_s, u"Send coupons"_s); };
    c.smsLabel = [] { return L10n::text(u"发送短信"_s, u"發送簡訊"_s, u"Send SMS"_s); };
    c.searchHint = [] {
        return L10n::text(u"会员姓名、手机、卡号"_s, u"會員姓名、手機、卡號"_s, u"Name, phone or card #"_s);
    };
    return c;
}

// The separator belongs to the prefix, so callers append the number directly.
QString phonePrefix()
{
    return L10n::text(u"tel."_s, u"電話："_s, u"Phone: "_s);
}

} // namespace

// ---- new members -----------------------------------------------------------------------------------

MonthAddVipPage::MonthAddVipPage(QWidget* parent) : ServiceVipList(config(), parent)
{
    setObjectName(u"MonthAddVipPage"_s);
}

// The function-local static is built on the first call and then reused, so the reference handed to
// the base constructor stays valid for the rest of the program.
const ServiceVipListConfig& MonthAddVipPage::config()
{
    static const ServiceVipListConfig c = [] {
        ServiceVipListConfig c = common();
        c.pageTitle = [] { return L10n::text(u"新增会员"_s, u"新增會員"_s, u"New members"_s); };
        c.interfaceCode = ServiceRequests::kMonthAddVipsCode;
        c.rangeLabels = backLabels;
        c.presetRange = &ServiceLogic::monthAddRange;
        c.sendsType = false;
        // The date label is looked up while a row is being built, not when the configuration is,
        // so new rows use the language of that moment.
        c.rowBuilder = [](QWidget* context, const DynamicModel& row) {
            return vipRowContent(context, row, u"g开卡"_s,
                                 L10n::text(u"开卡日期"_s, u"開卡日期"_s, u"Card issue date"_s), u"CREATEDATE"_s);
        };
        return c;
    }();
    return c;
}

QStringList MonthAddVipPage::flags(const DynamicModel& row)
{
    QStringList out;
    if (row.str(u"STATUS"_s) == u"2")
        out << L10n::text(u"挂失"_s, u"掛失"_s, u"Blocked"_s);
    // The amount is narrowed to float before the comparison, so a leftover too small for a float,
    // such as 1e-50, counts as no debt, while 0.01 or a negative amount still raises the flag.
    if (float(row.dbl(u"OWEMONEY"_s)) != 0.0f)
        out << L10n::text(u"欠款"_s, u"欠款"_s, u"Debt"_s);
    return out;
}

// Builds the row twice over: widgets for the eye and a joined sentence for a screen reader. Phone
// and date are left out of both when empty, so no bare label is shown or spoken.
ServiceVipRowContent MonthAddVipPage::vipRowContent(QWidget* context, const DynamicModel& row, const QString& icon,
                                                    const QString& dateLabel, const QString& dateKey)
{
    ServiceVipRowContent c;
    const QString name = row.str(u"NAME"_s);
    const QStringList flagTexts = flags(row);
    QList<QWidget*> head{
        UiText::label(name, UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal}, {}, {.wrap = true}, context)};
    for (const QString& f : flagTexts)
        head << chip(f);
    c.headline = flow(head, 8);
    const QString phone = row.str(u"MOBILENO"_s);
    // A row without the key gives an empty date, and the later checks on `date` then also keep the
    // spoken part from converting a missing value.
    const QString date = row.has(dateKey) ? Fmt::longToDateStr(row.raw(dateKey)) : QString();
    auto* details = new QWidget;
    auto* box = new QVBoxLayout(details);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacingOf(Gap::hair, context));
    if (!phone.isEmpty())
        box->addWidget(UiText::label(phone, UiText::kSmall, {}, {.wrap = true}, context));
    if (!date.isEmpty())
        box->addWidget(UiText::label(date, UiText::kSmall, {}, {.wrap = true}, context));
    c.details = details;
    auto* iconView = AppImages::image(icon, ImageOptions{.width = 20, .height = 20});
    iconView->setFixedSize(20, 20);
    // The picture gets no spoken name, because the row's meaning is carried by spokenLabel.
    iconView->setAccessibleName(QString());
    c.trailingIcon = iconView;
    QStringList spoken;
    if (!name.isEmpty())
        spoken << L10n::text(u"客户姓名"_s, u"客戶姓名"_s, u"Customer name"_s) + u": "_s + name;
    if (!phone.isEmpty())
        spoken << phonePrefix() + phone;
    // The spoken date goes through A11yFormat instead of reusing the short text on screen. Its
    // label ends in ": " in English and in a full-width comma in Chinese.
    if (!date.isEmpty())
        spoken << dateLabel + (english() ? u": "_s : u"，"_s)
                + A11yFormat::date(Fmt::longToDate(row.raw(dateKey)), L10n::current());
    spoken << flagTexts;
    c.spokenLabel = spoken.join(u", "_s);
    return c;
}

// ---- birthdays ---------------------------------------------------------------------------------------

BirthdayVipPage::BirthdayVipPage(QWidget* parent) : ServiceVipList(config(), parent)
{
    setObjectName(u"BirthdayVipPage"_s);
}

const ServiceVipListConfig& BirthdayVipPage::config()
{
    static const ServiceVipListConfig c = [] {
        ServiceVipListConfig c = common();
        c.pageTitle = [] { return L10n::text(u"会员生日"_s, u"會員生日"_s, u"Member birthdays"_s); };
        c.interfaceCode = ServiceRequests::kBirthdayVipsCode;
        c.rangeLabels = aheadLabels;
        c.presetRange = &ServiceLogic::futureRange;
        c.sendsType = true;
        c.rowBuilder = [](QWidget* context, const DynamicModel& row) {
            // Reuses the new-member row with another icon, label and date key, so a change to that
            // row, its flags included, shows up in the birthday list too.
            return MonthAddVipPage::vipRowContent(
                context, row, u"g生日"_s, L10n::text(u"会员生日"_s, u"會員生日"_s, u"Birthday"_s), u"BIRTHDATE"_s);
        };
        return c;
    }();
    return c;
}

// ---- expiring card items ---------------------------------------------------------------------------------

InvalidVipPage::InvalidVipPage(QWidget* parent) : ServiceVipList(config(), parent)
{
    setObjectName(u"InvalidVipPage"_s);
}

const ServiceVipListConfig& InvalidVipPage::config()
{
    static const ServiceVipListConfig c = [] {
        ServiceVipListConfig c = common();
        c.pageTitle = [] { return L10n::text(u"过期提醒"_s, u"到期提醒"_s, u"Expiry reminders"_s); };
        c.interfaceCode = ServiceRequests::kInvalidVipsCode;
        c.rangeLabels = aheadLabels;
        // Replaces the wording from common(): this list counts records, not members.
        c.summaryText = recordsSummary;
        c.presetRange = &ServiceLogic::futureRange;
        c.sendsType = true;
        c.rowBuilder = &InvalidVipPage::rowContent;
        return c;
    }();
    return c;
}

QString InvalidVipPage::goodsText(const DynamicModel& row)
{
    const QString goods = row.str(u"GOODSNAME"_s);
    // Here ISINVALID tells the kind of card, not whether it has expired: true is a time-based
    // card, which has no count to show.
    if (row.boolean(u"ISINVALID"_s))
        return goods;
    // Zero takes the plural in English, so a count of 0 gives "x 0 times".
    const qint64 n = row.integer(u"CALCCOUNT"_s);
    // The English plural rule: "one" for 1 alone.
    const QString count =
        english() ? QString::number(n) + (n == 1 ? u" time"_s : u" times"_s) : QString::number(n) + u"次"_s;
    return goods + u" x "_s + count;
}

// Puts name and phone in the headline, then goods, card kind and expiry in the details. The phone
// is the one piece that is dropped when empty. The spoken sentence keeps the same order, except
// that the card kind follows the goods without a label of its own.
ServiceVipRowContent InvalidVipPage::rowContent(QWidget* context, const DynamicModel& row)
{
    ServiceVipRowContent c;
    const bool timeCard = row.boolean(u"ISINVALID"_s);
    const QString kind = timeCard ? L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based card"_s)
                                  : L10n::text(u"计次卡"_s, u"計次卡"_s, u"Count-based card"_s);
    const QString name = row.str(u"NAME"_s);
    const QString phone = row.str(u"MOBILENO"_s);
    QList<QWidget*> head{
        UiText::label(name, UiText::Role{&TextTheme::titleSmall, UiText::Ink::normal}, {}, {.wrap = true}, context)};
    if (!phone.isEmpty())
        head << UiText::label(phone, UiText::kSmall, {}, {.wrap = true}, context);
    c.headline = flow(head, 16);
    const QString goods = goodsText(row);
    const QString expiryLabel = L10n::text(u"到期日期"_s, u"到期日期"_s, u"Expiry date"_s);
    const QString date = Fmt::longToDateStr(row.raw(u"INVALIDDATE"_s));
    c.details = flow(
        {UiText::label(goods, UiText::Role{&TextTheme::bodySmall, UiText::Ink::normal}, {}, {.wrap = true}, context),
         chip(kind), UiText::label(expiryLabel + u' ' + date, UiText::kSmall, {}, {.wrap = true}, context)},
        8);
    QStringList spoken{L10n::text(u"客户姓名"_s, u"客戶姓名"_s, u"Customer name"_s) + u": "_s + name};
    if (!phone.isEmpty())
        spoken << L10n::text(u"手机号码"_s, u"手機號碼"_s, u"Phone number"_s) + u": "_s + phone;
    spoken << goods << kind
           << expiryLabel + u": "_s + A11yFormat::date(Fmt::longToDate(row.raw(u"INVALIDDATE"_s)), L10n::current());
    c.spokenLabel = spoken.join(u", "_s);
    return c;
}
