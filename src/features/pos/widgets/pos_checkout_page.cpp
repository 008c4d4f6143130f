/*
 * Builds the checkout's member tile, form rows and confirm bar, and takes a sale from the
 * cashier's choices to the sent request. Choices, typed texts and computed amounts live in members
 * apart from the widgets, so a theme or language change can delete the scaffold and build it anew
 * from them. The choosers are coroutines started from taps: they push a picker, store what was
 * picked and lead to new amounts or points. takeAmounts() stores computed amounts, which
 * refreshSharedValues() and refreshBottomBar() then show. payThrough() opens the payment, and
 * sendSale() submits the bill and its photo.
 */
#include "features/pos/widgets/pos_checkout_page.h"

#include "core/ui/a11y/focus_walk.h"
#include "core/ui/adaptive/page_layout.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/pay/sale_submission.h"
#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pickers/choose_discount_type_page.h"
#include "features/pickers/choose_integral_type_page.h"
#include "features/pos/choose_coupon_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_bottom_bar.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/vip/choose_vip_info_page.h"
#include "shared/sale/pos_retail_calc.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The one text of "no discount" in both Chinese sets; the cell shows it translated in English.
const QString kNoDiscount = u"不打折"_s;

} // namespace

PosCheckoutPage::PosCheckoutPage(QString paySubject, QString prefix, PosMemberTileKind memberKind, QWidget* parent)
    : AppPage(parent), PosRetailPay(this, std::move(paySubject)), prefix_(std::move(prefix)), memberKind_(memberKind)
{}

// The body runs while this class's members and its bases still exist, so dispose() can still use
// them.
PosCheckoutPage::~PosCheckoutPage()
{
    dispose();
}

// The label comes back empty. The discount, coupon and points cells below get their texts from
// refreshSharedValues(), so that has to run after they are built.
QLabel* PosCheckoutPage::valueLabel(const QString& part) const
{
    auto* l = new QLabel;
    l->setObjectName(name(part));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setWordWrap(true);
    return l;
}

