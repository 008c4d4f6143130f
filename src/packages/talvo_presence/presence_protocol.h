#pragma once

#include "packages/talvo_presence/presence_types.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include "presence.pb.h"

namespace talvo {

// Builds the frames the application sends and validates every frame in both directions against
// one rule set, so that nothing the client would refuse to receive is ever sent. Stateless.
class PresenceProtocol
{
public:
    static constexpr quint32 kVersion = 2;
    static constexpr qsizetype kMaxFrameBytes = 32 * 1024 * 1024;
    static constexpr int kMaxVisitsPerFrame = 100;
    static constexpr qint64 kMaxTimeMs = 8'640'000'000'000'000LL;
    static inline const QString kProduct = QStringLiteral("mercavo");
    static inline const QString kOtherProduct = QStringLiteral("velisa");

    static QByteArray register_(const PresenceRegistration& registration);
    static QByteArray ping(const QString& currentPage, const QList<PresencePageVisit>& visits);
    static presence::v2::Frame decode(const QByteArray& bytes);
    static PresenceSnapshot parseSnapshot(const presence::v2::Snapshot& snapshot);
    static PresencePageHistory parsePageHistory(const presence::v2::PageHistoryPage& page);

    static void validateFrame(const presence::v2::Frame& frame);

    // Times travel as milliseconds since the epoch: from 1 up to the end of what QDateTime holds.
    static bool isValidTimeMs(qint64 ms) { return ms >= 1 && ms <= kMaxTimeMs; }
    static bool isPageId(const QString& text);
    static bool isUuidV4(const QString& text);

    // Trimmed, then cut to `limit` UTF-16 units without splitting a surrogate pair.
    static QString displayText(const QString& text, int limit);
};

} // namespace talvo
