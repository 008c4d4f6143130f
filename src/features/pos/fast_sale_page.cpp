// Quick sale: an amount without goods lines checked out to a walk-in customer or a member.

#include "features/pos/fast_sale_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/print/print_config.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs.h"
#include "core/ui/elided_label.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/commission/saler_commission_page.h"
#include "features/pos/choose_coupon_page.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_checkout_widgets.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "features/pos/widgets/pos_retail_calc.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/settings/choose_discount_type_page.h"
#include "features/settings/choose_integral_type_page.h"
#include "features/vip/choose_vip_info_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr double kMaxBodyWidth = 1080;

const QString kNoDiscount = u"不打折"_s;
const QString kPermDiscountType = u"210040603"_s;
const QString kPermDiscountMoney = u"210040604"_s;
const QString kPermIntegralType = u"210040607"_s;

CompanyConfigModel companyConfig()
{
    return Session::instance().loginModelOrEmpty().CompanyConfig();
}

double fastPayRate()
{
    return J::dbl(companyConfig().raw(u"FASTPAYRATE"_s));
}

QLabel* valueLabel(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setWordWrap(true);
    return l;
}

QString salerText(const QList<SalerShare>& salers)
{
    if (salers.isEmpty())
        return L10n::text(u"请选择销售人员"_s, u"請選擇銷售人員"_s, u"Select a salesperson"_s);
    const bool en = L10n::current().kind() == S::Kind::En;
    QStringList parts;
    for (const SalerShare& s : salers) {
        const QString money = Fmt::g(Json(posF32(s.money)));
        parts << (en ? s.name + u"  ¥"_s + money : s.name + money + u"元"_s);
    }
    return parts.join(u","_s);
}

} // namespace

FastSalePage::FastSalePage(double amount, std::optional<VipInfoModel> member, QWidget* parent)
    : AppPage(parent), PosRetailPay(this, u"快速销售"_s), amount_(amount), locked_(member.has_value())
{
    setObjectName(u"FastSalePage"_s);
    const CompanyConfigModel config = companyConfig();
    if (!config.raw(u"INTEGRALTYPENAME"_s).isNull())
        integralTypeText_ = J::str(config.raw(u"INTEGRALTYPENAME"_s));
    integralRate_ = Json(J::dbl(config.raw(u"INTEGRALTYPERATE"_s)));
    print_ = PrintConfig::instance().getBool(u"autoPrint"_s);
    sms_ = config.AUTOSENDPAYSMS();
    if (member)
        applyVip(*member);
    setupContent();
    calc(true);
}

FastSalePage::~FastSalePage()
{
    dispose();
}

