/*
 * Holds the entries of a top-up form in fields and rebuilds its widgets from them when the theme,
 * the language or the width class changes. The build methods make rows that write back to those
 * fields, and install() puts a finished body into the scaffold. Confirming runs from confirm()
 * through confirmStep() to pay(), which receives a callback that asks params() for the request's
 * content. Two flags guard that path: confirming_ covers one press from start to end, and
 * submitting_ follows what RechargePay reports through setSubmitting().
 */
#include "features/vip_recharge/recharge_page.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/print/print_config.h"
#include "core/session/session.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_submit.h"
#include "core/ui/nav/frame_wait.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "features/commission/saler_commission_page.h"
#include "features/vip/vip_field_reveal.h"
#include "features/vip_recharge/recharge_calc.h"
#include "features/vip_recharge/vip_recharge_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <QApplication>
#include <QBoxLayout>

using namespace Qt::StringLiterals;

RechargePage::RechargePage(VipInfoModel member, Kind kind, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), RechargePay(this, [this](bool on) { setSubmitting(on); }),
      member_(std::move(member)), kind_(std::move(kind))
{
    // The switches take their defaults once, here. The build methods read the fields and not the
    // configuration, so a rebuild keeps what the user has set.
    print_ = PrintConfig::instance().getBool(u"autoPrint"_s);
    sms_ = Session::instance().loginModelOrEmpty().CompanyConfig().AUTOSENDADDSMS();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Leaving the pay amount runs the page's end-of-edit work, once per focus loss.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Passes only when the focus leaves the payment editor. old is null when no widget had the
        // focus before, and pay_ is null while the fields are being replaced or destroyed.
        if (!old || old == now || !pay_ || old != pay_->editor())
            return;
        // The flag covers a single focus loss, the one showFieldError() expects, and is cleared as
        // it is used, so the next loss counts again.
        if (skipPayFocusLoss_) {
            skipPayFocusLoss_ = false;
            return;
        }
        payEditEnded();
    });
}

RechargePage::~RechargePage()
{
    // The fields go after this: their focus loss must not reach a page half gone.
    disconnect(focusWatch_);
    // Clearing the pointer as well makes the focus handler's own check fail, as rebuild() does
    // before it deletes the scaffold.
    pay_ = nullptr;
    dispose();
}

void RechargePage::install(const QString& title, QWidget* body)
{
    // Remembers the width class this body was built for; resizeEvent() compares against it.
    wide_ = WindowClass::of(this).isWide();
    NavScaffoldOptions o;
    o.title = title;
    o.body = body;
    o.actions = {RechargeWidgets::homeAction()};
    auto* bar = RechargeWidgets::confirmBar([this]() -> QCoro::Task<void> { return confirm(); });
    confirmBar_ = bar;
    o.bottomBar = bar;
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
    refreshSalers();
    // A rebuild can happen while a payment is running, and the new bar knows nothing of it.
    // Applying the current state again keeps the button disabled until the payment ends.
    setSubmitting(submitting_);
}

// Everything under the scaffold is deleted and made again by the subclass's setupContent(). What
// is to survive has to be in fields such as payText_, payError_ and remarkText_; text held only by
// a widget is lost.
void RechargePage::rebuild()
{
    // The old fields go without running their end-of-edit work.
    pay_ = nullptr;
    delete scaffold_;
    setupContent();
}

AppTextField* RechargePage::buildPayField(bool enabled)
{
    auto* field =
        new AppTextField({.hint = L10n::text(u"请输入支付金额"_s, u"請輸入支付金額"_s, u"Enter the payment amount"_s),
                          .errorText = payError_,
                          .keyboardType = KeyboardType::decimal,
                          .enabled = enabled,
                          .inputFormat = InputFormats::money,
                          .onChanged =
                              [this](const QString& text) {
                                  payText_ = text;
                                  // Typing starts a new edit, so a skip left over from an earlier
                                  // error must not swallow the focus loss that ends this one.
                                  skipPayFocusLoss_ = false;
                                  // Commissions follow the amount at each key, unlike the work in
                                  // payEditEnded(), which waits for the focus to leave.
                                  refreshSalers();
                                  // The first change after an error removes it from both the field
                                  // and payError_; otherwise a rebuild would show it again.
                                  if (!payError_.isEmpty()) {
                                      payError_.clear();
                                      if (pay_)
                                          pay_->setErrorText(QString());
                                  }
                              },
                          .textAlign = Qt::AlignRight,
                          .clearButton = true,
                          .required = true});
    field->setObjectName(name(u"money"_s));
    field->setText(payText_);
    pay_ = field;
    return field;
}

QWidget* RechargePage::buildPayRow(bool enabled)
{
    return new RechargeRow({.icon = u"CZ支付金额"_s,
                            .title = L10n::text(u"支付金额"_s, u"支付金額"_s, u"Payment amount"_s),
                            .control = buildPayField(enabled),
                            .required = true});
}

