#pragma once

#include "packages/talvo_presence/presence_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace talvo {

// A server frame as the client acts on it.
struct PresenceInbound
{
    enum class Kind { pong, snapshot, devicePage, pageHistoryPage };
    Kind kind = Kind::pong;
    // A pong's acknowledgement.
    qint64 acknowledgedSequence = 0;
    QString acknowledgedSession;
    // A snapshot's counts.
    std::optional<PresenceSnapshot> snapshot;
};

// The presence frames, built and read by PresenceProtocol over Protocol Buffers. Protocol Buffers
// is used only by the module `presence_wire` of the data folder, loaded with the first frame
// (linked into the library for the tests), so the program's start does not load it.
class PresenceWire
{
public:
    virtual ~PresenceWire() = default;
    // The frames the application sends; they throw as PresenceProtocol's do.
    virtual QByteArray register_(const PresenceRegistration& registration) const = 0;
    virtual QByteArray ping(const QString& currentPage, const QList<PresencePageVisit>& visits) const = 0;
    // A server frame, checked whole; throws PresenceFormatError for a bad frame or a kind the
    // client does not take.
    virtual PresenceInbound read(const QByteArray& bytes) const = 0;

    // The module's wire; without the module, one whose every call throws PresenceFormatError.
    static const PresenceWire& get();
};

} // namespace talvo

// The module's one entry, `const talvo::PresenceWire* ()`.
inline constexpr char kPresenceWireEntry[] = "tessaroPresenceWire";
inline constexpr char kPresenceWireModule[] = "presence_wire";