void FastSalePage::setupContent()
{
    auto* columns = new PosCheckoutColumns({buildAmounts(), buildPoints()}, {buildSales(), buildOptions()});
    columns->setObjectName(u"fastSale.columns"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->addWidget(columns);
    column->addStretch(1);

    auto* memberBox = new QWidget;
    memberBox->setObjectName(u"fastSale.memberHost"_s);
    memberHost_ = new QVBoxLayout(memberBox);
    memberHost_->setContentsMargins(0, 0, 0, 0);

    auto* bottom = new QWidget;
    bottomHost_ = new QVBoxLayout(bottom);
    bottomHost_->setContentsMargins(0, 0, 0, 0);

    NavScaffoldOptions o;
    o.title = L10n::text(u"快速销售"_s, u"快速銷售"_s, u"Quick sale"_s);
    o.body = PageBody::scrolling(content, kMaxBodyWidth);
    o.header = memberBox;
    o.bottomBar = new KeyboardAvoidingBottom(bottom);
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    if (!layout) {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* scaffold = new NavScaffold(o);
    scaffold_ = scaffold;
    layout->addWidget(scaffold);

    refreshMember();
    refreshPhoto();
    refreshAmounts();
}

void FastSalePage::rebuild()
{
    discountMoneyText_ = discountMoneyText();
    remarkText_ = remarkText();
    bottomBar_ = nullptr;
    delete scaffold_;
    setupContent();
}

QString FastSalePage::discountMoneyText() const
{
    return discountMoney_ ? discountMoney_->text() : discountMoneyText_;
}

QString FastSalePage::remarkText() const
{
    return remark_ ? remark_->text() : remarkText_;
}

void FastSalePage::refreshMember()
{
    if (!memberHost_)
        return;
    if (memberTile_) {
        memberTile_->hide();
        memberTile_->deleteLater();
    }
    memberTile_ = posMemberTile({.member = member_,
                                 .locked = locked_,
                                 .onChoose = [this] { launchDetached([this] { return chooseVip(); }); },
                                 .onClear = [this] { clearVip(); }},
                                this);
    memberHost_->addWidget(memberTile_);
}

QWidget* FastSalePage::buildAmounts()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"金额与优惠"_s, u"金額與優惠"_s, u"Amount and discounts"_s)});
    card->setObjectName(u"fastSale.amountSection"_s);

    dueValue_ = valueLabel(u"fastSale.amountDue"_s);
    UiText::apply(dueValue_, t, UiText::withWeight(t.textTheme.bodyLarge, 700), t.scheme.error);
    card->addChild(new PosRetailCell({.title = L10n::text(u"应收金额"_s, u"應收金額"_s, u"Amount due"_s),
                                      .value = dueValue_,
                                      .showDivider = true}));

    couponValue_ = valueLabel(u"fastSale.coupon"_s);
    UiText::apply(couponValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz优惠券"_s,
                                      .title = L10n::text(u"优惠券"_s, u"優惠券"_s, u"Coupon"_s),
                                      .value = couponValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseCoupon(); }); },
                                      .showArrow = true,
                                      .showDivider = true}));

    const QString moneyLabel = L10n::text(u"优惠金额"_s, u"優惠金額"_s, u"Discount amount"_s);
    auto* field = new AppTextField({.hint = u"0.00"_s,
                                    .keyboardType = KeyboardType::decimal,
                                    .enabled = Purview::instance().check(kPermDiscountMoney),
                                    .inputFormat = InputFormat::decimal,
                                    .onChanged = [this](const QString& text) { discountMoneyText_ = text; },
                                    .textAlign = Qt::AlignRight,
                                    .clearButton = true,
                                    .semanticLabel = moneyLabel});
    field->setObjectName(u"fastSale.discountMoney"_s);
    field->setText(discountMoneyText_);
    discountMoney_ = field;
    // Leaving the field recomputes with the typed discount money.
    connect(qApp, &QApplication::focusChanged, field, [this, field](QWidget* old, QWidget* now) {
        if (old && old == field->editor() && now != old)
            QMetaObject::invokeMethod(this, [this] { calc(false); }, Qt::QueuedConnection);
    });
    card->addChild(new FormLabelRow(moneyLabel, field));

    discountTypeValue_ = valueLabel(u"fastSale.discountType"_s);
    UiText::apply(discountTypeValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz折扣类型"_s,
                                      .title = L10n::text(u"折扣类型"_s, u"折扣類型"_s, u"Discount type"_s),
                                      .value = discountTypeValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseDiscountType(); }); },
                                      .showArrow = true}));
    return card;
}

QWidget* FastSalePage::buildPoints()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"积分"_s, u"積分"_s, u"Points"_s)});
    card->setObjectName(u"fastSale.pointsSection"_s);
    integralTypeValue_ = valueLabel(u"fastSale.integralType"_s);
    UiText::apply(integralTypeValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz积分系数"_s,
                                      .title = L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s),
                                      .value = integralTypeValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseIntegralType(); }); },
                                      .showArrow = true,
                                      .showDivider = true}));
    integralValue_ = valueLabel(u"fastSale.integral"_s);
    UiText::apply(integralValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz获得积分"_s,
                                      .title = L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                                      .value = integralValue_}));
    return card;
}

