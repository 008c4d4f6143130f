// Money-booking calls whose answer may be lost: unknown outcomes, the cashier's word before a
// repeat, and what the server can tell about the lost one.

#include "core/pay/sale_submission.h"

#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_answer_lost.h"
#include "core/net/unanswered_writes.h"
#include "core/pay/pay_biz_order.h"
#include "core/pay/pay_money.h"
#include "core/pay/pay_requests.h"
#include "core/session/session.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/time_limit.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace SaleSubmission {

namespace {

// A bill booked from the lost call carries the server's time; allow for a clock apart from ours.
constexpr qint64 kBillWindowSecs = 5 * 60;

struct FoundBill
{
    QString billNo;
    QString time;
    QString amount;
};

// The operator's bill of that amount booked since shortly before the call, if the list shows one.
QCoro::Task<std::optional<FoundBill>> findRecentBill(BillLookup lookup, QDateTime sentAt)
{
    const LoginModel login = Session::instance().loginModelOrEmpty();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    JsonMap params;
    // Both ends of the range are the same present moment; how far back a row may lie is decided
    // further down, against the time the call was sent.
    params.insert(u"BeginDate"_s, now);
    params.insert(u"EndDate"_s, now);
    params.insert(u"ShipIDList"_s, u"'"_s + login.ShopID() + u"'"_s);
    params.insert(u"PN"_s, 1);
    QCoro::Task<Json> listing = Api::call(lookup.listCode, params);
    const Json data = co_await std::move(listing);
    const Json rows = J::map(J::map(data).value(u"PageData"_s)).value(u"DataArr"_s);
    // A call sent at 10:00:00 accepts rows from 09:55:00 on. The send time and the row times are
    // both taken as local time, so they compare directly.
    const QDateTime since = sentAt.addSecs(-kBillWindowSecs);
    const Decimal amount = PayMoney::round2(lookup.amount);
    for (const JsonMap& m : J::mapList(rows)) {
        // An amount alone would also match a colleague's sale, so rows of other operators are
        // passed over. With no signed-in name to compare, rows of every operator stay in.
        if (!login.UserName().isEmpty() && J::str(m.value(u"USERNAME"_s)) != login.UserName())
            continue;
        // Both amounts are rounded before the comparison, so a row reading 12.5 matches a lookup
        // of 12.50; a row whose text is no number cannot match and is skipped.
        const std::optional<Decimal> rowAmount = Decimal::parse(J::str(m.value(u"CAPTION2"_s)).trimmed());
        if (!rowAmount || PayMoney::round2(*rowAmount) != amount)
            continue;
        const QString time = J::str(m.value(u"DATESTR"_s));
        const QDateTime at = QDateTime::fromString(time, u"yyyy-MM-dd HH:mm:ss"_s);
        if (!at.isValid() || at < since)
            continue;
        co_return FoundBill{J::str(m.value(u"CAPTION3"_s)), time, PayMoney::fixed2(amount)};
    }
    co_return std::nullopt;
}

QString foundBillText(const FoundBill& b)
{
    return L10n::text(u"最近的单据里有一张金额相同的单据：单号 "_s + b.billNo + u"，时间 "_s + b.time + u"，金额 ¥"_s
                          + b.amount + u"。它很可能就是这笔，请核对后再决定是否重新收款。"_s,
                      u"最近的單據裡有一張金額相同的單據：單號 "_s + b.billNo + u"，時間 "_s + b.time + u"，金額 ¥"_s
                          + b.amount + u"。它很可能就是這筆，請核對後再決定是否重新收款。"_s,
                      u"Your recent bills include one of the same amount: bill "_s + b.billNo + u", "_s + b.time
                          + u", ¥"_s + b.amount + u". It is probably this one; check it before charging again."_s);
}

// Shown only when the list arrived in time without a match. A lookup that failed or ran out of
// time adds no text, since it says nothing about the bills.
QString noBillText()
{
    return L10n::text(u"最近的单据里暂未找到这笔，但服务器可能仍在处理，请稍后再核对。"_s,
                      u"最近的單據裡暫未找到這筆，但伺服器可能仍在處理，請稍後再核對。"_s,
                      u"Your recent bills do not show it yet, but the server may still be processing it; check "
                      u"again shortly."_s);
}

QString orderOpenText(const QString& clientSn)
{
    return L10n::text(
        u"扫码支付订单 "_s + clientSn + u" 已收款，但尚未同步为单据，请前往支付补单同步订单。"_s,
        u"掃描付款訂單 "_s + clientSn + u" 已收款，但尚未同步為單據，請前往付款補單同步訂單。"_s,
        u"Scan payment order "_s + clientSn
            + u" was paid but is not yet synced into a bill. Open Payment recovery and sync the order."_s);
}

} // namespace

