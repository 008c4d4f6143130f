#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The shop's QR text for the foot of receipts, fetched at most once a local day per shop and
// kept in the preferences, so printing reads it without waiting for the network.
class ShopQrCache
{
public:
    // Fetches the signed-in shop's text unless today's is stored; callers at the same time share
    // one request. A refused or failed request is only logged: it runs unasked when pages appear.
    static QCoro::Task<void> refreshIfNeeded();
    // The stored text; none when absent or empty.
    static std::optional<QString> qrFor(const QString& shopId);

    static inline const QString kInterfaceCode = QStringLiteral("2100130");

    // Tests: the local date that counts as today; empty restores the system's.
    static void setTodayForTests(std::function<QDate()> today);
};
