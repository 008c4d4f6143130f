/*
 * Connects a plugin to one named channel of the engine's messenger. Incoming bytes are decoded
 * into a method call and given to the plugin's handler with a Result, which encodes the answer and
 * sends it back; invoke goes the other way.
 */
#pragma once

#include "core/engine/method_codec.h"
#include "runner/engine/engine_host_qt.h"

#include <functional>
#include <memory>

// The plugin side of a method channel.
class PluginChannel
{
public:
    // Answers one call exactly once.
    class Result
    {
    public:
        // Copies of a Result share one reply through this pointer, so a copy kept in a callback
        // knows when another has already answered.
        explicit Result(engine::BinaryReply reply) : reply_(std::make_shared<engine::BinaryReply>(std::move(reply))) {}
        void success(const QJsonValue& value = QJsonValue()) const { send(engine::encodeSuccess(value)); }
        void error(const QString& code, const QString& message) const { send(engine::encodeError(code, message)); }
        void notImplemented() const { send(QByteArray()); }

    private:
        void send(const QByteArray& bytes) const
        {
            if (*reply_) {
                // The shared reply is emptied before it is called, so a second answer, even one
                // made during the call, does nothing.
                auto reply = std::move(*reply_);
                *reply_ = nullptr;
                reply(bytes);
            }
        }
        std::shared_ptr<engine::BinaryReply> reply_;
    };
    using Handler = std::function<void(const engine::MethodCall& call, const Result& result)>;

    PluginChannel(EngineHostPluginRegistrar* registrar, QString name)
        : messenger_(registrar->messenger()), name_(std::move(name))
    {}

    void setHandler(Handler handler)
    {
        // Bytes that do not decode are answered here and do not reach the plugin's handler.
        messenger_->setMessageHandler(name_, [handler](const QByteArray& message, engine::BinaryReply reply) {
            Result result(std::move(reply));
            const auto call = engine::decodeMethodCall(message);
            if (!call) {
                result.error(QStringLiteral("malformed"), QStringLiteral("not a method call"));
                return;
            }
            handler(*call, result);
        });
    }

    // A call from the plugin into the application; its answer is not awaited.
    void invoke(const QString& method, const QJsonValue& args = QJsonValue())
    {
        messenger_->send(name_, engine::encodeMethodCall(method, args));
    }

private:
    engine::BinaryMessenger* messenger_;
    QString name_;
};
