#include "features/vip_recharge/vip_add_time_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"
#include "core/ui/window_class.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/goods/choose_goods_page.h"
#include "features/pos/widgets/pos_retail_calc.h"
#include "features/reports/widgets/report_image.h"
#include "features/settings/choose_integral_type_page.h"
#include "features/vip_recharge/recharge_calc.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

const QString kPermIntegralType = u"210040607"_s;

} // namespace

// ---- OwnedTimeCardRow -------------------------------------------------------------------------------

OwnedTimeCardRow::OwnedTimeCardRow(const VipInfoServiceModel& card, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"vipAddTime.owned."_s + card.GOODSID());
    const AppTheme& t = AppTheme::of(this);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);
    QWidget* picture = ReportImage::goods(card.GOODSID(), {}, true, 48);
    picture->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s) + card.GOODSNAME());
    line->addWidget(picture, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* name = new QLabel(L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based card"_s) + u"  "_s + card.GOODSNAME());
    name->setObjectName(u"vipAddTime.ownedName"_s);
    name->setWordWrap(true);
    UiText::apply(name, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    auto* validity = new QLabel(L10n::text(u"有效期"_s, u"有效期"_s, u"Validity period"_s) + u"  "_s + period(card));
    validity->setObjectName(u"vipAddTime.ownedPeriod"_s);
    validity->setWordWrap(true);
    UiText::apply(validity, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    text->addWidget(name);
    text->addWidget(validity);
    line->addLayout(text, 1);
}

QString OwnedTimeCardRow::period(const VipInfoServiceModel& card)
{
    const QString begin = card.str(u"BEGINDATE"_s);
    const QString end = card.str(u"INVALIDDATE"_s);
    return L10n::text(u"从"_s + begin + u"至"_s + end, u"從"_s + begin + u"至"_s + end,
                      u"From "_s + begin + u" to "_s + end);
}

// ---- VipAddTimePage ---------------------------------------------------------------------------------

VipAddTimePage::VipAddTimePage(VipInfoModel member, QWidget* parent)
    : RechargePage(std::move(member),
                   {.prefix = u"vipAddTime"_s,
                    .code = VipRechargeRequests::kTimeCode,
                    .subject = u"时段卡充值"_s,
                    .completionKind = 7,
                    .throughFormSubmit = false,
                    .revealAlignment = 0},
                   parent)
{
    setObjectName(u"VipAddTimePage"_s);
    beginDate_ = RechargeCalc::now();
    // Fixed once: moving the start later leaves it where it is.
    endDate_ = RechargeCalc::afterDays(365, beginDate_);
    const CompanyConfigModel config = Session::instance().loginModelOrEmpty().CompanyConfig();
    integralTypeName_ = config.INTEGRALTYPENAME();
    integralRate_ = posF32(config.INTEGRALTYPERATE());
    setupContent();
}

QWidget* VipAddTimePage::buildOwned()
{
    auto* owned = new SectionCard({.title = L10n::text(u"拥有时段卡"_s, u"擁有時段卡"_s, u"Your time-based cards"_s)});
    owned->setObjectName(u"vipAddTime.ownedSection"_s);
    for (const VipInfoServiceModel& card : member_.timeServicList())
        owned->addChild(new OwnedTimeCardRow(card));
    return owned;
}

void VipAddTimePage::setupContent()
{
    const bool wide = WindowClass::of(this).isWide();
    QWidget* card = RechargeWidgets::memberCard(member_, wide);
    QWidget* owned = buildOwned();
    QWidget* form = buildForm();
    QWidget* body = nullptr;
    if (wide) {
        auto* left = new QWidget;
        auto* leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 12, 0, 12);
        leftColumn->setSpacing(16);
        leftColumn->addWidget(card);
        leftColumn->addWidget(owned);
        leftColumn->addStretch(1);
        body = new TwoPane(PageBody::scrolling(left, 480), PageBody::scrolling(form, 720), 0.4, 1080);
    } else {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 12, 0, 12);
        column->setSpacing(16);
        column->addWidget(card);
        column->addWidget(owned);
        column->addWidget(form);
        column->addStretch(1);
        body = PageBody::scrolling(content, 720);
    }
    NavScaffoldOptions o;
    o.title = L10n::text(u"时段卡充值"_s, u"時段卡充值"_s, u"Time-based card recharge"_s);
    o.body = body;
    install(o);
    refreshValues();
}

QWidget* VipAddTimePage::buildForm()
{
    auto value = [this](const QString& part) {
        auto* v = new RechargeValueText;
        v->setObjectName(name(part));
        return v;
    };
    itemValue_ = value(u"goodsText"_s);
    beginValue_ = value(u"beginDateText"_s);
    endValue_ = value(u"endDateText"_s);
    integralTypeValue_ = value(u"integralTypeText"_s);
    integralValue_ = value(u"integral"_s);
    auto row = [this](RechargeRowOptions o, const QString& part) {
        auto* r = new RechargeRow(std::move(o));
        if (!part.isEmpty())
            r->setObjectName(name(part));
        return r;
    };

    auto* first = new SectionCard({});
    first->addChild(row({.icon = u"CZ充值项目"_s,
                         .title = L10n::text(u"充值项目"_s, u"儲值項目"_s, u"Recharge item"_s),
                         .control = itemValue_,
                         .onTap = [this] { launchDetached([this] { return chooseItem(); }); },
                         .arrow = true},
                        u"goods"_s));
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
    first->addChild(row({.icon = u"CZ支付金额"_s,
                         .title = L10n::text(u"支付金额"_s, u"支付金額"_s, u"Payment amount"_s),
                         .control = buildPayField(),
                         .required = true},
                        QString()));

    auto* second = new SectionCard({});
    second->addChild(row({.icon = u"CZ积分系数"_s,
                          .title = L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s),
                          .control = integralTypeValue_,
                          .onTap = [this] { launchDetached([this] { return chooseIntegralType(); }); },
                          .arrow = true},
                         u"integralType"_s));
    second->addChild(row({.icon = u"CZ获得积分"_s,
                          .title = L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                          .control = integralValue_},
                         QString()));
    second->addChild(buildSalerRow(true));
    auto* third = new SectionCard({});
    third->addChild(buildRemarkRow());
    auto* fourth = new SectionCard({});
    fourth->addChild(buildPrintRow());
    fourth->addChild(buildSmsRow());

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(third),
                       static_cast<QWidget*>(fourth)})
        column->addWidget(w);
    return form;
}

