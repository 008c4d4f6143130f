/*
 * Answers permission calls with fixed values, without asking the system or keeping any state
 * between calls.
 */
#include "runner/plugins/native_plugins.h"
#include "runner/plugins/plugin_channel.h"

#include <QJsonArray>
#include <QJsonObject>

// A desktop program has every permission it can ask for: status 1 ("granted") for each.
namespace {

constexpr int kGranted = 1;

class PermissionHandlerPlugin
{
public:
    explicit PermissionHandlerPlugin(EngineHostPluginRegistrar* registrar)
        : channel_(registrar, QStringLiteral("permission_handler"))
    {
        channel_.setHandler([](const engine::MethodCall& call, const PluginChannel::Result& result) {
            if (call.method == QLatin1String("checkPermissionStatus")) {
                result.success(kGranted);
            } else if (call.method == QLatin1String("requestPermissions")) {
                QJsonObject statuses;
                // JSON object keys are strings, so each permission number is turned into text: [3,
                // 7] answers {"3": 1, "7": 1}. A repeated number gives one entry, and arguments
                // that are not an array give an empty object.
                for (const QJsonValue& permission : call.args.toArray())
                    statuses.insert(QString::number(permission.toInt()), kGranted);
                result.success(statuses);
            } else if (call.method == QLatin1String("shouldShowRequestPermissionRationale")) {
                result.success(false);
            } else {
                result.notImplemented();
            }
        });
    }

private:
    PluginChannel channel_;
};

} // namespace

// The plugin object only holds the channel; its handler captures nothing.
void PermissionHandlerPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar)
{
    if (registrar)
        registrar->keep(std::make_shared<PermissionHandlerPlugin>(registrar));
}