QWidget* RechargePage::buildSalerRow(bool topAligned)
{
    // The value is left empty here; refreshSalers(), which install() calls, fills it in.
    salerValue_ = new RechargeValueText;
    salerValue_->setObjectName(name(u"salerText"_s));
    auto* row = new RechargeRow({.icon = u"CZ销售人员"_s,
                                 .title = L10n::text(u"销售人员"_s, u"銷售人員"_s, u"Salesperson"_s),
                                 .control = salerValue_,
                                 .onTap = [this] { launchDetached([this] { return chooseSalers(); }); },
                                 .arrow = true,
                                 .topAligned = topAligned});
    row->setObjectName(name(u"saler"_s));
    return row;
}

QWidget* RechargePage::buildRemarkRow()
{
    auto* remark = new AppTextField({.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter remarks"_s),
                                     .onChanged = [this](const QString& text) { remarkText_ = text; }});
    remark->setObjectName(name(u"remark"_s));
    // The page keeps no pointer to this field. Its text lives in remarkText_, which onChanged
    // updates and a rebuild reads back.
    remark->setText(remarkText_);
    return new RechargeRow(
        {.icon = u"CZ备注说明"_s, .title = L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s), .control = remark});
}

QWidget* RechargePage::buildPrintRow()
{
    auto* print = new SevenSwitch({.value = print_, .onChanged = [this](bool on) { print_ = on; }});
    print->setObjectName(name(u"print"_s));
    return new RechargeRow({.icon = u"g打印小票"_s,
                            .title = L10n::text(u"打印小票"_s, u"列印收據"_s, u"Print receipt"_s),
                            .control = print});
}

QWidget* RechargePage::buildSmsRow()
{
    auto* sms = new SevenSwitch({.value = sms_, .onChanged = [this](bool on) { sms_ = on; }});
    sms->setObjectName(name(u"sms"_s));
    return new RechargeRow({.icon = u"g短信通知"_s,
                            .title = L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s),
                            .control = sms});
}

