/*
 * Keeps the chosen service, points type and earned points in fields, and treats the rows as mere
 * views of them. A picker or the end of a payment edit changes the fields, then refreshValues()
 * copies them into whichever rows exist. That is why the page can be rebuilt without losing a
 * choice. The points rate starts from the company's configuration and stays until a points type is
 * picked or resetIntegralType() runs again.
 */
#include "features/vip_recharge/recharge_card_page.h"

#include "core/l10n/l10n.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/goods/choose_goods_page.h"
#include "features/pickers/choose_integral_type_page.h"
#include "features/vip_recharge/recharge_calc.h"
#include "shared/sale/pos_retail_calc.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {} // namespace

RechargeCardPage::RechargeCardPage(VipInfoModel member, Kind kind, PresentKind integralPicker, QWidget* parent)
    : RechargePage(std::move(member), std::move(kind), parent), integralPicker_(integralPicker)
{
    resetIntegralType();
}

QString RechargeCardPage::anyService()
{
    return L10n::text(u"不限"_s, u"不限"_s, u"No limit"_s);
}

// Changes only the name and the rate. The points already worked out and the row texts stay as they
// are until something recalculates and refreshes them.
void RechargeCardPage::resetIntegralType()
{
    const CompanyConfigModel config = Session::instance().loginModelOrEmpty().CompanyConfig();
    integralTypeName_ = config.INTEGRALTYPENAME();
    integralRate_ = config.INTEGRALTYPERATE();
}

// The width class is read once, when the body is built; RechargePage rebuilds the page when it
// changes. The aside width matters only in the two-pane form and the spacing only in the single
// column.
QWidget* RechargeCardPage::cardBody(const QList<QWidget*>& aside, QWidget* form, double asideWidth, int spacing)
{
    const bool wide = WindowClass::of(this).isWide();
    QWidget* card = RechargeWidgets::memberCard(member_, wide);
    if (wide) {
        auto* left = new QWidget;
        auto* leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
        leftColumn->setSpacing(PageLayout::spacingOf(Gap::section));
        leftColumn->addWidget(card);
        for (QWidget* w : aside)
            leftColumn->addWidget(w);
        // Keeps the card and the widgets after it at the top when the pane is taller than they
        // are.
        leftColumn->addStretch(1);
        // Each pane scrolls by itself.
        return new TwoPane(PageBody::scrolling(left, asideWidth),
                           PageBody::scrolling(form, AppTheme::of(this).components.bodyWidth), 0.4, 1080);
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->setSpacing(spacing);
    column->addWidget(card);
    for (QWidget* w : aside)
        column->addWidget(w);
    column->addWidget(form);
    column->addStretch(1);
    return PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
}

RechargeValueText* RechargeCardPage::valueText(const QString& part)
{
    auto* value = new RechargeValueText;
    value->setObjectName(name(part));
    return value;
}

// The row comes back with no text in it; refreshValues() fills it. A tap goes through the virtual
// chooseItem(), so a subclass can change what is picked without replacing the row.
RechargeRow* RechargeCardPage::itemRow()
{
    itemValue_ = valueText(u"goodsText"_s);
    auto* row = new RechargeRow({.icon = u"CZ充值项目"_s,
                                 .title = L10n::text(u"充值项目"_s, u"儲值項目"_s, u"Recharge item"_s),
                                 .control = itemValue_,
                                 .onTap = [this] { launchDetached([this] { return chooseItem(); }); },
                                 .arrow = true});
    row->setObjectName(name(u"goods"_s));
    return row;
}

RechargeRow* RechargeCardPage::integralTypeRow()
{
    integralTypeValue_ = valueText(u"integralTypeText"_s);
    auto* row = new RechargeRow({.icon = u"CZ积分系数"_s,
                                 .title = L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s),
                                 .control = integralTypeValue_,
                                 .onTap = [this] { launchDetached([this] { return chooseIntegralType(); }); },
                                 .arrow = true});
    row->setObjectName(name(u"integralType"_s));
    return row;
}

// This row has no tap handler and no arrow, because the points are worked out from the payment and
// the rate and are not entered.
RechargeRow* RechargeCardPage::integralRow()
{
    integralValue_ = valueText(u"integral"_s);
    return new RechargeRow({.icon = u"CZ获得积分"_s,
                            .title = L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                            .control = integralValue_});
}

void RechargeCardPage::refreshValues()
{
    // Each pointer is null when its row was never built or has been deleted, so a subclass may
    // leave rows out. An unset name shows as no limit, while a picked item with an empty name
    // shows as empty.
    if (itemValue_)
        itemValue_->setValue(itemName_.value_or(anyService()));
    if (integralTypeValue_)
        integralTypeValue_->setValue(integralTypeName_);
    if (integralValue_)
        integralValue_->setValue(integralText_);
}

QCoro::Task<void> RechargeCardPage::chooseItem()
{
    return chooseService();
}

QCoro::Task<void> RechargeCardPage::chooseService()
{
    // The page may be destroyed while the picker is open, so the guard is tested after the wait,
    // before the page's fields are used.
    QPointer<RechargeCardPage> self = this;
    auto* page = new ChooseGoodsPage(1);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    // A picker that closes without a GoodsModel leaves the earlier choice untouched.
    if (!self || !picked.canConvert<GoodsModel>())
        co_return;
    const GoodsModel goods = picked.value<GoodsModel>();
    // A record without an ID clears goodsId_ altogether, which differs from the "-1" the field
    // starts with.
    goodsId_ = goods.values().contains(u"ID"_s) ? std::optional(goods.str(u"ID"_s)) : std::nullopt;
    itemName_ = goods.str(u"NAME"_s);
    refreshValues();
}

QCoro::Task<void> RechargeCardPage::chooseIntegralType()
{
    // The subclass hook and the user's permission must both allow it; otherwise the tap does
    // nothing and the picker is not created.
    if (!canChooseIntegralType() || !Purview::instance().check(PermissionCodes::kIntegralType))
        co_return;
    QPointer<RechargeCardPage> self = this;
    auto* page = new ChooseIntegralTypePage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, integralPicker_, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<IntegralTypeModel>())
        co_return;
    const IntegralTypeModel type = picked.value<IntegralTypeModel>();
    integralTypeName_ = type.NAME();
    integralRate_ = type.RATE();
    // The points follow the new rate at once, without waiting for another payment edit: 200 at a
    // rate of 1.5 becomes "300.00".
    integralText_ = RechargeCalc::integral(payText_, integralRate_);
    refreshValues();
}

// RechargePage calls this when the payment field loses focus, not at each key, so the points shown
// keep their old value while an amount is being typed.
void RechargeCardPage::payEditEnded()
{
    integralText_ = RechargeCalc::integralOnMoneyEnd(payText_, integralRate_);
    refreshValues();
}
