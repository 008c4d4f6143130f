// The ledger of writes whose outcome is unknown, and what the user is told of them.

#include "core/net/unanswered_writes.h"

#include "core/l10n/l10n.h"
#include "core/net/api_writes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Keeps an in-memory table of writes that got no answer, keyed by a text built from the request
// code and its parameters. A write is stored under that key, looked up before the same one is sent
// again, and removed by key or by scan serial once it is settled. For a booking the key leaves out
// the payment parameters, so paying another way still counts as the same operation. One shared
// instance holds the table, which ends with the process.
bool isPaymentKey(const QString& key)
{
    const QString k = key.toLower();
    return k == u"client_sn" || k == u"ispayvipmoney" || k.startsWith(u"paytype");
}

} // namespace

UnansweredWrites& UnansweredWrites::instance()
{
    static UnansweredWrites one;
    return one;
}

QString UnansweredWrites::fingerprint(const QString& code, const JsonMap& params)
{
    const bool booking = ApiWrites::kindOf(code) == ApiWrites::Kind::booking;
    // A null parameter and an absent one give the same key. Payment parameters are dropped for a
    // booking but stay for other writes, where they tell two operations apart.
    JsonMap kept;
    for (const auto& [key, value] : params)
        if (!value.isNull() && !(booking && isPaymentKey(key)))
            kept.insert(key, value);
    return code + u'\n' + Json(kept).encodeText();
}

void UnansweredWrites::remember(const QString& key, Entry entry)
{
    entries_.insert(key, std::move(entry));
}

std::optional<UnansweredWrites::Entry> UnansweredWrites::find(const QString& key) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return std::nullopt;
    return *it;
}

void UnansweredWrites::forget(const QString& key)
{
    entries_.remove(key);
}

// An empty serial would match the entries that were not paid by scan, so pass a real one.
void UnansweredWrites::forgetClientSn(const QString& clientSn)
{
    // erase returns the next position, so the loop steps forward itself only when nothing was
    // removed.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->clientSn == clientSn)
            it = entries_.erase(it);
        else
            ++it;
    }
}

QStringList UnansweredWrites::clientSns() const
{
    // The hash has no useful order, so the scan entries are copied out and sorted by the time they
    // were sent.
    QList<Entry> scans;
    for (const Entry& e : entries_)
        if (!e.clientSn.isEmpty())
            scans.append(e);
    std::sort(scans.begin(), scans.end(), [](const Entry& a, const Entry& b) { return a.sentAt < b.sentAt; });
    QStringList out;
    for (const Entry& e : scans)
        out.append(e.clientSn);
    return out;
}

QString UnansweredWrites::lostText()
{
    return L10n::text(u"没有收到服务器的回复，这项操作可能已经生效。请先查看，再决定是否重新提交。"_s,
                      u"沒有收到伺服器的回覆，這項操作可能已經生效。請先查看，再決定是否重新提交。"_s,
                      u"No answer came from the server; the operation may have taken effect. Check first, then "
                      u"decide whether to submit it again."_s);
}

QString UnansweredWrites::resendQuestion()
{
    return L10n::text(
        u"同样的操作刚才已提交，但没有收到服务器的回复，可能已经生效。请先查看；确认没有生效后再重新提交。"_s,
        u"同樣的操作剛才已提交，但沒有收到伺服器的回覆，可能已經生效。請先查看；確認沒有生效後再重新提交。"_s,
        u"The same operation was sent a moment ago and no answer came; it may have taken effect. "
        u"Check first, and submit it again only if it did not."_s);
}

QString UnansweredWrites::heldText()
{
    return L10n::text(u"同样的操作刚才已提交，但没有收到服务器的回复，可能已经生效。未重新提交，请先查看。"_s,
                      u"同樣的操作剛才已提交，但沒有收到伺服器的回覆，可能已經生效。未重新提交，請先查看。"_s,
                      u"The same operation was sent a moment ago and no answer came; it may have taken effect. It "
                      u"was not sent again: check first."_s);
}
