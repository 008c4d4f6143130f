/*
 * Checks the message hub and the method channel on top of it, in both directions. The application
 * side invokes a method and awaits the decoded answer or an exception, and the platform side sends
 * a call that ends in the application's handler. Messages wait for a later turn of the event loop,
 * so the tests look once before it runs and once after.
 */
#include "await_task.h"
#include "core/engine/channel_hub.h"
#include "core/engine/method_channel.h"
#include "core/engine/method_codec.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class ChannelTest : public ::testing::Test
{
protected:
    engine::ChannelHub hub;
};

TEST_F(ChannelTest, DeliversInALaterTurnAndAnswers)
{
    // Filled by the handler, so it shows when the message was delivered as well as what it held.
    QStringList seen;
    hub.platformSide()->setMessageHandler(
        QStringLiteral("echo"), [&](const QByteArray& message, engine::BinaryReply reply) {
            const auto call = engine::decodeMethodCall(message);
            seen << call->method;
            reply(engine::encodeSuccess(call->args.toObject().value(QStringLiteral("n")).toInt() * 2));
        });
    MethodChannel channel(QStringLiteral("echo"), hub.appSide());
    auto task = channel.invoke(QStringLiteral("double"), QJsonObject{{QStringLiteral("n"), 21}});
    // Invoking has only queued the message; awaiting the task runs the loop, and 21 comes back
    // doubled as 42.
    EXPECT_TRUE(seen.isEmpty()) << "delivered inside send";
    EXPECT_EQ(awaitTask(std::move(task)).toInt(), 42);
    EXPECT_EQ(seen, QStringList{QStringLiteral("double")});
}

TEST_F(ChannelTest, FailuresArriveAsExceptions)
{
    hub.platformSide()->setMessageHandler(QStringLiteral("failing"), [](const QByteArray&, engine::BinaryReply reply) {
        reply(engine::encodeError(QStringLiteral("denied"), QStringLiteral("no access")));
    });
    // "failing" has a handler that answers with an error, while "nobody" has no handler at all;
    // both must end in the same exception type, told apart by code.
    struct Case
    {
        const char* channel;
        QString code;
    };
    const Case cases[] = {{"failing", QStringLiteral("denied")}, {"nobody", PlatformChannelException::kNotImplemented}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        MethodChannel channel(QString::fromLatin1(c.channel), hub.appSide());
        try {
            awaitTask(channel.invoke(QStringLiteral("x")));
            ADD_FAILURE() << "no exception";
        } catch (const PlatformChannelException& error) {
            EXPECT_EQ(error.code(), c.code);
        }
    }
}

TEST_F(ChannelTest, CallsFromThePluginReachTheApplicationHandler)
{
    QString received;
    // The channel object is a temporary, so the handler has to live on in the hub under the
    // channel's name.
    MethodChannel(QStringLiteral("events"), hub.appSide())
        .setMethodCallHandler([&](const QString& method, const QJsonValue& args) {
            received = method + QLatin1Char(':') + args.toObject().value(QStringLiteral("eventName")).toString();
        });
    hub.platformSide()->send(
        QStringLiteral("events"),
        engine::encodeMethodCall(QStringLiteral("onEvent"),
                                 QJsonObject{{QStringLiteral("eventName"), QStringLiteral("move")}}));
    EXPECT_TRUE(received.isEmpty());
    // A single pass of the event loop is enough to deliver a message already queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QStringLiteral("onEvent:move"));

    // A handler removed is no longer called.
    received.clear();
    // A second channel object with the same name removes the handler, since it is held by name and
    // not by the object that set it.
    MethodChannel(QStringLiteral("events"), hub.appSide()).setMethodCallHandler(nullptr);
    hub.platformSide()->send(QStringLiteral("events"), engine::encodeMethodCall(QStringLiteral("onEvent")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
}

} // namespace
