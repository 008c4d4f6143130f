/*
 * Answers questions about the connected screens and the mouse position over a method channel. Each
 * call reads Qt's current state and replies at once; nothing is cached, so a screen plugged in or
 * removed shows up in the next call.
 */
#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

// The screens: "getPrimaryDisplay", "getAllDisplays" and "getCursorScreenPoint", in logical pixels.
namespace {

QJsonObject rect(const QRect& r)
{
    return {{QStringLiteral("x"), r.x()},
            {QStringLiteral("y"), r.y()},
            {QStringLiteral("width"), r.width()},
            {QStringLiteral("height"), r.height()}};
}

// The screen's name doubles as its id. "size" is the whole screen and "visibleSize" the part left
// free by panels, both with their position. Multiplying by scaleFactor gives device pixels: 1280
// wide at 1.5 is 1920.
QJsonObject display(const QScreen* screen)
{
    return {{QStringLiteral("id"), screen->name()},
            {QStringLiteral("name"), screen->name()},
            {QStringLiteral("size"), rect(screen->geometry())},
            {QStringLiteral("visibleSize"), rect(screen->availableGeometry())},
            {QStringLiteral("scaleFactor"), screen->devicePixelRatio()}};
}

class ScreenRetrieverPlugin
{
public:
    explicit ScreenRetrieverPlugin(EngineHostPluginRegistrar* registrar)
        : channel_(registrar, QStringLiteral("screen_retriever"))
    {
        channel_.setHandler([](const engine::MethodCall& call, const PluginChannel::Result& result) {
            if (call.method == QLatin1String("getPrimaryDisplay")) {
                const QScreen* primary = QGuiApplication::primaryScreen();
                // Without any screen the answer is a successful null, not an error.
                result.success(primary ? QJsonValue(display(primary)) : QJsonValue());
            } else if (call.method == QLatin1String("getAllDisplays")) {
                QJsonArray all;
                for (const QScreen* screen : QGuiApplication::screens())
                    all.append(display(screen));
                result.success(QJsonObject{{QStringLiteral("displays"), all}});
            } else if (call.method == QLatin1String("getCursorScreenPoint")) {
                // Shares the coordinate space of the display rectangles, so it can be negative on
                // a screen left of or above the primary one.
                const QPoint at = QCursor::pos();
                result.success(QJsonObject{{QStringLiteral("dx"), at.x()}, {QStringLiteral("dy"), at.y()}});
            } else {
                result.notImplemented();
            }
        });
    }

private:
    PluginChannel channel_;
};

} // namespace

void ScreenRetrieverPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    // The registrar holds the plugin, and with it the channel, after this function returns.
    if (registrar)
        registrar->keep(std::make_shared<ScreenRetrieverPlugin>(registrar));
}
