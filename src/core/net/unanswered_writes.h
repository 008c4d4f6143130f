#pragma once

// The run's writes whose answer was lost (or whose outcome is otherwise not settled), by
// fingerprint. Api remembers a lost write here and will not send the same write again while it
// is remembered; whoever asked the user forgets it first. A record's texts live here too.

#include "core/model/json.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class UnansweredWrites
{
public:
    struct Entry
    {
        QDateTime sentAt;
        QString clientSn; // the scan order a booking was paid through; empty for other payments
    };

    static UnansweredWrites& instance();

    // The same operation whatever the transport adds; for a booking also whatever the payment.
    static QString fingerprint(const QString& code, const JsonMap& params);

    void remember(const QString& key, Entry entry);
    std::optional<Entry> find(const QString& key) const;
    bool holds(const QString& code, const JsonMap& params) const { return find(fingerprint(code, params)).has_value(); }
    void forget(const QString& key);
    void forgetClientSn(const QString& clientSn);
    // The serials of unsettled scan payments, oldest first.
    QStringList clientSns() const;
    void clear() { entries_.clear(); }

    // What the user is told of a lost write, and asked before the same write goes again.
    static QString lostText();
    static QString resendQuestion();
    // The refusal of a write sent again without asking.
    static QString heldText();

private:
    UnansweredWrites() = default;
    QHash<QString, Entry> entries_;
};
