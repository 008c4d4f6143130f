/*
 * Holds the fixed table of native plugins and walks it front to back, both to register them with
 * an engine and to list their names.
 */
#include "runner/plugins/register_plugins.h"

#include "runner/plugins/native_plugins.h"

namespace {

// Pairs the name a registrar is requested under with the function that receives it.
struct PluginEntry
{
    const char* name;
    void (*registerWith)(EngineHostPluginRegistrarRef);
};

// The order is part of the contract with the application: later plugins may rely on earlier ones.
const PluginEntry kPlugins[] = {
    {"FileSelectorPlugin", FileSelectorPluginRegisterWithRegistrar},
    {"GallerySaverPlugin", GallerySaverPluginRegisterWithRegistrar},
    {"PermissionHandlerPlugin", PermissionHandlerPluginRegisterWithRegistrar},
    {"ScreenRetrieverPlugin", ScreenRetrieverPluginRegisterWithRegistrar},
    {"BluetoothLePlugin", BluetoothLePluginRegisterWithRegistrar},
    {"UrlLauncherPlugin", UrlLauncherPluginRegisterWithRegistrar},
    {"WindowManagerPlugin", WindowManagerPluginRegisterWithRegistrar},
};

} // namespace

void RegisterNativePlugins(EngineHostEngineRef engine)
{
    // Each plugin gets a registrar requested under its own name.
    for (const PluginEntry& plugin : kPlugins)
        plugin.registerWith(EngineHostEngineGetPluginRegistrar(engine, plugin.name));
}

const std::vector<std::string>& NativePluginNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const PluginEntry& plugin : kPlugins)
            result.emplace_back(plugin.name);
        return result;
    }();
    return names;
}
