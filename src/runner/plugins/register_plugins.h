#pragma once

#include "runner/engine/engine_host.h"

#include <string>
#include <vector>

// Registers the native plugins with the engine, in their fixed order.
void RegisterNativePlugins(EngineHostEngineRef engine);

// The registration names, in registration order.
const std::vector<std::string>& NativePluginNames();
