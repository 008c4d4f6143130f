/*
 * Takes a stored-value top-up: an amount paid, a gift on top and a total that follows from the
 * two. When editing of the amount ends, payEditEnded() looks up the gift rule for it; the answer
 * overwrites the gift text and decides whether the rule's row is visible. A gift typed by hand
 * enters the total only when its field loses the focus. giftText_, gift_ and total_ are the state
 * behind the widgets, and recalcTotal() both recounts the total and brings the widgets up to date.
 */
#include "features/vip_recharge/vip_add_money_page.h"

#include "core/ui/adaptive/page_layout.h"
#include "features/vip/vip_info_view.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/vip_recharge/recharge_calc.h"
#include "features/vip_recharge/recharge_widgets.h"

#include <QApplication>
#include <QBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The split of card and form from this width on.
constexpr double kWideWidth = 1080;

} // namespace

VipAddMoneyPage::VipAddMoneyPage(VipInfoModel member, QWidget* parent)
    : RechargePage(std::move(member),
                   {.prefix = u"vipAddMoney"_s,
                    .code = VipRechargeRequests::kMoneyCode,
                    .subject = u"储值卡充值"_s,
                    .completionKind = 5,
                    .salerStyle = RechargeWidgets::SalerStyle::money},
                   parent)
{
    setObjectName(u"VipAddMoneyPage"_s);
    // Leaving the gift only recounts the total.
    giftWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Typing only stores giftText_. With 100 paid and 20 typed as the gift, the total changes
        // when the focus leaves the field, including when it goes to no widget at all and now is
        // null. The comparison is with the inner editor, since that is the widget that holds the
        // focus.
        if (old && old != now && giftField_ && old == giftField_->editor())
            recalcTotal();
    });
    setupContent();
}

VipAddMoneyPage::~VipAddMoneyPage()
{
    // Qt would cut this connection only in the QObject destructor, after this class's members are
    // gone. Tearing down the child widgets before that can still move the focus, and the handler
    // would then read destroyed members.
    disconnect(giftWatch_);
}

void VipAddMoneyPage::setupContent()
{
    // Read once per build; both the card's form and the arrangement below follow from it.
    const bool wide = WindowClass::of(this).isWide();
    VipInfoView* card = RechargeWidgets::memberCard(member_, wide);
    card_ = card;
    QWidget* form = buildForm();
    QWidget* content = nullptr;
    if (wide) {
        // Beside the form the card keeps its own height.
        auto* left = new QWidget;
        auto* leftColumn = new QVBoxLayout(left);
        leftColumn->setContentsMargins(0, 0, 0, 0);
        leftColumn->addWidget(card);
        leftColumn->addStretch(1);
        // The card asks for 0.4 of the width and the form for the rest: of 1080, that is 432
        // against 648 before any spacing. The stretch in the left column takes up the height the
        // card does not need.
        content = new RechargeSplit(left, form, {.leadingFraction = 0.4, .minWidth = int(kWideWidth)});
    } else {
        content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
        column->setSpacing(PageLayout::spacingOf(Gap::section));
        column->addWidget(card);
        column->addWidget(form);
        column->addStretch(1);
    }
    QScrollArea* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    PageBody::fitToWindow(body, this);
    install(L10n::text(u"储值卡充值"_s, u"儲值卡充值"_s, u"Stored-value card recharge"_s), body);
    // Comes after the build, because the rule row starts out visible and its text empty; this call
    // hides the row when there is no gift rule.
    refreshValues();
}

QWidget* VipAddMoneyPage::buildForm()
{
    QWidget* payRow = buildPayRow();
    auto* gift =
        new AppTextField({.hint = L10n::text(u"请输入赠送金额"_s, u"請輸入贈送金額"_s, u"Enter the gift amount"_s),
                          .keyboardType = KeyboardType::decimal,
                          .inputFormat = InputFormats::money,
                          .onChanged = [this](const QString& text) { giftText_ = text; },
                          .textAlign = Qt::AlignRight,
                          .clearButton = true});
    gift->setObjectName(name(u"gift"_s));
    // Puts back a gift already typed or looked up when the form is built again.
    gift->setText(giftText_);
    giftField_ = gift;

    totalValue_ = new RechargeValueText(total_);
    totalValue_->setObjectName(name(u"total"_s));
    giftRuleValue_ = new RechargeValueText;
    giftRuleValue_->setObjectName(name(u"giftRuleName"_s));

    auto* money = new SectionCard({});
    money->addChild(payRow);
    money->addChild(new RechargeRow({.icon = u"CZ赠送金额"_s,
                                     .title = L10n::text(u"赠送金额"_s, u"贈送金額"_s, u"Gift amount"_s),
                                     .control = gift}));
    money->addChild(new RechargeRow({.icon = u"CZ合计金额"_s,
                                     .title = L10n::text(u"合计金额"_s, u"合計金額"_s, u"Total amount"_s),
                                     .control = totalValue_}));
    // Built whether or not there is a rule, then shown or hidden by refreshValues(). A lookup
    // result therefore needs no new form and does not disturb the other fields.
    giftRuleRow_ = new RechargeRow({.icon = u"CZ充值好礼"_s,
                                    .title = L10n::text(u"充值好礼"_s, u"儲值好禮"_s, u"Recharge gifts"_s),
                                    .control = giftRuleValue_,
                                    .onTap = [this] { launchDetached([this] { return openGiftRule(); }); },
                                    .arrow = true});
    giftRuleRow_->setObjectName(name(u"giftRule"_s));
    money->addChild(giftRuleRow_);

    auto* more = new SectionCard({});
    more->addChild(buildSalerRow(false));
    more->addChild(buildRemarkRow());
    more->addChild(buildPrintRow());
    more->addChild(buildSmsRow());

    // Side by side once both cards get at least 360.
    return new RechargeSplit(money, more,
                             {.minWidth = 2 * 360 + 16, .spacing = 16, .wideWindowOnly = false, .keepHeights = true});
}

