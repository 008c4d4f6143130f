#pragma once

// The payment step the three top-up pages share: the pay-type sheet, the top-up call with the
// scan payment's serial, the completion page, and the failure message. Mixed into the page; it
// brings the pending scan-pay guard with it.

#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "shared/models/vip_models.h"

#include <QPointer>
#include <functional>
#include <qcoro/qcorotask.h>

class RechargePay : public PendingScanPayGuard
{
public:
    // (pay type, amount, client serial) -> the top-up's parameters.
    using BuildParams =
        std::function<JsonMap(const PayTypeModel& payType, const Decimal& amount, const QString& clientSn)>;

    struct Request
    {
        QString code; // the top-up's interface code
        QString subject; // the page's title in simplified Chinese
        int completionKind = 0;
        VipInfoModel member;
        QString amountText; // the pay-amount field as typed
        bool autoPrint = true;
        BuildParams build;
    };

    // onSubmitting: the page's busy state, on while the top-up call runs and off after a failure.
    RechargePay(QWidget* host, std::function<void(bool)> onSubmitting);

    // The hidden pay types: a top-up is never paid from the balance it fills, nor owed.
    static QStringList hiddenPayTypes();

    // Completes once the sheet is closed; the top-up call runs on by itself after a choice.
    QCoro::Task<void> pay(Request request);

private:
    QCoro::Task<void> submit(Request request, PayChoice choice);

    QPointer<QWidget> host_;
    std::function<void(bool)> onSubmitting_;
};
