// A page's memory of a scan payment whose business call has not gone through.

#include "core/pay/pending_scan_pay_guard.h"

#include "core/l10n/l10n.h"
#include "core/pay/pay_biz_order.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/utils/detached_task.h"

#include <QSet>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
const char* const kHostProperty = "hasPendingScanPay";

QSet<QString>& unsettledCharges()
{
    static QSet<QString> serials;
    return serials;
}
} // namespace

void PendingScanPayGuard::holdUnsettledCharge(const QString& clientSn)
{
    if (clientSn.isEmpty())
        return;
    // Its page is gone, so the process listens for the synchronisation in its place.
    static const AppSubscription synced =
        PayBizOrder::onDidSync([](const QString& serial) { releaseUnsettledCharge(serial); });
    unsettledCharges().insert(clientSn);
}

void PendingScanPayGuard::releaseUnsettledCharge(const QString& clientSn)
{
    unsettledCharges().remove(clientSn);
}

bool PendingScanPayGuard::hasUnsettledCharge()
{
    return !unsettledCharges().isEmpty();
}

PendingScanPayGuard::PendingScanPayGuard(QWidget* host) : host_(host)
{
    if (host_)
        host_->setProperty(kHostProperty, false);
    syncSubscription_ = PayBizOrder::onDidSync([this](const QString& clientSn) { payBizOrderDidSync(clientSn); });
}

PendingScanPayGuard::~PendingScanPayGuard()
{
    // The host is being torn down; only the subscription needs ending.
    syncSubscription_.reset();
}

void PendingScanPayGuard::markPendingScanPay(const QString& clientSn, const std::optional<JsonMap>&)
{
    if (!clientSn.isEmpty())
        setPending(clientSn);
}

std::function<void(const QString&, const std::optional<JsonMap>&)> PendingScanPayGuard::pendingScanPayCallback()
{
    // A scan payment may end after its page was closed; a gone page has nothing to mark.
    return [this, host = host_](const QString& clientSn, const std::optional<JsonMap>& params) {
        if (host)
            markPendingScanPay(clientSn, params);
    };
}

bool PendingScanPayGuard::hasPendingScanPay() const
{
    return (pendingScanPayClientSn_ && !pendingScanPayClientSn_->isEmpty()) || hasUnsettledCharge();
}

void PendingScanPayGuard::clearPendingScanPay()
{
    setPending(std::nullopt);
}

bool PendingScanPayGuard::ensureNoPendingScanPay()
{
    if (!hasPendingScanPay())
        return true;
    launchDetached([] { return Dialogs::alert(pendingMessage()); });
    return false;
}

void PendingScanPayGuard::payBizOrderDidSync(const QString& clientSn)
{
    releaseUnsettledCharge(clientSn);
    if (!clientSn.isEmpty() && pendingScanPayClientSn_ == clientSn)
        setPending(std::nullopt);
}

void PendingScanPayGuard::dispose()
{
    if (syncSubscription_)
        syncSubscription_->cancel();
    syncSubscription_.reset();
}

QString PendingScanPayGuard::pendingMessage()
{
    return L10n::text(u"上次扫码支付已成功但业务单据未生成，请前往支付补单点击同步订单"_s,
                      u"上次掃描付款已成功，但業務單據尚未建立，請前往付款補單點擊同步訂單"_s,
                      u"The previous scan payment succeeded, but its business order was not created. Open Payment "
                      u"recovery and sync the order."_s);
}

QString PendingScanPayGuard::syncHint(const QString& message)
{
    return message
        + L10n::text(u"，请前往支付补单点击同步订单"_s, u"，請前往付款補單點擊同步訂單"_s,
                     u". Open Payment recovery and sync the order."_s);
}

void PendingScanPayGuard::setPending(std::optional<QString> clientSn)
{
    pendingScanPayClientSn_ = std::move(clientSn);
    // No redraw: the state only decides what the next payment attempt may do.
    if (host_)
        host_->setProperty(kHostProperty, hasPendingScanPay());
}