QWidget* FastSalePage::buildSales()
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({.title = L10n::text(u"销售与备注"_s, u"銷售與備註"_s, u"Sales and notes"_s)});
    card->setObjectName(u"fastSale.salesSection"_s);
    salerValue_ = valueLabel(u"fastSale.saler"_s);
    UiText::apply(salerValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz销售人员"_s,
                                      .title = L10n::text(u"销售人员"_s, u"銷售人員"_s, u"Salesperson"_s),
                                      .value = salerValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseSaler(); }); },
                                      .showArrow = true,
                                      .showDivider = true}));
    const QString label = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s);
    auto* row = new FormInputRow(label, {.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s),
                                         .onChanged = [this](const QString& text) { remarkText_ = text; }});
    row->field()->setObjectName(u"fastSale.remark"_s);
    row->field()->setText(remarkText_);
    remark_ = row->field();
    card->addChild(row);
    return card;
}

QWidget* FastSalePage::buildOptions()
{
    auto* card = new SectionCard({.title = L10n::text(u"其它选项"_s, u"其他選項"_s, u"Other options"_s)});
    card->setObjectName(u"fastSale.optionsSection"_s);
    auto* photo = new QWidget;
    photoHost_ = new QVBoxLayout(photo);
    photoHost_->setContentsMargins(0, 0, 0, 0);
    card->addChild(photo);
    auto* print = new FormSwitchRow(L10n::text(u"打印小票"_s, u"列印收據"_s, u"Print receipt"_s), print_,
                                    [this](bool on) { print_ = on; });
    print->setObjectName(u"fastSale.printReceipt"_s);
    card->addChild(print);
    auto* sms = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s), sms_,
                                  [this](bool on) { sms_ = on; });
    sms->setObjectName(u"fastSale.smsNotification"_s);
    card->addChild(sms);
    return card;
}

void FastSalePage::refreshPhoto()
{
    if (!photoHost_)
        return;
    // The old cell may be the one whose tap got here: it goes once its handler has returned.
    while (QLayoutItem* item = photoHost_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    auto* cell = new PosRetailPhotoCell({.photo = photo_,
                                         .onTap = [this] { launchDetached([this] { return pickPhoto(); }); },
                                         .onDelete =
                                             [this] {
                                                 QMetaObject::invokeMethod(
                                                     this,
                                                     [this] {
                                                         photo_.reset();
                                                         refreshPhoto();
                                                     },
                                                     Qt::QueuedConnection);
                                             }});
    photoHost_->addWidget(cell);
}

void FastSalePage::refreshAmounts()
{
    if (dueValue_) {
        const QString due = Fmt::fixed(Json(posF32(amount_)));
        dueValue_->setText(u"¥"_s + due);
        dueValue_->setAccessibleName(due);
    }
    if (couponValue_) {
        const QString m = Fmt::fixed(Json(posF32(couponMoney_)));
        couponValue_->setText(!couponChosen_ ? L10n::text(u"无"_s, u"無"_s, u"None"_s)
                              : L10n::current().kind() == S::Kind::En
                                  ? couponCode_ + u" — ¥"_s + m + u" off"_s
                                  : couponCode_ + L10n::text(u"  优惠:¥"_s, u"  優惠:¥"_s, QString()) + m);
    }
    if (discountTypeValue_)
        discountTypeValue_->setText(noDiscount_ ? L10n::text(kNoDiscount, kNoDiscount, u"No discount"_s)
                                                : discountTypeText_.value_or(QString()));
    if (integralTypeValue_)
        integralTypeValue_->setText(integralTypeText_.value_or(QString()));
    if (integralValue_)
        integralValue_->setText(integralText_);
    if (salerValue_) {
        salerValue_->setText(salerText(salers_));
        salerValue_->setToolTip(salerValue_->text());
    }
    refreshBottomBar();
}

void FastSalePage::refreshBottomBar()
{
    if (!bottomHost_)
        return;
    if (!bottomBar_) {
        PosRetailBottomBar::Options o;
        o.amountDue = moneyText_;
        o.actionLabel = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s);
        o.onAction = [this] { beginSubmit(); };
        o.actionFontSize = 18;
        o.usePrimaryButton = !isClassicUi(AppTheme::of(this));
        bottomBar_ = new PosRetailBottomBar(o);
        bottomHost_->addWidget(bottomBar_);
    }
    if (auto* amount = bottomBar_->findChild<ElidedLabel*>(u"posRetail.shopMoney"_s))
        amount->setText(moneyText_);
    bottomBar_->actionButton()->setEnabled(!busy_ && !requesting_);
}