// Fills only the body, header and bottom bar of the options; the rest is the caller's. The hosts
// must exist before refreshMember() fills them, and refreshPhoto() only finds its host if
// buildOptionsCard() ran earlier. The bottom host starts empty: refreshBottomBar() puts the bar
// into it.
void PosCheckoutPage::installScaffold(NavScaffoldOptions& o, PosCheckoutColumns* columns, const QString& memberHostName)
{
    columns_ = columns;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->addWidget(columns);
    column->addStretch(1);

    auto* memberBox = new QWidget;
    memberBox->setObjectName(memberHostName);
    memberHost_ = new QVBoxLayout(memberBox);
    memberHost_->setContentsMargins(0, 0, 0, 0);

    auto* bottom = new QWidget;
    bottomHost_ = new QVBoxLayout(bottom);
    bottomHost_->setContentsMargins(0, 0, 0, 0);

    o.body = PageBody::scrolling(content, AppTheme::of(this).components.wideBodyWidth);
    o.header = memberBox;
    o.bottomBar = new KeyboardAvoidingBottom(bottom);
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    // A rebuild deletes the scaffold but not the page's layout, so the layout is made once and
    // used again.
    if (!layout) {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto* scaffold = new NavScaffold(o);
    scaffold_ = scaffold;
    layout->addWidget(scaffold);
    refreshMember();
    refreshPhoto();
}

// Tab follows the visual areas instead of the order in which widgets were created. When the walk
// takes no step, AppPage's own focus order decides.
bool PosCheckoutPage::focusNextPrevChild(bool next)
{
    // The bar, the member, each section from the top (the first column's before the second's),
    // then Confirm.
    QList<FocusWalk::Area> areas;
    if (memberHost_)
        areas.append({memberHost_->parentWidget(), true});
    if (columns_)
        for (QWidget* section : columns_->sections())
            areas.append({section, true});
    if (bottomHost_)
        areas.append({bottomHost_->parentWidget(), true});
    return FocusWalk::step(this, FocusWalk::order(this, areas), next) || AppPage::focusNextPrevChild(next);
}

// The typed texts are read first because the delete takes the fields with it at once; the new
// fields start from the stored copies. Chosen discount, coupon, photo and switches already live in
// members.
void PosCheckoutPage::rebuild()
{
    discountMoneyText_ = discountMoneyText();
    remarkText_ = remarkText();
    // The old bar goes with the scaffold, and refreshBottomBar() makes a new one only while this
    // pointer is null.
    bottomBar_ = nullptr;
    delete scaffold_;
    setupContent();
}

// The field's own text counts while there is a field; without one, the copy stored by its last
// change or by rebuild() answers.
QString PosCheckoutPage::discountMoneyText() const
{
    return discountMoney_ ? discountMoney_->text() : discountMoneyText_;
}

QString PosCheckoutPage::remarkText() const
{
    return remark_ ? remark_->text() : remarkText_;
}

// typed is the text the amounts were computed from. If "5" comes back as "5.00" the field is
// rewritten; if "5.00" comes back unchanged it is left alone, and so is its cursor. The amount due
// and the points are only stored here: the labels change with the next refreshSharedValues() and
// refreshBottomBar().
void PosCheckoutPage::takeAmounts(const QString& typed, const PosRetailCalc::SaleAmounts& out)
{
    if (typed != out.discountMoney) {
        discountMoneyText_ = out.discountMoney;
        if (discountMoney_)
            discountMoney_->setText(out.discountMoney);
    }
    // Set on every call, so an empty text clears the error left by an earlier, capped amount.
    if (discountMoney_)
        discountMoney_->setErrorText(out.discountCapped
                                         ? L10n::text(u"优惠金额不能超过应收金额"_s, u"優惠金額不能超過應收金額"_s,
                                                      u"The discount cannot exceed the amount due"_s)
                                         : QString());
    moneyText_ = out.amountDue;
    integralText_ = out.points;
}

// The tile is updated in place only when there is a member, the picture address is the same and
// updatePosMemberTile() agrees. Clearing the member therefore builds a new tile.
void PosCheckoutPage::refreshMember()
{
    if (!memberHost_)
        return;
    const PosMemberTileOptions options{.member = member_,
                                       .locked = memberLocked_,
                                       .onChoose = [this] { launchDetached([this] { return chooseVip(); }); },
                                       .onClear = [this] { clearVip(); },
                                       .kind = memberKind_};
    // Another member with the same picture: the texts follow in place. A new tile would be laid out
    // and shown a turn later, and the header painted again then.
    if (memberTile_ && member_ && memberTileImage_ == member_->IMAGEURL() && updatePosMemberTile(memberTile_, options))
        return;
    // The tile's onClear runs clearVip() straight from its own handler, so the old tile is hidden
    // now and deleted once control is back in the event loop.
    if (memberTile_) {
        memberTile_->hide();
        memberTile_->deleteLater();
    }
    memberTile_ = posMemberTile(options, this);
    // No member is kept as nullopt, not as an empty text. Otherwise a member without a picture
    // would match the tile built for nobody and be written into it.
    memberTileImage_ = member_ ? std::optional<QString>(member_->IMAGEURL()) : std::nullopt;
    memberHost_->addWidget(memberTile_);
}

// The cell can be tapped with or without the permission; chooseDiscountType() checks it then and
// returns without opening the picker.
void PosCheckoutPage::addDiscountTypeCell(SectionCard* card, bool divider)
{
    const AppTheme& t = AppTheme::of(this);
    discountTypeValue_ = valueLabel(u"discountType"_s);
    UiText::apply(discountTypeValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz折扣类型"_s,
                                      .title = L10n::text(u"折扣类型"_s, u"折扣類型"_s, u"Discount type"_s),
                                      .value = discountTypeValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseDiscountType(); }); },
                                      .showArrow = true,
                                      .showDivider = divider}));
}

