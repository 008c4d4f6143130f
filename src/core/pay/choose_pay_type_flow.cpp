// One opening of the pay-type sheet: the points deduction, the hand-over to the page, and the
// scan branch that charges a payment code before the page may make its business call.

#include "core/pay/choose_pay_type_sheet.h"

#include "core/pay/sale_submission.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"

#include <QDebug>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

IntegralDeduction deductionFor(const ChoosePayTypeArgs& args)
{
    if (args.allowPoints)
        return IntegralDeduction::fromConfig(args.amount, args.memberPoints);
    // Without points the whole amount is due, unrounded.
    return IntegralDeduction(args.amount, 0, Decimal(), args.amount);
}

bool isScanPay(const PayTypeModel& payType)
{
    return payType.ISSYS() && payType.NAME() == u"扫码支付"_s;
}

} // namespace

ChoosePayTypeFlow::ChoosePayTypeFlow(ChoosePayTypeArgs args)
    : args_(std::move(args)), context_(args_.context),
      shopId_(args_.shopId ? *args_.shopId : Session::instance().loginModelOrEmpty().ShopID()),
      deduction_(deductionFor(args_))
{}

QCoro::Task<void> ChoosePayTypeFlow::confirm(PayTypeModel payType, bool usePoints)
{
    const bool points = args_.allowPoints && usePoints;
    const auto [used, covered, toPay] = deduction_.pick(points);
    if (isScanPay(payType)) {
        QCoro::Task<void> scan = prepareBizOrderAndStartScan(payType, toPay, used, covered);
        co_await std::move(scan);
        co_return;
    }
    handOver(PayChoice{.payType = payType,
                       .amount = toPay,
                       .payIntegral = used,
                       .integralMoney = covered,
                       .clientSn = QString(),
                       .params = std::nullopt});
}

std::optional<JsonMap> ChoosePayTypeFlow::buildParams(const PayTypeModel& payType, const Decimal& amount,
                                                      qint64 payIntegral, const Decimal& integralMoney) const
{
    if (!args_.buildParams)
        return std::nullopt;
    try {
        const std::optional<JsonMap> built = args_.buildParams(payType, amount, payIntegral, integralMoney);
        if (!built)
            return std::nullopt;
        // A none value would be left out when sent; the recorded order must not hold it either.
        JsonMap params;
        for (const auto& [key, value] : *built)
            if (!value.isNull())
                params.insert(key, value);
        return params;
    } catch (const std::exception& e) {
        qDebug().noquote() << u"ChoosePayTypeFlow buildParams error: "_s + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << u"ChoosePayTypeFlow buildParams error: unknown"_s;
    }
    return std::nullopt;
}

JsonMap ChoosePayTypeFlow::snapshotParams() const
{
    return ScanBarCodePay::snapshotParams(builtParams_.value_or(JsonMap()), args_.subject, args_.descStr);
}

void ChoosePayTypeFlow::handOver(const PayChoice& choice) const
{
    if (args_.onChoice)
        args_.onChoice(choice);
}

void ChoosePayTypeFlow::reportPendingScanPay(const QString& clientSn, const std::optional<JsonMap>& params) const
{
    if (args_.onPendingScanPay)
        args_.onPendingScanPay(clientSn, params);
}

QCoro::Task<void> ChoosePayTypeFlow::prepareBizOrderAndStartScan(PayTypeModel payType, Decimal toPay,
                                                                 qint64 payIntegral, Decimal integralMoney)
{
    // The order records and charges the amount rounded to cents; the sale is built with it too.
    const Decimal charged = PayMoney::round2(toPay);
    // Built once: the order records these, and a cart whose earlier call is unsettled is not
    // charged again on a guess.
    builtParams_ = buildParams(payType, charged, payIntegral, integralMoney);
    if (builtParams_) {
        QPointer<QWidget> context = context_;
        QCoro::Task<bool> asking = SaleSubmission::mayCharge(args_.bizInterface, *builtParams_);
        const bool go = co_await std::move(asking);
        if (!go || !context)
            co_return;
    }
    ScanBarCodePay::Order order{
        .context = context_,
        .bizInterface = args_.bizInterface,
        .shopId = shopId_,
        .subject = args_.subject,
        .descStr = args_.descStr,
        .amount = toPay,
        .buildParams = [this] { return builtParams_; },
        .onPaid =
            [this, payType, charged, payIntegral, integralMoney](const QString& clientSn, const JsonMap& params) {
                // The page's business call shows its own progress.
                Hud::dismiss();
                handOver(PayChoice{.payType = payType,
                                   .amount = charged,
                                   .payIntegral = payIntegral,
                                   .integralMoney = integralMoney,
                                   .clientSn = clientSn,
                                   .params = params});
            },
        // Pending from the moment it is known, before the alert that tells the cashier.
        .onUnknown = [this](const QString& clientSn, const JsonMap& params) { reportPendingScanPay(clientSn, params); },
    };
    // The outcome has been told to the cashier and handed over through the callbacks.
    QCoro::Task<ScanBarCodePay::Result> paying = ScanBarCodePay::payWithNewOrder(std::move(order));
    co_await std::move(paying);
}