void FastSalePage::calc(bool full)
{
    const QString typed = discountMoneyText();
    const PosRetailCalc::SaleAmounts out = PosRetailCalc::fastSale(
        full, Json(couponMoney_), typed, discountRate_, integralRate_, companyConfig().ISPAYNOZERO(), amount_);
    if (typed != out.discountMoney) {
        discountMoneyText_ = out.discountMoney;
        if (discountMoney_)
            discountMoney_->setText(out.discountMoney);
    }
    moneyText_ = out.amountDue;
    integralText_ = out.points;
    rescaleSalers();
    refreshAmounts();
}

void FastSalePage::rescaleSalers()
{
    const double base = J::dbl(Json(moneyText_));
    if (salers_.isEmpty() || base == salerBase_)
        return;
    // Otherwise the commission sent would still be a share of the amount before the change.
    for (SalerShare& s : salers_)
        s.money = SalerCommissionCalc::fromRate(J::str(Json(s.rate)), posF32(base), posF32(fastPayRate())).money;
    salerBase_ = base;
}

void FastSalePage::applyVip(const VipInfoModel& member)
{
    member_ = member;
    const Json name = member.raw(u"DISCOUNTTYPENAME"_s);
    discountTypeText_ = name.isNull() ? std::nullopt : std::optional<QString>(J::str(name));
    noDiscount_ = false;
    // A member without a rate of their own pays the full amount.
    discountRate_ = GoodsSalePage::memberDiscountRate(member);
}

void FastSalePage::clearVip()
{
    if (locked_)
        return;
    member_.reset();
    discountTypeText_.reset();
    noDiscount_ = true;
    discountRate_ = Json(1.0);
    refreshMember();
    calc(true);
}

QCoro::Task<void> FastSalePage::chooseVip()
{
    if (locked_)
        co_return;
    QPointer<FastSalePage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new ChooseVipInfoPage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<VipInfoModel>())
        co_return;
    self->applyVip(picked.value<VipInfoModel>());
    self->refreshMember();
    self->calc(true);
}

QCoro::Task<void> FastSalePage::chooseDiscountType()
{
    if (!Purview::instance().check(kPermDiscountType))
        co_return;
    QPointer<FastSalePage> self = this;
    auto* page = new ChooseDiscountTypePage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<DiscountModel>())
        co_return;
    const DiscountModel type = picked.value<DiscountModel>();
    discountTypeText_ = J::str(type.raw(u"NAME"_s));
    noDiscount_ = false;
    discountRate_ = Json(type.dbl(u"RATE"_s));
    calc(true);
}

QCoro::Task<void> FastSalePage::chooseCoupon()
{
    QPointer<FastSalePage> self = this;
    auto* page = new ChooseCouponPage(member_);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<CouponChoice>())
        co_return;
    const CouponChoice coupon = picked.value<CouponChoice>();
    couponCode_ = coupon.code;
    couponMoney_ = coupon.money;
    couponChosen_ = true;
    calc(true);
}

QCoro::Task<void> FastSalePage::chooseIntegralType()
{
    if (!Purview::instance().check(kPermIntegralType))
        co_return;
    QPointer<FastSalePage> self = this;
    auto* page = new ChooseIntegralTypePage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<IntegralTypeModel>())
        co_return;
    const IntegralTypeModel type = picked.value<IntegralTypeModel>();
    integralTypeText_ = J::str(type.raw(u"NAME"_s));
    integralRate_ = type.raw(u"RATE"_s);
    // Only the points follow the new rate; the amounts stay.
    integralText_ = PosRetailCalc::getIntegralText(moneyText_, integralRate_);
    refreshAmounts();
}

QCoro::Task<void> FastSalePage::chooseSaler()
{
    QPointer<FastSalePage> self = this;
    const double base = J::dbl(Json(moneyText_));
    QCoro::Task<std::optional<QList<SalerShare>>> chosen = SalerCommissionPage::choose(base, fastPayRate(), this);
    const std::optional<QList<SalerShare>> shares = co_await std::move(chosen);
    if (!self || !shares)
        co_return;
    salers_ = *shares;
    salerBase_ = base;
    refreshAmounts();
}