void PosCheckoutPage::addCouponCell(SectionCard* card, const QString& title, const QColor& valueColor)
{
    const AppTheme& t = AppTheme::of(this);
    couponValue_ = valueLabel(u"coupon"_s);
    UiText::apply(couponValue_, t, t.textTheme.bodyMedium, valueColor);
    card->addChild(new PosRetailCell({.icon = u"jz优惠券"_s,
                                      .title = title,
                                      .value = couponValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseCoupon(); }); },
                                      .showArrow = true,
                                      .showDivider = true}));
}

// Without the discount permission the field is shown but disabled. Each change stores the text
// only; the amounts wait until the field is left, so half-typed numbers are not computed.
void PosCheckoutPage::addDiscountMoneyRow(SectionCard* card, bool clearButton, const std::optional<QColor>& color)
{
    const AppTheme& t = AppTheme::of(this);
    const QString moneyLabel = L10n::text(u"优惠金额"_s, u"優惠金額"_s, u"Discount amount"_s);
    AppTextFieldOptions options{.hint = u"0.00"_s,
                                .keyboardType = KeyboardType::decimal,
                                .enabled = Purview::instance().check(PermissionCodes::kDiscountMoney),
                                .inputFormat = InputFormat::money,
                                .onChanged = [this](const QString& text) { discountMoneyText_ = text; },
                                .textAlign = Qt::AlignRight,
                                .clearButton = clearButton,
                                .semanticLabel = moneyLabel};
    if (color) {
        TextStyle style = t.textTheme.bodyLarge;
        style.color = *color;
        options.style = style;
    }
    auto* field = new AppTextField(options);
    field->setObjectName(name(u"discountMoney"_s));
    field->setText(discountMoneyText_);
    discountMoney_ = field;
    // Leaving the field recomputes the amounts with the typed discount money.
    connect(qApp, &QApplication::focusChanged, field, [this, field](QWidget* old, QWidget* now) {
        if (old && old == field->editor() && now != old)
            QMetaObject::invokeMethod(
                this, [this] { calc(false); }, Qt::QueuedConnection);
    });
    card->addChild(new FormLabelRow(moneyLabel, field));
}

void PosCheckoutPage::addIntegralCells(SectionCard* card, const QColor& pointsColor)
{
    const AppTheme& t = AppTheme::of(this);
    integralTypeValue_ = valueLabel(u"integralType"_s);
    UiText::apply(integralTypeValue_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    card->addChild(new PosRetailCell({.icon = u"jz积分系数"_s,
                                      .title = L10n::text(u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s),
                                      .value = integralTypeValue_,
                                      .onTap = [this] { launchDetached([this] { return chooseIntegralType(); }); },
                                      .showArrow = true,
                                      .showDivider = true}));
    // This cell has no tap handler: the points are a result, set by takeAmounts() or
    // chooseIntegralType().
    integralValue_ = valueLabel(u"integral"_s);
    UiText::apply(integralValue_, t, t.textTheme.bodyMedium, pointsColor);
    card->addChild(new PosRetailCell({.icon = u"jz获得积分"_s,
                                      .title = L10n::text(u"获得积分"_s, u"獲得積分"_s, u"Points earned"_s),
                                      .value = integralValue_}));
}

// The stored remark fills the field again after a rebuild, and each change is stored back.
void PosCheckoutPage::addRemarkRow(SectionCard* card)
{
    const QString label = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s);
    auto* row = new FormInputRow(label,
                                 {.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s),
                                  .onChanged = [this](const QString& text) { remarkText_ = text; }});
    row->field()->setObjectName(name(u"remark"_s));
    row->field()->setText(remarkText_);
    remark_ = row->field();
    card->addChild(row);
}

