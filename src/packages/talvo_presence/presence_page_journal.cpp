/*
 * Numbers page visits per login session, holds them in order until they are acknowledged, and
 * converts the whole to and from JSON. record appends to pending_, batch offers visits from its
 * front, and acknowledge removes what the server has. sequences_ remembers the last number given
 * out for each session and must not fall below the numbers in pending_, since acknowledge refuses
 * anything beyond it. Visits made before login sit under the empty session until beginSession
 * adopts them. These changes end in the change callback, but restore leaves saving to its caller.
 */
#include "packages/talvo_presence/presence_page_journal.h"

#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"

#include <QDebug>
#include <algorithm>

namespace talvo {

// An empty clock falls back to the current UTC time. Capacity is raised to at least 1, so the
// newest visit survives enforceCapacity.
PresencePageJournal::PresencePageJournal(Clock clock, int capacity)
    : clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })),
      capacity_(std::max(capacity, 1))
{}

qint64 PresencePageJournal::lastSequence(const QString& session) const
{
    for (const auto& [s, n] : sequences_) {
        if (s == session)
            return n;
    }
    // Numbering starts at 1, so 0 for an unknown session makes any positive acknowledgement count
    // as out of range.
    return 0;
}

qint64 PresencePageJournal::next(const QString& session)
{
    for (auto& [s, n] : sequences_) {
        if (s == session)
            return ++n;
    }
    sequences_.emplace_back(session, 1);
    return 1;
}

void PresencePageJournal::changed() const
{
    if (onChange_)
        onChange_();
}

void PresencePageJournal::enforceCapacity()
{
    // Cuts from the front: with a capacity of 1000 and 1003 visits, the first three go. Counters
    // stay as they are, so the dropped numbers are not given out again.
    if (pending_.size() > capacity_)
        pending_.remove(0, pending_.size() - capacity_);
}

void PresencePageJournal::record(const QString& page)
{
    // Only a direct repeat is ignored: entering A, A, B, A records A, B, A.
    if (page == lastPage_)
        return;
    lastPage_ = page;
    const qint64 sequence = next(currentSession_);
    pending_.append(PresencePageVisit(sequence, page, clock_().toUTC(), currentSession_));
    enforceCapacity();
    changed();
}

void PresencePageJournal::removeUnusedCounters(const QString& keep)
{
    // A counter stays as long as a pending visit belongs to its session. Without it, acknowledge
    // would throw for that session and numbering would start again at 1.
    std::erase_if(sequences_, [&](const auto& entry) {
        if (entry.first == keep)
            return false;
        return std::none_of(pending_.begin(), pending_.end(),
                            [&](const PresencePageVisit& v) { return v.session() == entry.first; });
    });
}

void PresencePageJournal::beginSession(const QString& loginSessionId)
{
    if (loginSessionId == currentSession_)
        return;
    // Only the step from no session to a login adopts earlier visits. On a switch between two
    // logins, the old visits stay under the session they were made in.
    if (!loginSessionId.isEmpty() && currentSession_.isEmpty()) {
        for (auto& v : pending_) {
            // The visit gets a number from the new session's own counter. If that stands at 5, two
            // adopted visits become 6 and 7; a session not seen before starts at 1.
            if (v.session().isEmpty())
                v = PresencePageVisit(next(loginSessionId), v.page(), v.visitedAt(), loginSessionId);
        }
        // No pending visit uses the empty session any more, so its counter goes and later visits
        // without a login start at 1 again.
        std::erase_if(sequences_, [](const auto& entry) { return entry.first.isEmpty(); });
    }
    currentSession_ = loginSessionId;
    // Forgetting the last page lets the page still on screen be recorded once more under the new
    // session.
    lastPage_.clear();
    removeUnusedCounters(loginSessionId);
    changed();
}

void PresencePageJournal::acknowledge(qint64 sequence, const QString& loginSessionId)
{
    // Zero confirms nothing, so it returns before the range check and triggers no save.
    if (sequence == 0)
        return;
    // With a counter of 7, an acknowledgement of 7 is accepted and 8 throws before anything is
    // removed.
    if (sequence > lastSequence(loginSessionId))
        throw PresenceFormatError(QStringLiteral("页面确认序号超出已记录范围"));
    // Acknowledgements are cumulative within one session: 5 removes 1 to 5 and leaves other
    // sessions' visits alone, even those with lower numbers.
    pending_.removeIf(
        [&](const PresencePageVisit& v) { return v.session() == loginSessionId && v.sequence() <= sequence; });
    changed();
}

QList<PresencePageVisit> PresencePageJournal::batch() const
{
    QList<PresencePageVisit> out;
    if (pending_.isEmpty())
        return out;
    // A batch holds one session because a Pong names a single session and sequence. Visits of
    // other sessions wait until the first one's are acknowledged or dropped.
    const QString session = pending_.first().session();
    for (const auto& v : pending_) {
        if (out.size() == kBatchSize)
            break;
        if (v.session() == session)
            out.append(v);
    }
    return out;
}