QString billIdOf(const Json& data)
{
    return J::str(J::map(data).value(u"BillId"_s));
}

// mayCharge looks the call up before its scan payment, and send after it, when client_sn is in the
// parameters. Both must reach the same key, so the ledger itself makes it.
QString fingerprint(const QString& code, const JsonMap& params)
{
    return UnansweredWrites::fingerprint(code, params);
}

QString lostMessage(const QString& failure)
{
    return L10n::text(
        u"没有收到服务器的回复（"_s + failure + u"），这笔业务可能已经入账。请先查看单据，再决定是否重新收款。"_s,
        u"沒有收到伺服器的回覆（"_s + failure + u"），這筆業務可能已經入帳。請先查看單據，再決定是否重新收款。"_s,
        u"No answer came from the server ("_s + failure
            + u"). The sale may have been booked: check the bills before charging again."_s);
}

QString resendQuestion()
{
    return L10n::text(
        u"同样的一笔业务刚才已提交，但没有收到服务器的回复，可能已经入账。请先查看单据；确认没有入账后再重新提交。"_s,
        u"同樣的一筆業務剛才已提交，但沒有收到伺服器的回覆，可能已經入帳。請先查看單據；確認沒有入帳後再重新提交。"_s,
        u"The same sale was sent a moment ago and no answer came; it may have been booked. Check the "
        u"bills first, and send it again only if it is not there."_s);
}

QString secondChargeRefusal(const QString& clientSn)
{
    return L10n::text(u"这笔业务已通过扫码支付订单 "_s + clientSn
                          + u" 收款，结果尚未确认，不能再次扫码收款。请前往支付补单查看并同步该订单。"_s,
                      u"這筆業務已透過掃描付款訂單 "_s + clientSn
                          + u" 收款，結果尚未確認，不能再次掃描收款。請前往付款補單查看並同步該訂單。"_s,
                      u"This sale was already charged through scan payment order "_s + clientSn
                          + u" and its outcome is not settled; it cannot be charged again. Open Payment recovery to "
                            u"check and sync that order."_s);
}

QCoro::Task<bool> mayCharge(QString code, JsonMap params)
{
    const QString key = fingerprint(code, params);
    const std::optional<Unanswered::Entry> earlier = Unanswered::instance().find(key);
    if (!earlier)
        co_return true;
    // A serial on the entry marks a scan payment, which is refused outright, with no question. The
    // entry stays, so the refusal repeats until the order is synchronised or the entry is
    // forgotten.
    if (!earlier->clientSn.isEmpty()) {
        QCoro::Task<void> refused = Dialogs::alert(secondChargeRefusal(earlier->clientSn));
        co_await std::move(refused);
        co_return false;
    }
    QCoro::Task<bool> asked = Dialogs::ask(resendQuestion(), QString(), false, true);
    const bool again = co_await std::move(asked);
    // The cashier's yes removes the entry, so send finds none for this key after the charge and
    // does not ask the same question again. A no keeps it.
    if (again)
        Unanswered::instance().forget(key);
    co_return again;
}

