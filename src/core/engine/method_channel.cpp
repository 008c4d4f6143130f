/*
 * Turns the one-shot reply callback of a messenger into an awaitable call: invoke() sends the
 * encoded call, sleeps on a latch and decodes the bytes the callback left. In the other direction,
 * incoming bytes are decoded, handed to the handler and answered.
 */
#include "core/engine/method_channel.h"

#include "core/engine/engine_binding.h"
#include "core/engine/method_codec.h"
#include "core/utils/latch.h"

#include <memory>

namespace {

// Carries one reply from the messenger's callback to the awaiting coroutine.
struct ReplySlot
{
    Latch arrived;
    QByteArray bytes;
};

} // namespace

MethodChannel::MethodChannel(QString name, engine::BinaryMessenger* messenger)
    : name_(std::move(name)), messenger_(messenger)
{}

engine::BinaryMessenger* MethodChannel::messenger() const
{
    // Resolved at each use, so a channel without its own messenger can be built before an engine
    // is bound.
    return messenger_ ? messenger_ : EngineBinding::messenger();
}

QCoro::Task<QJsonValue> MethodChannel::invoke(const QString& method, const QJsonValue& args) const
{
    // Copied: the channel object may be gone before the answer comes.
    const QString channel = name_;
    auto slot = std::make_shared<ReplySlot>();
    // Only the coroutine owns the slot; a reply that comes after it was destroyed finds nothing
    // and is dropped.
    std::weak_ptr<ReplySlot> weak = slot;
    messenger()->send(channel, engine::encodeMethodCall(method, args), [weak](const QByteArray& reply) {
        if (auto target = weak.lock()) {
            // Stored before the release, since the waiter reads the bytes once it wakes.
            target->bytes = reply;
            target->arrived.release();
        }
    });
    co_await slot->arrived.wait();
    const engine::MethodReply reply = engine::decodeMethodReply(slot->bytes);
    // Tested first because an empty reply leaves ok false as well.
    if (!reply.implemented)
        throw PlatformChannelException(PlatformChannelException::kNotImplemented, channel + QLatin1Char('.') + method);
    if (!reply.ok)
        throw PlatformChannelException(reply.errorCode, reply.errorMessage);
    co_return reply.value;
}

void MethodChannel::setMethodCallHandler(Handler handler) const
{
    if (!handler) {
        messenger()->setMessageHandler(name_, {});
        return;
    }
    messenger()->setMessageHandler(name_, [handler](const QByteArray& message, engine::BinaryReply reply) {
        const auto call = engine::decodeMethodCall(message);
        if (!call) {
            reply(engine::encodeError(QStringLiteral("malformed"), QStringLiteral("not a method call")));
            return;
        }
        handler(call->method, call->args);
        reply(engine::encodeSuccess());
    });
}
