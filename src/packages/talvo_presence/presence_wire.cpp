#include "packages/talvo_presence/presence_wire.h"

#include "core/platform/data_module.h"
#include "packages/talvo_presence/presence_errors.h"

#include <QDebug>

// Defined where the wire is linked into this library (the tests' and benches' build); the
// program's library loads it from its module.
extern "C" [[gnu::weak]] const talvo::PresenceWire* tessaroPresenceWire();

namespace talvo {

namespace {

// Without the module no frame can be built or read: the connection fails as on a protocol error.
class UnavailablePresenceWire final : public PresenceWire
{
public:
    explicit UnavailablePresenceWire(QString reason) : reason_(std::move(reason)) {}
    QByteArray register_(const PresenceRegistration&) const override { fail(); }
    QByteArray ping(const QString&, const QList<PresencePageVisit>&) const override { fail(); }
    PresenceInbound read(const QByteArray&) const override { fail(); }

private:
    [[noreturn]] void fail() const { throw PresenceFormatError(QStringLiteral("protobuf 模块无法加载：") + reason_); }
    QString reason_;
};

} // namespace

const PresenceWire& PresenceWire::get()
{
    static const PresenceWire* const wire = []() -> const PresenceWire* {
        QString error;
        const auto entry = DataModule::entry<const PresenceWire* (*)()>(tessaroPresenceWire, kPresenceWireModule,
                                                                        kPresenceWireEntry, &error);
        if (entry)
            return entry();
        qWarning().noquote() << "Presence frames cannot be made:" << error;
        return new UnavailablePresenceWire(error);
    }();
    return *wire;
}

} // namespace talvo
