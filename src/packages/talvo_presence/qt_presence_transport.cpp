// The real presence transport: its sockets come from the Qt WebSockets module, loaded with the
// first connection.

#include "core/platform/data_module.h"
#include "packages/talvo_presence/presence_transport.h"
#include "packages/talvo_presence/presence_web_socket.h"

#include <QDebug>

// Defined where the socket is linked into this library (the tests' and benches' build); the
// program's library loads it from its module.
extern "C" [[gnu::weak]] std::shared_ptr<talvo::PresenceSocket>
tessaroPresenceWebSocket(const talvo::PresenceSecurityContext& security);

namespace talvo {

namespace {

// Without the module no connection opens: every attempt fails as a handshake that got no answer,
// and the client's back-off applies as for a server out of reach.
class UnavailablePresenceSocket final : public PresenceSocket
{
public:
    explicit UnavailablePresenceSocket(QString reason) : reason_(std::move(reason)) {}

    QCoro::Task<PresenceOpenResult> open(const QUrl&, const QString&, const QMap<QString, QString>&) override
    {
        co_return PresenceOpenResult{false, 0, reason_};
    }
    QString acceptedSubprotocol() const override { return {}; }
    bool isOpen() const override { return false; }
    bool sendBinary(const QByteArray&) override { return false; }
    void close(int, const QString&) override {}
    void abort() override {}
    int closeCode() const override { return 0; }

private:
    QString reason_;
};

struct WebSocketModule
{
    PresenceWebSocketEntry make = nullptr;
    QString error;
};

const WebSocketModule& webSocketModule()
{
    static const WebSocketModule module = [] {
        WebSocketModule found;
        found.make = DataModule::entry<PresenceWebSocketEntry>(tessaroPresenceWebSocket, kPresenceWebSocketModule,
                                                               kPresenceWebSocketEntry, &found.error);
        if (!found.make)
            qWarning().noquote() << "Presence cannot connect:" << found.error;
        return found;
    }();
    return module;
}

} // namespace

std::shared_ptr<PresenceSocket> QtPresenceTransport::createSocket(const PresenceSecurityContext& security)
{
    const WebSocketModule& module = webSocketModule();
    if (!module.make)
        return std::make_shared<UnavailablePresenceSocket>(QStringLiteral("WebSocket 模块无法加载：") + module.error);
    return module.make(security);
}

} // namespace talvo
