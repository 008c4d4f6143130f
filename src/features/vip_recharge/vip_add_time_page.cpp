/*
 * Sells a card that is valid between two dates, and shows the time-based cards the member already
 * has above the form. Both dates always hold a value: the constructor sets them before the first
 * build, and the date rows change them one at a time through chooseDate(). Rows display the
 * members, so a changed date becomes visible only through refreshValues(). At confirm, check()
 * looks at the order of the dates and then at the amount, and params() sends the two dates as they
 * stand.
 */
#include "features/vip_recharge/vip_add_time_page.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip_recharge/recharge_calc.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

// ---- OwnedTimeCardRow -------------------------------------------------------------------------------

OwnedTimeCardRow::OwnedTimeCardRow(const VipInfoServiceModel& card, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"vipAddTime.owned."_s + card.GOODSID());
    const AppTheme& t = AppTheme::of(this);
    QWidget* picture = ReportImage::goods(card.GOODSID(), {}, true, 48);
    picture->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + card.GOODSNAME());
    auto* name = new QLabel(L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based card"_s) + u"  "_s + card.GOODSNAME());
    name->setObjectName(u"vipAddTime.ownedName"_s);
    name->setWordWrap(true);
    UiText::apply(name, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    auto* validity = new QLabel(L10n::text(u"有效期"_s, u"有效期"_s, u"Validity period"_s) + u"  "_s + period(card));
    validity->setObjectName(u"vipAddTime.ownedPeriod"_s);
    validity->setWordWrap(true);
    UiText::apply(validity, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    // Passing this as the last argument lays the parts out in the row itself. The texts take all
    // the stretch and wrap, so a long name makes the row taller and leaves the picture its width.
    PageLayout::row({PageLayout::part(picture, 0, Qt::AlignTop),
                     PageLayout::part(PageLayout::columnLayout({name, validity}, Gap::tight), 1)},
                    Gap::card, Inset::row, this);
}

QString OwnedTimeCardRow::period(const VipInfoServiceModel& card)
{
    // The dates are shown as the strings the card carries, without parsing or formatting them for
    // the language. A card from "2024-01-01" to "2024-12-31" reads "From 2024-01-01 to 2024-12-31"
    // in English.
    const QString begin = card.str(u"BEGINDATE"_s);
    const QString end = card.str(u"INVALIDDATE"_s);
    return L10n::text(u"从"_s + begin + u"至"_s + end, u"從"_s + begin + u"至"_s + end,
                      u"From "_s + begin + u" to "_s + end);
}

// ---- VipAddTimePage ---------------------------------------------------------------------------------

VipAddTimePage::VipAddTimePage(VipInfoModel member, QWidget* parent)
    : RechargeCardPage(std::move(member),
                       {.prefix = u"vipAddTime"_s,
                        .code = VipRechargeRequests::kTimeCode,
                        .subject = u"时段卡充值"_s,
                        .completionKind = 7,
                        .throughFormSubmit = false,
                        .revealAlignment = 0},
                       PresentKind::largeDialog, parent)
{
    setObjectName(u"VipAddTimePage"_s);
    // Stored first and then used as the base for the end, so both dates come from one reading of
    // the clock. A page opened on 1 March 2025 offers 1 March 2026; if the start is then moved to
    // 1 June, the end remains 1 March and the card covers nine months.
    beginDate_ = RechargeCalc::now();
    // Fixed once: moving the start later leaves it where it is.
    endDate_ = RechargeCalc::afterDays(365, beginDate_);
    // Last in the constructor, since the build ends by displaying both dates.
    setupContent();
}

QWidget* VipAddTimePage::buildOwned()
{
    auto* owned = new SectionCard({.title = L10n::text(u"拥有时段卡"_s, u"擁有時段卡"_s, u"Your time-based cards"_s)});
    owned->setObjectName(u"vipAddTime.ownedSection"_s);
    // The cards come from the member the page was made with. The section is added even if that
    // list is empty.
    for (const VipInfoServiceModel& card : member_.timeServicList())
        owned->addChild(new OwnedTimeCardRow(card));
    return owned;
}

void VipAddTimePage::setupContent()
{
    QWidget* owned = buildOwned();
    QWidget* form = buildForm();
    install(L10n::text(u"时段卡充值"_s, u"時段卡充值"_s, u"Time-based card recharge"_s),
            cardBody({owned}, form, 480, PageLayout::spacingOf(Gap::section)));
    // The date texts are created without a value in buildForm(), so they stay blank until this
    // call.
    refreshValues();
}

QWidget* VipAddTimePage::buildForm()
{
    beginValue_ = valueText(u"beginDateText"_s);
    endValue_ = valueText(u"endDateText"_s);
    // Gives the whole row an object name of its own, such as the one for "beginDate", apart from
    // the value text inside it, which is named from "beginDateText".
    auto row = [this](RechargeRowOptions o, const QString& part) {
        auto* r = new RechargeRow(std::move(o));
        r->setObjectName(name(part));
        return r;
    };

    auto* first = new SectionCard({});
    first->addChild(itemRow());
    first->addChild(row({.icon = u"CZ开始日期"_s,
                         .title = L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s),
                         .control = beginValue_,
                         .onTap = [this] { launchDetached([this] { return chooseDate(true); }); },
                         .arrow = true},
                        u"beginDate"_s));
    first->addChild(row({.icon = u"CZ截止日期"_s,
                         .title = L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s),
                         .control = endValue_,
                         .onTap = [this] { launchDetached([this] { return chooseDate(false); }); },
                         .arrow = true},
                        u"endDate"_s));
    first->addChild(buildPayRow());

    auto* second = new SectionCard({});
    second->addChild(integralTypeRow());
    second->addChild(integralRow());
    second->addChild(buildSalerRow(true));
    auto* third = new SectionCard({});
    third->addChild(buildRemarkRow());
    auto* fourth = new SectionCard({});
    fourth->addChild(buildPrintRow());
    fourth->addChild(buildSmsRow());

    return PageLayout::column({first, second, third, fourth}, Gap::section);
}

