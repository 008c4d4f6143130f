#pragma once

#include "runner/engine/engine_host.h"

// The native plugins' registration functions and names. Each plugin answers on its own message
// channel; the application reaches it only by the channel's name.
#ifdef __cplusplus
extern "C" {
#endif

ENGINE_HOST_EXPORT void FileSelectorPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);
ENGINE_HOST_EXPORT void GallerySaverPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);
ENGINE_HOST_EXPORT void PermissionHandlerPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);
ENGINE_HOST_EXPORT void ScreenRetrieverPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);
ENGINE_HOST_EXPORT void BluetoothLePluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);
ENGINE_HOST_EXPORT void UrlLauncherPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);
ENGINE_HOST_EXPORT void WindowManagerPluginRegisterWithRegistrar(EngineHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
