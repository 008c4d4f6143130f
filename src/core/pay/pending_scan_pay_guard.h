#pragma once

#include "core/app/app_events.h"
#include "core/model/json.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Mixed into a page that takes scan payments before its business call: remembers a payment whose
// call has not gone through and refuses further payments on that page until the payment recovery
// page reports the order synchronised. The host's Qt property "hasPendingScanPay" mirrors the
// state, so the updater can see it.
class PendingScanPayGuard
{
public:
    // host: the page it is mixed into. Subscribes to the synchronised event while the guard lives.
    explicit PendingScanPayGuard(QWidget* host);
    virtual ~PendingScanPayGuard();
    PendingScanPayGuard(const PendingScanPayGuard&) = delete;
    PendingScanPayGuard& operator=(const PendingScanPayGuard&) = delete;

    // A non-empty serial becomes the pending one (replacing an earlier one); an empty one changes
    // nothing. The parameters are not kept.
    void markPendingScanPay(const QString& clientSn, const std::optional<JsonMap>& params = std::nullopt);
    // What hosts pass as the pay-type sheet's onPendingScanPay.
    std::function<void(const QString&, const std::optional<JsonMap>&)> pendingScanPayCallback();
    bool hasPendingScanPay() const;
    const std::optional<QString>& pendingScanPayClientSn() const { return pendingScanPayClientSn_; }
    // The host's business call went through.
    void clearPendingScanPay();
    // With a pending payment: the alert of pendingMessage and false; otherwise true, silently.
    bool ensureNoPendingScanPay();
    // Forgets the pending payment when the synchronised order is this one.
    void payBizOrderDidSync(const QString& clientSn);
    // Stops listening for synchronised orders.
    void dispose();

    // A charge whose page was closed before its outcome came: every page refuses new payments
    // until the payment recovery page reports it synchronised, as for a lost answer. Released
    // when the charge turns out to have failed.
    static void holdUnsettledCharge(const QString& clientSn);
    static void releaseUnsettledCharge(const QString& clientSn);
    static bool hasUnsettledCharge();

    static QString pendingMessage();
    // A failed business call's message with the way out appended.
    static QString syncHint(const QString& message);

private:
    void setPending(std::optional<QString> clientSn);

    QPointer<QWidget> host_;
    std::optional<QString> pendingScanPayClientSn_;
    std::optional<AppSubscription> syncSubscription_;
};
