/*
 * Takes a top-up from the choice of a pay type to the completion page. pay() opens the sheet and
 * hands it callbacks; a choice there starts submit() as a detached coroutine, so the sheet can
 * close while the top-up call still runs. submit() settles the parameters, marks the scan payment,
 * turns the busy state on and then sends. Failed, unknown and declined ends leave the mark in
 * place and free the page again. The page may be destroyed during a wait, so host_ is copied and
 * tested before its members are used.
 */
#include "features/vip_recharge/recharge_pay.h"

#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/pay/sale_submission.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/detached_task.h"
#include "features/pos/pos_complete_page.h"
#include "features/vip_recharge/vip_recharge_requests.h"

using namespace Qt::StringLiterals;

RechargePay::RechargePay(QWidget* host, std::function<void(bool)> onSubmitting)
    : PendingScanPayGuard(host), host_(host), onSubmitting_(std::move(onSubmitting))
{}

QStringList RechargePay::hiddenPayTypes()
{
    return {u"余额支付"_s, u"欠款"_s};
}

QCoro::Task<void> RechargePay::pay(Request request)
{
    const Request r = request;
    ChoosePayTypeArgs args{
        .context = host_,
        .bizInterface = r.code,
        .buildParams = [build = r.build](const PayTypeModel& payType, const Decimal& amount, qint64,
                                         const Decimal&) -> std::optional<JsonMap> {
            // The scan payment's order records the map; "client_sn" is added once it is paid.
            JsonMap m = build(payType, amount, QString());
            m.remove(u"client_sn"_s);
            return m;
        },
        .descStr = r.member.NAME(),
        .memberPoints = J::integer(r.member.raw(u"INTEGRAL"_s)),
        .allowPoints = false,
        .amount = PayMoney::parse(r.amountText),
        .hiddenSystemPayTypeNames = hiddenPayTypes(),
        .onChoice =
            [this, host = host_, r](const PayChoice& choice) {
                // The null test comes before any use of this, which belongs to the page that host
                // watches.
                if (!host)
                    return;
                launchDetached([this, host, r, choice]() -> QCoro::Task<void> {
                    if (host) {
                        QCoro::Task<void> sent = submit(r, choice);
                        co_await std::move(sent);
                    }
                });
            },
        .onPendingScanPay = pendingScanPayCallback(),
        .subject = r.subject,
        .shopId = Session::instance().loginModelOrEmpty().ShopID(),
    };
    // Named: g++ 12 may destroy temporaries of a co_await expression twice.
    QCoro::Task<void> sheet = ChoosePayTypeSheet::show(std::move(args));
    co_await std::move(sheet);
}

// Takes both arguments by value: the coroutine needs them after its wait, when the caller's
// callback has long returned.
QCoro::Task<void> RechargePay::submit(Request request, PayChoice choice)
{
    QPointer<QWidget> host = host_;
    // Parameters that come with the choice are sent as they are; without them the builder runs
    // now, with the serial of the choice.
    const JsonMap params =
        choice.params ? *choice.params : request.build(choice.payType, choice.amount, choice.clientSn);
    // A charged scan payment stays pending until the top-up has gone through.
    markPendingScanPay(choice.clientSn, params);
    onSubmitting_(true);
    // Detached because it is also used in the catch handler below, where co_await is not allowed.
    // It captures the text alone, so it works after the page is gone.
    auto tell = [](const QString& message) { launchDetached([message] { return Hud::message(message); }); };
    SaleSubmission::Result sent;
    try {
        QCoro::Task<SaleSubmission::Result> call = SaleSubmission::send(
            request.code, params, {.listCode = SaleSubmission::kTopUpsList, .amount = choice.amount});
        sent = co_await std::move(call);
    } catch (const ApiException& e) {
        // The way to payment recovery only helps when money was taken without a top-up.
        const bool pending = host && hasPendingScanPay();
        // The message is shown with or without the page; only the recovery hint needs a living
        // host, since the pending state is read from the page's guard.
        tell(pending ? syncHint(e.message()) : e.message());
        if (host)
            onSubmitting_(false);
        co_return;
    }
    if (sent.outcome == SaleSubmission::Outcome::unknown)
        tell(sent.message);
    // Neither outcome confirms the top-up, so no completion page opens and the pending mark stays.
    if (sent.outcome == SaleSubmission::Outcome::unknown || sent.outcome == SaleSubmission::Outcome::declined) {
        if (host)
            onSubmitting_(false);
        co_return;
    }
    if (!host)
        co_return;
    clearPendingScanPay();
    // Booked through its scan order without an answer: no bill to print from.
    const QString billId = SaleSubmission::billIdOf(sent.data);
    const bool autoPrint = request.autoPrint && sent.outcome == SaleSubmission::Outcome::sent;
    auto* complete = new PosCompletePage(request.completionKind, request.member, billId, choice.payType.NAME(),
                                         choice.amount.toDouble(), autoPrint);
    // The completion page goes over everything; the top-up page stays disabled behind it.
    launchDetached([complete]() -> QCoro::Task<void> {
        QCoro::Task<PageResultValue> shown = AppNavigator::push(complete);
        co_await std::move(shown);
    });
}
