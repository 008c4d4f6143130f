/*
 * Joins two messengers back to back inside one process. Both ends share one table of handlers;
 * sending on one end queues a call that looks up the other end's handler, and the answer is queued
 * back in the same way. The hub owns both ends, so the pointers it gives out last only as long as
 * it does.
 */
#pragma once

#include "core/engine/engine_abi.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace engine {

// The two ends of the message channels: what one end sends, the other end's handler for that
// channel receives. Delivery and replies always come in a later turn of the event loop.
class ChannelHub
{
public:
    ChannelHub() : state_(std::make_shared<State>()), app_(state_, 0), platform_(state_, 1) {}
    ChannelHub(const ChannelHub&) = delete;
    ChannelHub& operator=(const ChannelHub&) = delete;

    BinaryMessenger* appSide() { return &app_; }
    BinaryMessenger* platformSide() { return &platform_; }

private:
    struct State
    {
        // Indexed by the side that listens: 0 for the application, 1 for the platform.
        QHash<QString, BinaryMessageHandler> handlers[2];
    };

    class End : public BinaryMessenger
    {
    public:
        End(std::shared_ptr<State> state, int side) : state_(std::move(state)), side_(side) {}

        void send(const QString& channel, const QByteArray& message, BinaryReply reply) override
        {
            // A queued message must not keep the handlers alive. If the hub is gone by delivery,
            // the sender gets the empty reply, as when nobody listens.
            std::weak_ptr<State> weak = state_;
            const int peer = 1 - side_;
            later([weak, peer, channel, message, reply] {
                auto state = weak.lock();
                // Looked up at delivery, not at sending, so a handler set in between still gets
                // the message. The copy stays valid if the handler replaces or removes itself
                // while running.
                BinaryMessageHandler handler = state ? state->handlers[peer].value(channel) : BinaryMessageHandler();
                if (!handler) {
                    if (reply)
                        reply(QByteArray());
                    return;
                }
                // The answer is queued even when the handler replies at once, so the sender's
                // callback never runs inside the handler.
                handler(message, [reply](const QByteArray& answer) {
                    if (reply)
                        later([reply, answer] { reply(answer); });
                });
            });
        }

        void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override
        {
            if (handler)
                state_->handlers[side_].insert(channel, std::move(handler));
            else
                state_->handlers[side_].remove(channel);
        }

    private:
        template <class F> static void later(F&& f)
        {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(f), Qt::QueuedConnection);
        }

        std::shared_ptr<State> state_;
        int side_;
    };

    // Declared before the two ends because their constructors copy it.
    std::shared_ptr<State> state_;
    End app_;
    End platform_;
};

} // namespace engine
