// Quick sale: an amount without goods lines checked out to a walk-in customer or a member.

#include "features/pos/fast_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/print/print_config.h"
#include "core/session/session.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/commission/saler_commission_page.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "shared/sale/pos_retail_calc.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

double fastPayRate()
{
    // Read afresh at each call. The salesperson chooser, the rescaling and the commission list
    // sent with the sale all take the rate from here, so they work from the same setting.
    return J::dbl(Session::instance().companyConfig().raw(u"FASTPAYRATE"_s));
}

// A share of 12.5 for Ann reads "Ann  ¥12.5" in English and "Ann12.5元" in the other languages;
// several shares are joined by commas. With nobody chosen it is the prompt to choose.
QString salerText(const QList<SalerShare>& salers)
{
    if (salers.isEmpty())
        return L10n::text(u"请选择销售人员"_s, u"請選擇銷售人員"_s, u"Select a salesperson"_s);
    const bool en = L10n::current().kind() == S::Kind::En;
    QStringList parts;
    for (const SalerShare& s : salers) {
        const QString money = Fmt::shownG(Json(posF32(s.money)));
        parts << (en ? s.name + u"  ¥"_s + money : s.name + money + u"元"_s);
    }
    return parts.join(u","_s);
}

} // namespace

FastSalePage::FastSalePage(Decimal amount, std::optional<VipInfoModel> member, QWidget* parent)
    : PosCheckoutPage(u"快速销售"_s, u"fastSale"_s, PosMemberTileKind::quickSale, parent), amount_(std::move(amount))
{
    setObjectName(u"FastSalePage"_s);
    // A member handed in by the opener is fixed for this sale: clearVip() returns at once while
    // this is set.
    memberLocked_ = member.has_value();
    primaryConfirm_ = true;
    const CompanyConfigModel config = Session::instance().companyConfig();
    // The points type's name is taken only when the company has one, while its rate below is read
    // in either case.
    if (!config.raw(u"INTEGRALTYPENAME"_s).isNull())
        integralTypeText_ = J::str(config.raw(u"INTEGRALTYPENAME"_s));
    integralRate_ = Json(J::dbl(config.raw(u"INTEGRALTYPERATE"_s)));
    print_ = PrintConfig::instance().getBool(u"autoPrint"_s);
    sms_ = config.AUTOSENDPAYSMS();
    // The member's discount is set before the widgets are built, which works because applyVip()
    // changes only fields. calc() has to wait until after setupContent(), as it reads the discount
    // text and refreshes the labels.
    if (member)
        applyVip(*member);
    setupContent();
    calc(true);
}

void FastSalePage::setupContent()
{
    auto* columns = new PosCheckoutColumns(
        {buildAmounts(), buildPoints()},
        {buildSales(), buildOptionsCard(L10n::text(u"其它选项"_s, u"其他選項"_s, u"Other options"_s))});
    columns->setObjectName(u"fastSale.columns"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"快速销售"_s, u"快速銷售"_s, u"Quick sale"_s);
    installScaffold(o, columns, u"fastSale.memberHost"_s);
    refreshAmounts();
}

QWidget* FastSalePage::buildAmounts()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"金额与优惠"_s, u"金額與優惠"_s, u"Amount and discounts"_s)});
    card->setObjectName(u"fastSale.amountSection"_s);

    dueValue_ = valueLabel(u"amountDue"_s);
    UiText::apply(dueValue_, t, UiText::withWeight(t.textTheme.bodyLarge, 700), t.scheme.error);
    card->addChild(new PosRetailCell(
        {.title = L10n::text(u"应收金额"_s, u"應收金額"_s, u"Amount due"_s), .value = dueValue_, .showDivider = true}));
    addCouponCell(card, L10n::text(u"优惠券"_s, u"優惠券"_s, u"Coupon"_s), t.scheme.onSurfaceVariant);
    addDiscountMoneyRow(card, true, std::nullopt);
    addDiscountTypeCell(card, false);
    return card;
}

QWidget* FastSalePage::buildPoints()
{
    auto* card = new SectionCard({.title = L10n::text(u"积分"_s, u"積分"_s, u"Points"_s)});
    card->setObjectName(u"fastSale.pointsSection"_s);
    addIntegralCells(card, AppTheme::of(this).scheme.onSurfaceVariant);
    return card;
}

