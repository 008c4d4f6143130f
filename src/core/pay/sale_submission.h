#pragma once

// A business call that books money (a sale, a top-up). When its answer is lost after it was sent
// (a time-out, a reset, an unreadable answer) the server may have booked it: the outcome is
// unknown, never a failure. Such a call is remembered for the rest of the run; the same call is
// not sent again without the cashier's word after the bills were checked, and a cart whose scan
// payment is unsettled is not charged a second time. Where the server can tell what became of the
// call (the scan order's state, the operator's recent bills), it is asked, and the cashier told.

#include "core/app/app_events.h"
#include "core/model/json.h"
#include "core/net/unanswered_writes.h"
#include "core/utils/decimal.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace SaleSubmission {

// The shop's bill lists where a booked call would show: the day's sales, the member top-ups.
inline const QString kDaySalesList = QStringLiteral("21002071201_01_v2");
inline const QString kTopUpsList = QStringLiteral("21002071201_03_v1");

// Where a booked call would show among the signed-in operator's recent bills.
struct BillLookup
{
    QString listCode; // the bill list that holds such bills (the day's sales, the top-ups)
    Decimal amount; // the bill's amount
};

enum class Outcome {
    sent, // the server answered: data holds its answer
    bookedUnanswered, // the answer was lost, but the scan order shows the call was booked
    unknown, // the answer was lost; message says so and what the server could tell
    declined, // an earlier identical call was unanswered and the cashier did not send it again
};

struct Result
{
    Outcome outcome = Outcome::sent;
    Json data;
    QString message;
};

// The "BillId" of a booking call's answer, as text.
QString billIdOf(const Json& data);

// The same call whatever the payment: the serial and the pay type do not make a sale another.
QString fingerprint(const QString& code, const JsonMap& params);

// Sends the call with the rules above. A refusal by the server (or a failure before anything was
// sent) is thrown as its ApiException, as Api::call does; one after a paid scan payment still marks
// the call's cart as charged until its order is synchronised.
QCoro::Task<Result> send(QString code, JsonMap params, BillLookup lookup);

// How long the server is asked what became of a lost call, after the call's own limit has run
// out: short, so the wait stays about that limit. Tests shorten it.
inline std::chrono::milliseconds lookupLimit{8000};

// Before a scan charge for this call: with an unsettled scan payment for the same call, the
// alert that refuses a second charge and false; with an unanswered call paid otherwise, the
// cashier's word (true to go on); otherwise true at once.
QCoro::Task<bool> mayCharge(QString code, JsonMap params);

// The texts, for the pages that show them and for their tests.
QString lostMessage(const QString& failure);
QString resendQuestion();
QString secondChargeRefusal(const QString& clientSn);

// The run's calls whose outcome is not settled (an answer lost, or a scan payment taken for a call
// the server refused), by fingerprint: the writes' ledger, which a synchronised order settles.
class Unanswered
{
public:
    using Entry = UnansweredWrites::Entry;

    static Unanswered& instance();

    void remember(const QString& key, Entry entry);
    std::optional<Entry> find(const QString& key) const;
    void forget(const QString& key);
    // The serials of unsettled scan payments, oldest first.
    QStringList clientSns() const;
    void clearForTests();

private:
    Unanswered();
    AppSubscription synced_;
};

} // namespace SaleSubmission