QCoro::Task<void> FastSalePage::pickPhoto()
{
    QPointer<FastSalePage> self = this;
    QCoro::Task<std::optional<QByteArray>> picking = PosRetailPhoto::pick(this);
    const std::optional<QByteArray> bytes = co_await std::move(picking);
    if (!self || !bytes)
        co_return;
    self->photo_ = bytes;
    self->refreshPhoto();
}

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
    form.hasPhoto = photo_.has_value();
    const PosRequests::GoodsSalePayment pay{payType, amount, payIntegral, integralMoney, clientSn};
    if (member_)
        return PosRequests::memberFastSaleParams(form, pay, *member_, integralRate_);
    return PosRequests::guestFastSaleParams(form, pay);
}

void FastSalePage::beginSubmit()
{
    if (requesting_ || busy_)
        return;
    busy_ = true;
    refreshBottomBar();
    QPointer<FastSalePage> self = this;
    launchDetached([self]() -> QCoro::Task<void> {
        // The focus goes first, so a discount still being typed is taken in by its recalculation.
        std::function<QCoro::Task<void>()> step = [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
            QCoro::Task<void> submitting = self->submit();
            co_await std::move(submitting);
        };
        QCoro::Task<void> run = FormSubmit::run<void>(std::move(step));
        co_await std::move(run);
        if (self) {
            self->busy_ = false;
            self->refreshBottomBar();
        }
    });
}

QCoro::Task<void> FastSalePage::submit()
{
    if (!ensureNoPendingScanPay())
        co_return;
    if (companyConfig().ISNEEDSALER() && salers_.isEmpty()) {
        Hud::message(L10n::text(u"请选择销售人员。"_s, u"請選擇銷售人員。"_s, u"Select a salesperson."_s));
        co_return;
    }
    QPointer<FastSalePage> self = this;
    const std::optional<VipInfoModel> member = member_;
    const QString code = PosRequests::fastSaleCode(member.has_value());
    BuildParams build = [self](const PayTypeModel& payType, const Decimal& amount, qint64 points, const Decimal& money,
                               const std::optional<QString>& clientSn) {
        return self ? self->buildParams(payType, amount, points, money, clientSn) : JsonMap();
    };
    OnPaid paid = [self, code, member](JsonMap params, PayChoice choice) {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->request(code, std::move(params), std::move(choice), member);
    };
    QCoro::Task<void> payment = showPosRetailPay(code, std::move(build), moneyText_, std::move(paid), member);
    co_await std::move(payment);
}

QCoro::Task<void> FastSalePage::request(QString interfaceCode, JsonMap params, PayChoice choice,
                                        std::optional<VipInfoModel> member)
{
    QPointer<FastSalePage> self = this;
    const std::optional<QByteArray> photo = photo_;
    const bool print = print_;
    requesting_ = true;
    refreshBottomBar();
    QString billId;
    try {
        // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
        QCoro::Task<QString> sale = PosRequests::submitGoodsSale(interfaceCode, params);
        billId = co_await std::move(sale);
    } catch (const ApiException& e) {
        // The way to payment recovery is offered only when money was taken without a bill.
        const bool pending = self && self->hasPendingScanPay();
        const QString message = pending ? syncHint(e.message()) : e.message();
        launchDetached([message] { return Dialogs::alert(message); });
        if (self) {
            self->requesting_ = false;
            self->refreshBottomBar();
        }
        co_return;
    }
    if (photo)
        PosRetailPhoto::upload(*photo, billId);
    if (!self)
        co_return;
    clearPendingScanPay();
    // Requesting stays set: the page takes no second Confirm behind the completion page.
    auto* complete = new PosCompletePage(PosCompletePage::fastSale, member, billId, choice.payType.NAME(),
                                         choice.amount.toDouble(), print);
    AppNavigator::pushAdaptive(complete, PresentKind::dialog, false, this);
}

bool FastSalePage::event(QEvent* event)
{
    const bool handled = AppPage::event(event);
    if ((isThemeChange(event) || event->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}

void FastSalePage::mousePressEvent(QMouseEvent* event)
{
    // A press outside the fields ends typing, which ends an edit of the discount money.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    AppPage::mousePressEvent(event);
}
