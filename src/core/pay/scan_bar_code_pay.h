#pragma once

// Scan-to-pay: a payment business order records the business call, the customer's WeChat Pay or
// Alipay payment code is charged against it, and the order is polled until it settles. Every
// failure is told to the cashier here; nothing is thrown to the caller.

#include "core/model/json.h"
#include "core/platform/scanner.h"
#include "core/utils/decimal.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// How one scan payment ended. Only `paid` and `unknown` leave money behind on the server.
enum class ScanPayOutcome {
    paid, // the order is paid: the business call may be made with its serial
    failed, // the payment was refused; the cashier may pay again
    unknown, // the outcome could not be settled: the serial must be held as pending
    aborted, // no order, no code, or the cashier gave up; nothing to follow up
};

// The state an order answer puts the order in.
enum class ScanPayState { paid, waiting, failed, unrecognised };

// The order calls: interface codes, parameters in the server's order, and what is read back.
namespace ScanPayRequests {

inline const QString kCreateOrderCode = QStringLiteral("000330_10");
inline const QString kChargeCode = QStringLiteral("000330_11");
inline const QString kQueryCode = QStringLiteral("000330_12");

JsonMap createOrderParams(const QString& requestId, const QString& bizInterface, const QString& shopId,
                          const Decimal& amount, const JsonMap& recordedParams);
// The new order's "client_sn" when the answer holds a non-empty text there.
std::optional<QString> createdClientSn(const Json& data);

struct Charge
{
    QString clientSn;
    QString authCode;
    QString shopId;
    Decimal amount;
    QString subject;
    QString operatorName;
    QString descStr;
};
// All seven keys, empty texts included.
JsonMap chargeParams(const Charge& charge);
JsonMap queryParams(const QString& clientSn);

// Paid, waiting or failed by "PAY_CODE" and "pay_status" compared in upper case, paid first.
ScanPayState stateOf(const JsonMap& obj);
// The answer's "obj".
JsonMap orderOf(const Json& data);

} // namespace ScanPayRequests

// One scan payment against an existing order: scan, charge, poll.
class ScanBarCodePay
{
public:
    using ScanFunction = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;
    using SleepFunction = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    using SerialCallback = std::function<void(const QString& clientSn)>;

    // Replaceable as a whole, so tests run without a scanner gun and without waiting.
    static inline ScanFunction scanQRCode = &Scanner::scanQRCode;
    static inline std::chrono::milliseconds pollInterval{3000};
    static inline std::chrono::milliseconds invalidCodeDelay{350};
    static SleepFunction sleep;
    // A charge queries its order at most this often.
    static constexpr int kMaxQueries = 59;

    ScanBarCodePay(QString subject, QString descStr, QWidget* context);

    // Called with the order's serial when it is paid / when its outcome cannot be settled.
    SerialCallback onPaid;
    SerialCallback onUnknown;

    // Runs the payment for the order's serial and the amount to charge; one outcome, never throws.
    QCoro::Task<ScanPayOutcome> start(QString clientSn, Decimal amount);

    const QString& clientSn() const { return clientSn_; }
    // Queries made by the current charge.
    int pollCount() const { return pollCount_; }

    // What one opening of the pay-type sheet hands to the scan branch.
    struct Order
    {
        QPointer<QWidget> context;
        QString bizInterface;
        QString shopId;
        QString subject;
        QString descStr;
        Decimal amount; // to pay after points; rounded to cents once, before the order is made
        // The business parameters; none when they cannot be built. Called once per order.
        std::function<std::optional<JsonMap>()> buildParams;
        // Called at the moment the order is paid / its outcome cannot be settled (before the
        // alert that says so), with the serial and the parameters the result carries too.
        std::function<void(const QString& clientSn, const JsonMap& params)> onPaid;
        std::function<void(const QString& clientSn, const JsonMap& params)> onUnknown;
    };
    struct Result
    {
        ScanPayOutcome outcome = ScanPayOutcome::aborted;
        QString clientSn; // empty when no order was made
        Decimal amount; // what the order records and charges
        // paid and unknown: the built parameters with "client_sn" added at the end.
        std::optional<JsonMap> params;
    };
    // Creates the order (asking to retry with the same request id and parameters while none is
    // made), then runs the payment on it.
    static QCoro::Task<Result> payWithNewOrder(Order order);

    // The parameters an order records: the built ones, then "subject", "operator" and "descStr"
    // when not empty.
    static JsonMap snapshotParams(const JsonMap& built, const QString& subject, const QString& descStr);

private:
    QCoro::Task<ScanPayOutcome> scanStep(Decimal amount);
    // None when the server refuses the code as no payment code (the cashier may scan again).
    QCoro::Task<std::optional<ScanPayOutcome>> chargeCode(QString code, Decimal amount);
    QCoro::Task<ScanPayOutcome> poll(QString serial);
    // A charge's or a query's answer that is not "waiting": paid, failed, or unknown to us.
    QCoro::Task<ScanPayOutcome> settle(JsonMap obj);
    QCoro::Task<ScanPayOutcome> paid(JsonMap obj);
    QCoro::Task<ScanPayOutcome> failed(JsonMap obj);
    QCoro::Task<ScanPayOutcome> unknown(QString alert);

    QString subject_;
    QString descStr_;
    QPointer<QWidget> context_;
    QString clientSn_;
    int pollCount_ = 0;
};