QWidget* FastSalePage::buildSales()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"销售与备注"_s, u"銷售與備註"_s, u"Sales and notes"_s)});
    card->setObjectName(u"fastSale.salesSection"_s);
    salerValue_ = valueLabel(u"saler"_s);
    UiText::apply(salerValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz销售人员"_s,
                                      .title = L10n::text(u"销售人员"_s, u"銷售人員"_s, u"Salesperson"_s),
                                      .value = salerValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseSaler(); }); },
                                      .showArrow = true,
                                      .showDivider = true}));
    addRemarkRow(card);
    return card;
}

// Brings the labels in line with the fields and computes nothing itself. The amount due shows
// `amount_`, which goes into the calculation, not the total left after coupon and discount.
void FastSalePage::refreshAmounts()
{
    if (dueValue_) {
        const QString due = Fmt::fixed(Json(amount_));
        dueValue_->setText(u"¥"_s + due);
        dueValue_->setAccessibleName(due);
    }
    refreshSharedValues();
    // The tooltip repeats the whole text, for a list of names too long for its cell.
    if (salerValue_) {
        salerValue_->setText(salerText(salers_));
        salerValue_->setToolTip(salerValue_->text());
    }
    refreshBottomBar();
}

// Recomputes the sale from the current coupon, discount and rates. The order counts: the result is
// taken over first, rescaleSalers() then works from `moneyText_`, and the refresh comes last so
// that it shows the rescaled shares.
void FastSalePage::calc(bool full)
{
    // Read once, so the calculation and takeAmounts() work with the same typed text.
    const QString typed = discountMoneyText();
    const PosRetailCalc::SaleAmounts out =
        PosRetailCalc::fastSale(full, Json(couponMoney_), typed, discountRate_, integralRate_,
                                Session::instance().companyConfig().ISPAYNOZERO(), amount_);
    takeAmounts(typed, out);
    rescaleSalers();
    refreshAmounts();
}

// Keeps each salesperson's rate and works out the money again when the total has moved. If the
// shares were chosen at a total of 100 and a coupon brings it to 80, each one is recomputed from
// its rate on 80.
void FastSalePage::rescaleSalers()
{
    const double base = J::dbl(Json(moneyText_));
    // The exact comparison is enough, since both values come from the same conversion of
    // `moneyText_`; an unchanged text gives an equal number.
    if (salers_.isEmpty() || base == salerBase_)
        return;
    // Otherwise the commission sent would still be a share of the amount before the change.
    for (SalerShare& s : salers_)
        s.money = SalerCommissionCalc::fromRate(J::str(Json(s.rate)), posF32(base), posF32(fastPayRate())).money;
    // Remembers the total the shares now belong to, so a further calc() with the same total leaves
    // them alone.
    salerBase_ = base;
}

// Only sets fields, so that the constructor can call it before any widget exists; later callers
// must refresh the member tile and recalculate themselves, as memberChosen() does.
void FastSalePage::applyVip(const VipInfoModel& member)
{
    member_ = member;
    // A null name leaves the text unset, which is kept apart from a name that is present but
    // empty.
    const Json name = member.raw(u"DISCOUNTTYPENAME"_s);
    discountTypeText_ = name.isNull() ? std::nullopt : std::optional<QString>(J::str(name));
    noDiscount_ = false;
    // A member without a rate of their own pays the full amount.
    discountRate_ = GoodsSalePage::memberDiscountRate(member);
}

void FastSalePage::memberChosen(const VipInfoModel& member)
{
    applyVip(member);
    refreshMember();
    calc(true);
}

void FastSalePage::clearVip()
{
    if (memberLocked_)
        return;
    member_.reset();
    discountTypeText_.reset();
    noDiscount_ = true;
    // A rate of 1.0 leaves the amount whole, as for a walk-in customer.
    discountRate_ = Json(1.0);
    refreshMember();
    calc(true);
}

QCoro::Task<void> FastSalePage::chooseSaler()
{
    QPointer<FastSalePage> self = this;
    // Taken before the chooser opens, because the shares it returns are worked out on this total.
    // Storing it as `salerBase_`, rather than the total at return, lets the next calc() notice a
    // change made in between and rescale.
    const double base = J::dbl(Json(moneyText_));
    QCoro::Task<std::optional<QList<SalerShare>>> chosen =
        SalerCommissionPage::choose(base, fastPayRate(), this, salers_);
    const std::optional<QList<SalerShare>> shares = co_await std::move(chosen);
    // Closing the chooser without a result keeps the earlier shares; an empty list is a result and
    // clears them.
    if (!self || !shares)
        co_return;
    salers_ = *shares;
    salerBase_ = base;
    refreshAmounts();
}

