#pragma once

#include "packages/talvo_presence/presence_types.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace talvo {

// The outbox of page visits: every page entered is numbered within its login session and kept
// until the server acknowledges it.
class PresencePageJournal
{
public:
    using Clock = std::function<QDateTime()>;

    // The outbox never grows past this many visits; the oldest are given up first, so a device
    // offline for weeks cannot make every store write and every restart heavier without end.
    static constexpr int kDefaultCapacity = 1000;
    static constexpr int kBatchSize = 100;

    explicit PresencePageJournal(Clock clock = {}, int capacity = kDefaultCapacity);

    void record(const QString& page);
    void beginSession(const QString& loginSessionId);
    // Throws PresenceFormatError when `sequence` is beyond what was given out for the session.
    void acknowledge(qint64 sequence, const QString& loginSessionId);

    QList<PresencePageVisit> batch() const;
    bool isNotEmpty() const { return !pending_.isEmpty(); }

    const QList<PresencePageVisit>& pending() const { return pending_; }
    qint64 lastSequence(const QString& session) const;
    QString currentSession() const { return currentSession_; }
    QString lastPage() const { return lastPage_; }

    nlohmann::ordered_json toJson() const;

    // Replaces the content with a stored outbox. A wrong version or a value of the wrong shape at
    // the top throws and leaves the journal unchanged; single counters or visits that break a rule
    // are skipped so one bad entry does not cost every other pending visit. Returns how many entries
    // were skipped.
    int restore(const nlohmann::ordered_json& stored);

    void setChangeCallback(std::function<void()> callback) { onChange_ = std::move(callback); }

private:
    qint64 next(const QString& session);
    void removeUnusedCounters(const QString& keep);
    void enforceCapacity();
    void changed() const;

    Clock clock_;
    int capacity_;
    QList<PresencePageVisit> pending_;
    std::vector<std::pair<QString, qint64>> sequences_;
    QString currentSession_;
    QString lastPage_;
    std::function<void()> onChange_;
};

} // namespace talvo
