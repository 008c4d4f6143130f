// The pinned trust of a presence connection and what every socket does with its messages; the
// Qt WebSockets socket's module carries a copy of it.

#include "packages/talvo_presence/presence_transport.h"

#include "packages/talvo_presence/presence_errors.h"

#include <algorithm>

namespace talvo {

void PresenceSocket::listen(PresenceSocketListener listener)
{
    listener_ = std::move(listener);
    listening_ = true;
    const auto held = std::exchange(held_, {});
    for (const auto& message : held) {
        if (!listening_)
            return;
        if (const auto* bytes = std::get_if<QByteArray>(&message)) {
            if (listener_.binary)
                listener_.binary(*bytes);
        } else if (listener_.text) {
            listener_.text(std::get<QString>(message));
        }
    }
    if (ended_ && listening_ && listener_.ended)
        listener_.ended();
}

void PresenceSocket::deliverBinary(const QByteArray& bytes)
{
    if (!listening_) {
        held_.append(bytes);
        return;
    }
    if (listener_.binary)
        listener_.binary(bytes);
}

void PresenceSocket::deliverText(const QString& text)
{
    if (!listening_) {
        held_.append(text);
        return;
    }
    if (listener_.text)
        listener_.text(text);
}

void PresenceSocket::deliverEnded()
{
    if (ended_)
        return;
    ended_ = true;
    if (listening_ && listener_.ended)
        listener_.ended();
}

} // namespace talvo
