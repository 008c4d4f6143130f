/*
 * Sells a member a number of uses of a service and turns the form's answers into request
 * parameters. Two modes share one set of fields: in quick mode the cashier types the count and
 * picks the end date, while in rule mode a picked rule supplies them and the count field is
 * locked. Switching the mode or picking a rule writes the members first and then calls rebuild(),
 * because the fields take their texts from those members when they are built. On confirm, check()
 * judges the same texts that params() converts, so the members, not the widgets, are what counts.
 */
#include "features/vip_recharge/vip_add_count_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pickers/choose_add_calc_count_set_page.h"
#include "features/vip_recharge/recharge_calc.h"
#include "shared/sale/pos_retail_calc.h"

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {} // namespace

VipAddCountPage::VipAddCountPage(VipInfoModel member, QWidget* parent)
    : RechargeCardPage(std::move(member),
                       {.prefix = u"vipAddCount"_s,
                        .code = VipRechargeRequests::kCountCode,
                        .subject = u"计次卡充值"_s,
                        .completionKind = 6},
                       PresentKind::dialog, parent)
{
    setObjectName(u"VipAddCountPage"_s);
    // Kept beside endDate_ so that switchMode() can restore it. A page opened on 1 March 2025 goes
    // back to 1 March 2026 when quick mode is chosen again, even if the cashier had picked another
    // day in between.
    defaultEndDate_ = RechargeCalc::afterDays(365);
    endDate_ = defaultEndDate_;
    // Called here because a virtual call made while the base class is being constructed would not
    // reach this class's override. The dates are set before it, since the build ends by printing
    // endDate_.
    setupContent();
}

void VipAddCountPage::setupContent()
{
    QWidget* form = buildForm();
    install(L10n::text(u"计次卡充值"_s, u"計次卡充值"_s, u"Count-based card recharge"_s),
            cardBody({}, form, 432, PageLayout::spacingOf(Gap::loose)));
    // Has to follow buildForm(), which creates the end-date text without a value and stores it in
    // endDateValue_.
    refreshValues();
}

QWidget* VipAddCountPage::buildForm()
{
    const bool quickMode = mode_ == quick;
    auto* segment =
        new SegmentedControl({.labels = {L10n::text(u"快速充次"_s, u"快速儲次"_s, u"Quick count recharge"_s),
                                         L10n::text(u"规则充次"_s, u"依規則儲次"_s, u"Recharge by rule"_s)},
                              .selected = mode_,
                              .onSelected = [this](int index) {
                                  // Switching ends in rebuild(), which replaces the form this
                                  // control sits in. Queued, the switch runs from the event loop
                                  // after the control's own handler has returned. With the page as
                                  // context object, Qt drops the call if the page is destroyed
                                  // first.
                                  QMetaObject::invokeMethod(
                                      this, [this, index] { switchMode(index); }, Qt::QueuedConnection);
                              }});
    segment->setObjectName(name(u"segment"_s));

    endDateValue_ = valueText(u"endDateText"_s);
    AppTextField* count = buildCountField();

    auto* first = new SectionCard({});
    first->addChild(PageLayout::column({segment}, Gap::snug, Inset::card));
    first->addChild(itemRow());
    // The tap handler is attached in both modes. Under a rule chooseEndDate() returns at once, and
    // the missing arrow shows that the date is fixed.
    auto* end = new RechargeRow({.icon = u"CZ有效期限"_s,
                                 .title = L10n::text(u"有效期限"_s, u"有效期限"_s, u"Expiration date"_s),
                                 .control = endDateValue_,
                                 .onTap = [this] { launchDetached([this] { return chooseEndDate(); }); },
                                 .arrow = quickMode});
    end->setObjectName(name(u"endDate"_s));
    first->addChild(end);
    first->addChild(new RechargeRow({.icon = u"CZ充值次数"_s,
                                     .title = L10n::text(u"充值次数"_s, u"儲值次數"_s, u"Number of uses"_s),
                                     .control = count,
                                     .required = true}));
    first->addChild(buildPayRow(quickMode));

    auto* points = new SectionCard({});
    RechargeRow* type = integralTypeRow();
    points->addChild(type);
    // Hidden only once it has a parent: a parentless widget shown would be a window of its own.
    if (!quickMode)
        type->hide();
    points->addChild(integralRow());

    auto* people = new SectionCard({});
    people->addChild(buildSalerRow(true));
    people->addChild(buildRemarkRow());
    auto* options = new SectionCard({});
    options->addChild(buildPrintRow());
    options->addChild(buildSmsRow());

    return PageLayout::column({first, points, people, options}, Gap::loose);
}

// The number of uses; typed only in the quick mode, the rule sets it otherwise.
AppTextField* VipAddCountPage::buildCountField()
{
    // Text, error and enabled state come from the members, so a field made by a rebuild carries on
    // where the previous one stopped. The first edit after a failed check clears countError_ as
    // well as the message on screen; otherwise the next rebuild would bring the message back.
    auto* count =
        new AppTextField({.hint = L10n::text(u"请输入充值次数"_s, u"請輸入儲值次數"_s, u"Enter the number of uses"_s),
                          .errorText = countError_,
                          .keyboardType = KeyboardType::number,
                          .enabled = mode_ == quick,
                          .inputFormat = InputFormats::decimal,
                          .onChanged =
                              [this](const QString& text) {
                                  countText_ = text;
                                  if (!countError_.isEmpty()) {
                                      countError_.clear();
                                      if (count_)
                                          count_->setErrorText(QString());
                                  }
                              },
                          .textAlign = Qt::AlignRight,
                          .clearButton = true,
                          .required = true});
    count->setObjectName(name(u"count"_s));
    count->setText(countText_);
    count_ = count;
    return count;
}