// Runs in three stages: ask the cashier if the ledger already holds this call, make the call, and,
// only when its answer is lost, ask the server what became of it. An answer returns at once, a
// refusal is rethrown, and a lost answer ends as bookedUnanswered or unknown.
QCoro::Task<Result> send(QString code, JsonMap params, BillLookup lookup)
{
    const QString key = fingerprint(code, params);
    Unanswered& unanswered = Unanswered::instance();
    if (unanswered.find(key)) {
        QCoro::Task<bool> asked = Dialogs::ask(resendQuestion(), QString(), false, true);
        const bool again = co_await std::move(asked);
        if (!again)
            co_return Result{.outcome = Outcome::declined};
        unanswered.forget(key);
    }

    const QString clientSn = J::str(params.value(u"client_sn"_s));
    // Taken after the question above, so the time the cashier spends deciding does not move the
    // start of the bill search back.
    const QDateTime sentAt = QDateTime::currentDateTime();
    // The cashier sees the wait and how long it lasts, up to the honest message at its end.
    const HudWaitScope waiting;
    // Carries the failure text out of the handler, because C++ allows no co_await inside a catch
    // block and the lookups below have to suspend.
    std::optional<QString> lost;
    try {
        QCoro::Task<Json> call = Api::call(code, params);
        const Json data = co_await std::move(call);
        co_return Result{.outcome = Outcome::sent, .data = data};
    } catch (const ApiException& e) {
        // A refused call after a paid scan leaves the money with its order until recovery replays it.
        const bool answerLost = ApiAnswerLost::of(e);
        if (!answerLost && !clientSn.isEmpty())
            unanswered.remember(key, {sentAt, clientSn});
        if (!answerLost)
            throw;
        lost = static_cast<const ApiAnswerLost&>(e).failure();
    }
    // Recorded before the lookups suspend, so another attempt started during that wait already
    // finds the entry. It stays unless the order turns out to be synchronised.
    unanswered.remember(key, {sentAt, clientSn});

    // What the server can tell now; a failure to ask leaves the outcome as unknown as it was.
    QString found;
    try {
        // The serial decides whom to ask: a scan-paid call is traced by its order, another by the
        // bill list. With neither a serial nor a list code, nothing is asked.
        if (!clientSn.isEmpty()) {
            QCoro::Task<Json> detail = PayRequests::payBizOrderDetail(clientSn);
            std::function<void(Json &&)> late;
            const std::optional<Json> answer = co_await withTimeLimit(std::move(detail), lookupLimit, std::move(late));
            const PayRequests::PayBizOrderReplay order = PayRequests::payBizOrderReplayFrom(answer.value_or(Json()));
            // SYNCED means the sale was booked, so the entry goes and the same cart can be sold
            // again. The lost answer itself is not recovered: the result carries no data.
            if (answer && order.syncStatus == u"SYNCED") {
                unanswered.forget(key);
                co_return Result{.outcome = Outcome::bookedUnanswered};
            }
            if (answer)
                found = orderOpenText(clientSn);
        } else if (!lookup.listCode.isEmpty()) {
            QCoro::Task<std::optional<FoundBill>> looking = findRecentBill(lookup, sentAt);
            std::function<void(std::optional<FoundBill> &&)> late;
            // The outer optional is empty when time ran out, the inner one when the list arrived
            // without a match. Only the second may be reported as no bill found.
            const std::optional<std::optional<FoundBill>> bill =
                co_await withTimeLimit(std::move(looking), lookupLimit, std::move(late));
            if (bill)
                found = *bill ? foundBillText(**bill) : noBillText();
        }
    } catch (const ApiException&) {}
    QString message = lostMessage(*lost);
    if (!found.isEmpty())
        message += u'\n' + found;
    co_return Result{.outcome = Outcome::unknown, .message = message};
}

// The sync event carries a serial, not a fingerprint, so the entry is removed by serial. The
// subscription is kept in a member and starts with the first call of instance().
Unanswered::Unanswered()
{
    // A synchronised order settled its sale: its cart may be sold again.
    synced_ =
        PayBizOrder::onDidSync([](const QString& clientSn) { UnansweredWrites::instance().forgetClientSn(clientSn); });
}

Unanswered& Unanswered::instance()
{
    static Unanswered one;
    return one;
}

// The entries live in UnansweredWrites; this class only forwards to it, so what send records here
// is also seen by code that reads that ledger directly.
void Unanswered::remember(const QString& key, Entry entry)
{
    UnansweredWrites::instance().remember(key, std::move(entry));
}

std::optional<Unanswered::Entry> Unanswered::find(const QString& key) const
{
    return UnansweredWrites::instance().find(key);
}

void Unanswered::forget(const QString& key)
{
    UnansweredWrites::instance().forget(key);
}

QStringList Unanswered::clientSns() const
{
    return UnansweredWrites::instance().clientSns();
}

void Unanswered::clearForTests()
{
    UnansweredWrites::instance().clear();
}

} // namespace SaleSubmission
