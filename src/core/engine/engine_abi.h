#pragma once

// What the engine and the application library agree on. Header only: the program includes it
// to host the application, the application to reach the engine; neither links the other.

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace engine {

// Raised on both sides when they disagree on this header.
inline constexpr int kAbiVersion = 1;

// The application's default entry point in its library.
inline constexpr char kDefaultEntrypoint[] = "tessaroAppMain";

// An empty reply means nobody answers on that channel.
using BinaryReply = std::function<void(const QByteArray& reply)>;
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// One side of the message channels between the application and the native plugins. Messages
// and replies are delivered in a later turn of the event loop, never inside send().
class BinaryMessenger
{
public:
    virtual ~BinaryMessenger() = default;
    virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply = {}) = 0;
    // A null handler stops listening on the channel.
    virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

// What the engine hands the application's entry point.
class EngineContext
{
public:
    virtual ~EngineContext() = default;
    virtual int abiVersion() const = 0;
    // The application's side of the channels.
    virtual BinaryMessenger* messenger() = 0;
    // The surface the application puts its root view into.
    virtual QWidget* view() = 0;
    // The arguments of the program's command line, without the program name, as UTF-8.
    virtual std::vector<std::string> entrypointArguments() const = 0;
    // The application has something to show: the engine draws a frame in a later turn.
    virtual void scheduleFrame() = 0;
};

// The entry point's type; 0 when the application has started.
using EntrypointFunction = int (*)(EngineContext* context);

} // namespace engine
