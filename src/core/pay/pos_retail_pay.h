#pragma once

// The retail payment step that quick sale and checkout share: the pay-type sheet with the page's
// amount and member, the member's payment password for the stored balance, then the page's sale.

#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "shared/models/vip_models.h"

#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Mixed into a cashier page; it brings the pending scan-pay guard with it.
class PosRetailPay : public PendingScanPayGuard
{
public:
    // (pay type, amount to pay, points used, money covered, client serial) -> the sale's parameters.
    using BuildParams = std::function<JsonMap(const PayTypeModel& payType, const Decimal& amount, qint64 payIntegral,
                                              const Decimal& integralMoney, const std::optional<QString>& clientSn)>;
    // The page's business call with exactly these parameters.
    using OnPaid = std::function<QCoro::Task<void>(JsonMap params, PayChoice choice)>;

    // subject: the business in words ("快速销售", "商品销售").
    PosRetailPay(QWidget* host, QString subject);

    // Completes when the payment was given up, or handed over and onPaid has finished with it.
    QCoro::Task<void> showPosRetailPay(QString bizInterface, BuildParams buildParams, QString moneyText, OnPaid onPaid,
                                       std::optional<VipInfoModel> member);

    // Whether a pay type debits the member's stored balance.
    static bool paysFromBalance(const PayTypeModel& payType);
    // The pause after a correct payment password; tests replace it.
    static std::function<QCoro::Task<void>(std::chrono::milliseconds)> pause;
    static constexpr std::chrono::milliseconds kPasswordPause{1000};

private:
    QCoro::Task<void> handleChoice(PayChoice choice, BuildParams buildParams, OnPaid onPaid,
                                   std::optional<VipInfoModel> member);

    QPointer<QWidget> host_;
    QString subject_;
};