// Call it before installScaffold(), whose refreshPhoto() puts the photo cell into the host left
// empty here. The switches start from print_ and sms_ and write back to them, so their positions
// survive a rebuild.
SectionCard* PosCheckoutPage::buildOptionsCard(const QString& title)
{
    auto* card = new SectionCard({.title = title});
    card->setObjectName(name(u"optionsSection"_s));
    auto* photo = new QWidget;
    photoHost_ = new QVBoxLayout(photo);
    photoHost_->setContentsMargins(0, 0, 0, 0);
    card->addChild(photo);
    auto* print = new FormSwitchRow(L10n::text(u"打印小票"_s, u"列印收據"_s, u"Print receipt"_s), print_,
                                    [this](bool on) { print_ = on; });
    print->setObjectName(name(u"printReceipt"_s));
    card->addChild(print);
    auto* sms = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s), sms_,
                                  [this](bool on) { sms_ = on; });
    sms->setObjectName(name(u"smsNotification"_s));
    card->addChild(sms);
    return card;
}

void PosCheckoutPage::refreshPhoto()
{
    if (!photoHost_)
        return;
    // The old cell may be the one whose tap got here: it goes once its handler has returned.
    while (QLayoutItem* item = photoHost_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Until it is deleted the old cell is still a child of the page; without its name a
            // lookup by name can't find it in place of the new one.
            w->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt() hands over the item but not the widget in it, so the item is deleted here and
        // the widget through deleteLater().
        delete item;
    }
    auto* cell = new PosRetailPhotoCell({.photo = photo_,
                                         .onTap = [this] { launchDetached([this] { return pickPhoto(); }); },
                                         .onDelete =
                                             [this] {
                                                 // Queued so that the cell's delete handler returns
                                                 // before refreshPhoto() replaces that cell. With the
                                                 // page as context, the call is dropped if the page
                                                 // is gone.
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

// Labels for cells the page didn't add are null and skipped. noDiscount_ wins over a stored type
// name, and couponChosen_ decides between "None" and the coupon text whatever the code holds.
void PosCheckoutPage::refreshSharedValues()
{
    if (discountTypeValue_)
        discountTypeValue_->setText(noDiscount_ ? L10n::text(kNoDiscount, kNoDiscount, u"No discount"_s)
                                                : discountTypeText_.value_or(QString()));
    if (couponValue_) {
        const QString m = posMoneyText(Json(couponMoney_));
        // With code A1 and a money text of 5.00, English shows "A1 — ¥5.00 off", while the Chinese
        // sets put their discount label between the code and the amount.
        couponValue_->setText(!couponChosen_ ? L10n::text(u"无"_s, u"無"_s, u"None"_s)
                                  : L10n::current().kind() == S::Kind::En
                                  ? couponCode_ + u" — ¥"_s + m + u" off"_s
                                  : couponCode_ + L10n::text(u"  优惠:¥"_s, u"  優惠:¥"_s, QString()) + m);
    }
    if (integralTypeValue_)
        integralTypeValue_->setText(integralTypeText_.value_or(QString()));
    if (integralValue_)
        integralValue_->setText(integralText_);
}

// The first call after a scaffold is built creates the bar; later calls only update its amount and
// its button. Label, font size and button style are fixed at creation, so changing those takes a
// rebuild.
void PosCheckoutPage::refreshBottomBar()
{
    if (!bottomHost_)
        return;
    if (!bottomBar_) {
        PosRetailBottomBar::Options o;
        o.amountDue = moneyText_;
        o.actionLabel = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s);
        // paying_ is read at the moment of the press, so a press that arrives during a payment is
        // dropped even if the button still delivers it.
        o.onAction = [this] {
            if (!paying_)
                confirm();
        };
        o.actionFontSize = 18;
        o.usePrimaryButton = primaryConfirm_ && !isClassicUi(AppTheme::of(this));
        bottomBar_ = new PosRetailBottomBar(o);
        bottomHost_->addWidget(bottomBar_);
    }
    if (auto* amount = bottomBar_->findChild<ElidedLabel*>(u"posRetail.shopMoney"_s))
        amount->setText(moneyText_);
    // Disabled from the first press until the payment flow ends: no second sheet, no second sale.
    bottomBar_->actionButton()->setEnabled(!paying_);
}

// A plain flag, not a count: a single setPaying(false) enables Confirm again, however many times
// it was set to true.
void PosCheckoutPage::setPaying(bool on)
{
    if (paying_ == on)
        return;
    paying_ = on;
    refreshBottomBar();
}

// A locked member can't be replaced, so the picker doesn't open. A picker closed without a choice
// carries no VipInfoModel, and the present member stays.
QCoro::Task<void> PosCheckoutPage::chooseVip()
{
    if (memberLocked_)
        co_return;
    QPointer<PosCheckoutPage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new ChooseVipInfoPage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog, true, this);
    // The member is taken as the picker's route completes, in the turn that repaints what the picker
    // uncovered and before that paint. The awaited result arrives a turn after it: every line would
    // be painted once at the old prices and again at the new.
    if (Route* route = Route::of(page)) {
        route->completion()->onDone([self](const PageResultValue& picked) {
            if (self && picked.canConvert<VipInfoModel>())
                self->memberChosen(picked.value<VipInfoModel>());
        });
    }
    // The awaited value is left unused, because the completion handler has already taken the
    // member from it.
    co_await std::move(shown);
}

QCoro::Task<void> PosCheckoutPage::chooseDiscountType()
{
    if (!Purview::instance().check(PermissionCodes::kDiscountTypeAndPrice))
        co_return;
    QPointer<PosCheckoutPage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new ChooseDiscountTypePage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    // The page may have been destroyed while the picker was open, so self is tested before any
    // member is touched. A cancelled picker ends here too, and the earlier discount stays.
    if (!self || !picked.canConvert<DiscountModel>())
        co_return;
    const DiscountModel type = picked.value<DiscountModel>();
    discountTypeText_ = J::str(type.raw(u"NAME"_s));
    // Must be cleared with the new choice, or refreshSharedValues() would go on showing "No
    // discount" over the chosen name.
    noDiscount_ = false;
    discountRate_ = Json(type.dbl(u"RATE"_s));
    discountTypeChosen();
}

// The picker is given the current member. The chosen code and money are stored with couponChosen_
// before calc(), so the computation and the cell both see the new coupon.
QCoro::Task<void> PosCheckoutPage::chooseCoupon()
{
    QPointer<PosCheckoutPage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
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

QCoro::Task<void> PosCheckoutPage::chooseIntegralType()
{
    if (!Purview::instance().check(PermissionCodes::kIntegralType))
        co_return;
    QPointer<PosCheckoutPage> self = this;
    // Named before the await: g++ 12 destroys temporaries of a co_await expression twice.
    auto* page = new ChooseIntegralTypePage;
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue picked = co_await std::move(shown);
    if (!self || !picked.canConvert<IntegralTypeModel>())
        co_return;
    const IntegralTypeModel type = picked.value<IntegralTypeModel>();
    integralTypeText_ = J::str(type.raw(u"NAME"_s));
    // The rate is kept as the raw JSON value, unlike the discount rate, which is converted to a
    // double first.
    integralRate_ = type.raw(u"RATE"_s);
    // Only the points follow the new rate; the amounts stay.
    integralText_ = PosRetailCalc::getIntegralText(moneyText_, integralRate_);
    refreshSharedValues();
}

// A cancelled pick gives no bytes and keeps the photo already there; a new pick replaces it, as
// the page holds one photo at a time.
QCoro::Task<void> PosCheckoutPage::pickPhoto()
{
    QPointer<PosCheckoutPage> self = this;
    QCoro::Task<std::optional<QByteArray>> picking = PosRetailPhoto::pick(this);
    const std::optional<QByteArray> bytes = co_await std::move(picking);
    if (!self || !bytes)
        co_return;
    self->photo_ = bytes;
    self->refreshPhoto();
}

// The member is copied when payment starts, and the same copy goes to the payment sheet and to
// request(). The callbacks hold the page through a QPointer because payment can outlast it: build
// then returns an empty map, and paid returns a task that ends at once.
QCoro::Task<void> PosCheckoutPage::payThrough(QString code)
{
    QPointer<PosCheckoutPage> self = this;
    const std::optional<VipInfoModel> member = member_;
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

// The result has three meanings: nullopt when no booking is confirmed, an empty text when the sale
// is booked but its identifier is unknown, and otherwise the bill's identifier. Callers must not
// treat the empty text as a failure.
QCoro::Task<std::optional<QString>> PosCheckoutPage::sendSale(QString interfaceCode, JsonMap params, FailureShown shown)
{
    QPointer<PosCheckoutPage> self = this;
    // The photo goes with the sale even when the page has gone meanwhile.
    const std::optional<QByteArray> photo = photo_;
    // The alert is launched detached, so sendSale() returns without waiting for the cashier to
    // close it. The message is copied into that task, since the reference ends with this call.
    auto tell = [shown](const QString& message) {
        if (shown == FailureShown::alert)
            launchDetached([message] { return Dialogs::alert(message); });
        else
            Hud::message(message);
    };
    // Describes the bill to look for in the day's sales: a Money of "128.50" is looked up as
    // 128.50, and a missing or unreadable one as zero.
    const SaleSubmission::BillLookup lookup{.listCode = SaleSubmission::kDaySalesList,
                                            .amount =
                                                Decimal::parse(J::str(params.value(u"Money"_s))).value_or(Decimal())};
    SaleSubmission::Result sent;
    try {
        // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
        QCoro::Task<SaleSubmission::Result> sale = SaleSubmission::send(interfaceCode, params, lookup);
        sent = co_await std::move(sale);
    } catch (const ApiException& e) {
        // The way to payment recovery is offered only when money was taken without a bill.
        const bool pending = self && self->hasPendingScanPay();
        // pending is true only while the page exists, so syncHint() is never called on a page that
        // is gone.
        tell(pending ? syncHint(e.message()) : e.message());
        co_return std::nullopt;
    }
    switch (sent.outcome) {
    // Ends without a message from here, unlike the unknown outcome, which tells the cashier what
    // came back.
    case SaleSubmission::Outcome::declined:
        co_return std::nullopt;
    case SaleSubmission::Outcome::unknown:
        tell(sent.message);
        co_return std::nullopt;
    case SaleSubmission::Outcome::bookedUnanswered:
        // Booked through its scan order; the lost answer held the bill's identifier.
        co_return QString();
    case SaleSubmission::Outcome::sent:
        break;
    }
    const QString billId = SaleSubmission::billIdOf(sent.data);
    // The upload needs the bill's identifier, so it comes after the sale and only on this path. It
    // isn't awaited, and the caller gets the identifier without waiting for the photo.
    if (photo)
        PosRetailPhoto::upload(*photo, billId);
    co_return billId;
}

// Titles and colours are read when the widgets are built, so a new theme or language needs a
// rebuild. The base class handles the event first, while the old widgets still exist. Before the
// first scaffold there is nothing to rebuild.
bool PosCheckoutPage::event(QEvent* event)
{
    const bool handled = AppPage::event(event);
    if ((isThemeChange(event) || event->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}

// Presses accepted by a child widget don't arrive here. Clearing the focus sets off the
// focusChanged handler of addDiscountMoneyRow(), which queues calc(), so a tap on empty space is
// enough to apply a typed discount.
void PosCheckoutPage::mousePressEvent(QMouseEvent* event)
{
    // A press outside the fields ends typing, which ends an edit of the discount money.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    AppPage::mousePressEvent(event);
}
