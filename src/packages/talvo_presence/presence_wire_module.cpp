// The module of the presence frames: the wire over PresenceProtocol, the one user of Protocol
// Buffers.

#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"
#include "packages/talvo_presence/presence_wire.h"

namespace talvo {

namespace {

// It holds no state, so a single const object can serve repeated calls; each method forwards to
// PresenceProtocol and lets its exceptions pass through.
class ProtobufPresenceWire final : public PresenceWire
{
public:
    QByteArray register_(const PresenceRegistration& registration) const override
    {
        return PresenceProtocol::register_(registration);
    }

    QByteArray ping(const QString& currentPage, const QList<PresencePageVisit>& visits) const override
    {
        return PresenceProtocol::ping(currentPage, visits);
    }

    PresenceInbound read(const QByteArray& bytes) const override
    {
        using presence::v2::Frame;
        const Frame frame = PresenceProtocol::decode(bytes);
        PresenceInbound in;
        // Only the fields belonging to the chosen kind are filled and the rest keep their
        // defaults, so a caller has to look at kind before reading them.
        switch (frame.payload_case()) {
        case Frame::kPong:
            in.kind = PresenceInbound::Kind::pong;
            in.acknowledgedSequence = static_cast<qint64>(frame.pong().acknowledgedvisitsequence());
            in.acknowledgedSession = QString::fromStdString(frame.pong().acknowledgedvisitsessionid());
            break;
        case Frame::kSnapshot:
            in.kind = PresenceInbound::Kind::snapshot;
            in.snapshot = PresenceProtocol::parseSnapshot(frame.snapshot());
            break;
        case Frame::kDevicePage:
            in.kind = PresenceInbound::Kind::devicePage;
            break;
        case Frame::kPageHistoryPage:
            in.kind = PresenceInbound::Kind::pageHistoryPage;
            // Read for its checks only: no history query is ever sent from here.
            (void)PresenceProtocol::parsePageHistory(frame.pagehistorypage());
            break;
        // A frame with no payload set would end here too, so the caller never gets a default
        // PresenceInbound that looks like a pong.
        default:
            throw PresenceFormatError(QStringLiteral("不支持的服务端消息类型"));
        }
        return in;
    }
};

} // namespace

} // namespace talvo

// C linkage keeps the symbol's name unmangled, so it can be found by the text in
// kPresenceWireEntry; the two must change together.
extern "C" Q_DECL_EXPORT const talvo::PresenceWire* tessaroPresenceWire()
{
    // Built on the first call and kept by the module: callers share this object and must not
    // delete it.
    static const talvo::ProtobufPresenceWire wire;
    return &wire;
}