void VipAddCountPage::refreshValues()
{
    // The base class refreshes its own values first, then the end date is added. In rule mode
    // endDate_ is empty until a rule is picked, and the row then shows blank text.
    RechargeCardPage::refreshValues();
    if (endDateValue_)
        endDateValue_->setValue(endDate_ ? Fmt::displayDate(*endDate_, L10n::current()) : QString());
}

void VipAddCountPage::switchMode(int mode)
{
    // Choosing the mode already in force must stop here, or the resets below would wipe what has
    // been typed.
    if (mode < 0 || mode == mode_)
        return;
    mode_ = mode;
    if (mode_ == byRule) {
        itemName_ = L10n::text(u"请选择充次规则"_s, u"請選擇儲次規則"_s, u"Select a count recharge rule"_s);
        // No rule is chosen yet, so the service and the end date of quick mode must not linger
        // behind the prompt.
        goodsId_ = QString();
        endDate_.reset();
    } else {
        itemName_ = anyService();
        // This id goes with the anyService() name set above; the two have to change together.
        goodsId_ = u"-1"_s;
        // The end date fixed when the page was made, not one from now.
        endDate_ = defaultEndDate_;
    }
    // Values of one mode do not carry over: a count of 10 typed in quick mode must not look as if
    // a rule had set it. The errors go too, and all of it before rebuild(), which reads these
    // members.
    countText_.clear();
    payText_.clear();
    countError_.clear();
    payError_.clear();
    resetIntegralType();
    integralText_ = u"0.00"_s;
    rebuild();
}

QCoro::Task<void> VipAddCountPage::chooseItem()
{
    // The page can be closed while the coroutine waits for the chooser, so it is watched through a
    // QPointer and tested before any member is touched.
    QPointer<VipAddCountPage> self = this;
    if (mode_ == byRule) {
        auto* page = new ChooseAddCalcCountSetPage;
        QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
        const PageResultValue picked = co_await std::move(shown);
        // Closing the chooser without a choice brings back no rule, and the form then keeps what
        // it had.
        if (!self || !picked.canConvert<AddCalcCountSetModel>())
            co_return;
        const AddCalcCountSetModel rule = picked.value<AddCalcCountSetModel>();
        // A rule without a GOODSID key gives nullopt, which keeps a missing id apart from one that
        // is present but empty.
        goodsId_ = rule.values().contains(u"GOODSID"_s) ? std::optional(rule.GOODSID()) : std::nullopt;
        itemName_ = rule.GOODSNAME();
        payText_ = posMoneyText(rule.raw(u"ADDMONEY"_s));
        countText_ = Fmt::zi(rule.raw(u"QTY"_s));
        countError_.clear();
        payError_.clear();
        integralText_ = Fmt::zi(rule.raw(u"GETINTEGRAL"_s));
        // Counted from the moment of picking, not taken from defaultEndDate_: a DAYCOUNT of 30
        // ends the card thirty days from now.
        endDate_ = RechargeCalc::afterDays(J::integer(rule.raw(u"DAYCOUNT"_s)));
        rebuild();
        co_return;
    }
    QCoro::Task<void> choosing = chooseService();
    co_await std::move(choosing);
}

QCoro::Task<void> VipAddCountPage::chooseEndDate()
{
    if (mode_ != quick)
        co_return;
    QPointer<VipAddCountPage> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, endDate_);
    const std::optional<QDateTime> date = co_await std::move(sheet);
    // A dismissed sheet gives no date and leaves the old one standing.
    if (!self || !date)
        co_return;
    endDate_ = *date;
    // Only a value text changes, so the widgets stay and no rebuild is needed.
    refreshValues();
}

bool VipAddCountPage::check()
{
    // The permission is asked for at confirm; switching to quick mode does not ask for it. check()
    // returns a plain bool and cannot wait, so the message is shown from a detached task.
    if (mode_ == quick && !Purview::instance().check(PermissionCodes::kQuickCountRecharge)) {
        launchDetached([] {
            return Hud::loading(L10n::text(u"您无权进行快速充次."_s, u"您無權進行快速儲次。"_s,
                                           u"You don't have permission to use quick count recharge."_s));
        });
        return false;
    }
    // Under a rule the count field is disabled, so there is no point in moving the focus to it.
    const bool focus = mode_ == quick;
    // The count is judged before the amount: with both missing, the cashier is told about the
    // count first and about the amount at the next confirm.
    if (RechargeCalc::isZero(countText_)) {
        showFieldError(count_, countError_,
                       L10n::text(u"充值次数不能为空或为零"_s, u"儲值次數不可空白或為零"_s,
                                  u"Number of uses cannot be blank or zero"_s),
                       focus, false);
        return false;
    }
    return checkPay(focus);
}

JsonMap VipAddCountPage::params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const
{
    // The texts become numbers only here: a countText_ of "10" is sent as the integer 10. goodsId_
    // and endDate_ go out as they stand, "-1" and the chosen date in quick mode, or whatever the
    // rule gave.
    return VipRechargeRequests::countParams({.common = common(payType, amount),
                                             .goodsId = goodsId_,
                                             .addCount = J::integer(Json(countText_)),
                                             .getIntegral = RechargeCalc::wholePoints(integralText_),
                                             .endDate = endDate_},
                                            clientSn);
}