nlohmann::ordered_json PresencePageJournal::toJson() const
{
    nlohmann::ordered_json sequences = nlohmann::ordered_json::object();
    // Counters are stored beside the visits, since after a full acknowledgement pending_ no longer
    // shows which numbers were used.
    for (const auto& [s, n] : sequences_)
        sequences[s.toStdString()] = n;
    nlohmann::ordered_json pending = nlohmann::ordered_json::array();
    for (const auto& v : pending_) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["session"] = v.session().toStdString();
        entry["sequence"] = v.sequence();
        entry["page"] = v.page().toStdString();
        entry["visitedAt"] = v.visitedAt().toMSecsSinceEpoch();
        pending.push_back(std::move(entry));
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["version"] = 1;
    out["sequences"] = std::move(sequences);
    out["pending"] = std::move(pending);
    return out;
}

namespace {

using Json = nlohmann::ordered_json;

// A missing key yields a shared null value that then fails the type checks, so nothing is thrown
// here. The same happens when the value is not an object, because find then returns end. Being
// static, the null outlives the returned reference.
const Json& member(const Json& object, const char* key)
{
    static const Json null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

bool isInteger(const Json& v)
{
    return v.is_number_integer();
}

// Integers above the signed 64-bit range are out of every rule below.
bool asInt64(const Json& v, qint64& out)
{
    // The JSON parser keeps non-negative integers as unsigned, so the bound is tested before the
    // cast; 2^63 would otherwise turn negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return false;
        out = static_cast<qint64>(u);
        return true;
    }
    out = v.get<std::int64_t>();
    return true;
}

} // namespace

int PresencePageJournal::restore(const nlohmann::ordered_json& stored)
{
    if (!stored.is_object())
        throw PresenceTypeError(QStringLiteral("页面队列必须是对象"));
    const Json& version = member(stored, "version");
    if (!isInteger(version) || version.get<std::int64_t>() != 1)
        throw PresenceFormatError(QStringLiteral("页面队列版本无效"));
    const Json& storedSequences = member(stored, "sequences");
    if (!storedSequences.is_object())
        throw PresenceTypeError(QStringLiteral("sequences 必须是对象"));
    const Json& storedPending = member(stored, "pending");
    if (!storedPending.is_array())
        throw PresenceTypeError(QStringLiteral("pending 必须是数组"));

    // Everything is collected in locals, and the members are replaced only after the last check
    // that throws.
    int skipped = 0;
    std::vector<std::pair<QString, qint64>> sequences;
    for (const auto& [key, value] : storedSequences.items()) {
        const QString session = QString::fromStdString(key);
        qint64 n = -1;
        if (!PresenceProtocol::isUuidV4(session) || !isInteger(value) || !asInt64(value, n) || n < 0) {
            ++skipped;
            continue;
        }
        sequences.emplace_back(session, n);
    }
    // A session without an accepted counter gives 0, which no positive sequence can satisfy, so
    // its visits are skipped below.
    const auto counterOf = [&](const QString& session) -> qint64 {
        for (const auto& [s, n] : sequences) {
            if (s == session)
                return n;
        }
        return 0;
    };

    QList<PresencePageVisit> pending;
    QHash<QString, qint64> highest;
    int untimed = 0;
    for (const Json& entry : storedPending) {
        const Json& session = member(entry, "session");
        const Json& sequence = member(entry, "sequence");
        const Json& page = member(entry, "page");
        const Json& visitedAt = member(entry, "visitedAt");
        qint64 seq = 0;
        qint64 ms = 0;
        // The order matters: both conversions run last, once the values are known to be integers.
        const bool shaped = entry.is_object() && session.is_string() && isInteger(sequence) && page.is_string()
            && isInteger(visitedAt) && asInt64(sequence, seq) && asInt64(visitedAt, ms);
        if (!shaped) {
            ++skipped;
            continue;
        }
        const QString s = QString::fromStdString(session.get<std::string>());
        const QString p = QString::fromStdString(page.get<std::string>());
        // A time the codec refuses would fail every heartbeat that carries the visit, for good.
        if (!PresenceProtocol::isValidTimeMs(ms)) {
            ++untimed;
            ++skipped;
            continue;
        }
        // Visits of one session must stay in rising order for acknowledgements to remove the right ones.
        const bool valid = PresenceProtocol::isUuidV4(s) && seq > 0 && seq <= counterOf(s) && seq > highest.value(s, 0)
            && PresenceProtocol::isPageId(p);
        if (!valid) {
            ++skipped;
            continue;
        }
        // Only accepted visits raise the mark: stored numbers 3, 5, 4 keep 3 and 5 and skip 4.
        highest.insert(s, seq);
        pending.append(PresencePageVisit(seq, p, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), s));
    }

    if (untimed > 0)
        qDebug().noquote()
            << QStringLiteral("presence: %1 stored page visit(s) with a time out of range dropped").arg(untimed);

    // Visits recorded while the store was still being read are set aside, to be added after the
    // stored ones.
    const QList<PresencePageVisit> inMemory = pending_;
    pending_ = std::move(pending);
    sequences_ = std::move(sequences);
    // Renumbers from the restored counters, so sequences_ has to be replaced first. With a stored
    // counter of 7, two visits of that session become 8 and 9 and cannot clash with stored
    // numbers.
    for (const auto& v : inMemory)
        pending_.append(PresencePageVisit(next(v.session()), v.page(), v.visitedAt(), v.session()));
    // The stored visits stand in front, so they are the first to go when both lists together
    // exceed the capacity.
    enforceCapacity();
    return skipped;
}

} // namespace talvo