// Puts together the request from the payment passed in and the page's state at the moment of the
// call: discount text, coupon, remark, shares and options.
JsonMap FastSalePage::buildParams(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                                  const Decimal& integralMoney, const std::optional<QString>& clientSn) const
{
    PosRequests::FastSaleForm form;
    form.shopId = Session::instance().loginModelOrEmpty().ShopID();
    form.discountMoneyText = discountMoneyText();
    form.couponNo = couponCode_;
    form.remark = remarkText();
    form.commissionList = PosRequests::fastSaleCommissionList(salers_, fastPayRate());
    form.sms = sms_;
    // Only whether there is a photo goes into the form, not the photo itself.
    form.hasPhoto = photo_.has_value();
    const PosRequests::GoodsSalePayment pay{payType, amount, payIntegral, integralMoney, clientSn};
    return PosRequests::fastSaleParams(form, pay, member_, integralRate_);
}

// Blocks the page, then runs submit() through FormSubmit. `sold_` is cleared first because its
// value at the end decides whether Confirm is released again.
void FastSalePage::confirm()
{
    sold_ = false;
    setPaying(true);
    QPointer<FastSalePage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        // The focus goes first, so a discount still being typed is taken in by its recalculation.
        std::function<QCoro::Task<void>()> step = [self]() -> QCoro::Task<void> {
            // The page can be gone by the time this step runs, so it is tested before submit() is
            // called on it.
            if (!self)
                co_return;
            // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
            QCoro::Task<void> submitting = self->submit();
            co_await std::move(submitting);
        };
        QCoro::Task<void> run = FormSubmit::run<void>(std::move(step));
        co_await std::move(run);
        // After a sale Confirm stays disabled behind the completion page.
        if (self && !self->sold_)
            self->setPaying(false);
    });
}

// Makes the checks that need no payment first, then hands over to the payment. Each refusal just
// returns with `sold_` still false, so confirm() enables the page again.
QCoro::Task<void> FastSalePage::submit()
{
    if (!ensureNoPendingScanPay())
        co_return;
    // A negative amount is no defined return here: the sheet would collect 0.00 while the page
    // shows the amount below zero.
    if (const QString problem = PosRetailCalc::quickSaleProblem(amount_); !problem.isEmpty()) {
        Hud::message(problem);
        co_return;
    }
    if (Session::instance().companyConfig().ISNEEDSALER() && salers_.isEmpty()) {
        Hud::message(L10n::text(u"请选择销售人员。"_s, u"請選擇銷售人員。"_s, u"Select a salesperson."_s));
        co_return;
    }
    // The interface code depends on whether the sale has a member, so it is picked here, after the
    // last chance to change the member before paying.
    QCoro::Task<void> payment = payThrough(PosRequests::fastSaleCode(member_.has_value()));
    co_await std::move(payment);
}

// Sends the paid sale and opens the completion page. The arguments are taken by value so that they
// outlive the wait, and the completion page gets the `member` passed in rather than whatever
// `member_` holds afterwards.
QCoro::Task<void> FastSalePage::request(QString interfaceCode, JsonMap params, PayChoice choice,
                                        std::optional<VipInfoModel> member)
{
    QPointer<FastSalePage> self = this;
    // Copied before the sale is sent, so switching the print option during the wait does not
    // affect this sale.
    const bool print = print_;
    setPaying(true);
    QCoro::Task<std::optional<QString>> sending = sendSale(interfaceCode, std::move(params), FailureShown::alert);
    const std::optional<QString> billId = co_await std::move(sending);
    if (!self)
        co_return;
    // No value means the sale was not booked, and the page is released for another try. An empty
    // bill id is different: it counts as sold and goes on below.
    if (!billId) {
        setPaying(false);
        co_return;
    }
    // Set before control returns to confirm(), which would otherwise enable Confirm again and
    // allow a second sale of the same amount.
    sold_ = true;
    // Reached only after a booked sale; a failed one has returned above, so a pending scan payment
    // is still there for the check at the start of submit().
    clearPendingScanPay();
    emit saleCompleted();
    auto* complete =
        new PosCompletePage(PosCompletePage::fastSale, member, *billId, choice.payType.NAME(), choice.amount.toDouble(),
                            // Booked without its answer: there is no bill to print from.
                            print && !billId->isEmpty());
    AppNavigator::pushAdaptive(complete, PresentKind::dialog, false, this);
}
