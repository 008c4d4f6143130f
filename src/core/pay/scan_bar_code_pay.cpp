/*
 * Takes a WeChat or Alipay payment by scanning the customer's code and charging it to an order on
 * the server. payWithNewOrder creates the order, then start loops over scanning and charging; a
 * waiting answer is polled until it changes, and settle turns the last answer into paid, failed or
 * unknown. An answer that says neither paid nor failed ends as unknown, because money may have
 * been taken, and onUnknown then gets the serial. The serial must be set through start before a
 * charge, and ChargeInFlight keeps the page from closing unasked until the charge has ended.
 */
#include "core/pay/scan_bar_code_pay.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/pay/pay_json.h"
#include "core/pay/pay_money.h"
#include "core/pay/payment_code.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "core/session/session.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"

#include <QUuid>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// A missing value becomes an empty text that matches none of the state words, and upper case lets
// paid and PAID count as the same.
QString upperText(const JsonMap& obj, const QString& key)
{
    const Json value = obj.value(key);
    return value.isNull() ? QString() : J::str(value).toUpper();
}

// A text the server sent under the key, or none when it sent nothing to show.
std::optional<QString> textOf(const JsonMap& obj, const QString& key)
{
    const Json value = obj.value(key);
    if (value.isNull())
        return std::nullopt;
    const QString text = J::str(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString failureText(std::exception_ptr error)
{
    return errorText(error, L10n::text(u"未知错误"_s, u"未知錯誤"_s, u"Unknown error"_s));
}

// Code and state words as the order answers spell them.
const QString kPaidState = u"PAID"_s;
const QString kPendingState = u"PENDING"_s;
const QString kFailedState = u"FAILED"_s;
// SUCCESS, WAITING and FAIL are looked for in PAY_CODE, while PAID, PENDING and FAILED are looked
// for in pay_status.
const QString kSuccessCode = u"SUCCESS"_s;
const QString kWaitingCode = u"WAITING"_s;
const QString kWaitingCodeMisspelt = u"WIATING"_s; // some gateways answer with this spelling
const QString kFailCode = u"FAIL"_s;

// The server's words for a code that is no payment code.
const QString kInvalidCodeMarker = u"不是有效的付款码"_s;

QString preparingText()
{
    return L10n::text(u"准备支付..."_s, u"準備付款..."_s, u"Preparing payment..."_s);
}

QString inProgressText()
{
    return L10n::text(u"支付中..."_s, u"付款中..."_s, u"Payment in progress..."_s);
}

QString checkRecoverySuffix()
{
    return L10n::text(u"，请前往支付补单查询支付结果"_s, u"，請前往付款補單查詢付款結果"_s,
                      u". Go to Payment recovery to check the result."_s);
}

QString unknownResultText()
{
    return L10n::text(u"支付结果未知，请在支付补单中查询"_s, u"付款結果未知，請在付款補單中查詢"_s,
                      u"Payment result is unknown. Check it in Payment recovery."_s);
}

// Whether the page that asked is still on a navigator (a popped page may still be animating out).
bool stillShown(const QWidget* context)
{
    if (!context)
        return false;
    if (const Route* route = Route::of(context))
        return route->isActive();
    return context->isVisible();
}

QString closeWhileChargingText()
{
    return L10n::text(u"扫码支付正在进行，尚未得到支付结果。现在关闭，这笔支付的结果需到支付补单中查询，"
                      u"查明之前不能再收款。确定关闭吗？"_s,
                      u"掃描付款正在進行，尚未得到付款結果。現在關閉，這筆付款的結果需到付款補單中查詢，"
                      u"查明之前不能再收款。確定關閉嗎？"_s,
                      u"A scan payment is in progress and its result has not arrived. If you close now, check "
                      u"this payment in Payment recovery; no new payment can be taken until it is settled. "
                      u"Close anyway?"_s);
}

// While a charge is in flight, its page does not close on a key: the answer would land on no page,
// and the customer would be charged with no sale booked and the same amount offered again.
// Closing asks first; a page closed anyway leaves the charge held as an unsettled one.
class ChargeInFlight
{
public:
    ChargeInFlight(QWidget* context, QString serial) : route_(context ? Route::of(context) : nullptr)
    {
        if (!route_)
            return;
        state_->serial = std::move(serial);
        state_->before = route_->willPopGuard();
        // The lambda captures the shared state and a weak page pointer, never this: the route may
        // keep it, and the question may still be open, after this object is gone.
        route_->setWillPop([state = state_, page = QPointer<QWidget>(context)] {
            if (state->leaving || !state->inFlight)
                return state->before ? state->before() : true;
            // The guard must answer at once while a dialog takes time, so it refuses this close
            // and asks in a detached task, which pops the page itself after a yes. Further
            // attempts while the question is up are refused without a second dialog.
            if (!state->asking) {
                state->asking = true;
                launchDetached([state, page]() -> QCoro::Task<void> {
                    QCoro::Task<bool> asking = Dialogs::ask(closeWhileChargingText(), QString(), true);
                    const bool close = co_await std::move(asking);
                    state->asking = false;
                    // The outcome may have come while the question was up: the page then goes on.
                    if (!close || !state->inFlight || !page)
                        co_return;
                    // The charge is held before the page goes, so the page is never closed with
                    // the payment unrecorded. The leaving flag is set before the pop so that this
                    // guard lets it through.
                    PendingScanPayGuard::holdUnsettledCharge(state->serial);
                    state->leaving = true;
                    AppNavigator::pop(page);
                });
            }
            return false;
        });
    }
    // Clearing inFlight first makes a question still on screen end without closing the page. If
    // the page is already leaving, its guard stays in place and passes each request on to the
    // earlier one.
    ~ChargeInFlight()
    {
        state_->inFlight = false;
        if (route_ && !state_->leaving)
            route_->setWillPop(state_->before);
    }
    ChargeInFlight(const ChargeInFlight&) = delete;
    ChargeInFlight& operator=(const ChargeInFlight&) = delete;

private:
    struct State
    {
        QString serial;
        std::function<bool()> before;
        bool inFlight = true;
        bool asking = false;
        bool leaving = false;
    };
    QPointer<Route> route_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Works on a copy, so the built parameters stay as they were for the order and for the callbacks.
// An empty serial leaves whatever client_sn the builder put there.
JsonMap withSerial(const JsonMap& built, const QString& serial)
{
    JsonMap params = built.shallowCopy();
    if (!serial.isEmpty()) {
        // At the end, where the business call expects it, even if the builder left one.
        params.remove(u"client_sn"_s);
        params.insert(u"client_sn"_s, serial);
    }
    return params;
}

} // namespace

// ---- Order calls ---------------------------------------------------------------------------------

namespace ScanPayRequests {

JsonMap createOrderParams(const QString& requestId, const QString& bizInterface, const QString& shopId,
                          const Decimal& amount, const JsonMap& recordedParams)
{
    return JsonMap{
        {u"request_id"_s, requestId},
        {u"biz_interface"_s, bizInterface},
        {u"shop_id"_s, shopId},
        {u"amount"_s, amount},
        {u"params_json"_s, PayJson::encode(Json(recordedParams), true)},
    };
}

// Only a non-empty string counts as a serial. A number, a null or an absent order yields none,
// which payWithNewOrder treats like a failed attempt and offers to retry.
std::optional<QString> createdClientSn(const Json& data)
{
    const Json serial = orderOf(data).value(u"client_sn"_s);
    if (!serial.isString() || serial.stringValue().isEmpty())
        return std::nullopt;
    return serial.stringValue();
}

JsonMap chargeParams(const Charge& charge)
{
    return JsonMap{
        {u"client_sn"_s, charge.clientSn}, {u"auth_code"_s, charge.authCode}, {u"shopId"_s, charge.shopId},
        {u"amount"_s, charge.amount},      {u"subject"_s, charge.subject},    {u"operator"_s, charge.operatorName},
        {u"descStr"_s, charge.descStr},
    };
}

JsonMap queryParams(const QString& clientSn)
{
    return JsonMap{{u"client_sn"_s, clientSn}};
}

// The two fields may disagree, so the order of the tests matters: paid wins over waiting, and
// waiting over failed. SUCCESS with PENDING is paid, while FAIL with PENDING is still waiting, so
// the order is queried again rather than given up. Words outside the lists are unrecognised.
ScanPayState stateOf(const JsonMap& obj)
{
    const QString code = upperText(obj, u"PAY_CODE"_s);
    const QString state = upperText(obj, u"pay_status"_s);
    if (code == kSuccessCode || state == kPaidState)
        return ScanPayState::paid;
    if (code == kWaitingCode || code == kWaitingCodeMisspelt || state == kPendingState)
        return ScanPayState::waiting;
    if (code == kFailCode || state == kFailedState)
        return ScanPayState::failed;
    return ScanPayState::unrecognised;
}

// A missing or malformed obj gives an empty map, which stateOf reads as unrecognised, so a strange
// answer ends as unknown and not as failed.
JsonMap orderOf(const Json& data)
{
    const Json obj = J::map(data).value(u"obj"_s);
    return obj.isMap() ? obj.mapValue() : JsonMap();
}

} // namespace ScanPayRequests

namespace {

// A charge or a query: the order it answered, or what it raised.
struct ScanPayOrderAnswer
{
    JsonMap obj;
    std::exception_ptr error;
};

// Turns an exception into a value, since the callers answer a failure with awaited dialogs, and
// co_await is not allowed inside a catch block. When error is set, obj is empty.
QCoro::Task<ScanPayOrderAnswer> callScanPayOrder(QString interfaceCode, JsonMap params)
{
    ScanPayOrderAnswer got;
    try {
        got.obj = ScanPayRequests::orderOf(co_await Api::call(interfaceCode, params));
    } catch (...) {
        got.error = std::current_exception();
    }
    co_return got;
}

} // namespace

// ---- The scan payment ------------------------------------------------------------------------------

ScanBarCodePay::SleepFunction ScanBarCodePay::sleep = [](std::chrono::milliseconds duration) -> QCoro::Task<void> {
    co_await QCoro::sleepFor(duration);
};

ScanBarCodePay::ScanBarCodePay(QString subject, QString descStr, QWidget* context)
    : subject_(std::move(subject)), descStr_(std::move(descStr)), context_(context)
{}

QCoro::Task<ScanPayOutcome> ScanBarCodePay::start(QString clientSn, Decimal amount)
{
    clientSn_ = std::move(clientSn);
    co_return co_await scanStep(std::move(amount));
}

QCoro::Task<ScanPayOutcome> ScanBarCodePay::scanStep(Decimal amount)
{
    const Decimal charged = PayMoney::round2(amount);
    for (;;) {
        Hud::dismiss();
        // The page may have closed while the order was made; the scanner then opens over
        // whatever is shown now.
        QWidget* context = stillShown(context_) ? context_.data() : AppNavigator::state();
        if (!context)
            co_return ScanPayOutcome::aborted;
        const std::optional<QString> scanned = co_await scanQRCode(context);
        if (!scanned)
            co_return ScanPayOutcome::aborted;
        const QString code = scanned->trimmed();
        if (isPaymentCode(code)) {
            // No outcome means the server refused the code itself. That case falls through to the
            // same delay and question as a code rejected by isPaymentCode, and a yes scans again
            // for the same order.
            if (const std::optional<ScanPayOutcome> outcome = co_await chargeCode(code, charged))
                co_return *outcome;
        }
        co_await sleep(invalidCodeDelay);
        const bool again = co_await Dialogs::ask(L10n::text(
            u"这不是有效的微信或支付宝付款码，是否重新扫码？"_s, u"這不是有效的微信或支付寶付款碼，是否重新掃描？"_s,
            u"This is not a valid WeChat or Alipay payment code. Scan again?"_s));
        if (!again)
            co_return ScanPayOutcome::aborted;
    }
}

QCoro::Task<std::optional<ScanPayOutcome>> ScanBarCodePay::chargeCode(QString code, Decimal amount)
{
    // Each charged code gets the full number of queries, even after an earlier code was refused.
    pollCount_ = 0;
    // Lives until this coroutine ends, so the page stays guarded through polling and the closing
    // alerts, not just during the charge call.
    const ChargeInFlight inFlight(stillShown(context_) ? context_.data() : nullptr, clientSn_);
    co_await Hud::waiting(preparingText());
    const LoginModel login = Session::instance().loginModelOrEmpty();
    const ScanPayRequests::Charge request{
        .clientSn = clientSn_,
        .authCode = code,
        .shopId = login.ShopID(),
        .amount = amount,
        .subject = subject_,
        .operatorName = login.UserName(),
        .descStr = descStr_,
    };
    const ScanPayOrderAnswer got =
        co_await callScanPayOrder(ScanPayRequests::kChargeCode, ScanPayRequests::chargeParams(request));
    const JsonMap& obj = got.obj;
    if (const std::exception_ptr& error = got.error) {
        Hud::dismiss();
        const QString message = failureText(error);
        // Only this wording is taken to mean that the code was refused and nothing was charged.
        // Another error may hide a charge that went through, so it becomes unknown and is not
        // offered for another scan.
        if (message.contains(kInvalidCodeMarker))
            co_return std::nullopt;
        co_return co_await unknown(message + checkRecoverySuffix());
    }
    if (ScanPayRequests::stateOf(obj) == ScanPayState::waiting) {
        co_await Hud::waiting(textOf(obj, u"PAY_MESSAGE"_s).value_or(inProgressText()));
        co_return co_await poll(clientSn_);
    }
    co_return co_await settle(obj);
}

QCoro::Task<ScanPayOutcome> ScanBarCodePay::poll(QString serial)
{
    for (;;) {
        // Counts before asking: with a limit of 3 there would be three queries, and the fourth
        // turn ends as unknown because the customer may still have paid.
        if (++pollCount_ > kMaxQueries) {
            Hud::dismiss();
            co_return co_await unknown(L10n::text(u"支付验证超时，请在支付补单中查询"_s,
                                                  u"付款驗證逾時，請在付款補單中查詢"_s,
                                                  u"Payment verification timed out. Check it in Payment recovery."_s));
        }
        const ScanPayOrderAnswer got =
            co_await callScanPayOrder(ScanPayRequests::kQueryCode, ScanPayRequests::queryParams(serial));
        const JsonMap& obj = got.obj;
        // One failed query ends the polling. It says nothing about the payment, so the outcome is
        // unknown and not failed.
        if (const std::exception_ptr& error = got.error) {
            Hud::dismiss();
            co_return co_await unknown(failureText(error) + checkRecoverySuffix());
        }
        if (ScanPayRequests::stateOf(obj) != ScanPayState::waiting)
            co_return co_await settle(obj);
        // The answer's own message is not shown while polling: it repeats the charge's.
        co_await Hud::waiting(inProgressText());
        co_await sleep(pollInterval);
    }
}

QCoro::Task<ScanPayOutcome> ScanBarCodePay::settle(JsonMap obj)
{
    switch (ScanPayRequests::stateOf(obj)) {
    case ScanPayState::paid:
        co_return co_await paid(obj);
    case ScanPayState::failed:
        co_return co_await failed(obj);
    case ScanPayState::waiting:
    case ScanPayState::unrecognised:
        break;
    }
    Hud::dismiss();
    co_return co_await unknown(unknownResultText());
}

QCoro::Task<ScanPayOutcome> ScanBarCodePay::paid(JsonMap obj)
{
    co_await Hud::waiting(L10n::text(u"支付成功"_s, u"付款成功"_s, u"Payment successful"_s));
    const QString serial = clientSn_.isEmpty() ? J::str(obj.value(u"client_sn"_s)) : clientSn_;
    // Called before the outcome is returned, so payWithNewOrder already has its params filled in
    // when start completes. The wait display is left up for whatever follows.
    if (onPaid)
        onPaid(serial);
    co_return ScanPayOutcome::paid;
}

// A definite failure is the one outcome here that releases a held charge. If the cashier closed
// the page during the charge, the serial was held at that moment, and without the release it would
// stay unsettled.
QCoro::Task<ScanPayOutcome> ScanBarCodePay::failed(JsonMap obj)
{
    Hud::dismiss();
    // Nothing was taken: a page closed meanwhile leaves nothing to settle.
    PendingScanPayGuard::releaseUnsettledCharge(clientSn_);
    const QString reason = textOf(obj, u"PAY_MESSAGE"_s)
                               .value_or(L10n::text(u"订单支付失败"_s, u"訂單付款失敗"_s, u"Order payment failed"_s));
    co_await Dialogs::alert(
        L10n::text(u"支付失败:"_s + reason, u"付款失敗："_s + reason, u"Payment failed: "_s + reason));
    co_return ScanPayOutcome::failed;
}

QCoro::Task<ScanPayOutcome> ScanBarCodePay::unknown(QString alert)
{
    // Reported before the alert: the page holds the serial while the alert is up.
    if (onUnknown && !clientSn_.isEmpty())
        onUnknown(clientSn_);
    co_await Dialogs::alert(alert);
    co_return ScanPayOutcome::unknown;
}

// ---- Creating the order -------------------------------------------------------------------------

JsonMap ScanBarCodePay::snapshotParams(const JsonMap& built, const QString& subject, const QString& descStr)
{
    // The extra fields go into a copy recorded with the order; the built parameters stay without
    // them, so the callbacks get only what the builder made plus the serial. An empty value is not
    // written and leaves a builder's own field alone.
    JsonMap recorded = built.shallowCopy();
    const QString operatorName = Session::instance().loginModelOrEmpty().UserName();
    if (!subject.isEmpty())
        recorded.insert(u"subject"_s, subject);
    if (!operatorName.isEmpty())
        recorded.insert(u"operator"_s, operatorName);
    if (!descStr.isEmpty())
        recorded.insert(u"descStr"_s, descStr);
    return recorded;
}

// Nothing is charged while the order is being created, so that part may be repeated on the
// cashier's word. Once start is called, its outcome is final here and no new order is made.
QCoro::Task<ScanBarCodePay::Result> ScanBarCodePay::payWithNewOrder(Order order)
{
    Result result;
    // Rounded once, here: the order records exactly what the charge will take.
    const std::optional<Decimal> amount = PayMoney::scanChargeAmount(order.amount);
    if (!amount) {
        co_await Dialogs::alert(L10n::text(u"扫码支付金额必须大于0"_s, u"掃碼付款金額必須大於0"_s,
                                           u"The scan payment amount must be greater than 0."_s));
        co_return result;
    }
    result.amount = *amount;

    // Built and drawn once: a retry must be recognised by the server as the same order.
    std::optional<JsonMap> built;
    QString requestId;
    std::optional<QString> serial;
    while (!serial) {
        if (!built) {
            try {
                built = order.buildParams ? order.buildParams() : std::nullopt;
            } catch (const std::exception&) {
                built.reset();
            }
            if (!built) {
                co_await Dialogs::alert(L10n::text(u"支付参数生成失败"_s, u"支付參數產生失敗"_s,
                                                   u"Unable to prepare payment parameters"_s));
                co_return result;
            }
        }
        if (requestId.isEmpty())
            requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

        co_await Hud::waiting(preparingText());
        std::exception_ptr error;
        try {
            const JsonMap params =
                ScanPayRequests::createOrderParams(requestId, order.bizInterface, order.shopId, *amount,
                                                   snapshotParams(*built, order.subject, order.descStr));
            serial = ScanPayRequests::createdClientSn(co_await Api::call(ScanPayRequests::kCreateOrderCode, params));
        } catch (...) {
            error = std::current_exception();
        }
        if (serial)
            break;
        Hud::dismiss();
        // No error here means the server answered without a usable serial, so there is no failure
        // text to show and a general question is asked instead.
        const QString question = error
            ? failureText(error) + L10n::text(u"\n是否重试？"_s, u"\n是否重試？"_s, u"\nRetry?"_s)
            : L10n::text(u"支付订单准备失败，是否重试？"_s, u"付款訂單準備失敗，是否重試？"_s,
                         u"Unable to prepare the payment order. Retry?"_s);
        if (!co_await Dialogs::ask(question))
            co_return result;
    }

    // Set before the scan, so the result names the order even when the scan is aborted or the
    // charge fails.
    result.clientSn = *serial;
    ScanBarCodePay pay(order.subject, order.descStr, order.context);
    // The callbacks hold references to locals of this coroutine, which works because pay lives in
    // the same frame and start is awaited to its end below. Only they fill params, so these stay
    // unset after an aborted or failed payment.
    pay.onPaid = [&](const QString& paidSerial) {
        result.clientSn = paidSerial;
        result.params = withSerial(*built, paidSerial);
        if (order.onPaid)
            order.onPaid(paidSerial, *result.params);
    };
    pay.onUnknown = [&](const QString& pendingSerial) {
        result.params = withSerial(*built, pendingSerial);
        if (order.onUnknown)
            order.onUnknown(pendingSerial, *result.params);
    };
    result.outcome = co_await pay.start(*serial, *amount);
    co_return result;
}