void VipAddMoneyPage::refreshCard()
{
    if (card_)
        card_->setModel(member_);
}

void VipAddMoneyPage::refreshValues()
{
    // Each pointer is tested because it is null before the first build and again once its widget
    // has been deleted.
    if (totalValue_)
        totalValue_->setValue(total_);
    if (giftRuleRow_)
        giftRuleRow_->setVisible(gift_.has_value());
    if (giftRuleValue_)
        giftRuleValue_->setValue(gift_ ? gift_->NAME() : QString());
}

void VipAddMoneyPage::viewWillAppear()
{
    launchDetached([this] { return reload(); });
}

QCoro::Task<void> VipAddMoneyPage::reload()
{
    // With trade type "1" the kind chooser has just reloaded the member.
    if (Session::instance().loginModelOrEmpty().TradeType() != u"2"_s)
        co_return;
    QPointer<VipAddMoneyPage> self = this;
    QCoro::Task<std::optional<VipInfoModel>> call = freshRechargeMember(member_.ID());
    const std::optional<VipInfoModel> fresh = co_await std::move(call);
    // Either the page was closed during the wait or no member came back; the card then keeps what
    // it shows.
    if (!self || !fresh)
        co_return;
    member_ = *fresh;
    // Only the card follows: what the cashier is typing stays.
    refreshCard();
}

void VipAddMoneyPage::payEditEnded()
{
    // Tracked, so that a confirm pressed while the field had the focus waits for the gift.
    launchDetached([this]() -> QCoro::Task<void> {
        // The lookup is handed over to the tracker and the tracked task is awaited in its place,
        // so lookup must not be used after the move.
        QCoro::Task<void> lookup = lookUpGift();
        QCoro::Task<void> tracked = FormSubmit::track(std::move(lookup));
        co_await std::move(tracked);
    });
}

QCoro::Task<void> VipAddMoneyPage::lookUpGift()
{
    QPointer<VipAddMoneyPage> self = this;
    // Recounted before the request, so the new amount shows in the total at once, still with the
    // previous gift. The second recount below follows when the rule's gift is known.
    recalcTotal();
    try {
        QCoro::Task<std::optional<AddGiftModel>> call = VipRechargeRequests::giftLookup(J::dbl(Json(payText_)));
        const std::optional<AddGiftModel> rule = co_await std::move(call);
        if (!self)
            co_return;
        // The rule's gift replaces whatever stood in the field, a hand-typed one included. If the
        // rule for 500 has a MONEY of 50, the gift becomes 50 and the rule's row appears; if no
        // rule applies, the gift becomes 0 and the row is hidden. gift_ is set before
        // recalcTotal(), which refreshes that row too.
        gift_ = rule;
        giftText_ = rule ? CommissionRateCalc::inputRateText(rule->raw(u"MONEY"_s)) : u"0"_s;
        if (giftField_)
            giftField_->setText(giftText_);
        recalcTotal();
    } catch (const ApiException& e) {
        // The message is copied because the exception ends with this block while the task may run
        // on. The page itself is not touched here, as it may be gone by the time the request
        // fails.
        launchDetached([message = e.message()] { return Hud::error(message); });
    }
}

void VipAddMoneyPage::recalcTotal()
{
    total_ = RechargeCalc::total(payText_, giftText_);
    refreshValues();
}

bool VipAddMoneyPage::check()
{
    // Only the amount paid is checked here; the gift and the total take no part.
    return checkPay(true);
}

JsonMap VipAddMoneyPage::params(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) const
{
    // total_ is for display and is not passed on. The request gets the shared fields and the gift,
    // converted from the text as it stands at this moment.
    return VipRechargeRequests::moneyParams({.common = common(payType, amount), .giftMoney = J::dbl(Json(giftText_))},
                                            clientSn);
}

QCoro::Task<void> VipAddMoneyPage::openGiftRule()
{
    // The row is visible only while there is a rule, but gift_ is dereferenced below and so is
    // tested here as well.
    if (!gift_)
        co_return;
    // The gift rule's page belongs to marketing, which opens it by name.
    QCoro::Task<PageResultValue> shown = PageRoutes::open(u"SeeAddGiftPage"_s, this, gift_->values());
    co_await std::move(shown);
}