void VipAddTimePage::refreshValues()
{
    if (itemValue_)
        itemValue_->setValue(itemName_.value_or(L10n::text(u"不限"_s, u"不限"_s, u"No limit"_s)));
    if (beginValue_)
        beginValue_->setValue(Fmt::displayDate(beginDate_, L10n::current()));
    if (endValue_)
        endValue_->setValue(Fmt::displayDate(endDate_, L10n::current()));
    if (integralTypeValue_)
        integralTypeValue_->setValue(integralTypeName_);
    if (integralValue_)
        integralValue_->setValue(integralText_);
}

QCoro::Task<void> VipAddTimePage::chooseItem()
{
    QPointer<VipAddTimePage> self = this;
    auto* page = new ChooseGoodsPage(1);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<GoodsModel>())
        co_return;
    const GoodsModel goods = picked.value<GoodsModel>();
    goodsId_ = goods.values().contains(u"ID"_s) ? std::optional(goods.str(u"ID"_s)) : std::nullopt;
    itemName_ = goods.str(u"NAME"_s);
    refreshValues();
}

QCoro::Task<void> VipAddTimePage::chooseDate(bool start)
{
    QPointer<VipAddTimePage> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showDateSheet(this, start ? beginDate_ : endDate_);
    const std::optional<QDateTime> date = co_await std::move(sheet);
    if (!self || !date)
        co_return;
    // The two dates are not compared: the server takes them as chosen.
    (start ? beginDate_ : endDate_) = *date;
    refreshValues();
}

QCoro::Task<void> VipAddTimePage::chooseIntegralType()
{
    if (!Purview::instance().check(kPermIntegralType))
        co_return;
    QPointer<VipAddTimePage> self = this;
    auto* page = new ChooseIntegralTypePage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<IntegralTypeModel>())
        co_return;
    const IntegralTypeModel type = picked.value<IntegralTypeModel>();
    integralTypeName_ = type.NAME();
    integralRate_ = posF32(type.RATE());
    integralText_ = RechargeCalc::integral(payText_, integralRate_);
    refreshValues();
}

void VipAddTimePage::payEditEnded()
{
    integralText_ = RechargeCalc::integralOnMoneyEnd(payText_, integralRate_);
    refreshValues();
}

bool VipAddTimePage::check()
{
    if (RechargeCalc::isZero(payText_)) {
        showFieldError(pay_, payError_,
                       L10n::text(u"支付金额不能为空或为零"_s, u"支付金額不可空白或為零"_s,
                                  u"Payment amount cannot be blank or zero."_s),
                       true, true);
        return false;
    }
    return true;
}

JsonMap VipAddTimePage::params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const
{
    return VipRechargeRequests::timeParams({.common = common(payType, amount),
                                            .goodsId = goodsId_,
                                            .getIntegral = RechargeCalc::wholePoints(integralText_),
                                            .beginDate = beginDate_,
                                            .endDate = endDate_},
                                           clientSn);
}