void VipAddTimePage::refreshValues()
{
    // The base class's values are refreshed first. The two date pointers are tested because they
    // are null until buildForm() has run.
    RechargeCardPage::refreshValues();
    if (beginValue_)
        beginValue_->setValue(Fmt::displayDate(beginDate_, L10n::current()));
    if (endValue_)
        endValue_->setValue(Fmt::displayDate(endDate_, L10n::current()));
}

QCoro::Task<void> VipAddTimePage::chooseDate(bool start)
{
    QPointer<VipAddTimePage> self = this;
    // The sheet is given both dates, whichever one is being chosen, because the limit for one
    // follows from the other.
    QCoro::Task<std::optional<QDateTime>> sheet = showRangeDateSheet(this, start, beginDate_, endDate_);
    const std::optional<QDateTime> date = co_await std::move(sheet);
    // The page may have been closed while the sheet was open, and a dismissed sheet gives no date;
    // in both cases nothing is written.
    if (!self || !date)
        co_return;
    // The sheet refused a day that would end the card before it starts; confirm compares the two again.
    (start ? beginDate_ : endDate_) = *date;
    // Only value texts change, so the form is not rebuilt and typed texts stay in their fields.
    refreshValues();
}

bool VipAddTimePage::check()
{
    // A card that ends before it starts is sold expired: the customer pays for no day at all.
    if (DateRangeCheck::isReversed(beginDate_.date(), endDate_.date())) {
        Hud::toast(DateRangeCheck::message());
        return false;
    }
    // Reached only with the dates in order, so a wrong date is reported before a missing amount.
    return checkPay(true);
}

JsonMap VipAddTimePage::params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const
{
    // Both dates go out as full QDateTime values, even though check() compared only their days.
    // The points are converted from their text at this moment, so a late edit is included.
    return VipRechargeRequests::timeParams({.common = common(payType, amount),
                                            .goodsId = goodsId_,
                                            .getIntegral = RechargeCalc::wholePoints(integralText_),
                                            .beginDate = beginDate_,
                                            .endDate = endDate_},
                                           clientSn);
}
