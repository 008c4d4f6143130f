#pragma once

// The engine host's C interface: what the program's window code may ask of the engine.
// The engine itself (and the application it runs) lives behind it; on Windows it is a library
// of its own that the program links at load time, on Linux it is built into the program.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(ENGINE_HOST_BUILDING)
#define ENGINE_HOST_EXPORT __declspec(dllimport)
#elif defined(_WIN32)
#define ENGINE_HOST_EXPORT __declspec(dllexport)
#else
#define ENGINE_HOST_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EngineHostViewController* EngineHostViewControllerRef;
typedef struct EngineHostEngine* EngineHostEngineRef;
typedef struct EngineHostView* EngineHostViewRef;
typedef struct EngineHostPluginRegistrar* EngineHostPluginRegistrarRef;

// Where the engine finds its assets, its ICU data and the application library. Paths are
// UTF-8 and relative to the program's folder unless absolute.
typedef struct
{
    const char* assets_path;
    const char* icu_data_path;
    const char* aot_library_path;
    // Null or empty: the application's default entry point.
    const char* dart_entrypoint;
    int dart_entrypoint_argc;
    const char* const* dart_entrypoint_argv; // UTF-8
} EngineHostProjectProperties;

typedef void (*EngineHostVoidCallback)(void* user_data);

// Creates the engine for the project and a view of the given pixel size; null when either
// cannot be made (a missing or broken application library, for instance).
ENGINE_HOST_EXPORT EngineHostViewControllerRef
EngineHostViewControllerCreate(int width, int height, const EngineHostProjectProperties* project);
// Shuts the engine down and frees the view.
ENGINE_HOST_EXPORT void EngineHostViewControllerDestroy(EngineHostViewControllerRef controller);
ENGINE_HOST_EXPORT EngineHostEngineRef EngineHostViewControllerGetEngine(EngineHostViewControllerRef controller);
ENGINE_HOST_EXPORT EngineHostViewRef EngineHostViewControllerGetView(EngineHostViewControllerRef controller);
ENGINE_HOST_EXPORT void EngineHostViewControllerForceRedraw(EngineHostViewControllerRef controller);
// Offers a message of the top-level window to the engine. True when the engine handled it;
// *result then holds what the window procedure returns.
ENGINE_HOST_EXPORT bool EngineHostViewControllerHandleTopLevelWindowProc(EngineHostViewControllerRef controller,
                                                                         void* window, uint32_t message,
                                                                         uintptr_t wparam, intptr_t lparam,
                                                                         intptr_t* result);

// The view's native window: an HWND on Windows, the view's QWidget elsewhere.
ENGINE_HOST_EXPORT void* EngineHostViewGetNativeWindow(EngineHostViewRef view);

ENGINE_HOST_EXPORT void EngineHostEngineReloadSystemFonts(EngineHostEngineRef engine);
ENGINE_HOST_EXPORT EngineHostPluginRegistrarRef EngineHostEngineGetPluginRegistrar(EngineHostEngineRef engine,
                                                                                   const char* plugin_name);
// Calls back once, after the engine has drawn its next frame.
ENGINE_HOST_EXPORT void EngineHostEngineSetNextFrameCallback(EngineHostEngineRef engine,
                                                             EngineHostVoidCallback callback, void* user_data);

// The DPI of a monitor (an HMONITOR on Windows; null means the primary screen).
ENGINE_HOST_EXPORT unsigned EngineHostGetDpiForMonitor(void* monitor);
// Points the engine's own output streams at the current standard handles.
ENGINE_HOST_EXPORT void EngineHostResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