// Brings the commissions in line with the amount, then the row with the commissions. It may be
// called before the row exists, in which case only the shares are updated.
void RechargePage::refreshSalers()
{
    const double base = J::dbl(Json(payText_));
    // Shares are recalculated only when the amount differs from the one they were made for, so the
    // money set in the picker stands until then. If they were made for 100 and the text becomes
    // 200, each is worked out again from its own rate on 200.
    if (!salers_.isEmpty() && base != salerBase_) {
        // Otherwise the commission sent would still be a share of the amount before the change.
        const double rate = Session::instance().loginModelOrEmpty().CompanyConfig().ADDMONEYRATE();
        for (SalerShare& s : salers_)
            s.money = SalerCommissionCalc::fromRate(J::str(Json(s.rate)), posF32(base), posF32(rate)).money;
        salerBase_ = base;
    }
    if (!salerValue_)
        return;
    salerValue_->setValue(RechargeWidgets::salerText(salers_, kind_.salerStyle));
    salerValue_->setAlignment((salers_.isEmpty() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// The amount comes from the caller and not from payText_. Remark, SMS choice and salespeople are
// read at the moment of the call.
VipRechargeRequests::Common RechargePage::common(const PayTypeModel& payType, const Decimal& amount) const
{
    const LoginModel login = Session::instance().loginModelOrEmpty();
    return {.memberId = member_.ID(),
            .addMoney = amount.toString(),
            .commissionList = VipRechargeRequests::commissionList(salers_, login.CompanyConfig().ADDMONEYRATE()),
            .remark = remarkText_,
            .sms = sms_,
            .shopId = login.ShopID(),
            .payTypeId = payType.ID()};
}

void RechargePage::showFieldError(AppTextField* field, QString& error, const QString& message, bool focus, bool isPay)
{
    // error refers to a field of the page, so the message outlives the widget and can be shown
    // again after a rebuild.
    error = message;
    if (field)
        field->setErrorText(message);
    launchDetached([message] { return Hud::toast(message); });
    QPointer<RechargePage> self = this;
    QPointer<AppTextField> target = field;
    const double alignment = kind_.revealAlignment;
    launchDetached([self, target, alignment, focus, isPay]() -> QCoro::Task<void> {
        co_await afterFrame();
        // A rebuild during the wait deletes the field, and the page itself may be gone, so both
        // are tested before use.
        if (!self || !target)
            co_return;
        // The focus loss that follows must not run the field's end-of-edit work again.
        if (isPay && focus)
            self->skipPayFocusLoss_ = true;
        // The focus is set in the callback, after the reveal, and the field is tested once more
        // because it may have gone in the meantime.
        VipFieldReveal::reveal(target, alignment, [target, focus] {
            if (target && focus)
                target->editor()->setFocus(Qt::OtherFocusReason);
        });
    });
}

// Returns whether the payment may go on. On failure it also shows the error, and moves the focus
// to the field only when asked to.
bool RechargePage::checkPay(bool focus)
{
    if (!RechargeCalc::isZero(payText_))
        return true;
    showFieldError(pay_, payError_,
                   L10n::text(u"支付金额不能为空或为零"_s, u"支付金額不可空白或為零"_s,
                              u"Payment amount cannot be blank or zero."_s),
                   focus, true);
    return false;
}

QCoro::Task<void> RechargePage::confirm()
{
    // Presses while a confirm is on its way (waiting for an edit, the sheet open) are dropped.
    if (confirming_)
        co_return;
    // An amount typed beyond its field's rule is not charged as anything else.
    if (const QString refused = AppTextField::refuseUnsendableNumbers(this); !refused.isEmpty()) {
        Hud::toast(refused);
        co_return;
    }
    // Set only after the refusal above, so a rejected number leaves the page ready for the next
    // press.
    confirming_ = true;
    QPointer<RechargePage> self = this;
    // Both branches run the same confirmStep(); the page's kind only decides whether FormSubmit
    // wraps it.
    if (kind_.throughFormSubmit) {
        QCoro::Task<void> run = FormSubmit::run<void>([this]() -> QCoro::Task<void> { return confirmStep(); });
        co_await std::move(run);
    } else {
        QCoro::Task<void> step = confirmStep();
        co_await std::move(step);
    }
    // The page may have been destroyed while the step was running, so the flag is reset through
    // the guard.
    if (self)
        confirming_ = false;
}

QCoro::Task<void> RechargePage::confirmStep()
{
    // The order matters, because evaluation stops at the first failure: the subclass's check()
    // runs only when no submission is under way and no scan payment is pending.
    if (submitting_ || !ensureNoPendingScanPay() || !check())
        co_return;
    // Some companies require a salesperson on each top-up; then an empty list stops here with a
    // toast, before any payment starts.
    if (Session::instance().loginModelOrEmpty().CompanyConfig().ISNEEDSALER() && salers_.isEmpty()) {
        launchDetached([] { return Hud::toast(RechargeWidgets::salerPlaceholder()); });
        co_return;
    }
    QPointer<RechargePage> self = this;
    // Amount text, member and print choice are fixed in the request now, while the remaining
    // content is fetched through build when pay() asks for it. If the page has gone by then, build
    // returns an empty map.
    Request request{.code = kind_.code,
                    .subject = kind_.subject,
                    .completionKind = kind_.completionKind,
                    .member = member_,
                    .amountText = payText_,
                    .autoPrint = print_,
                    .build = [self](const PayTypeModel& payType, const Decimal& amount, const QString& clientSn) {
                        return self ? self->params(payType, amount, clientSn) : JsonMap();
                    }};
    QCoro::Task<void> paying = pay(std::move(request));
    co_await std::move(paying);
}

QCoro::Task<void> RechargePage::chooseSalers()
{
    QPointer<RechargePage> self = this;
    const double rate = Session::instance().loginModelOrEmpty().CompanyConfig().ADDMONEYRATE();
    const double base = J::dbl(Json(payText_));
    QCoro::Task<std::optional<QList<SalerShare>>> chosen = SalerCommissionPage::choose(base, rate, this, salers_);
    const std::optional<QList<SalerShare>> shares = co_await std::move(chosen);
    // No value means the picker was left without a choice, and the present shares stay. An empty
    // list is a choice and removes them.
    if (!self || !shares)
        co_return;
    salers_ = *shares;
    // base is the amount the picker was opened with. If payText_ has not changed since,
    // refreshSalers() keeps the picked money; if it has, the shares are recalculated for the new
    // amount.
    salerBase_ = base;
    refreshSalers();
}

void RechargePage::setSubmitting(bool on)
{
    submitting_ = on;
    // There is no bar until install() has run. The state is stored either way, and install()
    // applies it to the bar it creates.
    if (confirmBar_)
        confirmBar_->setEnabled(!on);
}

bool RechargePage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    // Texts are put into the widgets as they are built, so a new language needs a full rebuild.
    // Events that arrive before the first install() have nothing to rebuild.
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}

void RechargePage::resizeEvent(QResizeEvent* e)
{
    AppPage::resizeEvent(e);
    // Only a switch between wide and narrow needs a new body. The rebuild is queued because it
    // deletes the widgets being resized, which must not happen inside their own resize handling;
    // the call is dropped if the page is destroyed first.
    if (scaffold_ && wide_ != WindowClass::of(this).isWide())
        QMetaObject::invokeMethod(
            this, [this] { rebuild(); }, Qt::QueuedConnection);
}
